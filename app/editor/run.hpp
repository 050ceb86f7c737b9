// run: the editor as a program. `start` is what `main` does in editor mode (the folders by the mode,
// the `Editor` opened on them, the window at the start scale, the loop until the editor quits or the
// window is gone); `run` is the loop itself over any `EditorWindow`, one `pass` at a time, paced to 16 ms
// while anything happens, and asleep while nothing does.
//
// A pass polls the window, folds its events into the editor (window positions into canvas pixels by the
// letterbox of the size known before the poll), answers a close request (quit, or the unsaved-changes
// dialog) and the window's end, runs one editor frame and shows the canvas enlarged in the window: the
// whole of it in a buffer made anew, else only the parts that the frames changed, nothing when the
// picture stayed the same. Between passes the window waits for the next one's time.
// A pass after which nothing is due (no event came, the picture stayed the same, nothing on screen moves
// by itself) is followed by a sleep until the window has an event or lost its picture, or a watch of
// the disk that the tab on screen follows tells of a change there: an editor left alone costs nothing.
// The window's system calls are the platform's (editor::window); what a frame does is the editor's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/editor/editor.hpp"
#include "app/toolkit/window.hpp"
#include "sim/base/result.hpp"

namespace editor {

// The window's start scale: the given editor scale clamped to 1 to 6, else 2.
std::int32_t start_scale(std::optional<std::int32_t> given);

// The folder the editor writes: the workshop's creations folder in workshop mode, else the asset folder.
std::filesystem::path project_root(const std::filesystem::path& assets, bool workshop);

// What a pass tells the loop: the next pass is due at the pass rate; nothing is due until something
// happens; the loop ends.
enum class PassEnd : std::uint8_t { Go, Idle, Stop };

// One pass of the loop without its pacing. `buffer` is the window-sized picture kept between passes,
// which the window was shown last.
// Idle when the pass had no event, changed nothing of the picture and nothing moves by itself
// (`Editor::moving`): a frame run now would draw the same. Stops when the window reports its end (kind
// 8); fails with the window's error.
Result<PassEnd> pass(Editor& ed, window::EditorWindow& win, window::WindowBuffer& buffer);

// Passes while the editor's quit flag is clear, each one at least 16 ms long; after an idle pass the next
// waits for an event of the window or a change on the disk that the tab on screen follows.
Result<void> run(Editor& ed, window::EditorWindow& win);

// The sleep after an idle pass: until the window has something for the next poll (or cannot tell) or
// the disk changed for the tab on screen; a wake for a change elsewhere sleeps on.
void wait_for_change(Editor& ed, window::EditorWindow& win);

// The editor path of `main`: opens the editor on the folders of the mode (`entry`: the character to open
// first), opens its window at `scale` and runs the loop. The error text is the failing step's.
Result<void> start(const std::filesystem::path& assets, bool workshop, std::optional<std::string> entry,
                   std::int32_t scale);

}  // namespace editor
