// Test support: a workshop's work folder ("creations") filled with what the editor would have made:
// enemy types with both atlases and character files, environments, combos and display names. Images are
// copied from the shipped asset tree; texts are written out by hand, never through the package code.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// The shipped asset folder of this source tree.
std::filesystem::path shipped_folder();

// "enemies/{id}.nota" (tier 3), and for _male and _female the shipped atlas of `from` and a character
// file in the asset tree's full form with the given lying sinks.
void add_enemy(const std::filesystem::path& work, const std::string& id, const std::string& from = "enemy7",
               int sink_male = 2, int sink_female = 1);

// "tiles/{id}/" with the shipped ground and platform images of set `set` (1 is the base set) and an
// environment file with `after`.
void add_env(const std::filesystem::path& work, const std::string& id, int set = 1, int after = 3);

// Writes `text` to the file `rel` under `folder`, making its folders.
void put(const std::filesystem::path& folder, const std::string& rel, const std::string& text);

// Copies a file to `rel` under `folder`, making its folders.
void put_copy(const std::filesystem::path& folder, const std::string& rel, const std::filesystem::path& from);

}  // namespace test_support
