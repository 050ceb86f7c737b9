// Test helpers for the developer commands' outputs: PNG sizes from their headers, whole folders with
// their contents, and the run of a command with the shipped assets and a private data folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/env.hpp"
#include "tests/support/files.hpp"
#include "tests/support/tavvik_exe.hpp"

namespace dev_files {

namespace fs = std::filesystem;
using Size = std::pair<std::uint32_t, std::uint32_t>;

// The size from a PNG file's header (IHDR right after the signature); (0, 0) for anything else.
inline Size png_size(const fs::path& p) {
    const std::string b = test_support::read_all(p);
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0) return {0, 0};
    const auto be32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

// Every file under a folder, by its '/'-separated relative path, with its content.
inline std::map<std::string, std::string> tree(const fs::path& dir) {
    std::map<std::string, std::string> out;
    if (!fs::exists(dir)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::string rel = test_support::utf8(fs::relative(e.path(), dir));
        std::replace(rel.begin(), rel.end(), '\\', '/');
        out.emplace(rel, test_support::read_all(e.path()));
    }
    return out;
}

// The names in a tree.
inline std::vector<std::string> names(const std::map<std::string, std::string>& t) {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : t) out.push_back(name);
    return out;
}

// A command run on the shipped assets with a private data folder; variables of the previews unset.
class Runner {
public:
    explicit Runner(const fs::path& data) {
        env_.set("TAVVIK_ASSETS", test_support::utf8(fs::path(TAVVIK_SOURCE_DIR) / "assets"));
        env_.set("APPDATA", test_support::utf8(data / "appdata"));
        for (const char* name : {"TAVVIK_CLIP", "TAVVIK_FRAMES", "TAVVIK_ONLY", "TAVVIK_PREVIEW_ONLY",
                                 "TAVVIK_GROUND_FROM", "TAVVIK_GROUND_TO", "TAVVIK_GLOW_HOLD"})
            env_.set(name, std::nullopt);
    }
    test_support::Run run(const std::string& option, const fs::path& dir, int seconds = 200) {
        return test_support::run_tavvik({option, test_support::utf8(dir)}, seconds);
    }
    test_support::EnvGuard& env() { return env_; }

private:
    test_support::EnvGuard env_;
};

// The lines of a text, without their line ends ("\r" dropped).
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (const char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

// Runs a command twice into one folder: the files of the first run, checked to be written again alike.
struct Dumped {
    test_support::Run run;
    std::map<std::string, std::string> files;
};

inline Dumped twice(Runner& runner, const std::string& option, const fs::path& out) {
    Dumped d{runner.run(option, out), {}};
    EXPECT_EQ(d.run.code, 0) << d.run.err;
    d.files = tree(out);
    const test_support::Run again = runner.run(option, out);
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, d.run.out);
    EXPECT_TRUE(tree(out) == d.files) << option << ": a second run wrote other bytes";
    return d;
}

}  // namespace dev_files
