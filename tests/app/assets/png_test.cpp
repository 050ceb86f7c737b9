// The PNG reader and writer, checked against files put together by hand and against each other.
// (The comparison with an independent library is in png_libpng_test.cpp, native build only.)
#include "app/assets/png.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "tests/support/png_files.hpp"

namespace {

using testpng::Bytes;

// The same seed gives the same bytes on each run and platform, since the output of mt19937 is
// fixed by the standard. That keeps a failure repeatable. The top byte of each 32-bit draw is
// used.
Bytes noise(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(rng() >> 24);
    return out;
}

// Pixels with smooth runs, flat areas and noise, so that every row filter gets its turn.
Bytes mixed_rgba(std::uint32_t w, std::uint32_t h, unsigned seed) {
    // The width is widened before multiplying, so the product is formed in size_t and not in 32
    // bits.
    Bytes out(std::size_t(w) * h * 4);
    std::mt19937 rng(seed);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &out[(std::size_t(y) * w + x) * 4];
            // Rows come in bands of three: 0-2 a gradient, 3-5 a flat colour with an alpha ramp,
            // 6-8 noise, 9-11 one value per row, and row 12 starts over. An image needs at least
            // 10 rows to hold all four kinds.
            switch ((y / 3) % 4) {
                case 0: p[0] = std::uint8_t(x * 3); p[1] = std::uint8_t(y * 5); p[2] = std::uint8_t(x + y); p[3] = 255; break;
                case 1: p[0] = 40; p[1] = 50; p[2] = 60; p[3] = std::uint8_t(x); break;
                // Only this band draws from the generator, so an image of six rows or fewer comes
                // out the same for any seed.
                case 2: for (int c = 0; c < 4; ++c) p[c] = std::uint8_t(rng() >> 24); break;
                // Alpha is 0 here while red and green are mostly not (row 9 gives 63), so a round
                // trip also shows that colour under full transparency is kept.
                default: p[0] = std::uint8_t(y * 7); p[1] = std::uint8_t(y * 7); p[2] = 0; p[3] = 0; break;
            }
        }
    return out;
}

struct ChunkInfo {
    std::string type;
    Bytes data;
};

