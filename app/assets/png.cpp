// png: reader and writer. Index of this file:
//   [SECTION] Tables and small helpers
//   [SECTION] Header and sizes
//   [SECTION] Row filters
//   [SECTION] Inflating the image data row by row
//   [SECTION] Reading
//   [SECTION] Writing
#include "app/assets/png.hpp"

#include <functional>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "sim/base/disk.hpp"
#include "sim/profile/profile.hpp"

namespace png {
namespace {

// ---------------------------------------------------------------------------------------------------
// [SECTION] Tables and small helpers

constexpr std::array<std::uint8_t, 8> signature = {137, 80, 78, 71, 13, 10, 26, 10};

// Bit depths, as a mask: bit n set means depth 2^n is allowed.
constexpr std::uint8_t depth_1_to_16 = 0b11111;
constexpr std::uint8_t depth_8_16 = 0b11000;
constexpr std::uint8_t depth_1_to_8 = 0b01111;

struct ColorRule {
    Color color;
    std::string_view name;
    std::uint8_t channels;
    std::uint8_t depths;
};

constexpr std::array<ColorRule, 5> color_rules = {{
    {Color::Grayscale, "Grayscale", 1, depth_1_to_16},
    {Color::Rgb, "Rgb", 3, depth_8_16},
    {Color::Indexed, "Indexed", 1, depth_1_to_8},
    {Color::GrayscaleAlpha, "GrayscaleAlpha", 2, depth_8_16},
    {Color::Rgba, "Rgba", 4, depth_8_16},
}};
static_assert(color_rules.size() == 5);

const ColorRule* rule_of(std::uint8_t color_type) {
    for (const ColorRule& r : color_rules)
        if (static_cast<std::uint8_t>(r.color) == color_type) return &r;
    return nullptr;
}

// Adam7: where each pass starts and how far apart its pixels lie.
struct Pass {
    std::uint32_t x0, y0, dx, dy;
};
constexpr std::array<Pass, 7> adam7 = {{
    {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2},
}};
static_assert(adam7.size() == 7);

// Chunks are cut into IDATs of this size by the writer.
constexpr std::size_t idat_size = 65536;

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

std::string num(std::uint64_t v) { return std::to_string(v); }
std::string num(std::int64_t v) { return std::to_string(v); }

std::string size_text(std::int64_t w, std::int64_t h) { return num(w) + "x" + num(h); }

bool is_letter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A chunk type as text: its four letters, or its number when it is not made of letters.
std::string type_text(const std::uint8_t* t) {
    if (is_letter(t[0]) && is_letter(t[1]) && is_letter(t[2]) && is_letter(t[3]))
        return std::string(reinterpret_cast<const char*>(t), 4);
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(be32(t)));
    return buf;
}

bool type_is(const std::uint8_t* t, const char (&name)[5]) { return std::memcmp(t, name, 4) == 0; }

std::unexpected<std::string> bad_chunk(const std::string& what) { return fail("bad PNG chunk: " + what); }
std::unexpected<std::string> bad_header(const std::string& what) { return fail("bad PNG header: " + what); }
std::unexpected<std::string> corrupt(const std::string& what) { return fail("corrupt PNG image data: " + what); }
std::unexpected<std::string> truncated() { return fail("truncated PNG file"); }

std::string system_text(int err) { return std::generic_category().message(err); }

// ---------------------------------------------------------------------------------------------------
// [SECTION] Header and sizes

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bit_depth = 0;
    const ColorRule* rule = nullptr;
    bool interlaced = false;

    std::uint64_t bits_per_pixel() const { return std::uint64_t{rule->channels} * bit_depth; }
    // Bytes of a row of `w` pixels, without its filter byte.
    std::uint64_t row_bytes(std::uint64_t w) const { return (w * bits_per_pixel() + 7) / 8; }
    // The distance at which the row filters look back: one pixel, at least one byte.
    std::size_t filter_step() const { return std::max<std::size_t>(1, bits_per_pixel() / 8); }
};

// Pixels of a pass along one axis of `size` pixels.
std::uint32_t pass_extent(std::uint32_t size, std::uint32_t start, std::uint32_t step) {
    return size > start ? (size - start + step - 1) / step : 0;
}

