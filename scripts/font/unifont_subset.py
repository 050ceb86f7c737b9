#!/usr/bin/env python3
"""Writes assets/fonts/unifont-8x8.bin, the game's 8x8 glyphs for every character that the built-in 5x7
capitals do not draw.

    python3 scripts/font/unifont_subset.py            # writes assets/fonts/unifont-8x8.bin
    python3 scripts/font/unifont_subset.py OUT        # writes OUT instead
    python3 scripts/font/unifont_subset.py --show TEXT  # prints the glyphs of TEXT as rows of # and .
                                                        # (the faults on standard error, writing nothing)

Run by hand after changing a source (standard library only; not part of the build). Needs the Debian
packages fonts-misaki and unifont. To look at the result, build `font_sheet` (tools/font_sheet.cpp).

Index of this file:
  [SECTION] Sources and coverage
  [SECTION] Our own glyphs (latin.txt): whole cells, marks, compositions
  [SECTION] The 8x8 bitmap font (embedded bitmaps of its TrueType file)
  [SECTION] The 16x16 font, reduced to 8x8
  [SECTION] Assembly, checks and writing (pairs that read alike: `alike_faults`, `common_pairs`)

Where a glyph comes from, first source first:
  1. latin.txt beside this script: the printable ASCII that the built-in font lacks, punctuation drawn
     to sit with the built-in capitals, and the pieces of the accented capitals (Latin-1, Latin
     Extended-A). An accented letter is its capital in six rows under its mark (see `compose`); a
     lower-case letter is drawn as its capital, as the built-in font does.
  2. The 8x8 font (misaki gothic): kana, the JIS kanji, Greek, Cyrillic, CJK symbols, full-width forms
     and the symbols it has. Its glyphs fill the top-left 7x7 of the cell; they are moved down one row
     so that their bottom row is the built-in capitals' bottom row. Greek and Cyrillic lower case are
     drawn as their capitals, as Latin is.
  3. Hangul syllables and the modern compatibility jamo: composed from jamo drawn at 8x8 (hangul.py
     beside this script); reducing the 16x16 syllables loses too much of them.
  4. Ideographs drawn by hand (cjk.py beside this script): every one that a catalog uses and the 8x8
     font lacks, and the few kanji it draws too densely to read alone; and kanji of the Japanese
     catalogs that the 8x8 font draws as blots (kanji.py beside this script).
  5. Kana with a voicing mark (kana.py beside this script): the plain kana's body under a mark of its
     own in the top right, where the 8x8 font fuses a pixel or two onto the plain kana.
  6. The 16x16 font (unifont): everything else in the covered ranges, reduced to 7x7 (also rows 1 to 7,
     columns 0 to 6; the old Hangul jamo to 7x8) by merging neighbouring rows, then columns, where the
     merge loses the least (see `reduce`).

Checks before anything is written (a failure names every fault and writes nothing): every character of
REQUIRED has a glyph; no glyph is empty except the spaces and format characters; no ideograph of a
catalog (assets/i18n and its editor folder) comes from the 16x16 font; no Hangul syllable of a catalog
looks the same as any other syllable, nor differs in fewer than HANGUL_PARTNER_PIXELS pixels from the
syllable with the plain, aspirated or tense form of one of its consonants (콤 and 곰, 타 and 다); no kana of a catalog with a voicing mark (ガ, ば, ぱ) looks like
its plain or its other marked partner (カ, は; ぱ, ば): their marks, the ink standing apart in the top
right of the cell, must differ in KANA_MARK_PIXELS pixels or more; no two letters of one script that the
catalogs use (Latin with Cyrillic, kana with the Japanese kanji, Hangul, the Chinese ideographs) differ in
fewer than ALIKE_PIXELS pixels unless alike_pairs.txt beside this script lists them with the reason (see
`alike_faults`); and no ideograph of a catalog differs in fewer than ALIKE_PIXELS pixels from a common
character of its language that the catalogs do not use (the first level of GB2312 for Chinese, of JIS X 0208
for Japanese), unless alike_pairs.txt lists that pair too (see `common_pairs`). Narrow characters of the
built-in font are left out of the file (they are never looked up).

Cell layout, shared with the game's drawing: 8 rows, row 0 at the top; the built-in capitals use rows
1 to 7 and columns 0 to 4 of a 6-pixel advance; 8x8 glyphs advance 8 pixels and keep column 7 (and
mostly row 0) empty as spacing.
"""

import os
import re
import struct
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import cjk  # noqa: E402
import hangul  # noqa: E402
import kana  # noqa: E402
import kanji  # noqa: E402
import ttf_bitmaps  # noqa: E402

