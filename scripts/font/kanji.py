"""Kanji of the Japanese catalogs redrawn by hand at 8x8, for unifont_subset.py.

The 8x8 font packs some kanji so densely that at game size they read as blots (剣, 撃, 語); these are drawn
again here in fewer strokes, the way cjk.py draws its ideographs: 7 columns, strokes one pixel wide with
ground between them, a left-hand part in three columns and the rest in three or four, in 7 rows or, where
the strokes need them, in 8 (the cell's top row as well). A character is drawn either here or in cjk.py,
never in both.

`GLYPHS` maps a character to its 7 or 8 rows of 7 ("#" ink, "." ground); `glyph(c)` gives the 8x8 cell.
"""

import cjk

GLYPHS = {
    # --- told apart from common characters: each of these stands at least three pixels from every
    #     common character that no catalog uses (技 from 枝, 筆 from 竿)
    # 技: the hand (扌) with its bar and rising tick beside 支, its cross standing clear over 又 (枝 has
    #     the tree, 抜 the friend)
    "技": [".#...#.",
           "###.###",
           ".#...#.",
           ".#.####",
           ".##.#.#",
           "##...#.",
           ".#..#.#",
           "##.#..#"],
    # 筆: bamboo as two small ticks over the brush (聿: the hand with the stem through it, the long bar, a
    #     short bar, the stem at the foot)
    "筆": [".#...#.",
           "#...#..",
           ".#####.",
           "...#...",
           "#######",
           "...#...",
           ".#####.",
           "...#..."],
    # 棄: the lid and the child upside down over the frame and the tree (案 has the roof and 女)
    "棄": ["...#...",
           "#######",
           "..#....",
           ".#####.",
           "#######",
           "..###..",
           "##.#.##"],
    # writing: the brush (聿: its stem running through the hand's bar and the long bar, the hand's side
    #     beside the stem) over the sun, drawn as a mouth; the stem through the bars keeps it apart from 言
    "書": ["...#...",
           ".#####.",
           "...#.#.",
           "#######",
           "...#...",
           ".#####.",
           ".#...#.",
           ".#####."],
    # speech (言): the dot, the long bar, one short bar and the mouth, each apart
    "言": ["...#...",
           "#######",
           ".......",
           ".#####.",
           ".......",
           ".#####.",
           ".#...#.",
           ".#####."],
    "語": [".#..###",
           "###..#.",
           "....###",
           "##.....",
           "....###",
           "###.#.#",
           "#.#.#.#",
           "###.###"],
    # sword: the roof (亼) as a clear peak over a free row, the bar, the stem and the lower bar, the two
    #     legs at the foot, beside the knife (刂)
    "剣": [".#....#",
           "#.#.#.#",
           "....#.#",
           "###.#.#",
           ".#..#.#",
           "###...#",
           ".#....#",
           "#.#..##"],
    # strike: the cart (車) as a box on its stem and the weapon (殳) as a small hook over its legs, a free
    #     row, then the hand (手): a short bar over the long bar and the hook
    "撃": ["###.##.",
           "#.#.#.#",
           "###.###",
           ".#..#.#",
           ".......",
           "..###..",
           "#######",
           "..##..."],
    # shell (貝): the sun (日) over its spread legs; beside it the crossed bars over a stem and a frame (冓)
    "購": ["###.#.#",
           "#.#.###",
           "###..#.",
           "#.#..#.",
           "###.###",
           ".#..#.#",
           "#.#.#.#"],
    # silk (糸) as a light zigzag beside the east (東): a stem through one box over its legs
    "練": [".#...#.",
           "#...###",
           ".#..#.#",
           "###.###",
           ".#...#.",
           ".#..###",
           "#.#.#.#",
           "....#.#"],
    # grain (禾) in two columns (its tip, the bar, the stem, a tick) beside duty (責: a bar and stem over
    #     an open shell on its legs)
    "積": ["#....#.",
           "##.####",
           ".#...#.",
           ".#..###",
           "##..#.#",
           ".#..###",
           ".#..#.#",
           ".#.#..#"],
    # utmost: the tree (木) in two columns, a stem with its bar and tick, beside 亟 (a top bar, the hook's
    #     tip, a mouth with 又's strokes beside it, the bottom bar)
    "極": [".#.####",
           "##..#..",
           ".#.###.",
           ".#.#.##",
           "##.###.",
           ".#....#",
           ".#.####"],
    # topple: the person (亻) as a stem with its tip in two columns, 至 (a bar, 厶, 土) and the knife (刂)
    #     as one stem beside it, hooking at its foot
    "倒": [".#....#",
           "##.####",
           ".#..#.#",
           ".#.#.##",
           ".#.####",
           ".#..#.#",
           ".#.####",
           ".#...##"],
    # silk (糸) as a light zigzag over its bar, stem and dots; a hand (又: a bar and its cross) over earth
    #     (土: a short bar, the stem, the long bar) on the right
    "経": [".#.####",
           "#...#.#",
           ".#...#.",
           "###.#.#",
           ".#.....",
           ".#..###",
           "#.#..#.",
           "...####"],
    # silk (糸) beside the seller (売): the scholar (士: long bar, stem, short bar), a free row, then the
    #     cover (冖) as a bar with the legs (儿) under it, open at the foot (結 closes a mouth there)
    "続": [".#.####",
           "#....#.",
           ".#..###",
           "#.#....",
           ".#.####",
           "###.#.#",
           ".#..#.#",
           "#.#.#.#"],
    # the lid (亠) over the old body of 啇 (a frame round a mouth) beside the striking hand (攵)
    "敵": [".#...#.",
           "###.###",
           "#.#.#..",
           "###.#.#",
           "#.#..#.",
           "###..#.",
           "#.#.#.#",
           "###.#.#"],
    # wood (木) beside the two threads (幺幺) over the halberd (戈) and the man under it
    "機": [".#..#.#",
           "###.#.#",
           ".#..#.#",
           ".#....#",
           "##.####",
           "#.#.##.",
           ".#.#.#.",
           ".#....#"],
    # enjoy (享: the lid over a mouth, the child below) beside round (丸), a free row over the four dots of fire
    "熟": [".#...#.",
           "###.###",
           "#.#..#.",
           "###.#.#",
           ".#..#.#",
           "###...#",
           ".......",
           "#.#.#.#"],
    # long hair: the long part and its three strokes, a free row, the friend (友): its bar, the slant and 又
    "髪": [".###..#",
           ".#...#.",
           ".###..#",
           "##.#.#.",
           ".......",
           "#######",
           ".#..#.#",
           "#..#.#."],
    # the sun over the capital, the three strokes of hair beside them
    "影": [".###..#",
           ".#.#.#.",
           ".###..#",
           "####.#.",
           ".#.#...",
           ".###..#",
           "..#..#.",
           "#.#.#.."],
    # hand (扌) beside grass over a field
    "描": [".#..#.#",
          "###.###",
          ".#.....",
          ".#..###",
          "###.#.#",
          ".#..###",
          ".#..#.#",
          "##..###"],
    # silk (糸) as a light zigzag beside the inn (宿): the roof, the man (亻) as a slant over his stem and
    #     the hundred (百) as a bar over a box beside it, so that the roof reads flat and not as 合
    "縮": [".#...#.",
           "#..####",
           ".#.#..#",
           "###.#..",
           ".#..###",
           ".#.##.#",
           "#.#.###",
           "...##.#"],
    # the sun (日) beside the temple (寺): earth over the inch, a free row between them
    "時": ["....#..",
           "....###",
           "###..#.",
           "#.#.###",
           "###....",
           "#.#.###",
           "###.#.#",
           ".....##"],
    # the road (辶) under grain (禾) over the bow-like 乃
    "透": ["....##.",
           "#.#####",
           "....#..",
           "...#.#.",
           "##.####",
           ".#...#.",
           ".#.#..#",
           "#.#####"],
    # the parting (离): the lid's dot and bar, the cup (凶) closed at its foot, the stem into the frame
    #     (冂) on its legs; the bird (隹): the person's tip and the dot over a stem with its comb, the long
    #     top and bottom bars round two short ones (雑 has 九 and 木 on its left)
    "離": [".#.#.#.",
           "###.###",
           "#.#.#..",
           "###.##.",
           ".#..#..",
           "###.##.",
           "#.#.#..",
           "#.#.###"],
    # the river (川) as two long stems round a short one beside a narrow page (頁): its bar, the tip,
    #     the eye and the legs
    "順": ["....###",
           "#.#..#.",
           "#.#.###",
           "###.#.#",
           "#.#.###",
           "#.#.#.#",
           "#.#.###",
           "..#.#.#"],
    # the walk (辶) as dot, bend and sweep; the corpse (尸) as an open box over the sheep (羊)'s bars
    "遅": ["#..####",
           ".#.#..#",
           "...####",
           "##.#.#.",
           ".#.####",
           ".##..#.",
           "#.#####"],
    # the shell (貝): an eye over its legs; the tapping hand (攵): its tip over a bar, the cross below
    "敗": ["###.#..",
           "#.#.###",
           "###.#..",
           "#.#.#.#",
           "###..#.",
           "....#.#",
           "#.#.#.#"],
    # metal (金): the roof's tip and its two sides over three bars on a stem; beside it the full (充): the
    #     dot and lid, the private (ム) closed by its bar, the legs (儿)
    "銃": [".#...#.",
           "#.#.###",
           "....#..",
           "###.#.#",
           ".#..###",
           "###.#.#",
           ".#..#.#",
           "###.#.#"],
    # metal (金) beside the marsh (㕣): the eight (八) spread over the mouth (口), a free row between
    "鉛": [".#.....",
           "#.#.#.#",
           "....#.#",
           "###....",
           ".#..###",
           "###.#.#",
           ".#..#.#",
           "###.###"],
    # the foot (足): a mouth over its stem with the tick, the short left stem and the foot bar, beside
    #     the carpenter's square (巨) (鉅 has the metal's roof and dots); 边距 in Chinese too
    "距": ["###.###",
           "#.#.#..",
           "###.##.",
           ".#..#.#",
           ".##.##.",
           "##..#..",
           "###.###"],
    # the road (辶) under the entering strokes (入), its two legs apart
    "込": [".......",
           "#..##..",
           ".#..#..",
           "....#..",
           "##.#.#.",
           ".#.#..#",
           ".#.....",
           "#.#####"],
    # echo: the village (郷) as 乡, a stem and 阝 in three rows, a free row, the sound (音): ticks, base, mouth
    "響": ["#..#.##",
           ".#.#.#.",
           "##.#.##",
           ".......",
           "...#...",
           ".#####.",
           ".#...#.",
           ".#####."],
    # strong: the bow (弓) in two columns, its three bars and the hook, beside 厶 (a point and its dot)
    #     over a small 虫 (the stem through a box, its dot over the foot); the 8x8 font runs their bars
    #     together
    "強": ["##..#..",
           ".#.#..#",
           "##..#..",
           "#..####",
           "##.##.#",
           ".#.####",
           ".#..#.#",
           "##.####"],
    # subject: this (是: a mouth, a free row, a bar over the foot) beside the head (頁)
    "題": ["###.###",
           "#.#..#.",
           "###.###",
           "....#.#",
           "###.###",
           ".##.#.#",
           ".#..###",
           "###.#.#"],
    # rule: the man (夫) beside seeing (見): an eye over its legs, a free column between them
    "規": [".#..###",
           "###.#.#",
           ".#..###",
           "###.#.#",
           ".#..###",
           ".#..#.#",
           "#.#.#.#",
           "#.#.#.#"],
    # open: the gate (門), its two leaves hollow, over the frame (开) inside it: the top bar, a free
    #     row, the second bar on its two legs (閘 and 閒 have a closed box there)
    "開": ["###.###",
           "#.#.#.#",
           "###.###",
           "#.....#",
           "#.###.#",
           "#.....#",
           "#.###.#",
           "#.#.#.#"],
    # water (氵) beside the parting (夬): the hook open to the left, the long bar, the legs
    "決": ["....#..",
           "#...###",
           "....#.#",
           "#.#####",
           "....#..",
           "#..#.#.",
           "#.#...#",
           "#......"],
    # water (氵) beside the going (去): earth (土) over the private (ム), its bar closing it
    "法": ["....#..",
           "#..###.",
           "....#..",
           "#.#####",
           "...#...",
           "#.#..#.",
           "#.#####",
           "#......"],
    # horse (馬: its stem and three bars, the hook and the dots) beside the strange (奇):
    #     the big (大) over a mouth (口) on the hook of 可
    "騎": ["###..#.",
           "#...###",
           "###.#.#",
           "#......",
           "###.###",
           "..#.#.#",
           "#.#.###",
           "..#...#"],
    # head: the bean (豆: its bar, a mouth, a free row, the two dots on the stand) beside the page (頁: its
    #     bar, the eye and the legs), a free column between them
    "頭": ["###.###",
           ".....#.",
           "###.###",
           "#.#.#.#",
           "###.###",
           "....#.#",
           "#.#.###",
           "###.#.#"],
    # number: the grain (釆) as the rice cross (its two dots, the bar, the stem and the two sweeps reaching
    #     past the field) over a field (田) of four cells
    "番": [".#.#.#.",
           "#######",
           "#..#..#",
           ".#####.",
           ".#.#.#.",
           ".#####.",
           ".#.#.#.",
           ".#####."],
    "戻": ["#######",
           ".......",
           ".#####.",
           ".#...#.",
           ".#####.",
           ".#..#..",
           ".#.####",
           ".#.#.#."],
    "値": [".#...#.",
           ".#.####",
           "#...#..",
           "##.####",
           ".#.##.#",
           ".#.####",
           ".#.#..#",
           ".#.####"],
    # to wait: the step (彳: two slants over a stem) beside the temple (寺: 土 over 寸), where 侍 has one
    #     slant
    "待": [".#...#.",
           "#...###",
           "..#..#.",
           ".#.####",
           "##...#.",
           ".#.####",
           ".#.#.#.",
           ".#..##."],
    # clothing: the lid (亠), then under its bar no stem (表 has one) but the slant bending into a hooked
    #     stem, the sweep to the right and its short tick
    "衣": ["...#...",
           "#######",
           "..#....",
           ".#.#..#",
           "##..##.",
           ".#..#..",
           ".##..#.",
           ".#....#"],
    # far: the road (辶) round the robe (袁: 土 as a stem through one long bar, a mouth, the two legs)
    "遠": ["#...#..",
           "..#####",
           "#...#..",
           "...###.",
           "##.#.#.",
           ".#.###.",
           ".#.#.#.",
           "#.#####"],
    # barrier: the gate (門) round 关 (two dots, a bar, the stem and the legs), not the bars of 開
    "関": ["###.###",
           "###.###",
           "#.#.#.#",
           "#.###.#",
           "#..#..#",
           "#.#.#.#",
           "##...##"],
    # joint: bamboo as two small ticks over 即 (皀: a box and its foot, beside the seal 卩 open at its foot)
    "節": [".#...#.",
           "#...#..",
           "###.###",
           "#.#.#.#",
           "###.#.#",
           "#...##.",
           "##..#..",
           "#.#.#.."],
}


def glyph(c):
    """The 8x8 rows (lists of 0/1) of a redrawn kanji, or None."""
    rows = GLYPHS.get(c)
    return None if rows is None else cjk.cell(rows)


def check(others):
    """Faults in the table: rows of the wrong size or of other characters, and characters that `others`
    (cjk.py's table) draws too, and characters drawn twice."""
    return cjk.shape_faults("kanji.py", GLYPHS) + cjk.twice_faults(__file__) + [
        "kanji.py: %s is drawn in cjk.py too" % c for c in GLYPHS if c in others]
