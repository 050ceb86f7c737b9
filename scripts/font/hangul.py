"""Hangul syllables composed from 8x8 jamo pieces, for unifont_subset.py.

A syllable U+AC00 + (initial * 21 + vowel) * 28 + final is drawn in columns 0-6 and rows 0-7 of the cell
by one of six layouts, chosen by the vowel's shape (vertical, horizontal or mixed) and by whether it has
a final consonant:

  vertical, no final     initial 4x4 at (0, 2), vowel in columns 4-6, rows 0-7 (ㅊ 4x6 at (0, 1);
                         before ㅏ ㅑ ㅓ ㅕ ㅐ ㅒ ㅔ ㅖ, initial 3x5 at (0, 2), ㅊ and ㅎ 3x6 at (0, 1);
                         ㄸ before ㅣ 5x4 at (0, 2), ㅣ in column 6: 띠; ㅍ before ㅐ ㅒ 4x5, its
                         bottom bar on ㅐ's first bar: 패; ㅍ before ㅏ ㅓ 4x5 (4x4 over a final), the
                         vowel's bar and tick a column each after a column of ground: 파, 판;
                         ㅔ ㅖ after a 3-wide initial in columns 3-6, their bars a column apart)
  vertical, final        initial 4x4 at (0, 0), vowel in columns 4-6, rows 0-3; final 7x3 at row 5
                         (before ㅏ ㅑ ㅓ ㅕ ㅐ ㅒ ㅔ ㅖ, initial 3x4; ㅌ 3x5, the vowel in rows 0-4;
                         over ㄲ ㅆ ㄺ ㅄ, after ㅏ ㅓ ㅐ ㅔ ㅣ, initial and vowel in rows 0-2, the final
                         7x4 at row 4: see TALL_FINALS)
  horizontal, no final   initial 4x4 at (1, 0), vowel bar at row 5 (ㅡ ㅜ ㅠ) or 6 (ㅗ ㅛ) with its stubs
  horizontal, final      initial 5x3 at (1, 0) (ㄴ ㄷ ㄹ ㅁ ㅂ ㅌ ㅍ 4x3 over ㅜ ㅠ; ㅋ over ㅗ ㅛ ㅡ 6x4, the
                         vowel's bar on row 4 and ㅗ's stem beside ㅋ's end: 콤, 클), vowel in rows 3-4,
                         ㅗ ㅜ with a stem of one pixel under the initial's middle, ㅡ as wide as the
                         consonants on row 4, a blank row between it and the initial (ㄱ ㄴ in two rows,
                         ㅡ on row 3, a blank row on either side: 능; so too over ㅗ ㅛ, the
                         vowel a row higher: 공); final at row 5,
                         a column aside where that keeps it off ㅜ's stem (ㄹ lighter under it: 물;
                         the finals with a bar on top three wide under ㅡ after a three-row
                         initial: 음, 을, 끝; see UNDER_EU)
  mixed, no final        initial 4x4 at (0, 0), horizontal part in rows 4-6 of columns 0-4 (ㅚ's bar
                         a column short of ㅣ: 쇠), vertical part in columns 5-6
  mixed, final           initial 4x3 at (0, 0) (the tense ones 5x3; ㄴ ㄹ ㅁ ㅍ over ㅝ ㅞ ㅢ 3x3 at
                         (1, 0): 뭘), horizontal part in rows 3-4 (ㅗ's stem one pixel under ㅎ: 확),
                         vertical part in columns 5-6 of rows 0-4; final at row 5

A vowel's tick is two pixels where the cell allows, so that 가 and 기, 고 and 그 stand three pixels or
more apart: after a 3-wide initial, ㅏ ㅑ ㅓ ㅕ take columns 4-6 with ticks two columns wide (see
`ticked_vowel`); after a 4-wide one (the tense consonants, ㅌ over a final) and in ㅘ, the tick has the
one column beside the bar and is two rows tall; ㅗ and ㅜ have stubs two columns wide, and ㅡ without a
final stands a row above ㅗ's bar (on ㅜ's).

Consonants are drawn by hand in two sizes (CONSONANTS_4X4, CONSONANTS_5X3; narrower before the vertical
vowels, NARROW_3X5 and NARROW_3X4; final clusters as two consonants of 3x3 side by side, CONSONANTS_3X3,
but for ㄶ: ㄴ two columns wide beside a four-wide ㅎ); vowels are made of bars and stubs. A consonant and
its aspirated or tense partners (ㄱ ㅋ ㄲ, ㄷ ㅌ ㄸ, ㅂ ㅍ ㅃ, ㅈ ㅊ ㅉ, ㅅ ㅆ) differ in four pixels or more in each
size. Where the stroke that tells them apart is shorter than that, they differ in a second place too: ㄷ
and ㅂ are a column narrower than ㅌ, ㄸ, ㅍ and ㅃ; the 4x4 ㅋ's tail turns left and ㄲ's second stroke is the
shorter; the 5x3 ㄲ's strokes hook left; ㄸ is drawn in three rows of the 4x4 cell, as two ㄷ side by side. ㅋ
is open on the left in every size but the 3-wide ones, so that it never closes into ㅁ, and ㅎ's hat and bar
stand over its ring (over a box in three columns), apart from ㅇ's ring. In three columns, ㄴ starts a row
lower than ㄷ, ㅁ takes fewer rows than ㅂ, ㄹ's middle is a step and ㅅ a stem on two legs.

ㅊ is ㅈ under a tick. The tick never stands on the column of ㅈ's stem with only the bar between them:
those three strokes read as an asterisk. Where a vertical vowel without a final leaves the row above
the initial free, ㅊ takes six rows, its tick two pixels wide and apart over the whole ㅈ (TALL_4X6,
NARROW_3X5): a tick of one pixel is lost at game size, and 처 reads as 서. In four
rows, the 4x4 ㅊ keeps the top of ㅈ, its stem right of the tick, and the 3-wide one (NARROW_3X4) sets
its tick in the left column, off the stem's.
"""