# ---------------------------------------------------------------------------------------------------
# [SECTION] Sources and coverage

MISAKI = "/usr/share/fonts/truetype/misaki/misaki_gothic.ttf"
UNIFONT = "/usr/share/unifont/unifont.hex"
LATIN = os.path.join(HERE, "latin.txt")
CATALOGS = [os.path.join(ROOT, "assets", "i18n"), os.path.join(ROOT, "assets", "i18n", "editor")]
OUT = os.path.join(ROOT, "assets", "fonts", "unifont-8x8.bin")

# The ranges the file covers (inclusive), with the source that fills each beyond latin.txt.
RANGES = [
    (0x0021, 0x007E, "ours"),          # printable ASCII (the built-in characters are left out)
    (0x00A0, 0x00FF, "ours+misaki+unifont"),  # Latin-1 supplement
    (0x0100, 0x017F, "ours"),          # Latin Extended-A
    (0x0370, 0x03FF, "misaki+unifont"),  # Greek
    (0x0400, 0x04FF, "misaki+unifont"),  # Cyrillic
    (0x2000, 0x206F, "ours+misaki+unifont"),  # general punctuation
    (0x20A0, 0x20BF, "ours+misaki+unifont"),  # currency signs
    (0x2100, 0x218F, "misaki+unifont"),  # letter-like symbols, number forms
    (0x2190, 0x21FF, "misaki+unifont"),  # arrows
    (0x2460, 0x24FF, "misaki"),        # circled numbers (as far as the 8x8 font has them)
    (0x2500, 0x25FF, "misaki"),        # box drawing, blocks, shapes
    (0x2600, 0x26FF, "misaki"),        # symbols (stars, suits, notes)
    (0x3000, 0x303F, "misaki+unifont"),  # CJK symbols and punctuation
    (0x3040, 0x30FF, "misaki+unifont"),  # hiragana, katakana
    (0x3131, 0x3163, "hangul"),        # Hangul compatibility jamo: consonants and vowels
    (0x3164, 0x318F, "unifont"),       # Hangul compatibility jamo: old letters
    (0x4E00, 0x9FFF, "misaki+unifont"),  # CJK unified ideographs
    (0xAC00, 0xD7A3, "hangul"),        # Hangul syllables
    (0xFF01, 0xFFEF, "misaki+unifont"),  # full-width and half-width forms
    (0xFFFD, 0xFFFD, "unifont"),       # the replacement character
]

# Characters that must come out with a glyph (the file is refused otherwise).
REQUIRED = (
    [c for c in range(0x21, 0x7F) if not chr(c).isalnum() and chr(c) not in "%'+-./"]
    + [c for c in range(0xC0, 0x180) if chr(c).isalpha()]
    + list(range(0x391, 0x3A2)) + list(range(0x3A3, 0x3AA)) + list(range(0x3B1, 0x3CA))
    + list(range(0x410, 0x450)) + [0x401, 0x451]
    + [ord(c) for c in "—–…«»„“”‘’‚×·¡¿€£¥©°"]
    + list(range(0x3001, 0x3004)) + list(range(0x3008, 0x3012))
    + list(range(0x3041, 0x3097)) + list(range(0x30A1, 0x30FF))
    + list(range(0xAC00, 0xD7A4)) + list(range(0x4E00, 0x9FA6)) + list(range(0xFF01, 0xFF5F))
)


def is_narrow(c):
    """The characters the built-in 5x7 font draws; they never need a record."""
    ch = chr(c)
    return ch in " %'+-./" or ("0" <= ch <= "9") or ("A" <= ch <= "Z") or ("a" <= ch <= "z")


def blank():
    return [[0] * 8 for _ in range(8)]


def rows_text(g):
    return ["".join("#" if v else "." for v in r) for r in g]


# ---------------------------------------------------------------------------------------------------
# [SECTION] Our own glyphs (latin.txt): whole cells, marks, compositions
#
# latin.txt holds blocks; each starts with a header line and is followed by its rows of "#" and ".":
#   glyph X [X ...]   8 rows of 8: the whole cell of the characters X (given as themselves or U+XXXX)
#   six X             6 rows of 5: the capital X in six rows, where dropping one of two equal
#                     neighbouring rows of the built-in capital does not do (see `six_rows`)
#   small X           5 rows of 5: the small capital X, under a mark of three rows
#   above NAME        1 to 3 rows of 5: a mark above, from row 0; the letter takes rows 2-7 under a
#                     mark of up to two rows (touching it), rows 3-7 under a taller one
#   below NAME        1 or 2 rows of 5: a mark below, in row 7 under the capital drawn in six rows from
#                     the capitals' top row (rows 1-6), or in rows 6-7 under it in rows 0-5
# A block's rows follow its header up to a blank line; lines starting with "#!" are comments. Marks
# and small capitals sit in columns 1 to 5 of the cell. The mark names are those of the Unicode
# combining marks the accented letters decompose into (see MARKS).

