// save_lock: one running game per save folder. The game holds the lock file "save.lock" beside its save
// file for as long as it runs (file_lock: the system takes it back when the process ends, however it
// ends), so that a second game started on the same folder is refused before it reads or writes
// anything, instead of saving over the first one's progress.
//
// Only the game takes it: the editor, which never writes the save, and the developer commands run beside
// a game. A folder where no lock can be had (one that cannot be made, a read-only one without the lock
// file) leaves the game to start unguarded, as it would without the lock; but something other than a
// regular file at the lock's name (a folder, a link, a pipe, a device), which would let two games run on
// one save unseen, refuses the start.
#pragma once

#include <filesystem>
#include <string_view>

#include "app/platform/file_lock.hpp"
#include "sim/base/result.hpp"

namespace save_lock {

// The lock file of the save file `save`: "save.lock" in the same folder.
std::filesystem::path lock_file(const std::filesystem::path& save);

// Takes the lock of the save file at `save` (a UTF-8 path, as `profile::save_path` gives it), making its
// folder when it is missing. The lock holds nothing when none could be had. Fails with "het spel draait
// al met de opslag in {folder}" when another game holds it, and with "{lock file}: not a regular file"
// when something else stands at the lock's name.
Result<file_lock::Lock> hold(std::string_view save);

}  // namespace save_lock