Result<Header> parse_header(const std::uint8_t* d) {
    Header h;
    h.width = be32(d);
    h.height = be32(d + 4);
    h.bit_depth = d[8];
    const std::uint8_t color_type = d[9];
    if (h.width == 0 || h.height == 0 || h.width > max_dimension || h.height > max_dimension)
        return bad_header("size " + num(std::uint64_t{h.width}) + "x" + num(std::uint64_t{h.height}));
    h.rule = rule_of(color_type);
    if (!h.rule) return bad_header("color type " + num(std::uint64_t{color_type}));
    const int depth_bit = std::countr_zero(unsigned{h.bit_depth});
    if (h.bit_depth == 0 || (h.bit_depth & (h.bit_depth - 1)) != 0 || depth_bit > 4 ||
        !(h.rule->depths & (1u << depth_bit)))
        return bad_header("bit depth " + num(std::uint64_t{h.bit_depth}) + " with color type " +
                          num(std::uint64_t{color_type}));
    if (d[10] != 0) return bad_header("compression method " + num(std::uint64_t{d[10]}));
    if (d[11] != 0) return bad_header("filter method " + num(std::uint64_t{d[11]}));
    if (d[12] > 1) return bad_header("interlace method " + num(std::uint64_t{d[12]}));
    h.interlaced = d[12] == 1;
    return h;
}

// Bytes of the filtered data that the header asks for: every row (of every pass) with its filter byte.
std::uint64_t filtered_bytes(const Header& h) {
    if (!h.interlaced) return (h.row_bytes(h.width) + 1) * h.height;
    std::uint64_t total = 0;
    for (const Pass& p : adam7) {
        const std::uint32_t pw = pass_extent(h.width, p.x0, p.dx);
        const std::uint32_t ph = pass_extent(h.height, p.y0, p.dy);
        if (pw && ph) total += (h.row_bytes(pw) + 1) * ph;
    }
    return total;
}

// Whether the decoded image and the filtered data behind it each fit in `max_image_bytes`.
bool within_limits(const Header& h) {
    // A row is below 2^35 bytes; checking (row + 1) x height by division keeps the product from overflowing,
    // and once it holds, the passes of an interlaced image (each row at most as long) cannot overflow either.
    const std::uint64_t line = h.row_bytes(h.width);
    if (line + 1 > max_image_bytes / h.height) return false;
    return filtered_bytes(h) <= max_image_bytes;
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Row filters

std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    if (pb <= pc) return static_cast<std::uint8_t>(b);
    return static_cast<std::uint8_t>(c);
}

// Undoes the filter `filter` of one row of `row_bytes` bytes in place; `up` is the row above, already
// unfiltered (nullptr for the first row of an image or pass).
Result<void> unfilter_row(std::uint8_t* row, const std::uint8_t* up, std::size_t row_bytes, std::size_t step,
                          std::uint8_t filter) {
    switch (filter) {
        case 0: break;
        case 1:
            for (std::size_t i = step; i < row_bytes; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - step]);
            break;
        case 2:
            if (up)
                for (std::size_t i = 0; i < row_bytes; ++i) row[i] = static_cast<std::uint8_t>(row[i] + up[i]);
            break;
        case 3:
            for (std::size_t i = 0; i < row_bytes; ++i) {
                const int left = i >= step ? row[i - step] : 0;
                const int above = up ? up[i] : 0;
                row[i] = static_cast<std::uint8_t>(row[i] + ((left + above) >> 1));
            }
            break;
        case 4:
            for (std::size_t i = 0; i < row_bytes; ++i) {
                const int left = i >= step ? row[i - step] : 0;
                const int above = up ? up[i] : 0;
                const int corner = up && i >= step ? up[i - step] : 0;
                row[i] = static_cast<std::uint8_t>(row[i] + paeth(left, above, corner));
            }
            break;
        default:
            return corrupt("row filter " + num(std::uint64_t{filter}));
    }
    return {};
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Inflating the image data row by row

// What zlib may allocate while inflating: its state and its 32 KiB window, with room to spare.
constexpr std::uint64_t zlib_reserve = 64 * 1024;

// A charge that is given back when it goes out of scope.
struct Charge {
    Allowance* allowance = nullptr;
    std::uint64_t bytes = 0;

    Result<void> charge(Allowance& a, std::uint64_t n) {
        TRY_VOID(a.charge(n));
        allowance = &a;
        bytes += n;
        return {};
    }
    Charge() = default;
    Charge(const Charge&) = delete;
    Charge& operator=(const Charge&) = delete;
    ~Charge() {
        if (allowance) allowance->release(bytes);
    }
};

