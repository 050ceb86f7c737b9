// gif: the GIF89a writer (see the header).
//
// Index of this file:
//   [SECTION] Palettes
//   [SECTION] LZW
//   [SECTION] Blocks
//   [SECTION] Writer
#include "app/dev/gif.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "app/dev/jobs.hpp"
#include "app/dev/neuquant.hpp"

namespace gif {

// =================================================================================================
// [SECTION] Palettes
// =================================================================================================

namespace {

// An open-addressing map from a 24-bit colour to a palette index.
class ColorMap {
public:
    explicit ColorMap(std::size_t expected) {
        std::size_t n = 64;
        while (n < expected * 2) n <<= 1;
        keys_.assign(n, EMPTY);
        values_.assign(n, 0);
    }
    // The slot of a colour: its value is there when `found`.
    std::size_t slot(std::uint32_t rgb, bool& found) const {
        std::size_t i = hash(rgb) & (keys_.size() - 1);
        while (keys_[i] != EMPTY && keys_[i] != rgb) i = (i + 1) & (keys_.size() - 1);
        found = keys_[i] == rgb;
        return i;
    }
    std::uint8_t value(std::size_t i) const { return values_[i]; }
    // Stores a colour in the slot that `slot` gave; grows when half full.
    void put(std::size_t i, std::uint32_t rgb, std::uint8_t v) {
        keys_[i] = rgb;
        values_[i] = v;
        if (++count_ * 2 > keys_.size()) grow();
    }
    std::size_t size() const { return count_; }
    template <class F>
    void each(F&& f) const {
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] != EMPTY) f(keys_[i], values_[i]);
    }

private:
    static constexpr std::uint32_t EMPTY = 0xFFFFFFFFu;  // no 24-bit colour
    static std::size_t hash(std::uint32_t v) { return (v * 0x9E3779B1u) >> 7; }
    void grow() {
        std::vector<std::uint32_t> keys = std::move(keys_);
        std::vector<std::uint8_t> values = std::move(values_);
        keys_.assign(keys.size() * 2, EMPTY);
        values_.assign(keys.size() * 2, 0);
        count_ = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == EMPTY) continue;
            bool found = false;
            const std::size_t s = slot(keys[i], found);
            keys_[s] = keys[i];
            values_[s] = values[i];
            ++count_;
        }
    }
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint8_t> values_;
    std::size_t count_ = 0;
};

std::uint32_t rgb_of(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]};
}

}  // namespace

namespace {

// Whether any pixel is fully transparent.
bool any_clear(std::span<const std::uint8_t> rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] == 0) return true;
    return false;
}

// Gives every pixel its palette index: the transparent entry where alpha is 0, else `index_of` of its
// colour (0xRRGGBB), asked once for each run of pixels of one colour.
template <class IndexOf>
void index_pixels(std::span<const std::uint8_t> rgba, Indexed& out, IndexOf index_of) {
    const std::size_t n = rgba.size() / 4;
    out.indices.resize(n);
    std::uint32_t last = 0xFFFFFFFFu;
    std::uint8_t last_index = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = &rgba[4 * i];
        if (p[3] == 0) {
            out.indices[i] = *out.transparent;
            continue;
        }
        const std::uint32_t c = rgb_of(p);
        if (c != last) {
            last_index = index_of(c);
            last = c;
        }
        out.indices[i] = last_index;
    }
}

}  // namespace

std::optional<Indexed> exact_palette(std::span<const std::uint8_t> rgba) {
    const std::size_t n = rgba.size() / 4;
    const bool clear = any_clear(rgba);
    const std::size_t room = clear ? 255 : 256;

    // The distinct visible colours, until there are more than the palette can hold.
    ColorMap colors(512);
    std::uint32_t last = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = &rgba[4 * i];
        if (p[3] == 0) continue;
        const std::uint32_t c = rgb_of(p);
        if (c == last) continue;
        last = c;
        bool found = false;
        const std::size_t s = colors.slot(c, found);
        if (found) continue;
        if (colors.size() == room) return std::nullopt;
        colors.put(s, c, 0);
    }

    // Every colour as it is, in ascending order; the transparent entry last.
    Indexed out;
    std::vector<std::uint32_t> list;
    list.reserve(colors.size());
    colors.each([&](std::uint32_t c, std::uint8_t) { list.push_back(c); });
    std::sort(list.begin(), list.end());
    ColorMap index(list.size() + 1);
    for (std::size_t k = 0; k < list.size(); ++k) {
        bool found = false;
        index.put(index.slot(list[k], found), list[k], static_cast<std::uint8_t>(k));
        out.palette.push_back(static_cast<std::uint8_t>(list[k] >> 16));
        out.palette.push_back(static_cast<std::uint8_t>(list[k] >> 8));
        out.palette.push_back(static_cast<std::uint8_t>(list[k]));
    }
    if (clear) {
        out.transparent = static_cast<std::uint8_t>(list.size());
        out.palette.insert(out.palette.end(), {0, 0, 0});
    }
    index_pixels(rgba, out, [&](std::uint32_t c) {
        bool found = false;
        return index.value(index.slot(c, found));
    });
    return out;
}

