// The GIF writer's own rules: the palette learnt by NeuQuant and its lookups, small frames kept exact,
// the file's fixed blocks, and write failures that are reported rather than passed as success. Reading
// the files back with an independent decoder is gif_giflib_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/dev/gif.hpp"
#include "app/dev/outfile.hpp"
#include "app/dev/neuquant.hpp"
#include "tests/support/files.hpp"
#include "tests/support/full_disk.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A smooth image of many colours, w x h RGBA, opaque.
Bytes gradient(int w, int h) {
    Bytes px(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[static_cast<std::size_t>((y * w + x) * 4)];
            p[0] = static_cast<std::uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (h - 1));
            p[2] = static_cast<std::uint8_t>((x + y) * 127 / (w + h));
            p[3] = 255;
        }
    return px;
}

Bytes rgb_of(const Bytes& rgba) {
    Bytes out;
    for (std::size_t i = 0; i < rgba.size(); i += 4) out.insert(out.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return out;
}

int city(const std::uint8_t* a, const std::uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

TEST(NeuQuant, LookupFindsTheNearestPaletteColour) {
    const neuquant::Network net(rgb_of(gradient(120, 90)), 10);
    const Bytes pal = net.palette();
    ASSERT_EQ(pal.size(), 256u * 3);
    std::uint32_t s = 12345;
    for (int i = 0; i < 2000; ++i) {
        s = s * 1103515245u + 12345u;
        const std::uint8_t c[3] = {static_cast<std::uint8_t>(s >> 8), static_cast<std::uint8_t>(s >> 16),
                                   static_cast<std::uint8_t>(s >> 24)};
        int best = 1 << 30;
        for (int k = 0; k < 256; ++k) best = std::min(best, city(c, &pal[static_cast<std::size_t>(k) * 3]));
        const int got = city(c, &pal[static_cast<std::size_t>(net.index_of(c[0], c[1], c[2])) * 3]);
        ASSERT_EQ(got, best) << "colour " << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
    }
}

TEST(NeuQuant, LearnsTheImageClosely) {
    const Bytes img = gradient(200, 150);
    const neuquant::Network net(rgb_of(img), 10);
    const Bytes pal = net.palette();
    double total = 0;
    for (std::size_t i = 0; i < img.size(); i += 4) {
        const std::uint8_t k = net.index_of(img[i], img[i + 1], img[i + 2]);
        total += city(&img[i], &pal[static_cast<std::size_t>(k) * 3]);
    }
    EXPECT_LT(total / (img.size() / 4), 15.0);  // mean city-block error: about 5 a channel
}

TEST(NeuQuant, SamePixelsSamePalette) {
    const Bytes rgb = rgb_of(gradient(175, 90));
    EXPECT_EQ(neuquant::Network(rgb, 10).palette(), neuquant::Network(rgb, 10).palette());
    // A tiny image is learnt in full whatever the factor; an empty one still has a palette.
    EXPECT_EQ(neuquant::Network(Bytes(30, 7), 10).palette().size(), 256u * 3);
    EXPECT_EQ(neuquant::Network(Bytes{}, 10, 16).palette().size(), 16u * 3);
}

TEST(GifQuantize, FewColoursAreKeptExactlyAndClearPixelsGetTheirOwnIndex) {
    Bytes px = {10, 20, 30, 255, 200, 100, 0, 255, 0, 0, 0, 0, 10, 20, 30, 255, 7, 7, 7, 0};
    const gif::Indexed q = gif::quantize(px, 10);
    ASSERT_TRUE(q.transparent.has_value());
    ASSERT_EQ(q.palette.size(), 3u * 3);  // two colours and the transparent entry
    EXPECT_EQ(q.indices[2], *q.transparent);
    EXPECT_EQ(q.indices[4], *q.transparent);
    EXPECT_EQ(q.indices[0], q.indices[3]);
    for (std::size_t i : {0u, 1u}) {
        const std::uint8_t* c = &q.palette[static_cast<std::size_t>(q.indices[i]) * 3];
        EXPECT_EQ(c[0], px[i * 4]);
        EXPECT_EQ(c[1], px[i * 4 + 1]);
        EXPECT_EQ(c[2], px[i * 4 + 2]);
    }
    // Past 256 colours (255 beside a transparent one) the network takes over.
    EXPECT_EQ(gif::quantize(gradient(64, 64), 10).palette.size(), 256u * 3);
}

TEST(GifLzw, ThreadsThatEncodeAndEndGiveTheBytesOfTheMainThread) {
    // The encoder runs on worker threads that end with the program. Each of many short-lived threads
    // codes the same indices, long enough to fill the string table and start it again, and ends: the
    // bytes are those coded here, and every thread ends cleanly.
    std::vector<std::uint8_t> indices(20000);
    std::uint32_t x = 12345;
    for (auto& i : indices) {
        x = x * 1103515245u + 12345u;
        i = static_cast<std::uint8_t>((x >> 16) % 200);
    }
    const std::vector<std::uint8_t> want = gif::lzw(indices, 8);
    for (int round = 0; round < 4; ++round) {
        std::vector<std::vector<std::uint8_t>> got(16);
        std::vector<std::thread> threads;
        for (auto& g : got) threads.emplace_back([&g, &indices] { g = gif::lzw(indices, 8); });
        for (std::thread& t : threads) t.join();
        for (const auto& g : got) ASSERT_EQ(g, want);
    }
}

TEST(GifFile, HeadHasTheEmptyGlobalTableAndTheEndlessLoop) {
    const Bytes head = gif::file_head(525, 270);
    const Bytes want = {'G', 'I', 'F', '8', '9', 'a', 0x0D, 0x02, 0x0E, 0x01, 0x80, 0, 0, 0, 0, 0, 0, 0, 0,
                        0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    EXPECT_EQ(head, want);
}

TEST(GifWriter, AFrameOfTheWrongSizeFailsAtOnce) {
    test_support::TempDir dir;
    Result<gif::Writer> w = gif::Writer::create(dir.path() / "a.gif", 4, 3);
    ASSERT_TRUE(w) << w.error();
    EXPECT_FALSE(w->push(Bytes(4 * 3 * 4 - 1, 0), 3, 10));
    EXPECT_TRUE(w->push(Bytes(4 * 3 * 4, 255), 3, 10));
    EXPECT_TRUE(w->close());
    EXPECT_EQ(w->frames(), 1u);
}

TEST(GifWriter, AFolderThatIsNoFolderFailsWithTheSystemText) {
    test_support::TempDir dir;
    dir.write("file", "x");
    Result<gif::Writer> w = gif::Writer::create(dir.path() / "file" / "a.gif", 4, 3);
    ASSERT_FALSE(w);
    EXPECT_FALSE(w.error().empty());
    EXPECT_EQ(w.error().find("a.gif"), std::string::npos) << "no path in the message: " << w.error();
}

TEST(GifWriter, AFullDiskIsReportedByTheFrameOrTheClose) {
    // Every write of the file fails as on a full device; the buffered bytes fail at the latest on close.
    test_support::TempDir dir;
    test_support::FullAt disk(dir.path() / "a.gif");
    const outfile::UseDisk use(disk);
    Result<gif::Writer> w = gif::Writer::create(dir.path() / "a.gif", 64, 64);
    ASSERT_TRUE(w) << w.error();
    Result<void> pushed;
    for (int i = 0; i < 40 && pushed; ++i) pushed = w->push(gradient(64, 64), 3, 10);
    const Result<void> closed = w->close();
    EXPECT_FALSE(pushed && closed);
    const std::string text = !pushed ? pushed.error() : closed.error();
    EXPECT_EQ(text, test_support::FullAt::no_space());
}

}  // namespace

namespace {

// Each pixel as a k x k block.
Bytes enlarged(const Bytes& px, int w, int h, int k) {
    Bytes out;
    for (int y = 0; y < h * k; ++y)
        for (int x = 0; x < w * k; ++x) {
            const std::size_t i = static_cast<std::size_t>(((y / k) * w + x / k) * 4);
            out.insert(out.end(), px.begin() + static_cast<std::ptrdiff_t>(i), px.begin() + static_cast<std::ptrdiff_t>(i) + 4);
        }
    return out;
}

TEST(GifWriter, ScaledFramesAndRepeatsGiveTheBytesOfPlainFrames) {
    // Frames given small with a scale, and frames repeated (whose encoding is shared), make the same
    // file as the enlarged frames pushed one by one.
    Bytes few = gradient(30, 20);
    for (std::size_t i = 0; i < few.size(); i += 4) few[i] = few[i + 1] = static_cast<std::uint8_t>(few[i] & 0xE0);
    few[7] = 0;  // one clear pixel
    const Bytes many = gradient(30, 20);
    const std::vector<std::pair<const Bytes*, std::uint16_t>> frames = {
        {&few, 3}, {&many, 3}, {&few, 3}, {&few, 5}, {&many, 3}, {&few, 3}};
    test_support::TempDir dir;
    Result<gif::Writer> plain = gif::Writer::create(dir.path() / "plain.gif", 120, 80);
    Result<gif::Writer> scaled = gif::Writer::create(dir.path() / "scaled.gif", 120, 80);
    ASSERT_TRUE(plain && scaled);
    for (const auto& [px, delay] : frames) {
        ASSERT_TRUE(plain->push(enlarged(*px, 30, 20, 4), delay, 10));
        ASSERT_TRUE(scaled->push(*px, delay, 10, 4));
    }
    ASSERT_TRUE(plain->close());
    ASSERT_TRUE(scaled->close());
    const std::string a = test_support::read_all(dir.path() / "plain.gif");
    EXPECT_GT(a.size(), 100u);
    EXPECT_EQ(a, test_support::read_all(dir.path() / "scaled.gif"));
    EXPECT_EQ(gif::encode_scaled(few, 120, 80, 4, 3, 10), gif::encode_frame(enlarged(few, 30, 20, 4), 120, 80, 3, 10));
    EXPECT_EQ(gif::encode_scaled(many, 120, 80, 4, 3, 10), gif::encode_frame(enlarged(many, 30, 20, 4), 120, 80, 3, 10));
}

}  // namespace