// zlib's allocations, charged to its share of the allowance. Each block carries its size in front of it.
voidpf charged_alloc(voidpf opaque, uInt items, uInt size) {
    auto* allowance = static_cast<Allowance*>(opaque);
    const std::uint64_t bytes = std::uint64_t{items} * size + sizeof(std::max_align_t);
    if (!allowance->charge(bytes)) return Z_NULL;
    auto* block = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(bytes)));
    if (!block) {
        allowance->release(bytes);
        return Z_NULL;
    }
    std::memcpy(block, &bytes, sizeof bytes);
    return block + sizeof(std::max_align_t);
}

void charged_free(voidpf opaque, voidpf address) {
    if (!address) return;
    auto* block = static_cast<unsigned char*>(address) - sizeof(std::max_align_t);
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, block, sizeof bytes);
    static_cast<Allowance*>(opaque)->release(bytes);
    std::free(block);
}

// The zlib stream spread over the IDAT chunks, inflated one filtered row at a time: each row is
// unfiltered against the one before it (of the same pass) and handed on. Working memory: two rows and
// zlib's state, all charged to the allowance before they are allocated.
class RowInflater {
public:
    RowInflater(const Header& h, Allowance& allowance, const RowFn& on_row)
        : h_(h), allowance_(allowance), on_row_(on_row) {}
    RowInflater(const RowInflater&) = delete;
    RowInflater& operator=(const RowInflater&) = delete;
    ~RowInflater() {
        if (open_) inflateEnd(&z_);
    }

    // Called at the first IDAT, after the limits were checked.
    Result<void> start() {
        expected_ = filtered_bytes(h_);
        const std::uint64_t row = h_.row_bytes(h_.width) + 1;  // charged with the header
        cur_.resize(static_cast<std::size_t>(row));
        prev_.resize(static_cast<std::size_t>(row));
        z_.zalloc = charged_alloc;
        z_.zfree = charged_free;
        z_.opaque = &zlib_;
        const int rc = inflateInit(&z_);
        if (rc == Z_MEM_ERROR) return allowance_.refusal();
        if (rc != Z_OK) return fail("cannot start inflating PNG image data");
        open_ = true;
        pass_ = -1;
        next_pass();
        return {};
    }

    Result<void> feed(const std::uint8_t* data, std::size_t size) {
        if (size == 0) return {};
        if (ended_) return corrupt("data after the end of the compressed stream");
        z_.next_in = const_cast<Bytef*>(data);  // zlib's interface is not const; it only reads
        z_.avail_in = static_cast<uInt>(size);  // chunks are below 2^31 bytes
        for (;;) {
            std::uint8_t spare = 0;
            const bool full = filled_ == expected_;
            z_.next_out = full ? &spare : cur_.data() + in_row_;
            z_.avail_out = full ? 1u : static_cast<uInt>(row_bytes_ + 1 - in_row_);
            const uInt before = z_.avail_out;
            const int rc = inflate(&z_, Z_NO_FLUSH);
            const std::size_t produced = before - z_.avail_out;
            if (full && produced > 0) return corrupt("more data than the image holds");
            const bool out_full = z_.avail_out == 0;
            filled_ += produced;
            in_row_ += produced;
            if (!full && in_row_ == row_bytes_ + 1) TRY_VOID(row_done());
            if (rc == Z_STREAM_END) {
                ended_ = true;
                if (z_.avail_in > 0) return corrupt("data after the end of the compressed stream");
                return {};
            }
            // A full output may hide more output that zlib holds back: ask again until it has none.
            if (rc == Z_OK) {
                if (z_.avail_in == 0 && !out_full) return {};
                continue;
            }
            if (rc == Z_BUF_ERROR && z_.avail_in == 0) return {};
            if (rc == Z_MEM_ERROR) return allowance_.refusal();
            if (rc == Z_NEED_DICT) return corrupt("preset dictionary");
            if (rc == Z_BUF_ERROR) return corrupt("no progress");
            return corrupt(z_.msg ? z_.msg : "zlib error " + num(std::int64_t{rc}));
        }
    }