# Jamo in the order of the syllable formula.
INITIALS = "ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ"
VOWELS = "ㅏㅐㅑㅒㅓㅔㅕㅖㅗㅘㅙㅚㅛㅜㅝㅞㅟㅠㅡㅢㅣ"
FINALS = " ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㆍㅇㅈㅊㅋㅌㅍㅎ".replace("ㆍ", "ㅆ")
assert len(INITIALS) == 19 and len(VOWELS) == 21 and len(FINALS) == 28

CONSONANTS_4X4 = {
    "ㄱ": ["####", "...#", "...#", "...#"],
    "ㄲ": ["####", ".#.#", ".#.#", ".#.."],
    "ㄴ": ["#...", "#...", "#...", "####"],
    "ㄷ": ["###.", "#...", "#...", "###."],
    "ㄸ": ["####", "#.#.", "####", "...."],
    "ㄹ": ["####", "..##", "##..", "####"],
    "ㅁ": ["####", "#..#", "#..#", "####"],
    "ㅂ": ["#.#.", "###.", "#.#.", "###."],
    "ㅃ": ["#.##", "####", "#.##", "####"],
    "ㅅ": [".#..", ".#..", "#.#.", "#..#"],
    "ㅆ": [".#.#", ".#.#", "#.##", "#.#."],  # two stems, each on its legs: not two bars (쌍, 썼)
    "ㅇ": [".##.", "#..#", "#..#", ".##."],
    "ㅈ": ["####", "..#.", ".#.#", "#..#"],
    "ㅉ": ["####", ".#.#", ".#.#", "#.#."],
    "ㅊ": [".#..", "####", "..#.", ".#.#"],  # ㅈ's top under the tick, which stands left of its stem
    "ㅋ": ["####", "...#", ".###", "..#."],  # open on the left: not ㅁ
    "ㅌ": ["####", "###.", "#...", "####"],
    "ㅍ": ["####", ".##.", ".##.", "####"],
    "ㅎ": [".#..", "####", "#..#", ".##."],  # its hat over the bar over a ring: not ㅇ, not a box (회)
}

CONSONANTS_5X3 = {
    "ㄱ": ["#####", "....#", "....#"],
    "ㄲ": ["##.##", ".#..#", "#..#."],
    "ㄴ": ["#....", "#....", "#####"],
    "ㄷ": ["####.", "#....", "####."],
    "ㄸ": ["##.##", "#..#.", "##.##"],
    "ㄹ": ["###..", "..##.", ".###."],  # four wide: a bar of five over a bar of five read as one block (물, 알)
    "ㅁ": ["#####", "#...#", "#####"],
    "ㅂ": ["#..#.", "####.", "####."],
    "ㅃ": ["#.#.#", "#####", "#####"],
    "ㅅ": ["..#..", ".#.#.", "#...#"],
    "ㅆ": [".#.#.", ".#.#.", "#.#.#"],
    "ㅇ": [".###.", "#...#", ".###."],
    "ㅈ": ["#####", ".#.#.", "#...#"],
    "ㅉ": ["#####", "#.#.#", "#.#.#"],
    "ㅊ": ["..#..", "#####", "#...#"],  # the stroke on top keeps it apart from ㅈ; legs apart, never a ring (ㅎ)
    "ㅋ": ["#####", "..###", "...#."],  # a short middle stroke and the tail turned left: not ㄱ, not ㅁ
    "ㅌ": ["#####", "###..", "#####"],
    "ㅍ": ["#####", ".#.#.", "#####"],
    "ㅎ": ["..#..", "#####", ".###."],
}

# Initials before ㅏ ㅑ ㅓ ㅕ ㅣ without a final, where the vowel leaves the row above the initial free: ㅊ
# in six rows from row 1, its tick apart over the 4x4 ㅈ (the 4x4 ㅊ alone in the middle of the cell, as
# in 치, reads as a star).
TALL_4X6 = {
    "ㅊ": [".##.", "....", "####", "..#.", ".#.#", "#..#"],
}

# Initials before ㅐ ㅒ ㅔ ㅖ, whose first bar (ㅐ ㅒ) or stub (ㅔ ㅖ) stands in column 4, right after a 4x4
# initial: drawn 3 wide, so that a column of ground stays between them (캐, 태, 게), in five rows without
# a final and four rows with one. The tense consonants, and ㄷ and ㅌ with a final, keep their 4x4 forms
# (ㄷ's is 3 wide; ㅌ's has no ink where ㅔ's stub comes). ㅊ takes six rows, from the row above.
NARROW_3X5 = {
    "ㄱ": ["###", "..#", "..#", "..#", "..#"],
    "ㄴ": ["...", "#..", "#..", "#..", "###"],  # a row lower than ㄷ's top
    "ㄷ": ["##.", "#..", "#..", "#..", "##."],  # short bars: four pixels apart from ㅌ
    "ㄹ": ["###", "..#", "##.", "#..", "###"],  # bars a row apart, the middle one short: a step reads as Z (러)
    "ㅁ": ["...", "###", "#.#", "#.#", "###"],  # four rows: not ㅂ
    "ㅂ": ["#.#", "#.#", "###", "#.#", "###"],
    "ㅅ": [".#.", ".#.", "#.#", "#.#", "#.#"],
    "ㅇ": [".#.", "#.#", "#.#", "#.#", ".#."],
    "ㅈ": ["###", ".#.", ".#.", "#.#", "#.#"],
    "ㅊ": ["##.", "...", "###", ".#.", "#.#", "#.#"],  # six rows: a tick of two pixels apart, over the 3x4 ㅈ
    "ㅋ": ["###", "..#", "###", "..#", ".#."],
    "ㅌ": ["###", "#..", "###", "#..", "###"],
    "ㅍ": ["###", ".#.", ".#.", ".#.", "###"],
    "ㅎ": [".#.", "###", "...", ".#.", "#.#", ".#."],  # six rows: the ring apart under the bar, not a cross
}