Indexed quantize(std::span<const std::uint8_t> rgba, int sample) {
    if (std::optional<Indexed> exact = exact_palette(rgba)) return std::move(*exact);

    // NeuQuant over the visible pixels.
    const std::size_t n = rgba.size() / 4;
    const bool clear = any_clear(rgba);
    const std::size_t room = clear ? 255 : 256;
    Indexed out;
    std::vector<std::uint8_t> rgb;
    rgb.reserve(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = &rgba[4 * i];
        if (p[3] == 0) continue;
        rgb.insert(rgb.end(), {p[0], p[1], p[2]});
    }
    const neuquant::Network net(rgb, sample, static_cast<int>(room));
    out.palette = net.palette();
    if (clear) {
        out.transparent = static_cast<std::uint8_t>(room);
        out.palette.insert(out.palette.end(), {0, 0, 0});
    }
    ColorMap seen(4096);
    index_pixels(rgba, out, [&](std::uint32_t c) {
        bool found = false;
        const std::size_t s = seen.slot(c, found);
        if (found) return seen.value(s);
        const std::uint8_t k = net.index_of(static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                            static_cast<std::uint8_t>(c));
        seen.put(s, c, k);
        return k;
    });
    return out;
}

// =================================================================================================
// [SECTION] LZW
// =================================================================================================

namespace {

constexpr int MAX_BITS = 12;
constexpr std::int32_t MAX_CODE = (1 << MAX_BITS) - 1;  // 4095: no code is given this value

// Packs codes of growing width, lowest bit first, into data sub-blocks of up to 255 bytes.
class BitSink {
public:
    explicit BitSink(std::vector<std::uint8_t>& out) : out_(out) {}
    void put(std::uint32_t code, int bits) {
        acc_ |= code << fill_;
        fill_ += bits;
        while (fill_ >= 8) {
            byte(static_cast<std::uint8_t>(acc_ & 0xFF));
            acc_ >>= 8;
            fill_ -= 8;
        }
    }
    void finish() {
        if (fill_ > 0) byte(static_cast<std::uint8_t>(acc_ & 0xFF));
        acc_ = 0;
        fill_ = 0;
        flush_block();
        out_.push_back(0);  // the block terminator
    }

private:
    void byte(std::uint8_t b) {
        block_[block_len_++] = b;
        if (block_len_ == 255) flush_block();
    }
    void flush_block() {
        if (block_len_ == 0) return;
        out_.push_back(static_cast<std::uint8_t>(block_len_));
        out_.insert(out_.end(), block_.begin(), block_.begin() + block_len_);
        block_len_ = 0;
    }
    std::vector<std::uint8_t>& out_;
    std::array<std::uint8_t, 255> block_{};
    std::size_t block_len_ = 0;
    std::uint32_t acc_ = 0;
    int fill_ = 0;
};

// The string table: (prefix code, next index) to code, open addressing.
class Table {
public:
    static constexpr std::size_t SIZE = 8192;  // a power of two above twice the 4096 codes
    Table() : keys_(SIZE, EMPTY), codes_(SIZE, 0) {}
    void clear() { std::fill(keys_.begin(), keys_.end(), EMPTY); }
    std::int32_t find(std::uint32_t key) const {
        for (std::size_t i = hash(key);; i = (i + 1) & (SIZE - 1)) {
            if (keys_[i] == key) return codes_[i];
            if (keys_[i] == EMPTY) return -1;
        }
    }
    void insert(std::uint32_t key, std::int32_t code) {
        std::size_t i = hash(key);
        while (keys_[i] != EMPTY) i = (i + 1) & (SIZE - 1);
        keys_[i] = key;
        codes_[i] = static_cast<std::uint16_t>(code);
    }

private:
    static constexpr std::uint32_t EMPTY = 0xFFFFFFFFu;
    static std::size_t hash(std::uint32_t key) { return ((key * 0x9E3779B1u) >> 19) & (SIZE - 1); }
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint16_t> codes_;
};

}  // namespace

