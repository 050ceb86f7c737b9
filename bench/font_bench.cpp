// Text drawing on the arena canvas (175 by 90), and reading the glyph file at start-up.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/assets/font.hpp"

namespace {

// Times loading the glyph table and drawing one string with it. Both benchmarks abort if the read
// fails, so a failed read never passes for a fast one. The drawing cases differ only in their
// string and ink.
const std::string GLYPH_FILE = std::string(TAVVIK_TREE_ASSETS) + "/fonts/unifont-8x8.bin";

void GlyphFileRead(benchmark::State& state) {
    for (auto _ : state) {
        auto table = font::read_unifont(GLYPH_FILE);
        if (!table) std::abort();
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(GlyphFileRead)->Unit(benchmark::kMillisecond);

// One menu line of 28 characters, opaque and translucent ink.
void DrawText(benchmark::State& state, const char* text, std::uint32_t colour) {
    // Read once for the whole process, so neither the timed loop nor the later drawing cases pay
    // for the file again.
    static const auto table = font::read_unifont(GLYPH_FILE);
    if (!table) std::abort();
    // Four bytes a pixel, 63000 in all; the loop never clears them, so each draw lands on the one
    // before.
    std::vector<std::uint8_t> canvas(175 * 90 * 4, 40);
    for (auto _ : state) {
        font::draw_with(&*table, canvas, 175, 90, 2, 40, text, colour);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(DrawText, latin_opaque, "SHOP  COINS 12345  LEVEL 7/9", 0xFFFFFFFF);
BENCHMARK_CAPTURE(DrawText, latin_translucent, "SHOP  COINS 12345  LEVEL 7/9", 0x80FFFFFF);
BENCHMARK_CAPTURE(DrawText, accented, "\u00C9P\u00C9E \u00C0 DEUX MAINS \u00AB G\u00D6\u00DF \u00BB", 0xFFFFFFFF);
BENCHMARK_CAPTURE(DrawText, hangul, "\xEC\x83\x81\xEC\xA0\x90 \xEB\x8F\x99\xEC\xA0\x84 \xEC\x84\xA4\xEC\xA0\x95 "
                                    "\xEC\x96\xB8\xEC\x96\xB4 \xEC\x86\x8C\xEB\xA6\xAC", 0xFFFFFFFF);

}  // namespace
