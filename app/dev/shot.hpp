// shot: `--editor-shot DIR`, screenshots of the editor taken without a window. The runner builds an
// `Editor` on a folder of its own (a private scratch copy of the asset folder, or an empty work folder
// for workshop mode), drives it with scripted clicks, drags and typing, and writes its 720 x 420 canvas
// enlarged twice as PNG files into DIR; one script also records a GIF of the editor at work.
//
// The script is chosen by the last component of DIR: "combos" the combos script, "workshop" the workshop
// script, anything else the default script (shot_scripts.cpp). Scripts hit the widgets of the editor's
// layout by fixed canvas coordinates; a click that misses its widget does nothing and the script goes on.
//
// NOTE: nothing of the user's own asset or workshop folder is written: the default and combos scripts
// save into the scratch copy, the workshop script into the temporary work folder. Both folders are left
// on disk afterwards, for the developer to look at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "app/dev/gif.hpp"
#include "app/editor/editor.hpp"
#include "sim/base/result.hpp"

namespace editor::shot {

// A point on the canvas, in canvas pixels.
struct Pt {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The scripted input of one windowless editor. Every operation feeds the editor's frame input and runs
// whole frames; the driver keeps no state of its own.
struct Driver {
    Editor ed;

    // Runs `n` frames.
    void frames(int n);
    // Mouse to (x, y); left button down, a frame; up, a frame.
    void click(std::int32_t x, std::int32_t y);
    // Presses at the first point, moves through the others a frame each, releases with a last frame.
    // Nothing for no points.
    void drag(std::span<const Pt> points);
    // Enter, then a frame (confirms a dialog).
    void key();
    // Clicks a text field, empties it (24 Backspaces, the most a field is assumed to hold), types the
    // text and commits it with Enter, a frame after each of those steps.
    void set_field(std::int32_t x, std::int32_t y, std::string_view text);
    // Types the text, then a frame.
    void type_text(std::string_view text);
    // Writes the canvas enlarged twice (1440 x 840) as a PNG file, replacing one of that name.
    Result<void> save(const std::filesystem::path& path) const;
};

// The recorder of the default script's GIF: 720 x 420 frames of 4 hundredths of a second each, looping.
class GifRec {
public:
    // Creates (or truncates) the file and writes its head.
    static Result<GifRec> create(const std::filesystem::path& path);
    // Appends the canvas's RGBA pixels as a frame.
    Result<void> push(std::span<const std::uint8_t> rgba);
    // Writes the trailer and closes the file; the first failure of any write of the file.
    Result<void> close();
    std::size_t frames() const { return writer_.frames(); }

private:
    explicit GifRec(gif::Writer w) : writer_(std::move(w)) {}
    gif::Writer writer_;
};

// Runs the script that DIR's name chooses into DIR (made with its parents).
Result<void> run(const std::filesystem::path& dir);

// Makes a fresh private scratch folder "tavvik-editor-{tag}-{pid}-XXXXXX" in the temporary folder and
// copies the asset folder into it; gives its path.
Result<std::filesystem::path> scratch_assets(std::string_view tag);
// Copies a folder's files and folders into `to` (made with its parents), replacing files there. Skips
// every folder named ".editor-backups", and every link (never followed) and entry that is neither a
// file nor a folder; and `to` itself when it lies inside `from`.
Result<void> copy_dir(const std::filesystem::path& from, const std::filesystem::path& to);

// The shot step of the scripts: saves the canvas as DIR/name and prints the path.
Result<void> shot(const Driver& d, const std::filesystem::path& dir, std::string_view name);

// The three scripts (shot_scripts.cpp).
Result<void> run_default(Driver& d, const std::filesystem::path& dir, const std::filesystem::path& scratch);
Result<void> run_combos(Driver& d, const std::filesystem::path& dir, const std::filesystem::path& scratch);
Result<void> run_workshop(Driver& d, const std::filesystem::path& dir, std::string_view lang);

}  // namespace editor::shot
