// The PNG reader and writer against independent ones: files made by libpng are read by ours, files made by
// ours are read by libpng (and by ImageMagick when it is installed). Native build only: libpng is not part
// of the Windows build.
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/assets/art.hpp"
#include "app/assets/png.hpp"
#include "tests/support/png_files.hpp"

namespace {

using testpng::Bytes;

// ---------------------------------------------------------------------------------------------------
// libpng, in memory

void on_warning(png_structp p, png_const_charp message) {
    // libpng keeps one user pointer for errors and warnings, and here it must point to a vector of
    // strings. The text is copied into it.
    static_cast<std::vector<std::string>*>(png_get_error_ptr(p))->push_back(message);
}

// Appends each piece libpng produces to the Bytes given to png_set_write_fn, so the file grows in
// memory in the order it is written.
void on_write(png_structp p, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(p));
    out->insert(out->end(), data, data + n);
}

// There is nothing to flush in memory. An empty function is passed rather than a null one, because
// libpng would then use its own, which takes the user pointer for a FILE.
void on_flush(png_structp) {}

// A read position in a file held by the caller. The file is not copied, so it must outlive the
// decoding, and pos never passes its size.
struct Source {
    const Bytes* file;
    std::size_t pos;
};

void on_read(png_structp p, png_bytep data, png_size_t n) {
    auto* src = static_cast<Source*>(png_get_io_ptr(p));
    // libpng expects all n bytes or an error. Comparing with what is left, instead of adding n to
    // pos, cannot overflow. png_error does not return: it jumps back to the setjmp in
    // libpng_decode, which then reports false.
    if (src->file->size() - src->pos < n) png_error(p, "read past the end");
    std::copy_n(src->file->begin() + static_cast<std::ptrdiff_t>(src->pos), n, data);
    src->pos += n;
}

// One file to be made. The color is the number PNG itself uses: 0 gray, 2 RGB, 3 palette, 4 gray
// with alpha, 6 RGBA. The depth is in bits per sample.
struct Picture {
    std::uint32_t w = 0, h = 0;
    int color = 0, depth = 0;
    bool interlaced = false;
    bool trns = false;
    int filters = PNG_ALL_FILTERS;  // the row filters libpng may choose from
};

// What libpng is handed for one file; made before the jump buffer is set, so that nothing the jump could
// skip lives in the function that sets it.
struct EncodeInput {
    // These point into the caller's row bytes and own nothing, so the rows must live until the
    // encoding is done.
    std::vector<png_bytep> rows;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    png_color_16 trans_color{};
    std::vector<std::string> warnings;
};