std::vector<std::uint8_t> lzw(std::span<const std::uint8_t> indices, int min_code_size) {
    min_code_size = std::clamp(min_code_size, 2, 8);
    std::vector<std::uint8_t> out;
    out.reserve(indices.size() / 2 + 16);
    BitSink sink(out);
    const std::int32_t clear = 1 << min_code_size;
    const std::int32_t eoi = clear + 1;
    std::int32_t next = eoi + 1;
    int bits = min_code_size + 1;
    std::int32_t limit = 1 << bits;
    // A table of its own for each call: the encoding runs on worker threads, and an object kept by each
    // thread would be destroyed as the thread ends, which the Windows runtime does not always do safely.
    Table table;
    const std::uint8_t mask = static_cast<std::uint8_t>(clear - 1);

    // Writes a code; widens the codes once the next code to be made no longer fits.
    const auto emit = [&](std::int32_t code) {
        sink.put(static_cast<std::uint32_t>(code), bits);
        if (next >= limit && bits < MAX_BITS) {
            ++bits;
            limit = 1 << bits;
        }
    };

    emit(clear);
    if (!indices.empty()) {
        std::int32_t prefix = indices[0] & mask;
        for (std::size_t i = 1; i < indices.size(); ++i) {
            const std::uint8_t k = indices[i] & mask;
            const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | k;
            const std::int32_t found = table.find(key);
            if (found >= 0) {
                prefix = found;
                continue;
            }
            emit(prefix);
            prefix = k;
            if (next >= MAX_CODE) {
                emit(clear);
                table.clear();
                next = eoi + 1;
                bits = min_code_size + 1;
                limit = 1 << bits;
            } else {
                table.insert(key, next++);
            }
        }
        emit(prefix);
    }
    emit(eoi);
    sink.finish();
    return out;
}

// =================================================================================================
// [SECTION] Blocks
// =================================================================================================

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

std::vector<std::uint8_t> file_head(std::uint16_t width, std::uint16_t height) {
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    put16(out, width);
    put16(out, height);
    out.push_back(0x80);  // a global colour table of 2 entries
    out.push_back(0);     // background colour index
    out.push_back(0);     // no aspect ratio
    out.insert(out.end(), 6, 0);  // the two black entries
    // The looping application extension: loop count 0, endless.
    out.insert(out.end(), {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0, 0, 0});
    return out;
}

std::vector<std::uint8_t> encode_frame(std::span<const std::uint8_t> rgba, std::uint16_t width,
                                       std::uint16_t height, std::uint16_t delay, int sample) {
    return frame_bytes(quantize(rgba, sample), width, height, delay);
}

