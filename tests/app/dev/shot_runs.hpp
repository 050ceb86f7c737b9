// Test helpers for `--editor-shot`: a run of the game executable with the shipped assets, a private
// data folder and a private temporary folder (where the scratch copies and work folders go), and the
// checks every screenshot must pass.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/assets/art.hpp"
#include "tests/app/dev/dev_files.hpp"
#include "tests/support/env.hpp"
#include "tests/support/files.hpp"
#include "tests/support/tavvik_exe.hpp"

namespace shot_runs {

namespace fs = std::filesystem;

// The shipped asset folder; the runs must leave it as it is.
inline fs::path shipped() { return fs::path(TAVVIK_SOURCE_DIR) / "assets"; }

// One sandbox for runs: data and temporary folders of its own, the language chosen by LANG.
class Sandbox {
public:
    explicit Sandbox(const fs::path& root) : root_(root) {
        fs::create_directories(tmp());
        fs::create_directories(root / "data");
        env_.set("TAVVIK_ASSETS", test_support::utf8(shipped()));
        for (const char* name : {"HOME", "XDG_DATA_HOME", "APPDATA", "LOCALAPPDATA"})
            env_.set(name, test_support::utf8(root / "data"));
        for (const char* name : {"TMPDIR", "TMP", "TEMP"}) env_.set(name, test_support::utf8(tmp()));
        for (const char* name : {"LC_ALL", "LC_MESSAGES"}) env_.set(name, std::nullopt);
        env_.set("LANG", "C");
    }
    fs::path tmp() const { return root_ / "tmp"; }
    test_support::EnvGuard& env() { return env_; }
    test_support::Run run(const fs::path& dir, int seconds = 200) {
        return test_support::run_tavvik({"--editor-shot", test_support::utf8(dir)}, seconds);
    }
    // The folders that runs made in the temporary folder whose names start with `prefix`.
    std::vector<fs::path> temp_folders(const std::string& prefix) const {
        std::vector<fs::path> out;
        for (const std::string& name : test_support::names_in(tmp()))
            if (name.rfind(prefix, 0) == 0) out.push_back(tmp() / test_support::from_utf8(name));
        return out;
    }

private:
    fs::path root_;
    test_support::EnvGuard env_;
};

// A screenshot: 1440 x 840 RGBA, every 2 x 2 block of one colour (the canvas enlarged twice).
inline void expect_shot(const fs::path& png) {
    SCOPED_TRACE(test_support::utf8(png));
    const Result<art::Image> img = art::read_rgba(png);
    ASSERT_TRUE(img) << img.error();
    ASSERT_EQ(img->width, 1440);
    ASSERT_EQ(img->height, 840);
    std::size_t odd = 0;
    const auto px = [&](std::int32_t x, std::int32_t y) {
        const std::size_t at = (static_cast<std::size_t>(y) * 1440 + static_cast<std::size_t>(x)) * 4;
        return std::string(reinterpret_cast<const char*>(img->pixels.data() + at), 4);
    };
    for (std::int32_t y = 0; y < 840; y += 2)
        for (std::int32_t x = 0; x < 1440; x += 2)
            if (px(x, y) != px(x + 1, y) || px(x, y) != px(x, y + 1) || px(x, y) != px(x + 1, y + 1)) ++odd;
    EXPECT_EQ(odd, 0u) << "2 x 2 blocks with more than one colour";
    // A shot of the editor is not blank.
    std::size_t differing = 0;
    for (std::int32_t x = 0; x < 1440; x += 2) differing += px(x, 400) != px(0, 400);
    EXPECT_GT(differing, 0u);
}

// The PNG files of a folder, sorted by name.
inline std::vector<std::string> pngs_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const std::string& name : test_support::names_in(dir))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) out.push_back(name);
    return out;
}

// The printed lines of a script: the first, the shot paths (each the full path in the output folder),
// then what follows them.
inline std::vector<std::string> expected_paths(const fs::path& dir, const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& n : names) out.push_back(test_support::utf8(dir / test_support::from_utf8(n)));
    return out;
}

}  // namespace shot_runs
