// Packages: a 1 MiB package (64 files of 16 KiB) zipped, beside what it cannot beat: one CRC-32 pass over
// the same bytes, and one pass of CRC-32 plus one copy into a buffer of the archive's size; and the check
// of a package near its limits.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/pack/check.hpp"
#include "app/pack/files.hpp"
#include "app/pack/zip.hpp"
#include "app/assets/png.hpp"
#include "sim/catalog/combos.hpp"

namespace {

// Times zipping, summing and checking packages that are built in memory before the timed loops.
// The three throughput benchmarks share one generated package and report the same 64 * 16384 bytes
// per iteration, so their rates compare directly. The check runs on a second, varied package with
// real PNGs and written text files, and turns any failed report into a benchmark error. The
// contents come from fixed formulas, so each run measures the same input.
editor::pack::Package mib_package() {
    editor::pack::Package p;
    p.id = "bench_pack";
    for (int i = 0; i < 64; ++i) {
        std::vector<std::uint8_t> bytes(16384);
        // Repeatable filler: j * 7 alone repeats every 256 bytes, j >> 9 alters it every 512, and
        // i makes the files differ. Byte 1 of file 3 is 7 ^ 0 ^ 3 = 4.
        for (std::size_t j = 0; j < bytes.size(); ++j) bytes[j] = static_cast<std::uint8_t>((j * 7) ^ (j >> 9) ^ i);
        // Two files share each enemy number, so the 64 paths stay distinct: i = 5 gives
        // enemy2_female.
        p.files.push_back({"characters/enemy" + std::to_string(i / 2) + (i % 2 ? "_female" : "_male") + "/atlas.png",
                           std::move(bytes)});
    }
    return p;
}

void PackZipMiB(benchmark::State& state) {
    const auto p = mib_package();
    for (auto _ : state) benchmark::DoNotOptimize(editor::pack::zip_package(p));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64 * 16384);
}
BENCHMARK(PackZipMiB);

void PackCrcOnlyMiB(benchmark::State& state) {
    const auto p = mib_package();
    for (auto _ : state) {
        std::uint32_t sum = 0;
        // Folding the sums together makes every file's result count, so no pass can be dropped as
        // unused.
        for (const auto& f : p.files) sum ^= editor::pack::crc32(f.bytes);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64 * 16384);
}
BENCHMARK(PackCrcOnlyMiB);