NARROW_3X4 = {
    "ㄱ": ["###", "..#", "..#", "..#"],
    "ㄴ": ["...", "#..", "#..", "###"],  # a row lower than ㄷ's top
    "ㄷ": ["###", "#..", "#..", "###"],
    "ㄹ": ["###", "..#", "##.", "###"],  # its middle a step: not ㄷ, ㅍ
    "ㅁ": ["###", "#.#", "###", "..."],  # three rows: not ㄷ, ㅂ
    "ㅂ": ["#.#", "###", "#.#", "###"],
    "ㅅ": [".#.", ".#.", ".#.", "#.#"],  # a stem on legs: not ㅈ
    "ㅇ": [".#.", "#.#", "#.#", ".#."],
    "ㅈ": ["###", ".#.", "#.#", "#.#"],
    "ㅊ": ["#..", "###", ".#.", "#.#"],  # the tick to the left, off the stem's column
    "ㅋ": ["###", "..#", "###", ".#."],
    "ㅍ": ["###", ".#.", ".#.", "###"],
    "ㅎ": [".#.", "###", "#.#", "###"],  # its hat over a box: not ㅇ
}

# ㅍ before ㅐ ㅒ without a final: four columns, its legs in columns 1 and 3 under a top bar and on a bottom
# bar that stand out of them on the left, the bottom bar running into the vowel's first bar. In three
# columns it is either 工, which reads as ㅈ at game size (패 as 재), or two legs in a box (ㅁ).
PHIEUPH_BEFORE_AE = ["####", ".#.#", ".#.#", ".#.#", "####"]

# ㅍ before ㅏ ㅓ in the same four columns (five rows without a final, four with one), a column of ground
# before the vowel, whose bar and tick then take one column each: three wide, ㅍ is an I-beam that reads
# as I beside the vowel (파, 판 as I + ㅏ).
PHIEUPH_BEFORE_A = {5: PHIEUPH_BEFORE_AE, 4: ["####", ".#.#", ".#.#", "####"]}