    // After the last IDAT: the stream must have ended with the image full.
    Result<void> finish() const {
        if (filled_ < expected_)
            return corrupt("the image data ends early (" + num(std::uint64_t{filled_}) + " of " +
                           num(std::uint64_t{expected_}) + " bytes)");
        if (!ended_) return corrupt("the compressed stream does not end");
        return {};
    }

private:
    // Moves to the next pass that has pixels (the whole image counts as the one pass of a plain image).
    void next_pass() {
        for (++pass_; pass_ < 7; ++pass_) {
            if (!h_.interlaced) break;
            const Pass& p = adam7[static_cast<std::size_t>(pass_)];
            if (pass_extent(h_.width, p.x0, p.dx) && pass_extent(h_.height, p.y0, p.dy)) break;
        }
        place_ = h_.interlaced && pass_ < 7 ? adam7[static_cast<std::size_t>(pass_)] : Pass{0, 0, 1, 1};
        pass_width_ = pass_extent(h_.width, place_.x0, place_.dx);
        pass_rows_ = pass_extent(h_.height, place_.y0, place_.dy);
        row_bytes_ = static_cast<std::size_t>(h_.row_bytes(pass_width_));
        row_in_pass_ = 0;
    }

    Result<void> row_done() {
        std::uint8_t* row = cur_.data() + 1;
        const std::uint8_t* up = row_in_pass_ > 0 ? prev_.data() + 1 : nullptr;
        TRY_VOID(unfilter_row(row, up, row_bytes_, h_.filter_step(), cur_[0]));
        on_row_(Row{place_.y0 + row_in_pass_ * place_.dy, place_.x0, place_.dx, pass_width_,
                    std::span<const std::uint8_t>(row, row_bytes_)});
        std::swap(cur_, prev_);
        in_row_ = 0;
        if (++row_in_pass_ == pass_rows_ && filled_ < expected_) next_pass();
        return {};
    }