// The chunks of a file as written, read without the reader under test.
std::vector<ChunkInfo> chunks_of(const Bytes& file) {
    std::vector<ChunkInfo> out;
    // The walk starts after the 8-byte signature, whose content is not looked at. The smallest
    // chunk is 12 bytes: 4 of length, 4 of type, none of data and 4 of CRC. The input must be well
    // framed, because the length is taken as it stands and the CRC is skipped.
    for (std::size_t pos = 8; pos + 12 <= file.size();) {
        // Lengths are big-endian. The first byte is cast before its shift because a byte promoted
        // to int could be pushed into the sign bit; the other three fit in an int.
        const std::uint32_t len = (std::uint32_t(file[pos]) << 24) | (file[pos + 1] << 16) | (file[pos + 2] << 8) | file[pos + 3];
        out.push_back({std::string(file.begin() + pos + 4, file.begin() + pos + 8),
                       Bytes(file.begin() + pos + 8, file.begin() + pos + 8 + len)});
        pos += 12 + len;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Writer

TEST(PngWriter, WhatIsWrittenReadsBackExactly) {
    // Encodes and decodes images from a single pixel, which has no neighbour to the left or above,
    // up to 301x211. Odd widths and heights are included. Both the header fields and the pixels
    // have to survive.
    struct Case {
        std::uint32_t w, h;
    };
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{1, 7}, Case{17, 13}, Case{64, 48}, Case{301, 211}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const Bytes pixels = mixed_rgba(c.w, c.h, c.w * 31 + c.h);
        const auto file = png::encode_rgba(pixels, c.w, c.h);
        // The result is checked before it is dereferenced, and the error text is printed on
        // failure. An ASSERT leaves the whole test, so later sizes are not run after a failure
        // here.
        ASSERT_TRUE(file) << file.error();
        const auto back = png::decode(*file);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(back->width, c.w);
        EXPECT_EQ(back->height, c.h);
        EXPECT_EQ(back->color, png::Color::Rgba);
        EXPECT_EQ(back->bit_depth, 8);
        EXPECT_FALSE(back->interlaced);
        EXPECT_EQ(back->line_size, std::size_t(c.w) * 4);
        EXPECT_EQ(back->data, pixels);
    }
}

TEST(PngWriter, FileIsSignatureIhdrIdatsIendAndNothingElse) {
    // Noise does not compress: the data runs over several IDAT chunks.
    const Bytes pixels = noise(300 * 200 * 4, 7);
    const Bytes file = *png::encode_rgba(pixels, 300, 200);
    ASSERT_TRUE(std::equal(testpng::signature.begin(), testpng::signature.end(), file.begin()));
    const auto chunks = chunks_of(file);
    // Four is the least that proves the split: IHDR, two IDATs and IEND.
    ASSERT_GE(chunks.size(), 4u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    // 300 is 1 * 256 + 44, hence 0, 0, 1, 44 for the width, then 200 for the height. After that
    // come bit depth 8, colour type 6 (RGBA), and zeros for compression, filter and interlace
    // method.
    EXPECT_EQ(chunks.front().data, (Bytes{0, 0, 1, 44, 0, 0, 0, 200, 8, 6, 0, 0, 0}));
    for (std::size_t i = 1; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i].type, "IDAT") << i;
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_TRUE(chunks.back().data.empty());
}

TEST(PngWriter, SamePixelsGiveSameBytes) {
    const Bytes pixels = mixed_rgba(37, 29, 3);
    const auto a = png::encode_rgba(pixels, 37, 29);
    // The copy lives at another address, so equal output shows that the bytes depend on pixel
    // values alone.
    const auto b = png::encode_rgba(Bytes(pixels), 37, 29);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    Bytes changed = pixels;
    // Byte 100 is the red of pixel 25 in the first row, which goes from 75 to 74. One changed bit
    // in one sample must show up in the file.
    changed[100] ^= 1;
    EXPECT_NE(*png::encode_rgba(changed, 37, 29), *a);
}

TEST(PngWriter, RefusesEmptyNegativeOversizedAndMismatchedImages) {
    struct Case {
        const char* rule;
        std::size_t bytes;
        // Sizes are 64-bit and signed so that -1 and 2147483648 keep their values up to the call
        // and appear in the message as given.
        std::int64_t w, h;
        std::string message;
    };
    // The expected texts also fix the order of the checks. The image 2147483648 wide comes with
    // only 4 bytes, yet the answer must be about its size and not about the buffer. For 2x2 the
    // need is 2 * 2 * 4 = 16 bytes, so 15 and 17 test both sides of the exact match, and 12 is
    // what three channels would take.
    const Case cases[] = {
        {"zero by zero", 0, 0, 0, "cannot encode an empty PNG image (0x0)"},
        {"zero width", 0, 0, 5, "cannot encode an empty PNG image (0x5)"},
        {"zero height", 0, 5, 0, "cannot encode an empty PNG image (5x0)"},
        {"negative width", 4, -1, 1, "cannot encode a PNG image of -1x1"},
        {"wider than PNG allows", 4, 2147483648, 1, "cannot encode a PNG image of 2147483648x1: larger than PNG allows"},
        {"buffer too short", 15, 2, 2, "cannot encode PNG: 15 bytes of pixels for 2x2 RGBA, which needs 16"},
        {"buffer too long", 17, 2, 2, "cannot encode PNG: 17 bytes of pixels for 2x2 RGBA, which needs 16"},
        {"RGB-sized buffer", 12, 2, 2, "cannot encode PNG: 12 bytes of pixels for 2x2 RGBA, which needs 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const auto r = png::encode_rgba(Bytes(c.bytes, 9), c.w, c.h);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.message);
    }
}

TEST(PngWriter, WritesTheEncodedBytesToAFile) {
    testpng::ScratchDir dir;
    const Bytes pixels = mixed_rgba(9, 4, 1);
    const auto path = dir.path() / "out.png";
    ASSERT_TRUE(png::write_rgba(path, pixels, 9, 4));
    // Comparing with encode_rgba ties the two entry points together: the file must hold the
    // encoded bytes with nothing added or lost.
    EXPECT_EQ(testpng::read_file(path), *png::encode_rgba(pixels, 9, 4));

    // Written again over the old file: truncated, not appended to.
    const Bytes small(4, 200);
    // The second image is far smaller than the first, so any tail left over from the old file
    // would make the comparison below fail.
    ASSERT_TRUE(png::write_rgba(path, small, 1, 1));
    EXPECT_EQ(testpng::read_file(path), *png::encode_rgba(small, 1, 1));
}

TEST(PngWriter, FileFailuresNameThePathAndABadBufferLeavesNoFile) {
    testpng::ScratchDir dir;
    const auto missing = dir.path() / "no-such-folder" / "out.png";
    const auto r = png::write_rgba(missing, Bytes(4, 0), 1, 1);
    ASSERT_FALSE(r);
    // In C++20 u8string() yields char8_t, which does not convert to std::string, so the path is
    // copied over unit by unit. The message is thus expected to carry the path in UTF-8.
    const std::u8string u8 = missing.u8string();
    // The system's own text for ENOENT is looked up at run time, because its wording differs
    // between platforms.
    EXPECT_EQ(r.error(), std::string(u8.begin(), u8.end()) + ": " + std::generic_category().message(ENOENT));

    const auto bad = dir.path() / "bad.png";
    // One pixel needs 4 bytes and gets 3. The buffer has to be judged before the file is created,
    // or an empty bad.png would stay behind.
    const auto b = png::write_rgba(bad, Bytes(3, 0), 1, 1);
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error(), "cannot encode PNG: 3 bytes of pixels for 1x1 RGBA, which needs 4");
    EXPECT_FALSE(std::filesystem::exists(bad));
}

// ---------------------------------------------------------------------------------------------------
// Reader: what it reports of good files

TEST(PngReader, ReportsEveryColorTypeAndDepthWithoutTransformingSamples) {
    // The line field is width times bits per pixel, rounded up to whole bytes. For example, 9
    // pixels of 1 bit take 2 bytes, and 3 pixels of 16-bit grey with alpha take 3 * 4 = 12.
    struct Case {
        std::uint8_t color, depth;
        std::uint32_t w, h;
        std::size_t line;  // bytes per decoded row
        png::Color expect;
    };
    const Case cases[] = {
        {0, 1, 9, 3, 2, png::Color::Grayscale},     {0, 2, 5, 2, 2, png::Color::Grayscale},
        {0, 4, 3, 4, 2, png::Color::Grayscale},     {0, 8, 3, 2, 3, png::Color::Grayscale},
        {0, 16, 3, 2, 6, png::Color::Grayscale},    {2, 8, 2, 2, 6, png::Color::Rgb},
        {2, 16, 2, 3, 12, png::Color::Rgb},         {3, 1, 10, 2, 2, png::Color::Indexed},
        {3, 2, 7, 2, 2, png::Color::Indexed},       {3, 4, 3, 3, 2, png::Color::Indexed},
        {3, 8, 4, 2, 4, png::Color::Indexed},       {4, 8, 3, 2, 6, png::Color::GrayscaleAlpha},
        {4, 16, 3, 2, 12, png::Color::GrayscaleAlpha}, {6, 8, 2, 2, 8, png::Color::Rgba},
        {6, 16, 2, 2, 16, png::Color::Rgba},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("color " + std::to_string(c.color) + " depth " + std::to_string(c.depth));
        Bytes rows = noise(c.line * c.h, c.color * 100 + c.depth);
        // Padding bits at the end of a packed row are zero; palette indices stay below the palette size.
        const unsigned used_bits = c.w * c.depth * (c.color == 2 ? 3 : c.color == 4 ? 2 : c.color == 6 ? 4 : 1);
        // Noise would also fill the unused low bits of the last byte, so these are cleared. Five
        // pixels of 2 bits use 10 bits, which leaves 2 in the last byte: 0xff << 6, cut to a byte,
        // is 0xc0 and keeps just the top two.
        if (used_bits % 8)
            for (std::uint32_t y = 0; y < c.h; ++y) rows[y * c.line + c.line - 1] &= std::uint8_t(0xff << (8 - used_bits % 8));
        std::vector<Bytes> extra;
        // The palette has 2^depth entries of 3 bytes, such as 12 bytes at depth 2 and 768 at depth
        // 8. Any index the noise can produce is therefore valid.
        if (c.color == 3) extra.push_back(testpng::chunk("PLTE", Bytes(3u << c.depth, 77)));
        const Bytes file = testpng::file(c.w, c.h, c.depth, c.color, rows, extra);
        const auto d = png::decode(file);
        ASSERT_TRUE(d) << d.error();
        EXPECT_EQ(d->width, c.w);
        EXPECT_EQ(d->height, c.h);
        EXPECT_EQ(d->color, c.expect);
        EXPECT_EQ(d->bit_depth, c.depth);
        EXPECT_EQ(d->line_size, c.line);
        EXPECT_EQ(d->data, rows);
    }
}

TEST(PngReader, InterlacedImageEqualsTheSameImageStoredPlain) {
    // Small sizes matter here because some Adam7 passes then hold no pixels. An image of 1x1 has
    // only the first pass, and the second pass starts at column 4, so it is empty for widths of 4
    // or less.
    struct Case {
        std::uint8_t color, depth;
        std::size_t bytes_per_pixel;
        std::uint32_t w, h;
    };
    const Case cases[] = {
        {6, 8, 4, 1, 1}, {6, 8, 4, 3, 3}, {6, 8, 4, 9, 10}, {2, 8, 3, 17, 5},
        {0, 8, 1, 8, 8}, {2, 16, 6, 5, 9}, {4, 8, 2, 2, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " color " + std::to_string(c.color));
        const Bytes rows = noise(c.w * c.h * c.bytes_per_pixel, c.w * c.h);
        // The rows are given in plain top-to-bottom order and the helper lays them out in passes.
        // The decoder must return that same plain order, which makes the noise its own expected
        // result.
        const Bytes laced = testpng::join({testpng::signature, testpng::ihdr(c.w, c.h, c.depth, c.color, 1),
                                           testpng::chunk("IDAT", testpng::zlib_adam7(rows, c.w, c.h, c.bytes_per_pixel)),
                                           testpng::chunk("IEND", {})});
        const auto d = png::decode(laced);
        ASSERT_TRUE(d) << d.error();
        EXPECT_TRUE(d->interlaced);
        EXPECT_EQ(d->data, rows);
    }
}

TEST(PngReader, AncillaryChunksAnywhereAndSplitIdatsAreAccepted) {
    const Bytes rows = noise(4 * 3 * 4, 5);
    const Bytes stream = testpng::zlib_rows(rows, 16);
    // The zlib stream is cut at an arbitrary point, not at a row. IDAT boundaries carry no
    // meaning, so the reader must carry the inflate state across them, even over an empty IDAT in
    // between.
    const std::size_t half = stream.size() / 2;
    // The lower-case first letter of zzZz marks it as ancillary, so a reader that does not know it
    // must skip it and not refuse the file. The five bytes after IEND are no chunk at all and must
    // be ignored too.
    const Bytes file = testpng::join({
        testpng::signature, testpng::ihdr(4, 3, 8, 6), testpng::chunk("tEXt", Bytes{'a', 0, 'b'}),
        testpng::chunk("zzZz", Bytes{1, 2}),
        testpng::chunk("IDAT", Bytes(stream.begin(), stream.begin() + half)), testpng::chunk("IDAT", {}),
        testpng::chunk("IDAT", Bytes(stream.begin() + half, stream.end())), testpng::chunk("tIME", Bytes(7, 1)),
        testpng::chunk("IEND", {}), Bytes{'t', 'r', 'a', 'i', 'l'},
    });
    const auto d = png::decode(file);
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->data, rows);
}