def phieuph_before_a(g, v, top, y0, y1):
    """ㅍ in four columns from row `top` beside ㅏ or ㅓ from row y0 to y1: the bar in column 5 (ㅏ) or 6
    (ㅓ), the tick one pixel in the other column, at the middle."""
    form = PHIEUPH_BEFORE_A[5 if top == 2 else 4]
    put(g, 0, top, form)
    bar, tick = (5, 6) if v == "ㅏ" else (6, 5)
    vline(g, bar, y0, y1)
    g[(y0 + y1 + 1) // 2][tick] = 1

# ㄸ before ㅣ without a final: two ㄷ of four rows, a column apart, in columns 0-4.
TENSE_D_BEFORE_I = ["##.##", "#..#.", "#..#.", "##.##"]

# Initials over a mixed vowel and a final (광, 환, 권): four columns, so that a column of ground stays
# between the initial and the vowel's bar in column 5. The tense consonants keep their 5x3 forms; ㄷ is a
# column narrower than ㅌ.
CONSONANTS_4X3 = {
    "ㄱ": ["####", "...#", "...#"],
    "ㄴ": ["#...", "#...", "####"],
    "ㄷ": ["###.", "#...", "###."],
    "ㄹ": ["###.", ".##.", ".###"],
    "ㅁ": ["####", "#..#", "####"],
    "ㅂ": ["#..#", "####", "####"],
    "ㅅ": [".#..", "#.#.", "#..#"],
    "ㅇ": [".##.", "#..#", ".##."],
    "ㅈ": ["####", ".##.", "#..#"],
    "ㅊ": [".#..", "####", "#..#"],
    "ㅋ": ["####", ".###", "..#."],
    "ㅌ": ["####", "###.", "####"],
    "ㅍ": ["####", ".##.", "####"],
    "ㅎ": [".#..", "####", ".##."],
}

# ㅌ over a vertical vowel and a final (탄, 템): its three bars need five rows, which four rows run into
# two (a thick bar over ㄷ, read as 단, 뎀). It takes rows 0-4, the vowel beside it as tall, and stands on
# the final with no row between: the final's top still reads apart under a bar three pixels wide.
TALL_3X5 = {
    "ㅌ": ["###", "#..", "###", "#..", "###"],
}

# ㄱ and ㄴ over ㅡ and a final, in two rows: ㅡ then stands a row above the final, a row of ground on
# either side of it; between a three-row initial and a final, with no row free under it, it runs into
# the final's top (능, 는 as a blot of bars over a ring).
LOW_5X2 = {
    "ㄱ": ["#####", "....#"],
    "ㄴ": ["#....", "#####"],
}

# ㅋ over ㅡ ㅗ ㅛ and a final: four rows, six wide, its middle bar three pixels left of the stroke (two
# over ㅛ, whose right stem stands under it) with a free row above and below it. Two pixels short, the bar
# reads as a thick corner at game size; squeezed into three rows, it sits under the top bar; either way
# ㅋ reads as ㄱ (콤 as 곰, 클 as 굴). The stroke ends on the row above the vowel's bar, ㅗ's stem beside it
# under the top bar's left (KIEUK_STEM), ㅛ's two stems left of the middle bar.
KIEUK_OVER_BAR = ["######", ".....#", "..####", ".....#"]
KIEUK_STEM = {"ㅗ": (2,), "ㅛ": (1, 3)}

# Initials over ㅝ ㅞ ㅢ and a final whose last row is a bar, drawn 3x3 in columns 1-3 (ㄷ, ㅌ and ㅂ keep
# their 4x3 forms: in three columns ㄷ is a pixel from ㅌ, and ㅂ two from ㅁ).
BAR_BOTTOM_3X3 = "ㄴㄹㅁㅍ"

# Halves of the final clusters.
CONSONANTS_3X3 = {
    "ㄱ": ["###", "..#", "..#"],
    "ㄴ": ["#..", "#..", "###"],
    "ㄷ": ["###", "#..", "###"],
    "ㄹ": ["##.", ".#.", ".##"],  # a step, as light as ㄱ beside it: three bars read as a blot (닭, 읽)
    "ㅁ": ["###", "#.#", "###"],
    "ㅂ": ["#.#", "###", "###"],
    "ㅅ": [".#.", ".#.", "#.#"],
    "ㅈ": ["###", ".#.", "#.#"],
    "ㅌ": ["###", "##.", "###"],
    "ㅍ": ["###", ".#.", "###"],  # one middle stroke: "#.#" would be ㅁ
    "ㅎ": [".#.", "###", ".#."],
}
# The tense consonants over a horizontal vowel, and the finals ㄲ and ㅆ: the plain consonant twice, 3 wide
# in columns 0-2 and 4-6 with a column of ground between them (쪽, 쓰, 뜨, 있); drawn 4 or 5 wide in one
# piece, the two letters ran into a blot.
DOUBLED = {"ㄲ": "ㄱ", "ㄸ": "ㄷ", "ㅃ": "ㅂ", "ㅆ": "ㅅ", "ㅉ": "ㅈ"}

# Initials before ㅔ ㅖ whose right column has ink on the rows where the vowel's stub stands: ㄱ 2 wide, so
# that a column of ground stays between the initial and the stub (게, 겠); ㅊ with its right leg short, so
# that the stub has two free rows beside the stem (체 apart from 채 and from a blot).
BEFORE_E = {
    4: {"ㄱ": ["##", ".#", ".#", ".#"]},
    5: {"ㄱ": ["##", ".#", ".#", ".#", ".#"],
        "ㄹ": ["###", "..#", ".#.", "#..", "###"]},  # its middle a step, so that ㅔ's stub has two rows (레)
    6: {"ㅊ": ["##.", "...", "###", ".#.", ".#.", "#.#"]},
}

# The finals ㄲ ㅆ ㄺ ㅄ under ㅏ ㅓ ㅐ ㅔ ㅣ: two letters of four rows (FOUR_ROW_HALVES) from row 4, under the
# initial and the vowel lifted into rows 0-2 with a free row below them (TOP_3ROW; ㅣ takes CONSONANTS_4X3).
# In three rows a ㅂ is nearly solid and the pair under a four-row top reads as a blot (값, 없, 있, 겠).
# The initials without a light three-row form, or none far enough from their partners' (ㅎ's is a cross,
# ㅌ's is ㄷ but a pixel, the tense ones are two letters), keep the four-row top over finals of three rows.
TALL_FINALS = {"ㄲ": "ㄱㄱ", "ㅆ": "ㅅㅅ", "ㄺ": "ㄹㄱ", "ㅄ": "ㅂㅅ"}
FOUR_ROW_HALVES = {
    "ㄱ": ["###", "..#", "..#", "..#"],
    "ㄹ": ["###", "..#", "##.", "###"],  # its middle a step; in three rows a step beside ㄱ reads as a blot (닭)
    "ㅂ": ["#.#", "###", "#.#", "###"],
    "ㅅ": [".#.", ".#.", "#.#", "#.#"],
}
TOP_3ROW = {c: f for c, f in CONSONANTS_3X3.items() if c not in "ㅎㅌ"}  # ㅌ in three rows is ㄷ but a pixel
TOP_3ROW["ㅇ"] = [".#.", "#.#", ".#."]
TOP_3ROW_BEFORE_E = {"ㄱ": ["##", ".#", ".#"]}  # a column of ground before ㅔ's stub (겠)

CLUSTERS = {"ㄳ": "ㄱㅅ", "ㄵ": "ㄴㅈ", "ㄶ": "ㄴㅎ", "ㄺ": "ㄹㄱ", "ㄻ": "ㄹㅁ", "ㄼ": "ㄹㅂ", "ㄽ": "ㄹㅅ",
            "ㄾ": "ㄹㅌ", "ㄿ": "ㄹㅍ", "ㅀ": "ㄹㅎ", "ㅄ": "ㅂㅅ"}

VERTICAL = "ㅏㅐㅑㅒㅓㅔㅕㅖㅣ"
HORIZONTAL = "ㅗㅛㅜㅠㅡ"
MIXED = {"ㅘ": "ㅗㅏ", "ㅙ": "ㅗㅐ", "ㅚ": "ㅗㅣ", "ㅝ": "ㅜㅓ", "ㅞ": "ㅜㅔ", "ㅟ": "ㅜㅣ", "ㅢ": "ㅡㅣ"}


def put(g, x, y, rows):
    for r, line in enumerate(rows):
        for j, ch in enumerate(line):
            if ch == "#" and 0 <= y + r < 8 and 0 <= x + j < 8:
                g[y + r][x + j] = 1


def vline(g, x, y0, y1):
    for y in range(y0, y1 + 1):
        g[y][x] = 1


def hline(g, y, x0, x1):
    for x in range(x0, x1 + 1):
        g[y][x] = 1


def vertical_vowel(g, v, x, y0, y1, tick=1, open_e=False, rows=None):
    """A vertical vowel in columns x..x+2 from row y0 to y1: its bars and the stubs at the middle, each
    stub `tick` rows tall (the middle's row and the one above); with `open_e`, ㅔ and ㅖ take columns
    x..x+3, a column of ground between their bars."""
    mid = (y0 + y1 + 1) // 2
    two = [mid - 1, mid + 1] if y1 - y0 >= 5 else [y0 + 1, y1]
    stubs = two if v in "ㅑㅒㅕㅖ" else list(range(mid - tick + 1, mid + 1))
    if open_e and v == "ㅖ":
        stubs = [mid - 2, mid + 1]  # around ㅔ's two-row stub
    if rows is not None:
        stubs = rows
    if v == "ㅣ":
        vline(g, x + 1, y0, y1)
    elif v in "ㅏㅑ":
        vline(g, x + 1, y0, y1)
        for s in stubs:
            g[s][x + 2] = 1
    elif v in "ㅓㅕ":
        vline(g, x + 2, y0, y1)
        for s in stubs:
            g[s][x + 1] = 1
    elif v in "ㅐㅒ":
        vline(g, x, y0, y1)
        vline(g, x + 2, y0, y1)
        for s in stubs:
            g[s][x + 1] = 1
    else:  # ㅔ ㅖ: after a 3-wide initial in four columns, its bars a column apart (체 apart from 처)
        bars = (x + 1, x + 3) if open_e else (x + 1, x + 2)
        vline(g, bars[0], y0, y1)
        vline(g, bars[1], y0, y1)
        for s in stubs:
            g[s][x] = 1


def ticked_vowel(g, v, y0, y1, rows=None):
    """ㅏ ㅑ ㅓ ㅕ after a 3-wide initial: the bar in column 4 (ㅏ ㅑ) or 6 (ㅓ ㅕ) from row y0 to y1 and
    ticks two pixels wide in the other two columns, at the middle (ㅏ ㅓ) or at two rows (ㅑ ㅕ), or at
    `rows`."""
    mid = (y0 + y1 + 1) // 2
    if rows is None:
        rows = ([mid - 2, mid + 1] if y1 - y0 >= 5 else [y0 + 1, y1]) if v in "ㅑㅕ" else [mid]
    bar, ticks = (4, (5, 6)) if v in "ㅏㅑ" else (6, (4, 5))
    vline(g, bar, y0, y1)
    for r in rows:
        for x in ticks:
            g[r][x] = 1


def horizontal_vowel(g, v, x0, x1, bar, stub, centred=False):
    """A horizontal vowel: its bar on row `bar` from x0 to x1 and its stubs on row `stub`: two pixels
    wide under or over the initial's middle (ㅗ ㅜ), or one pixel under each of its sides (ㅛ ㅠ)."""
    hline(g, bar, x0, x1)
    mid = (x0 + x1) // 2
    if v in "ㅗㅜ" and centred:
        g[stub][mid] = 1
    elif v in "ㅗㅜ":
        g[stub][mid - 1] = g[stub][mid] = 1
    elif v in "ㅛㅠ":
        g[stub][mid - 2] = g[stub][mid + 1] = 1


def doubled(g, y, c, narrow):
    """A tense consonant as its plain one twice, in columns 0-2 and 4-6 from row y: four rows tall
    (NARROW_3X4) or three (CONSONANTS_3X3)."""
    half = (CONSONANTS_3X3 if narrow else NARROW_3X4)[DOUBLED[c]]
    put(g, 0, y, half)
    put(g, 4, y, half)


def e_stub_rows(g, y0, y1, tick, default):
    """The rows for the stub of ㅔ in column 3, right of an initial drawn in columns 0-2 within rows y0
    to y1: `tick` rows next to each other (one, where no two are free), where the initial leaves column 2
    blank, the rows beside them too where it can, nearest the initial's middle; a stub against the
    initial's side reads as one blot with it (겠, 체). Where every row has ink there, the rows `default`."""
    mid = (y0 + y1 + 1) // 2
    best = None
    for n in range(tick, 0, -1):
        for top in range(y0, y1 - n + 2):
            rows = list(range(top, top + n))
            touch = sum(g[r][2] for r in rows)
            near = sum(g[r][2] for r in (top - 1, top + n) if y0 <= r <= y1)
            cost = (touch * 100 + near * 2 + abs(top + n - 1 - mid) * 3 + (tick - n) * 3, top)
            if not touch and (best is None or cost < best[0]):
                best = (cost, rows)
    return best[1] if best else default


# The final ㄹ as a zigzag: its top bar from the left, a step down through the middle and its bottom bar
# to the right, five wide (일, 을, 절). Three rows of bars read as a block, and a top bar over a short
# right stroke as ㅋ (일 as 잌).
FINAL_RIEUL = ["####.", "..#..", ".####"]

# The final ㄹ under the bar of ㅡ ㅗ ㅛ: its top half turned right and its bottom bar two columns longer to
# the left, where ㄹ's lower half goes (들, 돌, 클). A zigzag or a staircase of three rows under a bar reads
# as ㄴ (들 as 든), or with the bar as 工 (돌); the bottom bar out on the left keeps it apart from a
# turned ㄷ.
RIEUL_UNDER_BAR = ["..##", "...#", "####"]

# ㄹ under the stem of ㅜ in column 3 (물, 불): its top bar two wide, left of the stem, which otherwise
# runs into it.
LIGHT_RIEUL = ["##...", "..##.", ".###."]


def stem_column(g):
    """The column of ㅜ's stem on row 4 under its bar on row 3, or None where there is none."""
    ink = [x for x in range(5) if g[4][x]]  # columns 5 and 6 hold the vertical part of ㅝ ㅞ ㅟ
    return ink[0] if len(ink) == 1 and 0 < ink[0] and all(g[3][ink[0] - 1:ink[0] + 2]) else None


# The finals whose top is a bar, under ㅡ after a three-row initial, where no row is left between the bar
# and the final: three columns wide under the bar's five, so that the bar stands out of them on both
# sides; as wide as the bar, the two read as one thick stroke, or as a box with a thick top (음, 름, 를,
# 끝). ㄷ keeps its four columns, open on the right under the bar's end, four pixels or more from the
# narrow ㅌ (듣, 듵); ㅋ and ㅊ keep theirs, far from ㄱ's and ㅈ's.
UNDER_EU = {
    "ㄱ": ["###", "..#", "..#"],
    "ㄹ": ["##.", ".#.", ".##"],  # the zigzag in three columns: its top bar from the left, its bottom one to the right
    "ㅁ": ["###", "#.#", "###"],
    "ㅈ": ["###", ".#.", "#.#"],
    "ㅌ": ["###", "##.", "###"],
    "ㅍ": ["###", ".#.", "###"],
}


def final(g, f, under_eu=False, under_bar=False):
    if under_bar and f == "ㄹ":
        put(g, 1, 5, RIEUL_UNDER_BAR)
    elif under_eu and f in UNDER_EU:
        put(g, 2, 5, UNDER_EU[f])
    elif f in TALL_FINALS and not any(g[3]) and not any(g[4]):  # under ㅡ on row 4 the final keeps three rows
        a, b = TALL_FINALS[f]
        put(g, 0, 4, FOUR_ROW_HALVES[a])
        put(g, 4, 4, FOUR_ROW_HALVES[b])
    elif f in DOUBLED:
        doubled(g, 5, f, True)
    elif f in CLUSTERS:
        a, b = CLUSTERS[f]
        put(g, 0, 5, CONSONANTS_3X3[a])
        put(g, 4, 5, CONSONANTS_3X3[b])
    elif f == "ㄶ":
        # ㄴ two columns wide, so that ㅎ has four (않): in three it is a cross
        put(g, 0, 5, ["#.", "#.", "##"])
        put(g, 3, 5, [".##.", "####", ".##."])  # its hat as wide as its ring: a hat of one over them is a cross
    else:
        rows, x = (FINAL_RIEUL if f == "ㄹ" else CONSONANTS_5X3[f]), 1
        stem = stem_column(g)
        if stem is not None:
            # a final whose top would touch ㅜ's stem, even at a corner, moves a column aside where that
            # leaves it clear (원, 윗)
            if f == "ㄹ" and stem == 3:
                rows, x = LIGHT_RIEUL, 0
            else:
                near = lambda x: sum(1 for j, ch in enumerate(rows[0]) if ch == "#" and abs(x + j - stem) <= 1)
                x = next((o for o in (1, 0, 2) if not near(o)), 1)
        put(g, x, 5, rows)


def syllable(c):
    """The 8x8 rows (lists of 0/1) of a Hangul syllable."""
    n = c - 0xAC00
    ini, vow, fin = INITIALS[n // 588], VOWELS[n // 28 % 21], FINALS[n % 28]
    g = [[0] * 8 for _ in range(8)]
    has_final = fin != " "
    if vow in VERTICAL:
        narrow = vow in "ㅐㅒㅔㅖ"
        ticked = vow in "ㅏㅑㅓㅕ"
        if not has_final:
            slim = NARROW_3X5.get(ini)
            if ini == "ㅍ" and vow in "ㅏㅓ":
                phieuph_before_a(g, vow, 2, 0, 7)
            elif ticked and slim:
                # A 3-wide initial leaves the vowel four columns: ticks two pixels wide.
                put(g, 0, 1 if len(slim) == 6 else 2, slim)
                # ㅕ's ticks beside ㅋ on the rows between its bars: on a row of a bar, the two run into one
                # bar across the cell, and ㅋ reads as ㄱ (켜 as 겨)
                ticked_vowel(g, vow, 0, 7, [3, 5] if ini == "ㅋ" and vow in "ㅑㅕ" else None)
            elif vow == "ㅣ" and ini == "ㄸ":
                # two ㄷ side by side in five columns, ㅣ in the last: in four they close into a box (띠 as 미)
                put(g, 0, 2, TENSE_D_BEFORE_I)
                vline(g, 6, 0, 7)
            else:
                form = (slim if narrow or (vow == "ㅣ" and ini == "ㄹ") else TALL_4X6.get(ini)) or CONSONANTS_4X4[ini]
                if vow in "ㅔㅖ" and slim:
                    form = BEFORE_E[len(form)].get(ini, form)
                elif vow in "ㅐㅒ" and ini == "ㅍ":
                    form = PHIEUPH_BEFORE_AE
                put(g, 0, 1 if len(form) == 6 else 2, form)
                if vow == "ㅔ" and slim:
                    # not on the initial's first or last row: a stub there reads as part of another letter
                    top = 1 if len(form) == 6 else 2
                    rows = e_stub_rows(g, top + 1, top + len(form) - 2, 2, [3, 4])
                    vertical_vowel(g, vow, 3, 0, 7, 2, open_e=True, rows=rows)
                elif vow == "ㅖ" and slim:
                    vertical_vowel(g, vow, 3, 0, 7, 2, open_e=True)
                else:
                    vertical_vowel(g, vow, 4, 0, 7, 2 if ticked else 1)
        elif fin in TALL_FINALS and vow in "ㅏㅓㅐㅔㅣ" and ini in TOP_3ROW:
            if vow == "ㅣ":
                put(g, 0, 0, CONSONANTS_4X3[ini])
                vertical_vowel(g, vow, 4, 0, 2)
            elif vow in "ㅏㅓ":
                put(g, 0, 0, TOP_3ROW[ini])
                ticked_vowel(g, vow, 0, 2)
            else:
                put(g, 0, 0, TOP_3ROW_BEFORE_E.get(ini, TOP_3ROW[ini]) if vow == "ㅔ" else TOP_3ROW[ini])
                if vow == "ㅔ":
                    vertical_vowel(g, vow, 3, 0, 2, 1, open_e=True, rows=e_stub_rows(g, 0, 2, 1, [1]))
                else:
                    vertical_vowel(g, vow, 4, 0, 2, 1)
        elif ini in TALL_3X5:
            put(g, 0, 0, TALL_3X5[ini])
            if ticked:
                ticked_vowel(g, vow, 0, 4)
            else:
                vertical_vowel(g, vow, 4, 0, 4, 1)  # ㅔ's stub a column off ㅌ's middle bar
        else:
            slim = NARROW_3X4.get(ini)
            if ini == "ㅍ" and vow in "ㅏㅓ":
                phieuph_before_a(g, vow, 0, 0, 3)
            elif ticked and slim:
                put(g, 0, 0, slim)
                ticked_vowel(g, vow, 0, 3)
                if ini == "ㄹ" and vow == "ㅕ":
                    # ticks of one pixel, two columns off ㄹ, whose bars fill three of the four rows: ticks
                    # two wide run into them as bars across the cell (력, 련)
                    g[1][4] = g[3][4] = 0
            else:
                form = slim if narrow and slim else CONSONANTS_4X4[ini]
                if vow in "ㅔㅖ" and slim:
                    form = BEFORE_E[4].get(ini, form)
                put(g, 0, 0, form)
                if vow in "ㅔㅖ" and slim:
                    # ㅔ's stub one row tall, on a row where the initial leaves its right column free
                    # (ㄹ's middle step): two rows would run into the initial (렛 as a blot)
                    rows = e_stub_rows(g, 0, 3, 1, [2]) if vow == "ㅔ" else None
                    vertical_vowel(g, vow, 3, 0, 3, 1, open_e=True, rows=rows)
                else:
                    vertical_vowel(g, vow, 4, 0, 3, 2 if ticked else 1)
    elif vow in HORIZONTAL:
        if not has_final:
            if ini in DOUBLED:
                doubled(g, 0, ini, False)
            else:
                put(g, 1, 0, CONSONANTS_4X4[ini])
            if vow in "ㅗㅛ":
                horizontal_vowel(g, vow, 0, 6, 6, 5)
            elif vow == "ㅡ":
                horizontal_vowel(g, vow, 0, 6, 5, 5)  # a row above ㅗ's bar: apart from 고 as 그
            else:
                horizontal_vowel(g, vow, 0, 6, 5, 6)
                horizontal_vowel(g, vow, 0, 6, 5, 7)
        else:
            # ㄱ ㄴ over ㅗ ㅛ in two rows lift the vowel a row: a row of ground between its bar and the
            # final, which otherwise run into one thick stroke (공, 곤, 농)
            lifted = vow in "ㅗㅛ" and ini in LOW_5X2
            if ini in DOUBLED:
                doubled(g, 0, ini, True)
            elif (vow == "ㅡ" or lifted) and ini in LOW_5X2:
                put(g, 1, 0, LOW_5X2[ini])
            elif vow in "ㅗㅛㅡ" and ini == "ㅋ":
                put(g, 1, 0, KIEUK_OVER_BAR)
                if vow == "ㅛ":
                    g[2][3] = 0
                if vow == "ㅡ":
                    hline(g, 4, 1, 5)
                else:
                    hline(g, 4, 0, 6)
                    for x in KIEUK_STEM[vow]:
                        g[3][x] = 1
                final(g, fin, under_eu=vow == "ㅡ", under_bar=True)
                return g
            elif vow in "ㅜㅠ" and ini in "ㄴㄷㄹㅁㅂㅌㅍ":
                # the initials that end in a bar, 4 wide over ㅜ's bar, so that the bar stands out of them
                # on both sides: 5 wide on a bar of seven, the two read as one thick stroke (물, 불)
                put(g, 1, 0, CONSONANTS_4X3[ini])
            else:
                put(g, 1, 0, CONSONANTS_5X3[ini])
            if lifted:
                horizontal_vowel(g, vow, 0, 6, 3, 2, centred=True)
            elif vow in "ㅗㅛ":
                horizontal_vowel(g, vow, 0, 6, 4, 3, centred=True)
            elif vow == "ㅡ":
                # as wide as the consonants: apart from ㅗ ㅛ; a row higher under a two-row initial, with
                # ground on both sides
                bar = 3 if ini in LOW_5X2 else 4
                horizontal_vowel(g, vow, 1, 5, bar, bar)
            else:
                horizontal_vowel(g, vow, 0, 6, 3, 4, centred=True)
    else:
        h, v = MIXED[vow]
        if not has_final:
            put(g, 0, 0, CONSONANTS_4X4[ini])
            if vow == "ㅚ":
                # the bar stops a column short of ㅣ, so that the vowel reads as two strokes (쇠, 외)
                horizontal_vowel(g, h, 0, 4, 6, 5)
                g[6][4] = 0
            elif h == "ㅗ":
                horizontal_vowel(g, h, 0, 4, 6, 5)
            elif h == "ㅜ":
                horizontal_vowel(g, h, 0, 4, 5, 6)
                horizontal_vowel(g, h, 0, 4, 5, 7)
            else:
                horizontal_vowel(g, h, 0, 4, 5, 5)  # a row above ㅗ's bar, as in 그: 의 apart from 외
            # ㅝ's tick two rows tall beside the initial, well above ㅜ's bar, whose end it would
            # otherwise touch (워 as 위)
            vertical_vowel(g, v, 4, 0, 7, 2 if v == "ㅏ" else 1, rows=[2, 3] if vow == "ㅝ" else None)
        else:
            if vow in "ㅝㅞㅢ" and ini in BAR_BOTTOM_3X3:
                # the initials that end in a bar three wide over the bar of ㅜ or ㅡ, which stands out of
                # them on both sides: four wide on a bar of five, the two read as one thick stroke (뭘, 원)
                put(g, 1, 0, CONSONANTS_3X3[ini])
            else:
                put(g, 0, 0, CONSONANTS_4X3.get(ini) or CONSONANTS_5X3[ini])
            if h == "ㅗ":
                # under ㅎ's ring the stem is one pixel: two wide, ring and stem run into a square blot
                # under the bar, and ㅎ reads as ㅊ (확 as 착)
                horizontal_vowel(g, h, 0, 4, 4, 3, centred=ini == "ㅎ")
            elif vow == "ㅟ":
                # the bar stops a column short of ㅣ, so that the stacked vowel reads as two strokes (휠)
                horizontal_vowel(g, h, 0, 4, 3, 4, centred=True)
                g[3][4] = 0
            else:
                horizontal_vowel(g, h, 0, 4, 3, 4 if h == "ㅜ" else 3, centred=h == "ㅜ")
            vertical_vowel(g, v, 4, 0, 4, rows=[1] if vow == "ㅝ" else None)
    if has_final:
        final(g, fin, under_eu=vow == "ㅡ" and ini not in LOW_5X2, under_bar=vow in "ㅡㅗㅛ")
    return g


# Consonants that differ by aspiration or tension only; a syllable must stay apart from the syllables it
# becomes when one of its consonants is swapped for another of its group (콤 from 곰, 따 from 다 and 타).
CONSONANT_GROUPS = ["ㄱㅋㄲ", "ㄷㅌㄸ", "ㅂㅍㅃ", "ㅈㅊㅉ", "ㅅㅆ"]


def partners(c):
    """The syllables that differ from syllable `c` by the plain, aspirated or tense form of its initial or
    its final consonant (for 곰: 콤, 꼼; for 닥: 딱, 탁, 닼, 닦), in code point order."""
    n = c - 0xAC00
    ini, vow, fin = n // 588, n // 28 % 21, n % 28
    out = set()
    for group in CONSONANT_GROUPS:
        if INITIALS[ini] in group:
            out |= {0xAC00 + (INITIALS.index(o) * 21 + vow) * 28 + fin for o in group if o != INITIALS[ini]}
        if fin and FINALS[fin] in group:
            out |= {0xAC00 + (ini * 21 + vow) * 28 + FINALS.index(o) for o in group
                    if o != FINALS[fin] and o in FINALS}
    return sorted(out)


def jamo(c):
    """The 8x8 rows of a Hangul compatibility jamo (U+3131 to U+3163), or None for the others."""
    ch = chr(c)
    g = [[0] * 8 for _ in range(8)]
    if ch in CONSONANTS_4X4:
        put(g, 1, 2, CONSONANTS_4X4[ch])
    elif ch in CLUSTERS:
        a, b = CLUSTERS[ch]
        put(g, 0, 3, CONSONANTS_3X3[a])
        put(g, 4, 3, CONSONANTS_3X3[b])
    elif ch in VERTICAL:
        vertical_vowel(g, ch, 2, 1, 7)
    elif ch in HORIZONTAL:
        horizontal_vowel(g, ch, 0, 6, 5 if ch in "ㅜㅠ" else 6, 4 if ch in "ㅗㅛ" else (6 if ch in "ㅜㅠ" else 6))
        if ch in "ㅜㅠ":
            horizontal_vowel(g, ch, 0, 6, 5, 7)
    elif ch in MIXED:
        h, v = MIXED[ch]
        horizontal_vowel(g, h, 0, 4, 6 if h != "ㅜ" else 5, 5 if h == "ㅗ" else (6 if h == "ㅜ" else 6))
        if h == "ㅜ":
            horizontal_vowel(g, h, 0, 4, 5, 7)
        vertical_vowel(g, v, 4, 1, 7)
    else:
        return None
    return g