MARKS = {
    "0300": "grave", "0301": "acute", "0302": "circumflex", "0303": "tilde", "0304": "macron",
    "0306": "breve", "0307": "dot", "0308": "diaeresis", "030A": "ring", "030B": "doubleacute",
    "030C": "caron", "0327": "cedilla", "0328": "ogonek",
}


def char_of(token):
    if token.startswith("U+"):
        return int(token[2:], 16)
    if len(token) != 1:
        raise ValueError("not one character: %r" % token)
    return ord(token)


def read_latin(path):
    """The blocks of latin.txt: (whole glyphs by code point, small capitals, six-row capitals, marks by
    name)."""
    whole, small, six, marks = {}, {}, {}, {}
    lines = [l.rstrip("\n") for l in open(path, encoding="utf-8")]
    faults = []
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if not line.strip() or line.startswith("#!"):
            continue
        head = line.split()
        body = []
        while i < len(lines) and lines[i] and not set(lines[i]) - set("#."):
            body.append(lines[i])
            i += 1
        shapes = {"glyph": ((8,), 8), "small": ((5,), 5), "six": ((6,), 5), "above": ((1, 2, 3), 5),
                  "below": ((1, 2), 5)}
        if head[0] not in shapes or len(head) < 2:
            faults.append("latin.txt line %d: unknown block %r" % (i - len(body), line))
            continue
        heights, width = shapes[head[0]]
        if len(body) not in heights or any(len(r) != width for r in body):
            faults.append("latin.txt: %s %s wants %s rows of %d" %
                          (head[0], head[1], " or ".join(map(str, heights)), width))
            continue
        bits = [[1 if ch == "#" else 0 for ch in r] for r in body]
        if head[0] == "glyph":
            for token in head[1:]:
                whole[char_of(token)] = bits
        elif head[0] == "small":
            small[head[1]] = bits
        elif head[0] == "six":
            six[head[1]] = bits
        else:
            marks[head[1]] = (head[0], bits)
    if faults:
        raise SystemExit("\n".join(faults))
    return whole, small, six, marks


def builtin_capitals():
    """The built-in 5x7 rows of the capitals, read from the game's own table."""
    src = open(os.path.join(ROOT, "app", "assets", "font.cpp"), encoding="utf-8").read()
    out = {}
    for ch, rows in re.findall(r"\{'(.)', \{((?:0x[0-9A-F]{2}, ){6}0x[0-9A-F]{2})\}\}", src):
        out[ch] = [[int(v, 16) >> (4 - j) & 1 for j in range(5)] for v in rows.split(", ")]
    if len(out) < 26 + 10:
        raise SystemExit("app/assets/font.cpp: the built-in glyph table was not found")
    return out


def capital_of(c):
    """The capital a letter is drawn as: its upper case when that is one character, else itself."""
    up = chr(c).upper()
    return ord(up) if len(up) == 1 else c


def compose(c, whole, small, six, marks, builtin):
    """Our glyph of a code point, or None: a whole glyph, or a capital with its marks: a six-row capital
    in rows 1-6 over a mark of one row below, a six-row capital over a mark of two rows below;
    a six-row capital under a mark of one or two rows above; a small capital (five rows) under a taller
    mark."""
    if c in whole:
        return whole[c]
    cap = capital_of(c)
    if cap != c:
        return compose(cap, whole, small, six, marks, builtin)
    dec = unicodedata.decomposition(chr(c)).split()
    if len(dec) < 2 or dec[0].startswith("<"):
        return None
    base, mark_names = chr(int(dec[0], 16)), [MARKS.get(m) for m in dec[1:]]
    if None in mark_names:
        return None
    if not mark_names:
        return None
    g = blank()
    tall = max((len(marks[n][1]) for n in mark_names if n in marks and marks[n][0] == "above"), default=0)
    deep = max((len(marks[n][1]) for n in mark_names if n in marks and marks[n][0] == "below"), default=0)
    if deep == 1:
        # A mark of one row below: the capital in six rows from the capitals' top row, so that its top
        # stays on the line of its neighbours' tops, the mark on the bottom row under it.
        letter, top = six.get(base) or (six_rows(builtin[base]) if base in builtin else None), 1
    elif deep == 2:
        # A mark of two rows below: the capital in six rows at the top, the mark under it.
        letter, top = six.get(base) or (six_rows(builtin[base]) if base in builtin else None), 0
    elif tall <= 2:
        # Marks of one or two rows sit on the capital drawn in six rows.
        letter, top = six.get(base) or (six_rows(builtin[base]) if base in builtin else None), 2
    else:
        letter, top = small.get(base), 3
    if letter is None:
        return None
    for name in mark_names:
        if name not in marks:
            raise SystemExit("latin.txt: no mark %r for U+%04X" % (name, c))
        kind, bits = marks[name]
        if kind == "below":
            for r in range(len(bits)):
                for j in range(5):
                    g[8 - len(bits) + r][1 + j] |= bits[r][j]
        else:
            for r in range(len(bits)):
                for j in range(5):
                    g[r][1 + j] |= bits[r][j]
    for r in range(len(letter)):
        for j in range(5):
            g[top + r][1 + j] |= letter[r][j]
    return g


