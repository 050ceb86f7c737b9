"""Voiced and semi-voiced kana (ガ, ば, ぱ ...) drawn at 8x8, for unifont_subset.py.

The 8x8 font marks them with a pixel or two fused onto the top of the plain kana, so that ガ reads as
カ and ぱ as は at game size. Here every such kana is its plain kana's body under a mark of its own in
the top right of the cell, where row 0 (left free by the other glyphs) gives it room:

  dakuten     ....#.#      handakuten  ....###
              ....#.#                  ....#.#
                                       ....###

two ticks of two pixels in columns 4 and 6 of rows 0 and 1, or a ring in columns 4 to 6 of rows 0 to 2
with its hole in the middle (a dot of 2x2 is too small to read as a ring at game size, and a ring without
its corners reads as a small cross there). The body leaves the mark area (columns 3
to 6 of rows 0 to 2) blank, so that the dakuten stands apart with a row of ground under it and a column
beside it; under the ring, the body also leaves columns 3 to 6 of row 3 blank. A voiced and a semi-voiced kana of one plain
kana (ば and ぱ) share the body and differ by the mark alone.

`BODIES` maps a plain kana to its body: 8 rows of 7 ("#" ink, "." ground). A plain kana that is not
listed keeps the 8x8 font's glyph as its body when that glyph already leaves the mark area blank.
`glyph(c, table)` gives the 8x8 cell of a marked kana, `check(table)` the faults of the drawings.
"""

import unicodedata

import cjk

DAKUTEN = ((4, 0), (4, 1), (6, 0), (6, 1))
HANDAKUTEN = ((4, 0), (5, 0), (6, 0), (4, 1), (6, 1), (4, 2), (5, 2), (6, 2))
MARKS = {"3099": DAKUTEN, "309A": HANDAKUTEN}

# The cells a body leaves blank: the marks, the column left of them and the row under them; under the
# ring, the row under it as well, down to the corner that touches the ring's lower left.
MARK_AREA = {(x, y) for x in range(3, 7) for y in range(3)}
RING_AREA = MARK_AREA | {(x, 3) for x in range(3, 7)}

BODIES = {
    # --- hiragana
    "き": [".......",
          "..#....",
          "..#....",
          "#####..",
          "...#...",
          "######.",
          ".#...#.",
          "..###.."],
    "く": [".......",
          "..#....",
          ".#.....",
          "#......",
          ".##....",
          "...#...",
          "....#..",
          ".....#."],
    "け": [".......",
          "#......",
          "#......",
          "#...#..",
          "#.#####",
          "#...#..",
          "#...#..",
          "#..#..."],
    "こ": [".......",
          ".......",
          ".......",
          "..####.",
          ".......",
          "..#....",
          ".#.....",
          "..#####"],
    "さ": [".......",
          "..#....",
          "..#....",
          "######.",
          "...#...",
          ".#..#..",
          "#......",
          ".####.."],
    "す": [".......",
          ".......",
          ".......",
          "#######",
          "...##..",
          "..#.#..",
          "...##..",
          "...#..."],
    "せ": [".......",
          ".#.....",
          ".#.....",
          ".#...#.",
          "#######",
          ".#..##.",
          ".#.....",
          "..####."],
    "そ": [".......",
          "###....",
          "..#....",
          ".#.....",
          "######.",
          "..#....",
          "..#....",
          "...##.."],
    "た": [".......",
          ".#.....",
          "###....",
          ".#.###.",
          ".#.....",
          ".#..#..",
          "#..#...",
          "#...###"],
    "ち": [".......",
          "..#....",
          "..#....",
          "######.",
          ".#.....",
          ".####..",
          ".....#.",
          "..###.."],
    "つ": [".......",
          ".......",
          ".......",
          "..####.",
          "##....#",
          "......#",
          "......#",
          "...###."],
    "て": [".......",
          ".......",
          ".......",
          ".######",
          "....#..",
          "...#...",
          "...#...",
          "....##."],
    "は": [".......",
          "#......",
          "#......",
          "#......",
          "#.#####",
          "#..###.",
          "#.#..#.",
          "#..##.#"],
    "ひ": [".......",
          ".......",
          "###....",
          "..#....",
          ".#...#.",
          ".#...##",
          ".#...#.",
          "..###.."],
    "ふ": [".......",
          ".#.....",
          "..#....",
          "..#....",
          "...#...",
          ".#..##.",
          ".#..#.#",
          "#.##..#"],
    "へ": [".......",
          ".......",
          ".......",
          "..#....",
          ".#.#...",
          "#...#..",
          ".....##",
          "......."],
    "ほ": [".......",
          "#......",
          "#......",
          "#......",
          "#.####.",
          "#...#..",
          "#.####.",
          "#.#.##."],
    "う": [".......",
          ".##....",
          ".......",
          "..####.",
          ".#....#",
          "......#",
          ".....#.",
          "..###.."],
    "ゝ": [".......",
          ".......",
          ".......",
          "..#....",
          "...#...",
          "....#..",
          "....##.",
          "..##..."],
    # --- katakana
    "カ": [".......",
          "..#....",
          "..#....",
          "######.",
          "..#..#.",
          "..#..#.",
          ".#...#.",
          "#...##."],
    "キ": [".......",
          ".......",
          "..#....",
          ".####..",
          "..#....",
          "######.",
          "...#...",
          "...#..."],
    "ク": [".......",
          ".......",
          "..#....",
          ".#####.",
          "#....#.",
          ".....#.",
          "....#..",
          "..##..."],
    "ケ": [".......",
          ".#.....",
          ".#.....",
          ".######",
          "#...#..",
          "....#..",
          "...#...",
          "..#...."],
    "コ": [".......",
          ".......",
          ".......",
          ".######",
          "......#",
          "......#",
          "......#",
          ".######"],
    "サ": [".......",
          ".#.....",
          ".#.....",
          ".#..#..",
          "#######",
          ".#..#..",
          "....#..",
          "..##..."],
    "ス": [".......",
          ".......",
          ".......",
          ".#####.",
          ".....#.",
          "....#..",
          "..##.#.",
          "##....#"],
    "ソ": [".......",
          ".#.....",
          "..#....",
          "..#...#",
          "......#",
          ".....#.",
          "....#..",
          "..##..."],
    "タ": [".......",
          ".......",
          "..#....",
          ".######",
          "#.#...#",
          "...#.#.",
          "...##..",
          ".##...."],
    "チ": [".......",
          ".......",
          ".......",
          ".####..",
          "...#...",
          "#######",
          "...#...",
          "..#...."],
    "ツ": [".......",
          ".......",
          "#.#....",
          ".#.#..#",
          ".#.#..#",
          ".....#.",
          "....#..",
          "..##..."],
    "テ": [".......",
          ".......",
          ".......",
          ".####..",
          ".......",
          "#######",
          "...#...",
          "..#...."],
    "ハ": [".......",
          ".......",
          "..#....",
          "..#....",
          "..#.#..",
          ".#...#.",
          ".#....#",
          "#.....#"],
    "フ": [".......",
          ".......",
          ".......",
          ".......",
          "#######",
          "......#",
          "....##.",
          "..##..."],
    "ヒ": [".......",
          ".#.....",
          ".#.....",
          ".#.....",
          ".#####.",
          ".#.....",
          ".#.....",
          "..#####"],
    "ヘ": [".......",
          ".......",
          ".......",
          "..#....",
          ".#.#...",
          "#...#..",
          ".....#.",
          "......#"],
    "ホ": [".......",
          ".......",
          "..#....",
          "..#....",
          "#####..",
          "..#....",
          "#.#.#..",
          ".##..#."],
    "ウ": [".......",
          ".......",
          ".......",
          "...#...",
          ".######",
          ".#....#",
          ".....#.",
          "..###.."],
    "ワ": [".......",
          ".......",
          ".......",
          ".######",
          ".#....#",
          "......#",
          ".....#.",
          "..##..."],
    "ヰ": [".......",
          ".......",
          ".......",
          "######.",
          "..#..#.",
          "#######",
          ".....#.",
          ".....#."],
    "ヱ": [".......",
          ".......",
          ".......",
          ".#####.",
          "...#...",
          "...#...",
          "...#...",
          "#######"],
    "ヲ": [".......",
          ".......",
          ".......",
          ".######",
          "......#",
          "..#####",
          ".....#.",
          "..##..."],
}


