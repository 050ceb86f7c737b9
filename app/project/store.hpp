// editor::store: how the editor's work becomes file contents and reaches the disk.
//   - `Plan` and `Write`: the file writes a tab's save plans, with notes on their consequences; the
//     commit (elsewhere) writes the changed ones;
//   - the file texts the editor makes: nota string literals, new enemy files, and the careful patch of
//     an existing enemy file that rewrites only the changed lines, keeps every other byte (comments,
//     spacing; line ends become line feeds) and refuses rather than write a text that does not read back
//     as wanted;
//   - small lookups on disk: a character's lying sink without a full parse, the environments and the
//     numbered tile sets of a project, the base tile images;
//   - `encode_png` (deterministic PNG bytes) and `write_atomic` (a hidden temporary sibling, flushed to
//     the disk, renamed over the target).
// The enemy file format and its reader belong to the game catalog (sim/catalog/campaign); the editor
// writes only the fields `id`, `tier`, `atlas_male` and `atlas_female`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/assets/art.hpp"
#include "app/platform/files.hpp"
#include "sim/base/result.hpp"
#include "sim/catalog/campaign.hpp"

namespace editor::store {

// ---------------------------------------------------------------------------------------------------
// The save plan

// One planned file write.
struct Write {
    std::string path;                // relative to the project root, "/" between folders
    std::vector<std::uint8_t> bytes;  // the whole new content
    std::string label;               // shown in the confirmation dialog
    friend bool operator==(const Write&, const Write&) = default;
};

struct Plan {
    std::vector<Write> writes;       // in the order added; at most one per path
    std::vector<std::string> notes;  // consequence notes, in the order added

    // Adds a write, dropping any earlier one of the same path (the others keep their order).
    void push(std::string path, std::vector<std::uint8_t> bytes, std::string label);
    void push(std::string path, std::string_view text, std::string label);
    // The writes, in plan order, whose file under `root` is missing, unreadable or different.
    std::vector<const Write*> changed(const std::filesystem::path& root) const;
};

// Whether a file's metadata can be read (it is there and may be looked at).
bool has_metadata(const std::filesystem::path& path);

// A path relative to a root, written as UTF-8 with "/" between folders, as a path of the system.
std::filesystem::path under(const std::filesystem::path& root, std::string_view relative);

// ---------------------------------------------------------------------------------------------------
// File texts

// A nota string literal: line feeds as \n, double quotes as \", backslashes as \\; every other
// character as it is (the reader takes raw tabs and carriage returns).
std::string nota_string(std::string_view text);

// A new enemy file: one "// {line}" per line of the header, then the record with id, tier and the two
// atlas names.
std::string new_enemy_nota(const campaign::EnemyDef& def, std::string_view header);

// The definition as the game reads it back from `new_enemy_nota` (the values the tier decides are
// filled in). WARNING: stops the program if the generated text does not read back.
campaign::EnemyDef normalized(const campaign::EnemyDef& def);

// The written fields as (key, value text): tier, atlas_male, atlas_female.
std::vector<std::pair<std::string, std::string>> fields(const campaign::EnemyDef& def);

// The index, among the text's lines (`text::split_lines` with `text::Ends::File`), of its first key line
// of `key`: a line that, after its leading blanks and tabs, begins with the key and ":", where that key
// stands in the notation's code (not in a comment or a text).
std::optional<std::size_t> find_key(std::string_view text, std::string_view key);

// The text of an existing enemy file with the changed fields' lines rewritten to the wanted values.
// Everything else is kept byte for byte, except that carriage returns before line feeds are gone. Errors: "enemy file does not parse: {}", "enemy file has no
// {key}", "patched enemy file does not parse: {}", "patched enemy file reads back different:\n{}\n{}".
Result<std::string> patch_enemy_nota(std::string_view text, const campaign::EnemyDef& wanted);

// ---------------------------------------------------------------------------------------------------
// Lookups on disk

// Which line of a character file holds its lying sink, when the file is scanned by lines.
enum class SinkLine : std::uint8_t {
    Key,     // the key line of "lying_sink" (`find_key`): the key and ":", not in a comment or a text
    Prefix,  // the first line that begins with "lying_sink" after its leading white space, a longer
             // name too, wherever it stands (the package build's reading of a work folder's file)
};

// The lying sink of a character file's text read from its line without a full parse: the part of the
// line after its first ":" up to the next ":", trimmed, its trailing commas dropped, as a signed 32-bit
// decimal; 0 when the line, its ":" or a plain decimal number in range is missing.
std::int32_t lying_sink_in(std::string_view text, SinkLine rule);

// The lying sink of `characters/<id>/character.nota` under the folder, read from its key line without a
// full parse; 0 when the file, the line or a plain decimal number is missing.
std::int32_t lying_sink_of(const std::filesystem::path& folder, std::string_view id);

// The environments of a project: the sub-folders of `tiles` that hold an `env.nota` and whose names are
// valid local ids, sorted by bytes. Nothing readable gives an empty list.
std::vector<std::string> env_ids_on_disk(const std::filesystem::path& root);

// The number of complete numbered tile sets of a project: ground.png and platform.png, then ground-2.png
// and platform-2.png, and so on, up to the first set with a file missing.
std::uint32_t tile_sets_on_disk(const std::filesystem::path& root);

// The asset folder's tiles/ground.png and tiles/platform.png.
Result<std::pair<art::Image, art::Image>> base_tile_images(const std::filesystem::path& assets);

// ---------------------------------------------------------------------------------------------------
// Bytes to disk

// The PNG file bytes of an image (8-bit RGBA, deterministic), or the PNG writer's error text for an image
// of zero width or height or whose byte count is not width x height x 4.
Result<std::vector<std::uint8_t>> encode_png(const art::Image& image);

// The hidden sibling through which `target` is written: "." + its file name + ".editor-tmp" ("file" for
// a name that is not valid text).
std::filesystem::path temp_path(const std::filesystem::path& target);

// Writes the bytes to the target atomically: the parent folders made, the bytes written to the hidden
// sibling, flushed to the disk, then renamed over the target. The sibling is made afresh: what stands at
// its name (a leftover, a link, a pipe) is removed as the entry it is, never written through or waited
// on. Errors are "{path}: {system text}" with the folder, the temporary file or the target. The target
// is untouched unless the rename succeeded; after a failed write the temporary file stays for the next
// write to replace, after a failed flush or rename it is removed.
// NOTE: a flush that fails is an error: a save that may not be on the disk is not reported as done.
Result<void> write_atomic(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
// The same on a given disk (tests make its steps fail).
Result<void> write_atomic_on(files::Disk& disk, const std::filesystem::path& target,
                             std::span<const std::uint8_t> bytes);

// The same for the file `rel` ("/" between folders) below an opened root, which no write leaves: every
// folder on the way is opened relative to the one before, made when missing, and never followed when
// it is a link, whatever is swapped in meanwhile; the temporary file is made and renamed in the opened
// folder. Errors as above, and "{rel}: {way} is a link" for a link on the way ("tiles/x/a.png: tiles/x
// is a link"), "{rel}: {system text}" for a folder that cannot be opened or made.
Result<void> write_atomic_below(const confined::Folder& root, std::string_view rel, std::span<const std::uint8_t> bytes);
Result<void> write_atomic_below_on(files::Disk& disk, const confined::Folder& root, std::string_view rel,
                                   std::span<const std::uint8_t> bytes);

}  // namespace editor::store