def six_rows(rows):
    """A 7-row capital in 6 rows: one of two equal neighbouring rows goes, the one nearest the middle."""
    for i in sorted(range(1, 6), key=lambda i: abs(i - 3)):
        if rows[i] == rows[i + 1]:
            return rows[:i] + rows[i + 1:]
    return rows[:2] + rows[3:]


def ours(whole, small, six, marks, builtin):
    """Every glyph latin.txt makes, by code point."""
    out = {}
    for c in list(range(0x21, 0x7F)) + list(range(0xA0, 0x180)) + list(range(0x2000, 0x20C0)) + list(whole):
        if is_narrow(c):
            continue
        g = compose(c, whole, small, six, marks, builtin)
        if g is None and chr(capital_of(c)) in builtin and capital_of(c) != c:
            # A wide letter drawn as a narrow capital (the dotless i as I): the built-in rows in the cell.
            g = blank()
            rows = builtin[chr(capital_of(c))]
            for r in range(7):
                for j in range(5):
                    g[1 + r][1 + j] = rows[r][j]
        if g is not None:
            out[c] = g
    return out


# ---------------------------------------------------------------------------------------------------
# [SECTION] The 8x8 bitmap font (embedded bitmaps of its TrueType file)

def misaki_glyphs(codes):
    font = ttf_bitmaps.Font(MISAKI)
    out = {}
    for c in codes:
        rows = font.bitmap(c)
        if rows is None or len(rows) != 8 or len(rows[0]) != 8:
            continue
        if not any(any(r) for r in rows) and not unicodedata.category(chr(c)).startswith("Z"):
            continue
        if not any(rows[7]):  # down one row, onto the built-in capitals' bottom row
            rows = [[0] * 8] + rows[:7]
        out[c] = rows
    return out


# ---------------------------------------------------------------------------------------------------
# [SECTION] The 16x16 font, reduced to 8x8