bool libpng_encode_prepared(const Picture& pic, EncodeInput& in, Bytes& out) {
    // No error function is given, so libpng's own handler prints the message and jumps to the
    // buffer set below. Warnings go to the list in `in`.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &in.warnings, nullptr, on_warning);
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 at first and another value when libpng jumps back on an error. Both pointers
    // are set before it and not changed by this function afterwards, so they are still valid here
    // for the cleanup. After a failure `out` may hold the beginning of a file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, on_write, on_flush);
    png_set_IHDR(png, info, pic.w, pic.h, pic.depth, pic.color,
                 pic.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, pic.filters);
    if (pic.color == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, in.palette.data(), int(in.palette.size()));
    // libpng writes the alphas for palette pictures and the single color for gray and RGB ones, so
    // both are passed and the color type decides.
    if (pic.trns) png_set_tRNS(png, info, in.alphas.data(), int(in.alphas.size()), &in.trans_color);
    // Header, palette and transparency must all be set before this call, which writes the chunks
    // that come ahead of the pixels.
    png_write_info(png, info);
    // Takes whole rows for interlaced pictures too: libpng splits them into the Adam7 passes
    // itself.
    png_write_image(png, in.rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Encodes packed rows (`line` bytes each) with libpng, with the picture's row filters. Palette images get a full
// palette, so that every index in the rows is valid.
bool libpng_encode(const Picture& pic, const Bytes& rows, std::size_t line, Bytes& out) {
    EncodeInput in;
    in.rows.resize(pic.h);
    // The cast only satisfies libpng's signature, as the rows are read and not changed.
    for (std::uint32_t y = 0; y < pic.h; ++y) in.rows[y] = const_cast<png_bytep>(rows.data() + y * line);
    // A palette holds at most 256 colors, so a depth of 16 is held to 8. Depth 2 gives 4 entries.
    // For colors other than palette the table is filled but not written.
    in.palette.resize(std::size_t{1} << (pic.depth > 8 ? 8 : pic.depth));
    for (std::size_t i = 0; i < in.palette.size(); ++i)
        in.palette[i] = {png_byte(i * 7), png_byte(i * 13), png_byte(255 - i)};
    // A tRNS chunk may have fewer entries than the palette but not more. Half plus one keeps to
    // that: 2 of 2 at depth 1, 129 of 256 at depth 8.
    in.alphas.assign(in.palette.size() / 2 + 1, 0);
    // 1 is the largest sample at depth 1, so this gray is within range at every depth.
    in.trans_color.gray = 1;
    in.trans_color.red = 2;
    in.trans_color.green = 3;
    in.trans_color.blue = 4;
    // A warning counts as a failure too, so a doubtful file is never used to judge the reader.
    return libpng_encode_prepared(pic, in, out) && in.warnings.empty();
}

struct LibDecoded {
    std::uint32_t w = 0, h = 0;
    int color = 0, depth = 0, interlace = 0;
    std::size_t rowbytes = 0;
    Bytes data;
    std::vector<std::string> warnings;
};

// A zero-filled buffer for the decoded rows. Not inlined into the function that sets the jump buffer.
[[gnu::noinline]] void size_rows(LibDecoded& out, std::vector<png_bytep>& row_ptrs) {
    // Bits that libpng leaves alone, such as the padding after the last pixel, stay zero and match
    // the zero padding made by rows_for.
    out.data.assign(out.rowbytes * out.h, 0);
    row_ptrs.resize(out.h);
    for (std::uint32_t y = 0; y < out.h; ++y) row_ptrs[y] = out.data.data() + y * out.rowbytes;
}

// Decodes with libpng. Without transformations, or, with `to_rgba`, turning RGB into RGBA with alpha 255
// (tRNS is never applied).
bool libpng_decode(const Bytes& file, bool to_rgba, LibDecoded& out) {
    Source src{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &out.warnings, nullptr, on_warning);
    png_infop info = png_create_info_struct(png);
    // Declared before setjmp, so that a jump back passes over no construction and the vector is
    // destroyed normally on both ways out.
    std::vector<png_bytep> row_ptrs;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, on_read);
    png_read_info(png, info);
    out.w = png_get_image_width(png, info);
    out.h = png_get_image_height(png, info);
    out.color = png_get_color_type(png, info);
    out.depth = png_get_bit_depth(png, info);
    out.interlace = png_get_interlace_type(png, info);
    if (to_rgba && out.color == PNG_COLOR_TYPE_RGB) png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    // Must come before the update below. png_read_image then merges the seven passes of an
    // interlaced file into full rows.
    png_set_interlace_handling(png);
    // Brings the row size in line with the requested changes, so the size must be asked for after
    // it: a row of 33 RGB pixels at 8 bits is 99 bytes, and 132 once alpha is added.
    png_read_update_info(png, info);
    out.rowbytes = png_get_rowbytes(png, info);
    size_rows(out, row_ptrs);
    png_read_image(png, row_ptrs.data());
    // Reads on to the end of the file, so errors and warnings from the chunks after the pixels are
    // noticed as well.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The set of files

int channels_of(int color) { return color == 2 ? 3 : color == 4 ? 2 : color == 6 ? 4 : 1; }

// Rows of a picture: smooth rows, noisy rows and rows of small values (where the Paeth predictor often
// meets ties), padding bits zero.
Bytes rows_for(const Picture& pic, std::size_t line, unsigned seed) {
    // The seed fixes the noise, so a failing picture comes out the same in the next run.
    std::mt19937 rng(seed);
    Bytes rows(line * pic.h);
    const std::size_t used_bits = std::size_t(pic.w) * channels_of(pic.color) * pic.depth;
    for (std::uint32_t y = 0; y < pic.h; ++y) {
        std::uint8_t* row = rows.data() + y * line;
        for (std::size_t i = 0; i < line; ++i)
            row[i] = y % 3 == 1   ? std::uint8_t(rng() >> 24)
                     : y % 3 == 2 ? std::uint8_t(rng() % 4)
                                  : std::uint8_t(i * (y + 1) + y);
        // Keeps only the bits that belong to pixels. A row of 33 pixels at 1 bit uses 33 bits in 5
        // bytes, so 1 bit of the last byte counts and the mask is 0x80. Without this, noise in the
        // padding could make equal pictures compare as different.
        if (used_bits % 8) row[line - 1] &= std::uint8_t(0xff << (8 - used_bits % 8));
    }
    return rows;
}

std::vector<Picture> all_pictures() {
    struct Kind {
        int color;
        std::vector<int> depths;
        bool trns_allowed;
    };
    // These are the depths PNG allows for each color type. Transparency is left out for 4 and 6,
    // which carry alpha in every pixel and may have no tRNS chunk.
    const Kind kinds[] = {{0, {1, 2, 4, 8, 16}, true}, {2, {8, 16}, true}, {3, {1, 2, 4, 8}, true},
                          {4, {8, 16}, false},         {6, {8, 16}, false}};
    struct Size {
        std::uint32_t w, h;
    };
    // A 1x1 picture leaves all Adam7 passes but the first empty, 9x9 goes one pixel beyond the 8x8
    // pattern, and the odd width of 33 leaves padding at depths below 8.
    const Size sizes[] = {{1, 1}, {2, 3}, {9, 9}, {33, 17}};
    std::vector<Picture> out;
    for (const Kind& k : kinds)
        for (int depth : k.depths)
            for (bool interlaced : {false, true})
                for (bool trns : {false, true}) {
                    if (trns && !k.trns_allowed) continue;
                    // The filters keep their default, so libpng chooses for each row. The whole
                    // list has 208 pictures, from 80 gray, 32 RGB, 64 palette and 16 of each alpha
                    // type.
                    for (const Size& s : sizes) out.push_back({s.w, s.h, k.color, depth, interlaced, trns});
                }
    return out;
}

// The same pictures once with each single row filter, so that every filter meets every pixel size.
std::vector<Picture> pictures_by_filter() {
    std::vector<Picture> out;
    // Five filters times 208 pictures make 1040. Left to choose, libpng might hardly use some of
    // them, and a mistake in undoing one could stay hidden.
    for (int filter : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH})
        for (Picture p : all_pictures()) {
            p.filters = filter;
            out.push_back(p);
        }
    return out;
}

std::string describe(const Picture& p) {
    return "color " + std::to_string(p.color) + " depth " + std::to_string(p.depth) + " " + std::to_string(p.w) +
           "x" + std::to_string(p.h) + (p.interlaced ? " interlaced" : "") + (p.trns ? " tRNS" : "") +
           " filters " + std::to_string(p.filters);
}

// ---------------------------------------------------------------------------------------------------
// libpng writes, we read

TEST(PngAgainstLibpng, OurReaderGivesLibpngsSamplesForEveryKindOfFile) {
    int n = 0;
    std::vector<Picture> pictures = all_pictures();
    for (const Picture& p : pictures_by_filter()) pictures.push_back(p);
    for (const Picture& pic : pictures) {
        SCOPED_TRACE(describe(pic));
        // The bytes of a packed row, rounded up: 33 pixels at 1 bit need (33 + 7) / 8 = 5.
        const std::size_t line = (std::size_t(pic.w) * channels_of(pic.color) * pic.depth + 7) / 8;
        const Bytes rows = rows_for(pic, line, unsigned(++n));
        Bytes file;
        ASSERT_TRUE(libpng_encode(pic, rows, line, file));
        LibDecoded ref;
        ASSERT_TRUE(libpng_decode(file, false, ref));
        // Checks the reference first, so a mistake in the test's own use of libpng is not taken
        // for one in the reader.
        ASSERT_EQ(ref.data, rows) << "libpng itself must give back the rows";

        const auto ours = png::decode(file);
        ASSERT_TRUE(ours) << ours.error();
        EXPECT_EQ(ours->width, ref.w);
        EXPECT_EQ(ours->height, ref.h);
        // The reader's color values have to equal PNG's own numbers for this comparison to hold.
        EXPECT_EQ(int(ours->color), ref.color);
        EXPECT_EQ(ours->bit_depth, ref.depth);
        EXPECT_EQ(ours->interlaced, ref.interlace == PNG_INTERLACE_ADAM7);
        EXPECT_EQ(ours->line_size, ref.rowbytes);
        EXPECT_EQ(ours->data, ref.data);
    }
}

TEST(PngAgainstLibpng, ReadRgbaGivesLibpngsPixelsForEightBitRgbAndRgbaAndRefusesTheRest) {
    testpng::ScratchDir dir;
    int n = 0;
    for (const Picture& pic : all_pictures()) {
        SCOPED_TRACE(describe(pic));
        const std::size_t line = (std::size_t(pic.w) * channels_of(pic.color) * pic.depth + 7) / 8;
        Bytes file;
        // n is used here as part of the seed and raised only in the next statement, where it names
        // the file, so each picture has its own noise and its own name.
        ASSERT_TRUE(libpng_encode(pic, rows_for(pic, line, 1000u + n), line, file));
        const auto path = dir.write("f" + std::to_string(n++) + ".png", file);
        const std::u8string u8 = path.u8string();
        const std::string path_text(u8.begin(), u8.end());

        const auto image = art::read_rgba(path);
        // The color is tested before the depth, here and in the reader: a gray picture of 16 bits
        // must be refused for its color, not for its depth.
        if (pic.color == 3 || pic.color == 0 || pic.color == 4) {
            ASSERT_FALSE(image);
            const char* name = pic.color == 3 ? "Indexed" : pic.color == 0 ? "Grayscale" : "GrayscaleAlpha";
            EXPECT_EQ(image.error(), std::string("unsupported png color ") + name + " in " + path_text);
        } else if (pic.depth == 16) {
            ASSERT_FALSE(image);
            EXPECT_EQ(image.error(), "unsupported png bit depth 16 in " + path_text);
        } else {
            ASSERT_TRUE(image) << image.error();
            LibDecoded ref;
            // The reference adds alpha 255 and leaves tRNS alone, so for RGB files with a tRNS
            // chunk read_rgba must give opaque pixels too.
            ASSERT_TRUE(libpng_decode(file, true, ref));
            ASSERT_EQ(ref.rowbytes, std::size_t(pic.w) * 4);
            EXPECT_EQ(image->width, std::int32_t(pic.w));
            EXPECT_EQ(image->height, std::int32_t(pic.h));
            EXPECT_EQ(image->pixels, ref.data);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// We write, libpng (and ImageMagick) read

struct Written {
    // The pixels are RGBA, 4 bytes each, in rows without padding from the top down.
    std::uint32_t w, h;
    Bytes pixels;
};

std::vector<Written> written_set() {
    std::vector<Written> out;
    std::mt19937 rng(42);
    // Covers a single pixel, a single row, a single column, odd sizes, and a picture of 300 * 200
    // * 4 = 240000 bytes.
    for (auto [w, h] : {std::pair{1u, 1u}, {2u, 1u}, {1u, 9u}, {17u, 13u}, {300u, 200u}}) {
        Written one{w, h, Bytes(std::size_t(w) * h * 4)};
        for (std::size_t i = 0; i < one.pixels.size(); ++i) {
            const std::size_t y = i / (std::size_t(w) * 4);
            // Every fourth row, from row 2 on, is noise and the others are smooth, so the writer
            // meets data that packs badly and data that packs well. At a width of 17 a row has 68
            // bytes, so byte 150 is in row 2.
            one.pixels[i] = y % 4 == 2 ? std::uint8_t(rng() >> 24) : std::uint8_t((i % (w * 4)) * 5 + y);
        }
        out.push_back(std::move(one));
    }
    return out;
}

TEST(PngAgainstLibpng, LibpngReadsOurFilesExactlyAndWithoutWarnings) {
    for (const Written& img : written_set()) {
        SCOPED_TRACE(std::to_string(img.w) + "x" + std::to_string(img.h));
        const auto file = png::encode_rgba(img.pixels, img.w, img.h);
        ASSERT_TRUE(file) << file.error();
        LibDecoded ref;
        ASSERT_TRUE(libpng_decode(*file, false, ref));
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(ref.warnings.empty()) << ref.warnings.front();
        EXPECT_EQ(ref.w, img.w);
        EXPECT_EQ(ref.h, img.h);
        EXPECT_EQ(ref.color, PNG_COLOR_TYPE_RGBA);
        EXPECT_EQ(ref.depth, 8);
        EXPECT_EQ(ref.interlace, PNG_INTERLACE_NONE);
        EXPECT_EQ(ref.data, img.pixels);
    }
}

TEST(PngAgainstImageMagick, ConvertReadsOurFilesExactly) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
    testpng::ScratchDir dir;
    int n = 0;
    for (const Written& img : written_set()) {
        SCOPED_TRACE(std::to_string(img.w) + "x" + std::to_string(img.h));
        const auto path = dir.path() / ("w" + std::to_string(n++) + ".png");
        // This goes through the function that writes to disk, whereas the libpng test takes the
        // encoded bytes from memory.
        ASSERT_TRUE(png::write_rgba(path, img.pixels, img.w, img.h));
        // The "png:" prefix fixes the input format whatever the name, and "rgba:-" sends plain
        // 8-bit RGBA to the output, the same layout as the pixels. The single quotes keep blanks
        // in the path together, so the path itself must hold none.
        const std::string command = "convert 'png:" + path.string() + "' -depth 8 rgba:- 2>/dev/null";
        std::FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        Bytes got;
        std::uint8_t buf[65536];
        // Reads until nothing is left. The largest picture is bigger than the buffer and takes
        // several rounds.
        for (std::size_t k; (k = std::fread(buf, 1, sizeof buf, pipe)) > 0;) got.insert(got.end(), buf, buf + k);
        // Closed only after all output is read, so convert is not cut off while writing. A status
        // other than 0 means that it refused the file.
        ASSERT_EQ(pclose(pipe), 0);
        EXPECT_EQ(got, img.pixels);
    }
}

}  // namespace