    const Header& h_;
    Allowance& allowance_;
    Allowance zlib_{zlib_reserve};  // zlib's share, charged to the decode's allowance with the header
    const RowFn& on_row_;
    z_stream z_{};
    bool open_ = false;
    bool ended_ = false;
    std::vector<std::uint8_t> cur_, prev_;
    std::uint64_t expected_ = 0;
    std::uint64_t filled_ = 0;
    std::size_t in_row_ = 0;
    int pass_ = -1;
    Pass place_{0, 0, 1, 1};
    std::uint32_t pass_width_ = 0, pass_rows_ = 0, row_in_pass_ = 0;
    std::size_t row_bytes_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Reading

Result<void> Allowance::charge(std::uint64_t bytes) {
    if (bytes > limit - std::min(used, limit)) return refusal();
    used += bytes;
    peak = std::max(peak, used);
    return {};
}

void Allowance::release(std::uint64_t bytes) { used -= std::min(used, bytes); }

std::unexpected<std::string> Allowance::refusal() const {
    return fail("PNG image too large: decoding it needs more than " + num(limit) + " bytes of memory");
}

std::string_view color_name(Color color) {
    const ColorRule* r = rule_of(static_cast<std::uint8_t>(color));
    return r ? r->name : std::string_view("?");
}

Result<Info> decode_rows(std::span<const std::uint8_t> file, Allowance& allowance, const StartFn& on_start,
                         const RowFn& on_row) {
    if (file.size() < signature.size() || std::memcmp(file.data(), signature.data(), signature.size()) != 0) {
        if (!file.empty() && file.size() < signature.size() &&
            std::memcmp(file.data(), signature.data(), file.size()) == 0)
            return truncated();
        return fail("not a PNG file");
    }
    if (file.size() > max_file_bytes)
        return fail("PNG file too large: more than " + num(std::uint64_t{max_file_bytes}) + " bytes");

    Header header;
    Info info;
    bool have_header = false, have_palette = false, have_trns = false;
    bool idat_started = false, idat_done = false;
    std::uint32_t palette_entries = 0;
    Charge working;
    std::optional<RowInflater> inflater;

    std::size_t pos = signature.size();
    for (;;) {
        if (file.size() - pos < 12) return truncated();
        const std::uint8_t* at = file.data() + pos;
        const std::uint32_t length = be32(at);
        const std::uint8_t* type = at + 4;
        const std::uint8_t* data = at + 8;
        if (length > 0x7fffffffu) return bad_chunk("length " + num(std::uint64_t{length}));
        if (!is_letter(type[0]) || !is_letter(type[1]) || !is_letter(type[2]) || !is_letter(type[3]))
            return bad_chunk("type " + type_text(type));
        const std::string name = type_text(type);
        if (file.size() - pos - 12 < length) return truncated();
        const std::uint32_t stored_crc = be32(data + length);
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, length + 4);
        if (crc != stored_crc) return bad_chunk("CRC mismatch in " + name);
        pos += std::size_t{length} + 12;

        if (!have_header && !type_is(type, "IHDR")) return bad_chunk(name + " before IHDR");
        const bool is_idat = type_is(type, "IDAT");
        if (idat_started && !is_idat) idat_done = true;

        if (type_is(type, "IHDR")) {
            if (have_header) return bad_chunk("second IHDR");
            if (length != 13) return bad_chunk("IHDR of " + num(std::uint64_t{length}) + " bytes");
            header = TRY(parse_header(data));
            have_header = true;
            // Limits, before anything is allocated for the image.
            if (!within_limits(header))
                return fail("PNG image too large: " + size_text(header.width, header.height) + " at " +
                            num(header.bits_per_pixel()) + " bits per pixel is over the limit of " +
                            num(max_image_bytes) + " bytes");
            info = Info{header.width, header.height, header.rule->color, header.bit_depth, header.interlaced,
                        static_cast<std::size_t>(header.row_bytes(header.width))};
            // The decoder's own working memory is charged before the caller sees the header, so that the
            // caller's image is refused at once when the whole would not fit.
            TRY_VOID(working.charge(allowance, 2 * (header.row_bytes(header.width) + 1) + zlib_reserve));
            TRY_VOID(on_start(info));
        } else if (type_is(type, "PLTE")) {
            if (have_palette) return bad_chunk("second PLTE");
            if (idat_started) return bad_chunk("PLTE after IDAT");
            if (have_trns) return bad_chunk("PLTE after tRNS");
            const Color c = header.rule->color;
            if (c == Color::Grayscale || c == Color::GrayscaleAlpha) return bad_chunk("PLTE in a grayscale image");
            palette_entries = length / 3;
            const std::uint32_t most = c == Color::Indexed ? (1u << header.bit_depth) : 256u;
            if (length % 3 != 0 || palette_entries == 0 || palette_entries > most)
                return bad_chunk("PLTE of " + num(std::uint64_t{length}) + " bytes");
            have_palette = true;
        } else if (type_is(type, "tRNS")) {
            if (have_trns) return bad_chunk("second tRNS");
            if (idat_started) return bad_chunk("tRNS after IDAT");
            const Color c = header.rule->color;
            if (c == Color::GrayscaleAlpha || c == Color::Rgba) return bad_chunk("tRNS in an image with alpha");
            if (c == Color::Indexed && !have_palette) return bad_chunk("tRNS before PLTE");
            const bool fits = c == Color::Indexed ? length <= palette_entries
                              : c == Color::Grayscale ? length == 2
                                                      : length == 6;
            if (!fits) return bad_chunk("tRNS of " + num(std::uint64_t{length}) + " bytes");
            have_trns = true;
        } else if (is_idat) {
            if (idat_done) return bad_chunk("IDAT chunks not consecutive");
            if (header.rule->color == Color::Indexed && !have_palette) return bad_chunk("IDAT before PLTE");
            if (!idat_started) {
                idat_started = true;
                inflater.emplace(header, allowance, on_row);
                TRY_VOID(inflater->start());
            }
            TRY_VOID(inflater->feed(data, length));
        } else if (type_is(type, "IEND")) {
            if (length != 0) return bad_chunk("IEND of " + num(std::uint64_t{length}) + " bytes");
            if (!idat_started) return bad_chunk("IEND without IDAT");
            break;
        } else if (type[0] & 0x20) {
            // Ancillary chunk (lower-case first letter): nothing of it is needed.
        } else {
            return bad_chunk("unknown critical chunk " + name);
        }
    }
    TRY_VOID(inflater->finish());
    return info;
}

