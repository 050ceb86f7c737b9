"""Embedded bitmaps of a TrueType file (the EBLC/EBDT tables) with its character map, standard library only.

Reads just what an 8x8 bitmap font needs: cmap formats 4 and 12; index subtable formats 1 to 3 and 5;
image formats 1, 2, 5, 6 and 7. A glyph comes out as rows of 0/1 lists placed in the strike's line box:
row 0 is the ascender line, and the box is ascender - descender rows tall.
"""
import struct


class Font:
    def __init__(self, path):
        self.data = open(path, "rb").read()
        d = self.data
        count = struct.unpack(">H", d[4:6])[0]
        self.tables = {}
        for i in range(count):
            tag, _, off, length = struct.unpack(">4sIII", d[12 + 16 * i:28 + 16 * i])
            self.tables[tag.decode("latin-1")] = (off, length)
        self.cmap = self._read_cmap()
        self.strike, self.locations = self._read_eblc()

    # -- character map -----------------------------------------------------------------------------
    def _read_cmap(self):
        d = self.data
        base = self.tables["cmap"][0]
        n = struct.unpack(">H", d[base + 2:base + 4])[0]
        best = None
        for i in range(n):
            platform, encoding, off = struct.unpack(">HHI", d[base + 4 + 8 * i:base + 12 + 8 * i])
            fmt = struct.unpack(">H", d[base + off:base + off + 2])[0]
            if platform in (0, 3) and fmt in (4, 12):
                if best is None or fmt > best[0]:
                    best = (fmt, base + off)
        if best is None:
            raise ValueError("no Unicode character map")
        fmt, at = best
        out = {}
        if fmt == 12:
            groups = struct.unpack(">I", d[at + 12:at + 16])[0]
            for g in range(groups):
                start, end, glyph = struct.unpack(">III", d[at + 16 + 12 * g:at + 28 + 12 * g])
                for c in range(start, end + 1):
                    out[c] = glyph + c - start
            return out
        segs = struct.unpack(">H", d[at + 6:at + 8])[0] // 2
        ends = struct.unpack(">%dH" % segs, d[at + 14:at + 14 + 2 * segs])
        p = at + 16 + 2 * segs
        starts = struct.unpack(">%dH" % segs, d[p:p + 2 * segs])
        deltas = struct.unpack(">%dh" % segs, d[p + 2 * segs:p + 4 * segs])
        range_at = p + 4 * segs
        offsets = struct.unpack(">%dH" % segs, d[range_at:range_at + 2 * segs])
        for s in range(segs):
            for c in range(starts[s], ends[s] + 1):
                if c == 0xFFFF:
                    continue
                if offsets[s] == 0:
                    g = (c + deltas[s]) & 0xFFFF
                else:
                    a = range_at + 2 * s + offsets[s] + 2 * (c - starts[s])
                    g = struct.unpack(">H", d[a:a + 2])[0]
                    if g:
                        g = (g + deltas[s]) & 0xFFFF
                if g:
                    out[c] = g
        return out

    # -- bitmap locations --------------------------------------------------------------------------
    def _read_eblc(self):
        d = self.data
        base = self.tables["EBLC"][0]
        if struct.unpack(">I", d[base + 4:base + 8])[0] < 1:
            raise ValueError("no bitmap strike")
        b = base + 8  # the first strike
        array_at, _, subtables = struct.unpack(">III", d[b:b + 12])
        ascender, descender = struct.unpack(">bb", d[b + 16:b + 18])
        ppem = d[b + 44]
        strike = {"ascender": ascender, "descender": descender, "ppem": ppem}
        where = {}
        for k in range(subtables):
            a = base + array_at + 8 * k
            first, last, add = struct.unpack(">HHI", d[a:a + 8])
            h = base + array_at + add
            index_fmt, image_fmt, image_at = struct.unpack(">HHI", d[h:h + 8])
            image_at += self.tables["EBDT"][0]
            n = last - first + 1
            if index_fmt in (1, 3):
                size, pattern = (4, ">%dI") if index_fmt == 1 else (2, ">%dH")
                offs = struct.unpack(pattern % (n + 1), d[h + 8:h + 8 + size * (n + 1)])
                for i in range(n):
                    if offs[i + 1] > offs[i]:
                        where[first + i] = (image_fmt, image_at + offs[i], None)
            elif index_fmt == 2:
                image_size = struct.unpack(">I", d[h + 8:h + 12])[0]
                metrics = struct.unpack(">BBbbBbbB", d[h + 12:h + 20])
                for i in range(n):
                    where[first + i] = (image_fmt, image_at + image_size * i, metrics)
            elif index_fmt == 5:
                image_size = struct.unpack(">I", d[h + 8:h + 12])[0]
                metrics = struct.unpack(">BBbbBbbB", d[h + 12:h + 20])
                glyphs = struct.unpack(">I", d[h + 20:h + 24])[0]
                ids = struct.unpack(">%dH" % glyphs, d[h + 24:h + 24 + 2 * glyphs])
                for i, g in enumerate(ids):
                    where[g] = (image_fmt, image_at + image_size * i, metrics)
            else:
                raise ValueError("index subtable format %d" % index_fmt)
        return strike, where

    # -- one glyph ---------------------------------------------------------------------------------
    def bitmap(self, code):
        """The glyph of a code point as rows of 0/1 in the line box, or None when the font has none."""
        g = self.cmap.get(code)
        if g is None or g not in self.locations:
            return None
        d = self.data
        image_fmt, at, metrics = self.locations[g]
        if image_fmt in (1, 2):  # small metrics in the image
            h, w, bx, by, _ = struct.unpack(">BBbbB", d[at:at + 5])
            at += 5
        elif image_fmt in (6, 7):  # big metrics in the image
            h, w, bx, by = struct.unpack(">BBbb", d[at:at + 4])
            at += 8
        elif image_fmt == 5:
            h, w, bx, by = metrics[:4]
        else:
            raise ValueError("image format %d" % image_fmt)
        if image_fmt == 1 or image_fmt == 6:  # byte-aligned rows
            stride = (w + 7) // 8
            bit = lambda r, c: d[at + r * stride + c // 8] >> (7 - c % 8) & 1
        else:  # bit-aligned
            bit = lambda r, c: d[at + (r * w + c) // 8] >> (7 - (r * w + c) % 8) & 1
        asc, desc = self.strike["ascender"], self.strike["descender"]
        rows = [[0] * self.strike["ppem"] for _ in range(asc - desc)]
        for r in range(h):
            for c in range(w):
                y, x = asc - by + r, bx + c
                if bit(r, c) and 0 <= y < len(rows) and 0 <= x < len(rows[0]):
                    rows[y][x] = 1
        return rows
