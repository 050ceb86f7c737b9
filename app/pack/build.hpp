// editor::pack build: a package spec and the work folder turned into a whole package in memory.
//
// The build picks the ticked enemy types (enemy file, both atlases, a reduced character file each), the
// ticked environments (three files each), the ticked combos and the display names of the ticked enemy
// types out of the work folder, adds the manifest and the icon, sorts the files by path and runs the
// package check. It writes nothing and keeps nothing between calls; writing the staging folder and the
// ZIP file is the Packages tab's (app/pack/packages.hpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/pack/files.hpp"
#include "app/pack/package.hpp"
#include "sim/base/result.hpp"

namespace editor::pack {

inline constexpr std::size_t MAX_DESCRIPTION = 8000;  // characters

// The PNG bytes of the package icon chosen by `spec.icon`: the head of an enemy type or the tiles of an
// environment of the work folder `work`, or the default icon of the asset folder `assets`. Reads files,
// writes none. Fails with the first message of editor::icon or of the PNG encoder, or with
// "bad icon id '{}'" when a head or environment id is not a local id (it is put into a path).
Result<std::vector<std::uint8_t>> make_icon(const std::filesystem::path& work, const PackageSpec& spec,
                                            const std::filesystem::path& assets);

// Appends the file `rel` under `folder`, byte for byte, under the same relative path; appends nothing
// and gives "{rel}: {system text}" when it cannot be read.
Result<void> copy_into(std::vector<PackFile>& files, const std::filesystem::path& folder, std::string_view rel);

// The lying sink of a work folder's character file: its value when the text reads as a reduced character
// file, else what the first line starting with "lying_sink" says after its first ':' (trimmed, trailing
// commas dropped, a signed 32-bit decimal), else 0.
std::int32_t lying_sink_of(std::string_view text);

// The package of `spec` under the id `id`, from the work folder `work` and the asset folder `assets`,
// checked against `builtin_combos`. A package whose report holds errors still comes back. Fails, before
// reading any file, with "bad package id '{}'", "title must be 1..=48 characters, no control chars",
// "description too long", "select at least one skin, environment or combo"; then, while gathering, with
// "bad enemy id '{}'", "bad environment id '{}'", "{rel}: {system text}", the combos loader's message,
// "combo '{}' not in the work folder" or `make_icon`'s message.
Result<Package> build(const std::filesystem::path& work, const PackageSpec& spec, std::string_view id,
                      const std::filesystem::path& assets, const std::set<std::string>& builtin_combos);

}  // namespace editor::pack