Result<Decoded> decode(std::span<const std::uint8_t> file) {
    Allowance unlimited;
    Decoded out;
    const auto start = [&out](const Info& info) -> Result<void> {
        out.width = info.width;
        out.height = info.height;
        out.color = info.color;
        out.bit_depth = info.bit_depth;
        out.interlaced = info.interlaced;
        out.line_size = info.line_size;
        return {};
    };
    // The image grows with the rows that arrive, so a small file that claims a large image costs only
    // what it holds; an interlaced image's missing pixels are zero until their pass comes.
    const auto row = [&out](const Row& r) {
        const std::size_t line = out.line_size;
        const std::size_t needed = (std::size_t{r.y} + 1) * line;
        if (out.data.size() < needed) out.data.resize(needed, 0);
        std::uint8_t* dst = out.data.data() + std::size_t{r.y} * line;
        const std::size_t bits = std::size_t{rule_of(static_cast<std::uint8_t>(out.color))->channels} * out.bit_depth;
        if (r.dx == 1) {
            std::memcpy(dst, r.bytes.data(), r.bytes.size());
        } else if (bits >= 8) {
            const std::size_t bpp = bits / 8;
            for (std::size_t px = 0; px < r.count; ++px)
                std::memcpy(dst + (r.x0 + px * r.dx) * bpp, r.bytes.data() + px * bpp, bpp);
        } else {
            const unsigned mask = (1u << bits) - 1;
            for (std::size_t px = 0; px < r.count; ++px) {
                const std::size_t in_bit = px * bits;
                const unsigned value = (r.bytes[in_bit / 8] >> (8 - bits - in_bit % 8)) & mask;
                const std::size_t out_bit = (r.x0 + px * r.dx) * bits;
                dst[out_bit / 8] = static_cast<std::uint8_t>(dst[out_bit / 8] | (value << (8 - bits - out_bit % 8)));
            }
        }
    };
    TRY(decode_rows(file, unlimited, start, row));
    return out;
}

namespace {

// The bytes left in a file from its current position, when it can seek; none for a pipe and the like.
std::optional<std::uint64_t> bytes_left(std::FILE* file) {
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return std::nullopt;
    const long end = std::ftell(file);
    if (std::fseek(file, start, SEEK_SET) != 0) return std::nullopt;
    if (end < start) return std::nullopt;
    return static_cast<std::uint64_t>(end - start);
}

}  // namespace

Result<Decoded> read(std::FILE* file) {
    const auto too_large = [] {
        return fail("PNG file too large: more than " + num(std::uint64_t{max_file_bytes}) + " bytes");
    };
    // The buffer is sized from the file (one byte more, to see its end), checked before it is allocated;
    // it grows only when the file grows while being read, or cannot tell its size.
    const std::optional<std::uint64_t> size = bytes_left(file);
    if (size && *size > max_file_bytes) return too_large();
    std::vector<std::uint8_t> bytes(size ? static_cast<std::size_t>(*size) + 1 : std::size_t{65536});
    std::size_t filled = 0;
    for (;;) {
        filled += std::fread(bytes.data() + filled, 1, bytes.size() - filled, file);
        if (filled < bytes.size()) break;
        if (filled > max_file_bytes) return too_large();
        bytes.resize(std::min<std::size_t>(2 * bytes.size(), max_file_bytes + 1));
    }
    if (std::ferror(file)) return fail("cannot read PNG file: " + system_text(errno));
    bytes.resize(filled);
    return decode(bytes);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Writing

namespace {

void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data, std::size_t size) {
    put_be32(out, static_cast<std::uint32_t>(size));
    const std::size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    put_be32(out, static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), out.data() + type_at,
                                                   static_cast<uInt>(size + 4))));
}

}  // namespace

namespace {

// Writes into `out` the filter byte and the row of the filter with the smallest sum, the lower number on
// a tie; `scratch` holds the five filtered rows of `n` bytes one after another.
void take_best_filter(const std::vector<std::uint8_t>& scratch, std::size_t n, const std::array<std::uint64_t, 5>& sums,
                      std::vector<std::uint8_t>& out) {
    int best = 0;
    for (int f = 1; f < 5; ++f)
        if (sums[f] < sums[best]) best = f;
    out.clear();
    out.push_back(static_cast<std::uint8_t>(best));
    out.insert(out.end(), scratch.begin() + best * n, scratch.begin() + (best + 1) * n);
}

}  // namespace

// Filters one row of RGBA pixels. The filter is the one whose output has the smallest sum of absolute
// values, read as signed bytes; ties go to the lower filter number. `row` is the row, `up` the one above
// (nullptr for the first); `out` gets the filter byte and the filtered row.
void filter_row_plain(const std::uint8_t* row, const std::uint8_t* up, std::size_t n,
                      std::vector<std::uint8_t>& scratch, std::vector<std::uint8_t>& out) {
    constexpr std::size_t step = 4;
    scratch.resize(5 * n);
    std::array<std::uint64_t, 5> sums{};
    for (int f = 0; f < 5; ++f) {
        std::uint8_t* dst = scratch.data() + f * n;
        std::uint64_t& sum = sums[f];
        for (std::size_t i = 0; i < n; ++i) {
            const int left = i >= step ? row[i - step] : 0;
            const int above = up ? up[i] : 0;
            const int corner = up && i >= step ? up[i - step] : 0;
            int predictor = 0;
            switch (f) {
                case 1: predictor = left; break;
                case 2: predictor = above; break;
                case 3: predictor = (left + above) >> 1; break;
                case 4: predictor = paeth(left, above, corner); break;
                default: break;
            }
            const auto v = static_cast<std::uint8_t>(row[i] - predictor);
            dst[i] = v;
            sum += static_cast<std::uint64_t>(std::abs(static_cast<int>(static_cast<std::int8_t>(v))));
        }
    }
    take_best_filter(scratch, n, sums, out);
}