TEST(PngReader, ColorNames) {
    EXPECT_EQ(png::color_name(png::Color::Grayscale), "Grayscale");
    EXPECT_EQ(png::color_name(png::Color::Rgb), "Rgb");
    EXPECT_EQ(png::color_name(png::Color::Indexed), "Indexed");
    EXPECT_EQ(png::color_name(png::Color::GrayscaleAlpha), "GrayscaleAlpha");
    EXPECT_EQ(png::color_name(png::Color::Rgba), "Rgba");
}

// ---------------------------------------------------------------------------------------------------
// Reader: broken files

// A chunk with a correct CRC over the given type and data, whatever they are.
Bytes raw_chunk(std::uint32_t length, const char* type, const Bytes& data) {
    // The length written is the caller's and may disagree with the data, which lets a test claim
    // 2^31 bytes while supplying none. The CRC covers only type and data, so it stays correct even
    // then.
    Bytes out(12 + data.size());
    for (int i = 0; i < 4; ++i) {
        // Bytes go out highest first: 0x80000000 becomes 80 00 00 00.
        out[i] = std::uint8_t(length >> (24 - 8 * i));
        out[4 + i] = std::uint8_t(type[i]);
    }
    std::copy(data.begin(), data.end(), out.begin() + 8);
    const uLong crc = crc32(0, out.data() + 4, static_cast<uInt>(4 + data.size()));
    for (int i = 0; i < 4; ++i) out[8 + data.size() + i] = std::uint8_t(crc >> (24 - 8 * i));
    return out;
}