def marked():
    """Every kana with a mark: (the kana, its plain kana, the mark's code) in code point order."""
    out = []
    for c in list(range(0x3041, 0x309F)) + list(range(0x30A1, 0x30FF)):
        dec = unicodedata.decomposition(chr(c)).split()
        if len(dec) == 2 and dec[1] in MARKS:
            out.append((chr(c), chr(int(dec[0], 16)), dec[1]))
    return out


def body(plain, table):
    """The body of a plain kana as 8 rows of 7 (lists of 0/1): drawn here, or the 8x8 font's glyph."""
    rows = BODIES.get(plain)
    if rows is not None:
        return [[1 if ch == "#" else 0 for ch in line] for line in rows]
    g = table.get(ord(plain))
    return [r[:7] for r in g] if g else None


def glyph(c, table):
    """The 8x8 rows (lists of 0/1) of a marked kana, or None for any other character."""
    for kana, plain, mark in marked():
        if kana == c:
            rows = body(plain, table)
            g = [r + [0] for r in rows]
            for x, y in MARKS[mark]:
                g[y][x] = 1
            return g
    return None


def check(table):
    """Faults of the drawings: rows of the wrong size, bodies drawn twice, bodies that reach into the mark
    area."""
    faults = cjk.twice_faults(__file__, "BODIES")
    ringed = {p for _, p, m in marked() if MARKS[m] is HANDAKUTEN}
    for c, rows in BODIES.items():
        if len(rows) != 8 or any(len(r) != 7 or set(r) - set("#.") for r in rows):
            faults.append("kana.py: %s wants 8 rows of 7 '#' or '.'" % c)
    for plain in sorted({p for _, p, _ in marked()}):
        rows = body(plain, table)
        if rows is None:
            faults.append("kana.py: no body for %s" % plain)
        elif any(rows[y][x] for x, y in MARK_AREA):
            faults.append("kana.py: the body of %s reaches into the mark area (columns 3-6 of rows 0-2)%s" %
                          (plain, "" if plain in BODIES else "; draw it in BODIES"))
        elif plain in ringed and any(rows[y][x] for x, y in RING_AREA):
            faults.append("kana.py: the body of %s touches the ring (columns 3-6 of row 3)" % plain)
    return faults
