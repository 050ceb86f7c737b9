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
    # sword: a light roof, a free row, the stem between two bars on its feet; the knife (刂) apart
    "剣": [".#....#",
           "#.#.#.#",
           "....#.#",
           "###.#.#",
           ".#..#.#",
           "###...#",
           ".#....#",
           "#.#..##"],
    # strike: the cart (車) and the weapon (殳) side by side, a free row over the hand (手)
    "撃": ["###.##.",
           ".#..#.#",
           "###.###",
           ".#...#.",
           ".......",
           "..###..",
           "#######",
           "..##..."],
    # shell (貝): the box over its spread legs; the crossed bars over a frame (冓) beside it
    "購": ["###.#.#",
           "#.#.###",
           "###.#.#",
           "#.#.###",
           "###..#.",
           ".#..###",
           "#.#.#.#",
           "....#.#"],
    # silk (糸) as a light zigzag beside the east (東): a stem through one box over its legs
    "練": [".#...#.",
           "#...###",
           ".#..#.#",
           "###.###",
           ".#...#.",
           ".#..###",
           "#.#.#.#",
           "....#.#"],
    # horn (角) on the left, knife over cow on the right
    "解": [".#..###",
           "###.#.#",
           "#.#...#",
           "###..#.",
           "#.#.###",
           "###..#.",
           "#.#.###",
           "#.#..#."],
    # grain (禾) on the left, duty (責) on the right: its bars over a shell
    "積": [".##..#.",
           "###.###",
           ".#...#.",
           "##.####",
           "#.#.###",
           ".#..#.#",
           ".#..###",
           ".#.#..#"],
    # silk (糸) as a light zigzag over its bar, stem and dots; a hand (又) over earth (土) on the right
    "経": [".#..###",
           "#....#.",
           ".#..#.#",
           "###....",
           ".#...#.",
           ".#..###",
           "#.#..#.",
           "....###"],
    # silk (糸) beside the seller (売): the zigzag over the small stem and dots
    "続": [".#...#.",
           "#..####",
           ".#...#.",
           "#.#.###",
           ".#.....",
           "###.###",
           ".#..#.#",
           "#.#.#.#"],
    # a lid over a mouth in a frame beside the striking hand (攵)
    "敵": [".#...#.",
           "###.###",
           "#.#.#..",
           "###.#.#",
           "#.#..#.",
           "###..#.",
           "#.#.#.#",
           "###.#.#"],
    # wood (木) beside two threads over a halberd
    "機": [".#..#.#",
          "###.#.#",
          ".#..#.#",
          ".#.####",
          "###..##",
          "##...#.",
          "#.#.#.#",
          ".#.#..#"],
    # enjoy (享: the lid over a mouth, the child below) beside round (丸), a free row over the four dots of fire
    "熟": [".#...#.",
           "###.###",
           "#.#..#.",
           "###.#.#",
           ".#..#.#",
           "###...#",
           ".......",
           "#.#.#.#"],
    # long hair: the long part and its three strokes over the friend (友)
    "髪": [".###..#",
           ".#...#.",
           ".###..#",
           "####.#.",
           "..#....",
           "#######",
           ".#..#.#",
           "#.##..#"],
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
    # silk (糸) beside the roof over the person (亻) and the hundred (百)
    "縮": [".#...#.",
           "#..####",
           ".#.#..#",
           "#.#.###",
           ".#.#...",
           "###.###",
           ".#.##.#",
           "#.#.###"],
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
    # the parting (离): a lid over a cross, a free row, the frame; the bird (隹) as a comb beside it
    "離": [".#..#.#",
           "###.###",
           ".#..#..",
           "#.#.###",
           "....#..",
           "###.###",
           "#.#.#..",
           "#.#.###"],
    # the foot (足): a mouth over its stem and feet, beside the carpenter's square (巨); 边距 in Chinese too
    "距": ["###.###",
           "#.#.#..",
           "###.##.",
           ".#..#.#",
           ".##.##.",
           ".#..#..",
           "#.#.###"],
    # the road (辶) under the entering strokes (入), its two legs apart
    "込": [".......",
           "#..##..",
           ".#..#..",
           "....#..",
           "##.#.#.",
           ".#.#..#",
           ".#.....",
           "#.#####"],
    # echo: the village (郷) in three small parts, a free row, the sound (音) as its ticks over the base and a mouth
    "響": ["#.###.#",
           ".#.#..#",
           "#.###.#",
           ".......",
           "..#.#..",
           "#######",
           ".#...#.",
           ".#####."],
    # subject: this (是: a mouth, a free row, a bar over the foot) beside the head (頁)
    "題": ["###.###",
           "#.#..#.",
           "###.###",
           "....#.#",
           "###.###",
           ".##.#.#",
           ".#..###",
           "###.#.#"],
    # place: the net (罒) over the straight (直): a stem over the box, the corner round it
    "置": ["#######",
           "#.#.#.#",
           "#######",
           "...#...",
           "#.####.",
           "#.#..#.",
           "#.####.",
           "#######"],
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