// Each case starts from one small good file and changes a part of it, then compares the whole
// message. Helper-built chunks get a valid CRC, so the intended check is reached and not masked by
// a CRC error.
TEST(PngReader, EachKindOfBrokenFileGetsItsOwnMessage) {
    using testpng::chunk;
    using testpng::ihdr;
    using testpng::join;
    const Bytes& sig = testpng::signature;
    const Bytes rgb_rows = {1, 2, 3, 4, 5, 6};  // 2 x 1 RGB
    const Bytes idat = chunk("IDAT", testpng::zlib_rows(rgb_rows, 6));
    const Bytes iend = chunk("IEND", {});
    const Bytes head = join({sig, ihdr(2, 1, 8, 2)});
    const Bytes good = join({head, idat, iend});
    const Bytes plte = chunk("PLTE", Bytes(6, 1));  // 2 entries
    const Bytes index_rows = {0, 1};                 // 2 x 1 indexed, 8 bits
    const Bytes index_idat = chunk("IDAT", testpng::zlib_rows(index_rows, 2));

    Bytes bad_ihdr_crc = good;
    // Signature 8, length and type 8, IHDR data 13: offset 29 is the first byte of the IHDR CRC.
    bad_ihdr_crc[8 + 8 + 13] ^= 0x01;
    Bytes bad_idat_crc = good;
    // The byte just before IEND is the last one of the IDAT CRC.
    bad_idat_crc[good.size() - iend.size() - 1] ^= 0x80;
    Bytes stream = testpng::zlib_rows(rgb_rows, 6);
    Bytes bad_adler = stream;
    // A zlib stream ends with its Adler-32 checksum. The damaged stream is later wrapped in a
    // chunk with a correct CRC, so only the inflater can notice.
    bad_adler.back() ^= 0xff;
    // PNG defines row filters 0 to 4. The 7 bytes are one filter byte and the 6 bytes of a 2-pixel
    // RGB row, so the amount of data is right and only the filter is wrong.
    Bytes filter5 = {5, 1, 2, 3, 4, 5, 6};
    // compressBound gives the worst-case size for the buffer. compress then replaces n with the
    // size really used, and the resize drops the unused tail, which would otherwise count as data
    // after the stream.
    uLongf n = compressBound(7);
    Bytes filter5_stream(n);
    compress(filter5_stream.data(), &n, filter5.data(), 7);
    filter5_stream.resize(n);
    // Twelve bytes in rows of 6 make two rows where the header promises one.
    Bytes one_more_row = testpng::zlib_rows(Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 6);
    // One filter byte and two samples give 3 bytes, while the header calls for 1 + 6 = 7. Those
    // are the numbers in the expected message.
    Bytes half_row = testpng::zlib_rows(Bytes{1, 2}, 2);

    struct Case {
        const char* rule;
        Bytes file;
        std::string message;
    };
    // Messages are matched to the letter, including values worked out from the input: the type
    // tE1t reads 74 45 31 74 in hex. The limit of 134217728 bytes is 128 MiB, and 100000 x 100000
    // at 4 bytes per pixel would need 40 billion. Those files carry the same tiny IDAT as the good
    // one, so the refusal must come before any image data is unpacked.
    const Case cases[] = {
        // Not a PNG at all, or cut short.
        {"an empty file", {}, "not a PNG file"},
        {"a text file", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'p', 'n', 'g', '\n'}, "not a PNG file"},
        {"a signature with a changed byte", join({Bytes{137, 'P', 'N', 'G', 13, 10, 26, 13}, Bytes(good.begin() + 8, good.end())}), "not a PNG file"},
        {"part of the signature", Bytes(sig.begin(), sig.begin() + 5), "truncated PNG file"},
        {"the signature alone", sig, "truncated PNG file"},
        {"cut inside IDAT", Bytes(good.begin(), good.begin() + head.size() + 10), "truncated PNG file"},
        {"no IEND", join({head, idat}), "truncated PNG file"},
        // Chunk framing.
        {"bad CRC of IHDR", bad_ihdr_crc, "bad PNG chunk: CRC mismatch in IHDR"},
        {"bad CRC of IDAT", bad_idat_crc, "bad PNG chunk: CRC mismatch in IDAT"},
        {"a length of 2^31", join({head, raw_chunk(0x80000000u, "tEXt", {})}), "bad PNG chunk: length 2147483648"},
        {"a type that is not letters", join({head, raw_chunk(0, "tE1t", {}), idat, iend}), "bad PNG chunk: type 0x74453174"},
        {"unknown critical chunk", join({head, chunk("ABCD", {}), idat, iend}), "bad PNG chunk: unknown critical chunk ABCD"},
        {"IEND with data", join({head, idat, chunk("IEND", Bytes{0})}), "bad PNG chunk: IEND of 1 bytes"},
        // Chunk order.
        {"IDAT before IHDR", join({sig, idat, ihdr(2, 1, 8, 2), iend}), "bad PNG chunk: IDAT before IHDR"},
        {"an ancillary chunk before IHDR", join({sig, chunk("gAMA", Bytes(4, 0)), ihdr(2, 1, 8, 2), idat, iend}), "bad PNG chunk: gAMA before IHDR"},
        {"a second IHDR", join({head, ihdr(2, 1, 8, 2), idat, iend}), "bad PNG chunk: second IHDR"},
        {"IEND without IDAT", join({head, iend}), "bad PNG chunk: IEND without IDAT"},
        {"IDATs not consecutive", join({head, idat, chunk("tEXt", Bytes{'a', 0}), idat, iend}), "bad PNG chunk: IDAT chunks not consecutive"},
        {"PLTE after IDAT", join({head, idat, plte, iend}), "bad PNG chunk: PLTE after IDAT"},
        {"indexed IDAT before PLTE", join({sig, ihdr(2, 1, 8, 3), index_idat, plte, iend}), "bad PNG chunk: IDAT before PLTE"},
        {"tRNS before PLTE", join({sig, ihdr(2, 1, 8, 3), chunk("tRNS", Bytes{0}), plte, index_idat, iend}), "bad PNG chunk: tRNS before PLTE"},
        {"PLTE after tRNS", join({head, chunk("tRNS", Bytes(6, 0)), plte, idat, iend}), "bad PNG chunk: PLTE after tRNS"},
        {"tRNS after IDAT", join({head, idat, chunk("tRNS", Bytes(6, 0)), iend}), "bad PNG chunk: tRNS after IDAT"},
        {"a second PLTE", join({head, plte, plte, idat, iend}), "bad PNG chunk: second PLTE"},
        // Chunk lengths and contents.
        {"IHDR of 12 bytes", join({sig, chunk("IHDR", Bytes(12, 1)), idat, iend}), "bad PNG chunk: IHDR of 12 bytes"},
        {"PLTE not a multiple of 3", join({head, chunk("PLTE", Bytes(4, 0)), idat, iend}), "bad PNG chunk: PLTE of 4 bytes"},
        {"more palette entries than the depth can index", join({sig, ihdr(2, 1, 1, 3), chunk("PLTE", Bytes(9, 0)), chunk("IDAT", testpng::zlib_rows(Bytes{0}, 1)), iend}), "bad PNG chunk: PLTE of 9 bytes"},
        {"PLTE in a grey image", join({sig, ihdr(2, 1, 8, 0), plte, chunk("IDAT", testpng::zlib_rows(Bytes{0, 0}, 2)), iend}), "bad PNG chunk: PLTE in a grayscale image"},
        {"tRNS in an RGBA image", join({sig, ihdr(1, 1, 8, 6), chunk("tRNS", Bytes(6, 0)), chunk("IDAT", testpng::zlib_rows(Bytes(4, 0), 4)), iend}), "bad PNG chunk: tRNS in an image with alpha"},
        {"tRNS of the wrong size for RGB", join({head, chunk("tRNS", Bytes(2, 0)), idat, iend}), "bad PNG chunk: tRNS of 2 bytes"},
        {"tRNS longer than the palette", join({sig, ihdr(2, 1, 8, 3), plte, chunk("tRNS", Bytes(3, 0)), index_idat, iend}), "bad PNG chunk: tRNS of 3 bytes"},
        // Header values.
        {"zero width", join({sig, ihdr(0, 1, 8, 2), idat, iend}), "bad PNG header: size 0x1"},
        {"height of 2^31", join({sig, ihdr(1, 0x80000000u, 8, 2), idat, iend}), "bad PNG header: size 1x2147483648"},
        {"colour type 5", join({sig, ihdr(2, 1, 8, 5), idat, iend}), "bad PNG header: color type 5"},
        {"16-bit palette", join({sig, ihdr(2, 1, 16, 3), idat, iend}), "bad PNG header: bit depth 16 with color type 3"},
        {"4-bit RGB", join({sig, ihdr(2, 1, 4, 2), idat, iend}), "bad PNG header: bit depth 4 with color type 2"},
        {"bit depth 3", join({sig, ihdr(2, 1, 3, 0), idat, iend}), "bad PNG header: bit depth 3 with color type 0"},
        {"bit depth 32", join({sig, ihdr(2, 1, 32, 0), idat, iend}), "bad PNG header: bit depth 32 with color type 0"},
        {"compression method 1", join({sig, chunk("IHDR", Bytes{0, 0, 0, 2, 0, 0, 0, 1, 8, 2, 1, 0, 0}), idat, iend}), "bad PNG header: compression method 1"},
        {"filter method 1", join({sig, chunk("IHDR", Bytes{0, 0, 0, 2, 0, 0, 0, 1, 8, 2, 0, 1, 0}), idat, iend}), "bad PNG header: filter method 1"},
        {"interlace method 2", join({sig, ihdr(2, 1, 8, 2, 2), idat, iend}), "bad PNG header: interlace method 2"},
        // Limits, decided from the header alone.
        {"a huge claimed size", join({sig, ihdr(100000, 100000, 8, 6), idat, iend}), "PNG image too large: 100000x100000 at 32 bits per pixel is over the limit of 134217728 bytes"},
        {"the largest claimed size", join({sig, ihdr(0x7fffffff, 0x7fffffff, 16, 6), idat, iend}), "PNG image too large: 2147483647x2147483647 at 64 bits per pixel is over the limit of 134217728 bytes"},
        {"a tall 1-bit image over the limit", join({sig, ihdr(1, 0x7fffffff, 1, 0), idat, iend}), "PNG image too large: 1x2147483647 at 1 bits per pixel is over the limit of 134217728 bytes"},
        // The compressed data.
        {"not a zlib stream", join({head, chunk("IDAT", Bytes{'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'}), iend}), "corrupt PNG image data: incorrect header check"},
        {"a bad zlib checksum", join({head, chunk("IDAT", bad_adler), iend}), "corrupt PNG image data: incorrect data check"},
        {"a stream cut short", join({head, chunk("IDAT", Bytes(stream.begin(), stream.end() - 4)), iend}), "corrupt PNG image data: the compressed stream does not end"},
        {"fewer bytes than the image", join({head, chunk("IDAT", half_row), iend}), "corrupt PNG image data: the image data ends early (3 of 7 bytes)"},
        {"more bytes than the image", join({head, chunk("IDAT", one_more_row), iend}), "corrupt PNG image data: more data than the image holds"},
        {"data after the stream", join({head, idat, chunk("IDAT", Bytes{1, 2, 3}), iend}), "corrupt PNG image data: data after the end of the compressed stream"},
        {"row filter 5", join({head, chunk("IDAT", filter5_stream), iend}), "corrupt PNG image data: row filter 5"},
    };
    // If the base file itself were refused, the cases below could fail for a reason other than
    // their own.
    ASSERT_TRUE(png::decode(good)) << "the base file must be good";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const auto r = png::decode(c.file);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.message);
    }
}

