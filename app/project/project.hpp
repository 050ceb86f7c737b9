// editor::project: the editor's view of the folder it writes (the root) and the asset folder it reads
// from (the base). In developer mode both are the asset folder; in workshop mode the root is the
// workshop's creations folder and every lookup tries the root first, then the base. The project holds
// the root's enemy types, the base's humanoid layout and tile definitions, and the skin palette that the
// characters tab offers; it is loaded at the editor's start and again after every save, and nothing
// else changes it.
#pragma once

#include <array>
#include <optional>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/assets/art.hpp"
#include "sim/base/result.hpp"
#include "sim/catalog/campaign.hpp"

namespace editor::project {

// A colour's bytes: red, green, blue, alpha.
using Rgba = std::array<std::uint8_t, 4>;

// A file (or folder) of the project that could not be read: left out of the editor's work, named to the
// user, and never written over by a save.
struct LeftOut {
    std::string rel;     // relative to the root, '/' between parts; empty for the root itself
    std::string reason;  // why it could not be read, without the path

    // Made from a reader's error about the file `rel` under `folder` (the root, or the base it was read
    // from instead): a leading "{path}: " of the file (in full, or as `rel`) is taken off, the path being
    // `rel` already.
    static LeftOut of(const std::filesystem::path& folder, std::string rel, std::string_view error);
    // "{rel}: {reason}", with the root's own path in place of an empty `rel`; control characters of the
    // rel and the reason escaped (nota::escaped_line), so that the line stays one line.
    std::string line(const std::filesystem::path& root) const;
    // Whether writing `path` (relative to the root) touches it: the same path or one below it.
    bool covers(std::string_view path) const;
    friend bool operator==(const LeftOut&, const LeftOut&) = default;
};

struct Project {
    std::filesystem::path root;              // the folder the editor writes
    std::filesystem::path base;              // the asset folder, read for what the root lacks
    std::vector<campaign::EnemyDef> enemies;  // the root's enemy types, by tier, then id
    art::LayoutFile layout;                  // the base's humanoid layout
    art::TilesFile tiles;                    // the base's tile definitions
    std::vector<Rgba> palette;               // skin colours of the characters, then up to 10 near-skin shades
    bool workshop = false;
    std::vector<LeftOut> left_out;           // enemy files and atlases of enemy types that could not be read

    // Loads a project. The layout and the tile definitions are required: their errors end the call
    // unchanged. The enemy types are not: an enemy file that cannot be read, does not read as one or names
    // an atlas that is no local id is left out (as is an `enemies` folder that cannot be listed; in
    // workshop mode a missing one means no types), and so is each atlas of a type that cannot be read;
    // `left_out` names them. An atlas that cannot be read or cut is also left out of the palette.
    static Result<Project> load_from(const std::filesystem::path& assets, const std::filesystem::path& root,
                                     bool workshop);

    // `characters/<id>/atlas.png` from the root when it is there, else from the base.
    Result<art::Image> read_atlas(std::string_view id) const;
    // The lying sink of the character's `character.nota` under the root when it is there, else the base.
    std::int32_t lying_sink(std::string_view id) const;
};

// The sub-folders of `{folder}/characters` that hold a `character.nota`, sorted by bytes; nothing
// readable gives an empty list.
std::vector<std::string> character_ids_in(const std::filesystem::path& folder);

// The skin colour of a forearm image: the most frequent colour of its bottom three rows' visible
// pixels (the one met last among equals); none when they hold no visible pixel.
std::optional<Rgba> skin_of(const art::Image& forearm);

}  // namespace editor::project