namespace {

// The sum of the bytes of a filtered row read as signed values, taken absolutely.
std::uint64_t abs_sum(const std::uint8_t* v, std::size_t n) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int x = static_cast<std::int8_t>(v[i]);
        sum += static_cast<std::uint64_t>(x < 0 ? -x : x);
    }
    return sum;
}

}  // namespace

// The same choice as `filter_row_plain`, each filter in a loop of its own without a branch per byte.
void filter_row(const std::uint8_t* row, const std::uint8_t* up, std::size_t n, std::vector<std::uint8_t>& scratch,
                std::vector<std::uint8_t>& out) {
    constexpr std::size_t step = 4;
    scratch.resize(5 * n);
    std::uint8_t* f0 = scratch.data();
    std::uint8_t* f1 = f0 + n;
    std::uint8_t* f2 = f1 + n;
    std::uint8_t* f3 = f2 + n;
    std::uint8_t* f4 = f3 + n;
    // A row equal to the one above (an enlarged image repeats its rows): Up gives all zeros, which only
    // None (filter 0) can match, and only for a row of zeros; Sub would need one too.
    if (up && std::memcmp(row, up, n) == 0) {
        const bool zeros = n == 0 || (row[0] == 0 && std::memcmp(row, row + 1, n - 1) == 0);
        out.assign(n + 1, 0);
        if (!zeros) {
            out[0] = 2;
        }
        return;
    }
    const std::size_t head = std::min(step, n);
    std::memcpy(f0, row, n);
    if (up) {
        for (std::size_t i = 0; i < head; ++i) {
            f1[i] = row[i];
            f2[i] = static_cast<std::uint8_t>(row[i] - up[i]);
            f3[i] = static_cast<std::uint8_t>(row[i] - (up[i] >> 1));
            f4[i] = static_cast<std::uint8_t>(row[i] - up[i]);  // Paeth with left and corner 0 predicts above
        }
        for (std::size_t i = head; i < n; ++i) {
            f1[i] = static_cast<std::uint8_t>(row[i] - row[i - step]);
            f2[i] = static_cast<std::uint8_t>(row[i] - up[i]);
            f3[i] = static_cast<std::uint8_t>(row[i] - ((row[i - step] + up[i]) >> 1));
        }
        for (std::size_t i = head; i < n; ++i) {
            const int a = row[i - step], b = up[i], c = up[i - step];
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            const int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            f4[i] = static_cast<std::uint8_t>(row[i] - pred);
        }
    } else {
        for (std::size_t i = 0; i < head; ++i) f1[i] = f2[i] = f3[i] = f4[i] = row[i];
        for (std::size_t i = head; i < n; ++i) {
            f1[i] = static_cast<std::uint8_t>(row[i] - row[i - step]);
            f2[i] = row[i];
            f3[i] = static_cast<std::uint8_t>(row[i] - (row[i - step] >> 1));
            f4[i] = static_cast<std::uint8_t>(row[i] - row[i - step]);  // Paeth without a row above predicts left
        }
    }
    std::array<std::uint64_t, 5> sums{};
    for (int f = 0; f < 5; ++f) sums[f] = abs_sum(scratch.data() + f * n, n);
    take_best_filter(scratch, n, sums, out);
}

namespace {

// The zlib stream of the filtered rows, cut into IDAT chunks as it comes.
class Deflater {
public:
    explicit Deflater(std::vector<std::uint8_t>& file) : file_(file), buf_(idat_size) {}
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    ~Deflater() {
        if (open_) deflateEnd(&z_);
    }

    Result<void> start() {
        if (deflateInit(&z_, Z_DEFAULT_COMPRESSION) != Z_OK) return fail("cannot start compressing PNG image data");
        open_ = true;
        z_.next_out = buf_.data();
        z_.avail_out = static_cast<uInt>(buf_.size());
        return {};
    }