// Every damaged copy of a good file must fail cleanly: cut at every length, and with every single bit flipped.
TEST(PngReader, EveryTruncationAndEveryFlippedBitIsAnError) {
    const Bytes written = *png::encode_rgba(mixed_rgba(7, 5, 9), 7, 5);
    // Five 4-bit pixels take 20 bits, so 3 bytes per row and 9 in all. The palette of 48 bytes has
    // 16 entries, enough for any 4-bit index. The tRNS is shorter than the palette, which PNG
    // allows.
    const Bytes indexed = testpng::file(5, 3, 4, 3, noise(9, 4), {testpng::chunk("PLTE", Bytes(48, 3)),
                                                                   testpng::chunk("tRNS", Bytes{0, 9}),
                                                                   testpng::chunk("tEXt", Bytes{'k', 0, 'v'})});
    const Bytes laced = testpng::join({testpng::signature, testpng::ihdr(6, 7, 8, 2, 1),
                                       testpng::chunk("IDAT", testpng::zlib_adam7(noise(6 * 7 * 3, 2), 6, 7, 3)),
                                       testpng::chunk("IEND", {})});
    for (const Bytes* file : {&written, &indexed, &laced}) {
        ASSERT_TRUE(png::decode(*file));
        // The full length is left out, as that is the good file. Each shorter cut lacks at least
        // the last byte of IEND. The span looks into the original buffer, so no copy is made per
        // cut.
        for (std::size_t len = 0; len < file->size(); ++len) {
            const auto r = png::decode(std::span(file->data(), len));
            EXPECT_FALSE(r) << "cut at " << len;
        }
        for (std::size_t i = 0; i < file->size(); ++i)
            for (int bit = 0; bit < 8; ++bit) {
                // A fresh copy each time keeps the damage to exactly one bit. CRC-32 detects any
                // single flipped bit in type, data or the CRC itself, a flip in a length field
                // moves the framing, and one in the signature fails the signature check.
                Bytes copy = *file;
                copy[i] ^= std::uint8_t(1u << bit);
                EXPECT_FALSE(png::decode(copy)) << "byte " << i << " bit " << bit;
            }
    }
}