void PackCrcAndCopyMiB(benchmark::State& state) {
    const auto p = mib_package();
    for (auto _ : state) {
        std::vector<std::uint8_t> out;
        // Room for the 1048576 content bytes plus 200 a file, 1061376 in all, so the inserts never
        // reallocate. The buffer is made anew in each iteration, so its allocation is part of the
        // time.
        out.reserve(64 * 16384 + 64 * 200);
        std::uint32_t sum = 0;
        for (const auto& f : p.files) {
            sum ^= editor::pack::crc32(f.bytes);
            out.insert(out.end(), f.bytes.begin(), f.bytes.end());
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64 * 16384);
}
BENCHMARK(PackCrcAndCopyMiB);

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The check of a package near its limits: 58 files, about 1 MiB, most of it a 512 x 512 icon of noise;
// eight enemy types and four environments with their images, 32 combos, a names file of 64 KiB.


namespace {

// Encodes an image whose first noisy_rows rows are pseudo-random in all four channels and whose
// other rows are a flat 200. Noise hardly compresses and flat rows almost vanish, so noisy_rows
// steers the file's size. It must not exceed h, or the loop writes past the pixels.
std::vector<std::uint8_t> noise_png(std::uint32_t w, std::uint32_t h, std::uint32_t noisy_rows) {
    std::vector<std::uint8_t> px(std::size_t{w} * h * 4, 200);
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < std::size_t{w} * noisy_rows * 4; ++i) {
        // A linear congruential step, wrapping at 32 bits; the top byte is taken because the low
        // bits of such a sequence repeat after short periods.
        x = x * 1103515245u + 12345u;
        px[i] = static_cast<std::uint8_t>(x >> 24);
    }
    return *png::encode_rgba(px, w, h);
}

editor::pack::PackFile text(std::string path, const std::string& t) {
    return {std::move(path), std::vector<std::uint8_t>(t.begin(), t.end())};
}

// Builds 56 files: the mod file and icon, five for each of 8 enemies, three for each of 4
// environments, the combos and the names.
std::vector<editor::pack::PackFile> full_package() {
    using namespace editor::pack;
    std::vector<PackFile> files;
    files.push_back(text("mod.nota", write_mod({1, "Bench pack", 7})));
    // 441 noisy rows of 512 give 903168 bytes of noise, which makes up most of the package.
    files.push_back({"icon.png", noise_png(512, 512, 441)});
    Names names;
    for (int e = 0; e < 8; ++e) {
        const std::string id = "enemy" + std::to_string(e);
        files.push_back(text("enemies/" + id + ".nota", "(id: \"" + id + "\", tier: 3, atlas_male: \"" + id +
                                                            "_male\", atlas_female: \"" + id + "_female\")"));
        for (const char* s : {"_male", "_female"}) {
            files.push_back({"characters/" + id + s + "/atlas.png", noise_png(36, 21, 21)});
            files.push_back(text("characters/" + id + s + "/character.nota", write_char({2})));
        }
        for (const char* lang : {"en", "nl", "de", "fr", "ja", "zh", "ko", "pl", "ru", "es"}) names[id][lang] = "Name of " + id;
    }
    for (int t = 0; t < 4; ++t) {
        const std::string id = "env" + std::to_string(t);
        files.push_back({"tiles/" + id + "/ground.png", noise_png(35, 14, 14)});
        files.push_back({"tiles/" + id + "/platform.png", noise_png(45, 14, 14)});
        files.push_back(text("tiles/" + id + "/env.nota", write_env({3})));
    }
    ModCombosFile combos;
    // The moves are borrowed from the first 32 built-in combos, so the catalog must hold at least
    // that many; ids and titles are new.
    const auto catalog = *combos::CATALOG;
    for (std::size_t i = 0; i < 32; ++i)
        combos.combos.push_back({"c" + std::to_string(i), "Bench " + std::to_string(i), catalog[i].moves, combos::Unlock::buy()});
    files.push_back(text("combos/combos.nota", write_combos(combos)));
    std::string names_text = write_names(names);
    // Pads the names with a trailing comment to exactly 65536 bytes; the 5 is the length of the
    // line break, slashes and space. The names themselves may take at most 65531 bytes, or the
    // unsigned subtraction wraps.
    names_text += "\r\n// " + std::string(65536 - names_text.size() - 5, 'x');
    files.push_back(text("i18n/names.nota", names_text));
    std::sort(files.begin(), files.end(), [](const PackFile& a, const PackFile& b) { return a.path < b.path; });
    return files;
}

// With TAVVIK_BENCH_PACK_DIR set, the package is also written there as a folder, for measuring a check's
// peak memory: valgrind --tool=massif build/pack_check DIR
void write_folder(const std::vector<editor::pack::PackFile>& files, const std::filesystem::path& dir) {
    for (const auto& f : files) {
        const std::filesystem::path p = dir / f.path;
        // An output stream does not create missing folders, so the parents must exist before the
        // file is opened.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(f.bytes.data()),
                                                 static_cast<std::streamsize>(f.bytes.size()));
    }
}

void PackValidateMiB(benchmark::State& state) {
    const auto files = full_package();
    // This runs before timing, but again on each call the library makes to settle the iteration
    // count, rewriting the same files.
    if (const char* dir = std::getenv("TAVVIK_BENCH_PACK_DIR")) write_folder(files, dir);
    const auto builtin = editor::pack::builtin_combo_names();
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        const editor::pack::Report r = editor::pack::validate(files, builtin);
        if (!r.passes()) state.SkipWithError(r.issues.front().message.c_str());
        // The files do not change between iterations, so the last report's size stands for all of
        // them.
        bytes = r.bytes;
        benchmark::DoNotOptimize(r);
    }
    state.counters["package_bytes"] = static_cast<double>(bytes);
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(PackValidateMiB)->Unit(benchmark::kMillisecond);

}  // namespace