def read_hex(path, codes):
    """The 16-row glyphs of a .hex file for the wanted code points: rows of 0/1, 8 or 16 wide."""
    out = {}
    for line in open(path, encoding="ascii"):
        head, _, digits = line.strip().partition(":")
        c = int(head, 16)
        if c not in codes:
            continue
        width = len(digits) // 16 * 4
        out[c] = [[int(digits[r * width // 4:(r + 1) * width // 4], 16) >> (width - 1 - j) & 1
                   for j in range(width)] for r in range(16)]
    return out


def segment(lines, parts, weight, gap_cost=0):
    """Splits a list of lines (bit masks of equal width) into `parts` runs of neighbours, merging where the
    OR of a run adds the fewest pixels to its lines, with a penalty on runs far from the even length and
    `gap_cost` for each position where a run closes a gap between two strokes (1, 0, 1 across its
    lines). Returns the runs' OR masks."""
    n = len(lines)
    even = n / parts
    INF = float("inf")
    longest = 4
    cost = {}
    for a in range(n):
        merged = seen = gap = closed = 0
        for b in range(a + 1, min(n, a + longest) + 1):
            line = lines[b - 1]
            closed |= gap & line
            gap |= seen & ~line
            seen |= line
            merged |= line
            added = sum((merged & ~line).bit_count() for line in lines[a:b])
            cost[a, b] = (added + weight * (b - a - even) ** 2 + gap_cost * closed.bit_count(), merged)
    best = [[INF] * (n + 1) for _ in range(parts + 1)]
    back = [[0] * (n + 1) for _ in range(parts + 1)]
    best[0][0] = 0
    for k in range(1, parts + 1):
        for b in range(k, n + 1):
            for a in range(max(k - 1, b - longest), b):
                v = best[k - 1][a] + cost[a, b][0]
                if v < best[k][b]:
                    best[k][b], back[k][b] = v, a
    runs, b = [], n
    for k in range(parts, 0, -1):
        a = back[k][b]
        runs.append(cost[a, b][1])
        b = a
    return runs[::-1]


def masks(bits):
    """Rows of 0/1 as bit masks, the first column the highest bit."""
    return [sum(v << (len(r) - 1 - j) for j, v in enumerate(r)) for r in bits]


def unmask(values, width):
    return [[v >> (width - 1 - j) & 1 for j in range(width)] for v in values]


def transpose(bits):
    return [list(col) for col in zip(*bits)]


def reduce(rows, box, height=7, weight=1.5, gap_cost=0):
    """A 16-row glyph cut to `box` (top, bottom, left, right; inclusive) and reduced to 7 columns and
    `height` rows, placed in columns 0-6 and the bottom rows of an 8x8 cell."""
    top, bottom, left, right = box
    cut = [r[left:right + 1] for r in rows[top:bottom + 1]]
    width = right - left + 1
    by_rows = unmask(segment(masks(cut), height, weight, gap_cost), width)
    by_cols = unmask(segment(masks(transpose(by_rows)), 7, weight, gap_cost), height)
    small = transpose(by_cols)
    g = blank()
    for r in range(height):
        for j in range(7):
            g[8 - height + r][j] = small[r][j]
    return g


# The Hangul jamo keep all eight rows, and the strokes that a merge would close up.
HANGUL_HEIGHT, HANGUL_WEIGHT, HANGUL_GAP = 8, 0.5, 3


def is_jamo(c):
    return 0x3130 <= c <= 0x318F


def box_for(c, width):
    if width == 8:
        return (1, 15, 0, 7)  # half-width glyphs: their 8 columns, 15 rows
    if is_jamo(c):
        return (0, 14, 0, 14)
    return (0, 15, 0, 14)


def reduce_half(rows):
    """A half-width (8x16) glyph: rows 1-15 merged to 7, columns kept (the last one left as spacing)."""
    by_rows = unmask(segment(masks([r[:8] for r in rows[1:16]]), 7, 1.5), 8)
    g = blank()
    for r in range(7):
        for j in range(7):
            g[1 + r][j] = by_rows[r][j]
    return g


def unifont_glyphs(codes):
    out = {}
    # Unassigned code points and controls carry placeholder boxes in the 16x16 font: left out.
    codes = {c for c in codes if unicodedata.category(chr(c)) not in ("Cn", "Cc", "Co", "Cs")}
    for c, rows in read_hex(UNIFONT, codes).items():
        if unicodedata.category(chr(c)) in ("Cf", "Zl", "Zp"):
            out[c] = blank()  # format characters show nothing (the 16x16 font draws their names)
            continue
        if len(rows[0]) == 8:
            g = reduce_half(rows)
        elif is_jamo(c):
            g = reduce(rows, box_for(c, 16), HANGUL_HEIGHT, HANGUL_WEIGHT, HANGUL_GAP)
        else:
            g = reduce(rows, box_for(c, 16))
        if any(any(r) for r in g):
            out[c] = g
    return out


# ---------------------------------------------------------------------------------------------------
# [SECTION] Assembly, checks and writing

def build(strict=True):
    """The finished table; with `strict`, faults stop the script, else they are printed on standard
    error."""
    whole, small, six, marks = read_latin(LATIN)
    builtin = builtin_capitals()
    table = {}
    in_ranges = lambda src: {c for lo, hi, s in RANGES if src in s for c in range(lo, hi + 1)}
    for c, g in unifont_glyphs(in_ranges("unifont")).items():
        table[c] = g
    for c, g in misaki_glyphs(in_ranges("misaki")).items():
        table[c] = g
    for c in in_ranges("hangul"):
        table[c] = hangul.syllable(c) if c >= 0xAC00 else hangul.jamo(c)
    for ch in cjk.GLYPHS:
        table[ord(ch)] = cjk.glyph(ch)
    for ch in kanji.GLYPHS:
        table[ord(ch)] = kanji.glyph(ch)
    table.update(kana.plain_glyphs())
    faults = kana.check(table)
    if not faults:
        for ch, _, _ in kana.marked():
            table[ord(ch)] = kana.glyph(ch, table)
    for c, g in ours(whole, small, six, marks, builtin).items():
        table[c] = g
    # The 8x8 font sets Ё's dots on the row above Е's top bar, where at game size they read as a notch
    # in it: Е drawn in six rows under them, a free row between, as Ë stands over E.
    if 0x0415 in table:
        yo = blank()
        yo[0] = [0, 0, 1, 0, 0, 1, 0, 0]
        for r, row in enumerate(six_rows(table[0x0415][1:])):
            yo[2 + r] = list(row)
        table[0x0401] = yo
    # Greek and Cyrillic are drawn in capitals too, like the Latin letters.
    for c in range(0x0370, 0x0500):
        cap = capital_of(c)
        if cap != c and cap in table:
            table[c] = table[cap]
    for c in [c for c in table if is_narrow(c)]:
        del table[c]

    faults += cjk.check() + kanji.check(cjk.GLYPHS) + catalog_faults(table)
    missing = [c for c in REQUIRED if c not in table and not is_narrow(c)]
    if missing:
        faults.append("no glyph for %d required characters: %s" %
                      (len(missing), " ".join("U+%04X" % c for c in missing[:40])))
    empty = [c for c, g in table.items() if not any(any(r) for r in g)
             and unicodedata.category(chr(c)) not in ("Zs", "Zl", "Zp", "Cf")]
    if empty:
        faults.append("empty glyphs: %s" % " ".join("U+%04X" % c for c in empty[:40]))
    if faults and strict:
        raise SystemExit("\n".join(faults))
    if faults:
        print("\n".join(faults), file=sys.stderr)
    return table


def catalog_chars():
    """Every character of the catalogs' texts."""
    out = set()
    for folder in CATALOGS:
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if name.endswith(".nota"):
                out |= {ord(ch) for ch in open(os.path.join(folder, name), encoding="utf-8").read()}
    return out


def catalog_faults(table):
    """Ideographs of the catalogs that only the 16x16 font has (they must be drawn in cjk.py), Hangul
    syllables of the catalogs drawn like another syllable or too like a partner, and marked kana too like
    their partners."""
    used = catalog_chars()
    faults = []
    drawn = set(misaki_glyphs({c for c in used if 0x4E00 <= c <= 0x9FFF})) | {ord(ch) for ch in cjk.GLYPHS}
    reduced = sorted(c for c in used if 0x4E00 <= c <= 0x9FFF and c not in drawn)
    if reduced:
        faults.append("catalog ideographs without an 8x8 drawing (add them to cjk.py): " +
                      "".join(map(chr, reduced)))
    key = lambda c: tuple(tuple(r) for r in table[c])
    first = {}
    for c in range(0xAC00, 0xD7A4):
        first.setdefault(key(c), []).append(c)
    for c in sorted(u for u in used if 0xAC00 <= u <= 0xD7A3):
        alike = [o for o in first[key(c)] if o != c]
        if alike:
            faults.append("Hangul %s is drawn like %s" % (chr(c), "".join(map(chr, alike))))
    return faults + hangul_faults(table, used) + kana_faults(table, used) + alike_faults(table)


# ---------------------------------------------------------------------------------------------------
# Pairs of one script that read alike. The glyphs that the catalogs use are compared in sets that are read
# together: Latin with Cyrillic (all catalogs), kana with the Japanese catalogs' kanji, Hangul, and the
# Chinese catalogs' ideographs. Letters drawn as their capital count as the capital. Two glyphs of one set
# must differ in ALIKE_PIXELS pixels or more, measured as the fewest pixels apart over a shift of one
# column either way (see `apart`); a pair closer than that is a fault unless ALIKE_PAIRS lists it, with
# its reason. The glyph file's test reads the same list and holds the same rule.

ALIKE_PAIRS = os.path.join(HERE, "alike_pairs.txt")
ALIKE_PIXELS = 3


def alike_sets():
    """The sets of characters compared with each other: name -> set of code points used by the catalogs
    of that set, narrow characters among them."""
    sets = {"Latin and Cyrillic": set(), "kana and kanji": set(), "Hangul": set(), "Chinese": set()}
    for folder in CATALOGS:
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".nota"):
                continue
            lang = name[:-len(".nota")]
            for ch in open(os.path.join(folder, name), encoding="utf-8").read():
                c = ord(ch)
                if not unicodedata.category(ch).startswith("L"):
                    continue
                if c < 0x250 or 0x400 <= c <= 0x4FF:
                    sets["Latin and Cyrillic"].add(capital_of(c))
                elif 0x3040 <= c <= 0x30FF:
                    sets["kana and kanji"].add(c)
                elif 0x4E00 <= c <= 0x9FFF and lang == "ja":
                    sets["kana and kanji"].add(c)
                elif 0x4E00 <= c <= 0x9FFF and lang == "zh":
                    sets["Chinese"].add(c)
                elif 0xAC00 <= c <= 0xD7A3:
                    sets["Hangul"].add(c)
    return sets


def cell(c, table, builtin):
    """The 8x8 cell of a character as the game draws it: a narrow one from the built-in capitals (rows 1
    to 7, columns 0 to 4), any other from the table; as eight row masks, the leftmost column the highest
    bit."""
    if is_narrow(c):
        rows = builtin[chr(c).upper()]
        return [0] + [sum(v << (7 - j) for j, v in enumerate(r)) for r in rows]
    return [sum(v << (7 - j) for j, v in enumerate(r)) for r in table[c]]


def apart(a, b):
    """The pixels two cells differ in, the fewest over shifting one of them a column left or right: a glyph
    in columns 0-4 of a narrow cell and one in columns 1-5 of a wide cell stand at the same place in a line,
    while every glyph keeps the bottom row, so rows are never shifted."""
    best = 64
    for shift in (-1, 0, 1):
        moved = [(r << 1 if shift < 0 else r >> 1 if shift > 0 else r) & 0xFF for r in b]
        lost = sum((r & (0x80 if shift < 0 else 0x01 if shift > 0 else 0)).bit_count() for r in b)  # off the edge
        best = min(best, lost + sum((x ^ y).bit_count() for x, y in zip(a, moved)))
    return best


def read_alike(path):
    """The listed pairs: a set of frozensets of two code points, from lines "A B reason" ("#" starts a
    comment line; a character is given as itself or as U+XXXX)."""
    pairs, faults = set(), []
    for n, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = line.split(None, 2)
        try:
            a, b = char_of(parts[0]), char_of(parts[1])
        except (ValueError, IndexError):
            faults.append("alike_pairs.txt line %d: wants two characters and a reason" % n)
            continue
        if len(parts) < 3:
            faults.append("alike_pairs.txt line %d: %s %s has no reason" % (n, chr(a), chr(b)))
        pairs.add(frozenset((a, b)))
    return pairs, faults


def alike_pairs(table, sets):
    """Every pair of one set (`alike_sets`) closer than ALIKE_PIXELS: (set name, a, b, pixels apart)."""
    builtin = builtin_capitals()
    out = []
    for name, chars in sets.items():
        chars = sorted(c for c in chars if is_narrow(c) or c in table)
        cells = {c: cell(c, table, builtin) for c in chars}
        for i, a in enumerate(chars):
            for b in chars[i + 1:]:
                d = apart(cells[a], cells[b])
                if d < ALIKE_PIXELS:
                    out.append((name, a, b, d))
    return out


# A reader who meets a catalog's ideograph also knows the common characters that no catalog uses, and
# takes 上 for 土 as readily as for another word's glyph. Each catalog ideograph is compared with the
# characters of the first level of its language's national set (GB2312 for Chinese, JIS X 0208 for
# Japanese; the lists come from Python's own codecs) that the catalogs do not use, by the same measure and
# with the same list as `alike_faults`.

COMMON_LEVELS = {"Chinese": ("gb2312", 0xB0, 0xD7), "kana and kanji": ("euc_jp", 0xB0, 0xCF)}


def common_chars(codec, first, last):
    """The ideographs of the rows first..last of a two-byte national set, read through its codec."""
    out = set()
    for row in range(first, last + 1):
        for col in range(0xA1, 0xFF):
            try:
                ch = bytes((row, col)).decode(codec)
            except UnicodeDecodeError:
                continue  # a gap in the row: no character there
            if 0x4E00 <= ord(ch) <= 0x9FFF:
                out.add(ord(ch))
    return out


def common_pairs(table, sets):
    """Every catalog ideograph (of `alike_sets`) closer than ALIKE_PIXELS to a common character of its
    language that the catalogs do not use: (set name, catalog character, common character, pixels apart)."""
    builtin = builtin_capitals()
    out = []
    for name, (codec, first, last) in COMMON_LEVELS.items():
        used = sorted(c for c in sets[name] if 0x4E00 <= c <= 0x9FFF and c in table)
        others = sorted(c for c in common_chars(codec, first, last) if c in table and c not in sets[name])
        cells = {c: cell(c, table, builtin) for c in used + others}
        for a in used:
            for b in others:
                d = apart(cells[a], cells[b])
                if d < ALIKE_PIXELS:
                    out.append((name + " beside a common character", a, b, d))
    return out


def alike_faults(table):
    """Pairs that read alike and are not listed (two catalog glyphs of one set, or a catalog ideograph and a
    common character of its language, see `common_pairs`), and listed pairs that no longer do."""
    listed, faults = read_alike(ALIKE_PAIRS)
    found = set()
    sets = alike_sets()  # the catalogs, read once for both measures
    for name, a, b, d in alike_pairs(table, sets) + common_pairs(table, sets):
        found.add(frozenset((a, b)))
        if frozenset((a, b)) not in listed:
            faults.append("%s: %s and %s differ in %d pixels (at least %d, or list them in alike_pairs.txt)" %
                          (name, chr(a), chr(b), d, ALIKE_PIXELS))
    for pair in sorted(listed - found, key=sorted):
        faults.append("alike_pairs.txt lists %s, which now differ in %d pixels or more: take it out" %
                      (" ".join(chr(c) for c in sorted(pair)), ALIKE_PIXELS))
    return faults


# A syllable must differ from its partners (see `hangul.partners`) in this many pixels.
HANGUL_PARTNER_PIXELS = 4


def hangul_faults(table, used):
    """Catalog syllables that look like the syllable with the plain, aspirated or tense form of one of
    their consonants (콤 like 곰, 타 like 다, 따 like 타): their glyphs differ in too few pixels."""
    faults = []
    for c in sorted(u for u in used if 0xAC00 <= u <= 0xD7A3):
        for other in hangul.partners(c):
            apart = sum(a != b for ra, rb in zip(table[c], table[other]) for a, b in zip(ra, rb))
            if apart < HANGUL_PARTNER_PIXELS:
                faults.append("Hangul %s looks like %s: they differ in %d pixels (at least %d)" %
                              (chr(c), chr(other), apart, HANGUL_PARTNER_PIXELS))
    return faults


# A marked kana must differ from its plain and its other marked partner in this many pixels of ink that
# stands apart in the top right of the cell (see `mark_ink`).
KANA_MARK_PIXELS = 4


def mark_ink(g):
    """The ink of a glyph that stands apart in the top right: the pixels of the 8-connected pieces of ink
    that lie wholly within columns 3 to 6 of rows 0 to 2. A mark fused onto the body is not among them."""
    area = {(x, y) for x in range(3, 7) for y in range(3)}
    seen, out = set(), set()
    for start in [(x, y) for y in range(8) for x in range(8) if g[y][x]]:
        if start in seen:
            continue
        piece, todo = set(), [start]
        seen.add(start)
        while todo:
            x, y = todo.pop()
            piece.add((x, y))
            for nx in range(x - 1, x + 2):
                for ny in range(y - 1, y + 2):
                    if 0 <= nx < 8 and 0 <= ny < 8 and g[ny][nx] and (nx, ny) not in seen:
                        seen.add((nx, ny))
                        todo.append((nx, ny))
        if piece <= area:
            out |= piece
    return out


def kana_faults(table, used):
    """Catalog kana with a voicing mark that look like their plain kana or their other marked partner
    (ガ like カ, ば like ぱ): their marks, as `mark_ink` finds them, differ in too few pixels."""
    faults = []
    partners = {}
    for ch, plain, _ in kana.marked():
        partners.setdefault(plain, []).append(ch)
    for ch, plain, _ in kana.marked():
        if ord(ch) not in used:
            continue
        for other in [plain] + [o for o in partners[plain] if o != ch]:
            if ord(other) not in table:
                continue
            apart = len(mark_ink(table[ord(ch)]) ^ mark_ink(table[ord(other)]))
            if apart < KANA_MARK_PIXELS:
                faults.append("Japanese %s looks like %s: their marks differ in %d pixels of ink apart from "
                              "the body (at least %d)" % (ch, other, apart, KANA_MARK_PIXELS))
    return faults


def encode(table):
    out = bytearray(struct.pack("<I", len(table)))
    for c in sorted(table):
        out += struct.pack("<I", c)
        out += bytes(sum(v << (7 - j) for j, v in enumerate(r)) for r in table[c])
    return bytes(out)


def main(argv):
    if len(argv) >= 2 and argv[0] == "--show":
        table = build(strict=False)
        for ch in argv[1]:
            print("U+%04X %s" % (ord(ch), ch))
            g = table.get(ord(ch))
            print("\n".join(rows_text(g)) if g else "(none)")
        return 0
    out = argv[0] if argv else OUT
    table = build()
    data = encode(table)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "wb") as f:
        f.write(data)
    print("%s: %d glyphs, %d bytes" % (out, len(table), len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