// Damage behind valid CRCs reaches the header checks, the inflater, the row filters and the de-interlacing.
// Whatever such a file gives, an error or an image, the image's size must agree with its header.
TEST(PngReader, DamageBehindValidCrcsNeverBreaksTheReader) {
    const Bytes written = *png::encode_rgba(mixed_rgba(6, 5, 11), 6, 5);
    // Nine 2-bit pixels take 18 bits, so 3 bytes per row. Four palette entries cover each 2-bit
    // index.
    const Bytes indexed = testpng::file(9, 3, 2, 3, noise(9, 8), {testpng::chunk("PLTE", Bytes(12, 3)),
                                                                   testpng::chunk("tRNS", Bytes{0, 9})});
    const Bytes laced = testpng::join({testpng::signature, testpng::ihdr(5, 6, 16, 4, 1),
                                       testpng::chunk("IDAT", testpng::zlib_adam7(noise(5 * 6 * 4, 3), 5, 6, 4)),
                                       testpng::chunk("IEND", {})});
    int tried = 0, refused = 0;
    for (const Bytes* original : {&written, &indexed, &laced}) {
        // Walks the chunks of the undamaged original. Only data bytes and the CRC are altered in
        // the copies, so lengths and types stay valid and the framing holds.
        for (std::size_t pos = 8; pos + 12 <= original->size();) {
            // chunks_of skips 8 bytes unread, so the slice starts 8 before the chunk and the first
            // result is the chunk at pos. For IHDR those bytes are the signature, later on the end
            // of the chunk before. An IEND has length 0 and gives no copies.
            const std::size_t len = chunks_of(Bytes(original->begin() + pos - 8, original->end())).front().data.size();
            for (std::size_t i = 0; i < len; ++i)
                for (int v : {0x00, 0x01, 0x07, 0x7f, 0x80, 0xff, (*original)[pos + 8 + i] ^ 0x55}) {
                    Bytes copy = *original;
                    // A fixed value may equal the byte already there, which leaves a good file.
                    // The one XORed with 0x55 always differs.
                    copy[pos + 8 + i] = std::uint8_t(v);
                    // The CRC is computed again from the type onward, 4 bytes plus the data, after
                    // the change. Without this nearly all copies would stop at the CRC check.
                    const uLong crc = crc32(0, copy.data() + pos + 4, static_cast<uInt>(len + 4));
                    for (int k = 0; k < 4; ++k) copy[pos + 8 + len + k] = std::uint8_t(crc >> (24 - 8 * k));
                    const auto r = png::decode(copy);
                    ++tried;
                    // Adds 1 for an error and 0 for an image.
                    refused += !r;
                    if (r) {
                        // The damage may have changed the width, height or depth, so the size is
                        // checked against what the reader itself reports and not against the
                        // original image.
                        EXPECT_EQ(r->data.size(), r->line_size * r->height) << "byte " << pos + 8 + i;
                    }
                }
            pos += len + 12;
        }
    }
    // Guards against a loop that tests nothing. With 7 values per data byte, passing 1000 takes at
    // least 143 data bytes. The next check wants more than half the copies refused, so a reader
    // that accepts nearly anything fails too.
    EXPECT_GT(tried, 1000);
    EXPECT_GT(refused, tried / 2);
}

}  // namespace