    // Compresses `size` bytes (below 4 GiB), or with `last` set finishes the stream.
    Result<void> put(const std::uint8_t* data, std::size_t size, bool last) {
        z_.next_in = const_cast<Bytef*>(data);  // zlib's interface is not const; it only reads
        z_.avail_in = static_cast<uInt>(size);
        for (;;) {
            const int rc = deflate(&z_, last ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR) return fail("cannot compress PNG image data");
            if (z_.avail_out == 0) flush();
            if (last ? rc == Z_STREAM_END : z_.avail_in == 0) break;
        }
        if (last) flush();
        return {};
    }

private:
    void flush() {
        const std::size_t n = buf_.size() - z_.avail_out;
        if (n) put_chunk(file_, "IDAT", buf_.data(), n);
        z_.next_out = buf_.data();
        z_.avail_out = static_cast<uInt>(buf_.size());
    }

    std::vector<std::uint8_t>& file_;
    std::vector<std::uint8_t> buf_;
    z_stream z_{};
    bool open_ = false;
};

std::FILE* open_for_writing(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

}  // namespace

namespace {

// The size checks of the writer.
Result<void> check_size(std::int64_t width, std::int64_t height) {
    if (width == 0 || height == 0) return fail("cannot encode an empty PNG image (" + size_text(width, height) + ")");
    if (width < 0 || height < 0) return fail("cannot encode a PNG image of " + size_text(width, height));
    if (width > max_dimension || height > max_dimension)
        return fail("cannot encode a PNG image of " + size_text(width, height) + ": larger than PNG allows");
    return {};
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_rgba(std::span<const std::uint8_t> rgba, std::int64_t width,
                                              std::int64_t height) {
    TRY_VOID(check_size(width, height));
    const std::uint64_t needed = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
    if (rgba.size() != needed)
        return fail("cannot encode PNG: " + num(std::uint64_t{rgba.size()}) + " bytes of pixels for " +
                    size_text(width, height) + " RGBA, which needs " + num(needed));
    const std::size_t line = static_cast<std::size_t>(width) * 4;
    return encode_rows(width, height, [&](std::size_t y, std::uint8_t* row) {
        std::memcpy(row, rgba.data() + y * line, line);
    });
}

Result<std::vector<std::uint8_t>> encode_rows(std::int64_t width, std::int64_t height,
                                              const std::function<void(std::size_t, std::uint8_t*)>& fill) {
    TRY_VOID(check_size(width, height));
    std::vector<std::uint8_t> file(signature.begin(), signature.end());
    std::vector<std::uint8_t> ihdr;
    put_be32(ihdr, static_cast<std::uint32_t>(width));
    put_be32(ihdr, static_cast<std::uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, static_cast<std::uint8_t>(Color::Rgba), 0, 0, 0});
    put_chunk(file, "IHDR", ihdr.data(), ihdr.size());

    Deflater deflater(file);
    if (auto done = deflater.start(); !done) return fail(std::move(done).error());
    const std::size_t line = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> scratch, filtered, row(line), up(line);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        fill(y, row.data());
        filter_row(row.data(), y > 0 ? up.data() : nullptr, line, scratch, filtered);
        // A row of at most 2^33 bytes is fed in pieces that zlib's 32-bit counts can hold.
        for (std::size_t at = 0; at < filtered.size(); at += std::size_t{1} << 30) {
            const std::size_t n = std::min(filtered.size() - at, std::size_t{1} << 30);
            if (auto done = deflater.put(filtered.data() + at, n, false); !done) return fail(std::move(done).error());
        }
        row.swap(up);
    }
    if (auto done = deflater.put(nullptr, 0, true); !done) return fail(std::move(done).error());
    put_chunk(file, "IEND", nullptr, 0);
    return file;
}

Result<void> write_rgba(const std::filesystem::path& path, std::span<const std::uint8_t> rgba, std::int64_t width,
                        std::int64_t height) {
    const std::vector<std::uint8_t> bytes = TRY(encode_rgba(rgba, width, height));
    std::FILE* f = open_for_writing(path);
    if (!f) return fail(disk::path_text(path) + ": " + system_text(errno));
    const std::size_t wrote = std::fwrite(bytes.data(), 1, bytes.size(), f);
    const int write_err = wrote == bytes.size() ? 0 : errno;
    const bool closed = std::fclose(f) == 0;
    if (write_err || wrote != bytes.size()) return fail(disk::path_text(path) + ": " + system_text(write_err ? write_err : EIO));
    if (!closed) return fail(disk::path_text(path) + ": " + system_text(errno));
    return {};
}

}  // namespace png