namespace {

// Each pixel of a w x h image of `bytes`-byte pixels as a k x k block.
std::vector<std::uint8_t> enlarge(std::span<const std::uint8_t> px, std::size_t w, std::size_t h, std::size_t k,
                                  std::size_t bytes) {
    std::vector<std::uint8_t> out(w * k * h * k * bytes);
    std::uint8_t* dst = out.data();
    for (std::size_t y = 0; y < h; ++y) {
        std::uint8_t* row = dst;
        for (std::size_t x = 0; x < w; ++x)
            for (std::size_t i = 0; i < k; ++i, dst += bytes) std::memcpy(dst, &px[(y * w + x) * bytes], bytes);
        for (std::size_t i = 1; i < k; ++i, dst += w * k * bytes) std::memcpy(dst, row, w * k * bytes);
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> encode_scaled(std::span<const std::uint8_t> rgba, std::uint16_t width,
                                        std::uint16_t height, std::uint16_t scale, std::uint16_t delay, int sample) {
    if (scale <= 1) return encode_frame(rgba, width, height, delay, sample);
    const std::size_t sw = width / scale, sh = height / scale;
    // The enlarged image has the same colours: its exact palette is the small one's, its indices the
    // small indices enlarged. Only the learnt palette needs the enlarged pixels themselves.
    if (std::optional<Indexed> q = exact_palette(rgba)) {
        q->indices = enlarge(q->indices, sw, sh, scale, 1);
        return frame_bytes(*q, width, height, delay);
    }
    return encode_frame(enlarge(rgba, sw, sh, scale, 4), width, height, delay, sample);
}

std::vector<std::uint8_t> frame_bytes(const Indexed& q, std::uint16_t width, std::uint16_t height,
                                      std::uint16_t delay) {
    std::size_t colors = q.palette.size() / 3;
    int table_bits = 1;
    while ((std::size_t{1} << table_bits) < colors) ++table_bits;

    std::vector<std::uint8_t> out;
    // Graphic control extension: a frame with transparency is cleared to the background when it ends,
    // so that what it leaves clear shows nothing of the frame before.
    const std::uint8_t disposal = q.transparent ? 2 : 0;
    out.insert(out.end(), {0x21, 0xF9, 0x04, static_cast<std::uint8_t>(disposal << 2 | (q.transparent ? 1 : 0))});
    put16(out, delay);
    out.push_back(q.transparent.value_or(0));
    out.push_back(0);
    // Image descriptor at (0, 0), full screen, with a local colour table.
    out.push_back(0x2C);
    put16(out, 0);
    put16(out, 0);
    put16(out, width);
    put16(out, height);
    out.push_back(static_cast<std::uint8_t>(0x80 | (table_bits - 1)));
    out.insert(out.end(), q.palette.begin(), q.palette.end());
    out.insert(out.end(), ((std::size_t{1} << table_bits) - colors) * 3, 0);
    const int min_code = std::max(2, table_bits);
    out.push_back(static_cast<std::uint8_t>(min_code));
    const std::vector<std::uint8_t> data = lzw(q.indices, min_code);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// =================================================================================================
// [SECTION] Writer
// =================================================================================================

namespace {

// Frames queued per file before a push waits for the oldest to be written.
std::size_t queue_depth() { return 2 * jobs::workers() + 2; }
// Frames remembered per file for reuse.
constexpr std::size_t RECENT_FRAMES = 96;

std::size_t hash_of(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over 8-byte words
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, &bytes[i], 8);
        h = (h ^ w) * 1099511628211ull;
    }
    for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

}  // namespace

Result<Writer> Writer::create(const std::filesystem::path& path, std::uint16_t width, std::uint16_t height) {
    Writer w;
    w.file_ = TRY(outfile::File::create(path));
    w.width_ = width;
    w.height_ = height;
    TRY_VOID(w.file_.write(file_head(width, height)));
    return w;
}

Writer::~Writer() {
    if (!closed_ && file_.is_open()) (void)close();
}

Result<void> Writer::write_front() {
    const std::shared_future<std::vector<std::uint8_t>> front = std::move(pending_.front());
    pending_.pop_front();
    const std::vector<std::uint8_t>& bytes = front.get();
    if (!error_.empty()) return fail(error_);
    if (Result<void> r = file_.write(bytes); !r) {
        error_ = r.error();
        return r;
    }
    ++frames_;
    return {};
}

Result<void> Writer::push(std::vector<std::uint8_t> rgba, std::uint16_t delay, int sample, std::uint16_t scale) {
    if (!error_.empty()) return fail(error_);
    if (closed_) return fail("GIF file already closed");
    if (scale == 0) scale = 1;
    const std::size_t sw = width_ / scale, sh = height_ / scale;
    if (sw * scale != width_ || sh * scale != height_ || rgba.size() != sw * sh * 4)
        return fail("GIF frame of " + std::to_string(rgba.size()) + " bytes does not fill " + std::to_string(width_) +
                    " x " + std::to_string(height_) + " pixels at scale " + std::to_string(scale));
    // The same frame as a recent one has the same bytes: the encoding is shared.
    const std::size_t hash = hash_of(rgba);
    for (const Recent& r : recent_) {
        if (r.hash == hash && r.delay == delay && r.scale == scale && r.sample == sample && *r.pixels == rgba) {
            pending_.push_back(r.bytes);
            while (pending_.size() > queue_depth()) TRY_VOID(write_front());
            return {};
        }
    }
    const std::uint16_t w = width_, h = height_;
    auto pixels = std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba));
    std::shared_future<std::vector<std::uint8_t>> bytes =
        jobs::submit([pixels, w, h, delay, sample, scale] { return encode_scaled(*pixels, w, h, scale, delay, sample); })
            .share();
    pending_.push_back(bytes);
    recent_.push_back(Recent{hash, std::move(pixels), delay, scale, sample, std::move(bytes)});
    if (recent_.size() > RECENT_FRAMES) recent_.pop_front();
    while (pending_.size() > queue_depth()) TRY_VOID(write_front());
    return {};
}

Result<void> Writer::close() {
    if (closed_) return error_.empty() ? Result<void>{} : fail(error_);
    Result<void> first;
    while (!pending_.empty()) {
        if (Result<void> r = write_front(); !r && first) first = r;
    }
    if (!error_.empty() && first) first = fail(error_);
    const std::uint8_t trailer[1] = {TRAILER};
    if (Result<void> r = file_.write(trailer); !r && first) first = r;
    if (Result<void> r = file_.close(); !r && first) first = r;
    closed_ = true;
    recent_.clear();
    if (!first && error_.empty()) error_ = first.error();
    return first;
}

}  // namespace gif