namespace {

// Reading from an open file takes the bytes from where it stands to its end, whether the file can tell
// its size (a file on disk, read from the middle) or not (a pipe, which the reader fills as it comes).
TEST(PngReader, AnOpenFileIsReadFromWhereItStandsToItsEnd) {
    const Bytes pixels = noise(300 * 200 * 4, 7);  // does not compress: the file outgrows a first guess
    const Bytes png_file = *png::encode_rgba(pixels, 300, 200);
    // Makes sure the noise really gave a large file; a small one would let both reads below pass
    // without growing any buffer.
    ASSERT_GT(png_file.size(), 65536u);

    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // These bytes do not match a PNG signature, so a reader that went back to the start of the
    // file would refuse it.
    const Bytes junk(100, 0xAB);
    std::fwrite(junk.data(), 1, junk.size(), f);
    std::fwrite(png_file.data(), 1, png_file.size(), f);
    // Moves to the first byte of the PNG. C also requires a repositioning or flush between writing
    // and reading on the same stream.
    std::fseek(f, 100, SEEK_SET);
    const auto from_middle = png::read(f);
    // The reader leaves the file open for its caller. It is closed before the assertion, which
    // could otherwise leave the test with the file still open.
    std::fclose(f);
    ASSERT_TRUE(from_middle) << from_middle.error();
    EXPECT_EQ(from_middle->data, pixels);

#ifndef _WIN32
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // A pipe holds a limited amount, and a write blocks once it is full. Writing the whole file
    // from this thread before reading could hang, so a second thread feeds it while this one
    // reads.
    std::thread writer([&] {
        for (std::size_t at = 0; at < png_file.size();) {
            // A write may take fewer bytes than offered, so the loop goes on from where the last
            // one stopped.
            const ssize_t n = write(fds[1], png_file.data() + at, png_file.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        // The reader sees the end of the data only when the write end is closed; without this it
        // would wait forever.
        close(fds[1]);
    });
    // The stream takes over the descriptor, so the fclose below closes the read end and no
    // separate close is needed.
    std::FILE* pipe_end = fdopen(fds[0], "rb");
    const auto from_pipe = png::read(pipe_end);
    std::fclose(pipe_end);
    // The join has to come before the assertion: leaving the test with the thread still joinable
    // would call std::terminate.
    writer.join();
    ASSERT_TRUE(from_pipe) << from_pipe.error();
    EXPECT_EQ(from_pipe->data, pixels);
#endif
}

}  // namespace

TEST(PngWriter, TheFastRowFilterChoosesAndWritesAsThePlainOne) {
    // Rows of every kind the writer meets: flat, smooth, noisy, short (under one pixel of history),
    // with and without a row above.
    std::uint32_t seed = 7;
    // A linear congruential generator whose unsigned state wraps at 2^32. Its low bits repeat
    // quickly, so the top byte is taken. The state runs on through all sizes and kinds, so adding
    // a case changes the noise in those after it.
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(seed >> 24);
    };
    // Lengths are in bytes and all multiples of 4, thus whole RGBA pixels. With 4 there is a
    // single pixel, which has no left neighbour.
    for (std::size_t n : {4u, 8u, 12u, 60u, 700u, 2100u}) {
        for (int kind = 0; kind < 6; ++kind) {
            std::vector<std::uint8_t> up(n), row(n);
            for (std::size_t i = 0; i < n; ++i) {
                switch (kind) {
                    case 0: up[i] = row[i] = 40; break;
                    // Each byte is 5 more than the one above and 12 more than the same channel one
                    // pixel to the left, modulo 256. Subtracting either neighbour leaves a
                    // constant row.
                    case 1: up[i] = static_cast<std::uint8_t>(i * 3); row[i] = static_cast<std::uint8_t>(i * 3 + 5); break;
                    case 2: up[i] = next(); row[i] = next(); break;
                    case 4: up[i] = row[i] = static_cast<std::uint8_t>(i % 8 < 4 ? 9 : 200); break;  // a repeated row
                    // With zeros in both rows, each PNG filter gives zeros, so no filter beats
                    // another on size and the choice rests on how ties are settled.
                    case 5: up[i] = row[i] = 0; break;                                               // zeros, repeated
                    // Kind 3 lands here: the row above swings between 250 and 3 from pixel to
                    // pixel, while the row itself holds noise from 0 to 15. The row above is a
                    // poor prediction for it.
                    default: up[i] = static_cast<std::uint8_t>(i % 8 < 4 ? 250 : 3); row[i] = next() & 0x0F; break;
                }
            }
            // A null pointer stands for the first row of an image, which has nothing above it.
            // Each kind is run both ways.
            const std::uint8_t* aboves[2] = {nullptr, up.data()};
            for (const std::uint8_t* above : aboves) {
                SCOPED_TRACE(testing::Message() << "n " << n << " kind " << kind << (above ? " with" : " without"));
                std::vector<std::uint8_t> scratch, fast, plain;
                png::filter_row(row.data(), above, n, scratch, fast);
                png::filter_row_plain(row.data(), above, n, scratch, plain);
                // The outputs are compared whole, so one differing byte anywhere in the row is
                // enough to fail, with size, kind and the presence of a row above named in the
                // trace.
                EXPECT_EQ(fast, plain);
            }
        }
    }
}
