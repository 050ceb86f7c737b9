// editor::commit: writing a confirmed save plan to the project folder.
//   - every planned path is checked to stay inside the root before anything is read or written, and every
//     changed file, its backup copy and the manifest to be reached through no link ("{rel}: {part} is a
//     link"): a symbolic link or junction inside the root could lead the write anywhere; every write,
//     backup copy and removal then goes through the opened root, folder by folder, so that a folder
//     swapped for a link after the check is refused when the write meets it;
//   - only the writes whose files differ from the disk are written, in plan order, each atomically;
//   - in developer mode (the root is the asset folder) each file about to be replaced is first copied
//     into a backup folder `.editor-backups/<stamp>` named by the moment in UTC, with `MANIFEST.txt`.
// Nothing is rolled back. A commit that fails midway reports which files it wrote and which it did not,
// and leaves a manifest that lists only the written ones. Reloading the project and the tab afterwards is
// the editor record's (app/editor/editor).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/project/store.hpp"

namespace editor::commit {

inline constexpr std::string_view BACKUPS = ".editor-backups";
inline constexpr std::string_view MANIFEST = "MANIFEST.txt";

// What a commit did.
struct Outcome {
    std::size_t file_count = 0;         // writes that differed from the disk when the commit began
    std::vector<std::string> written;   // their paths, in order, as far as they were written
    std::vector<std::string> not_written;
    std::optional<std::string> backup;  // the backup folder relative to the root, "/" between parts
    std::optional<std::string> error;   // why the commit stopped; none when everything was written

    bool ok() const { return !error; }
};

// The stamp of a moment given in seconds since 1970-01-01 00:00:00 UTC (before that counts as 0):
// "YYYYMMDD-HHMMSS" of the proleptic Gregorian calendar.
std::string stamp(std::int64_t seconds);

// The backup folder's name for a stamp under the root: the stamp, or "{stamp}-{n}" for the first n from
// 2 on whose folder does not exist yet.
std::string backup_name(const std::filesystem::path& root, const std::string& stamp);

// The seconds since 1970 of the system clock.
std::int64_t now_seconds();

// Writes the plan's changed files under the root; in developer mode (`workshop` false) with backups
// made at the moment `now`.
Outcome run(const store::Plan& plan, const std::filesystem::path& root, bool workshop, std::int64_t now);

// One line for a failed commit: the error, then which files were written and which were not
// ("{error}; written: a, b; not written: c"); only the error when nothing was written.
std::string failure_text(const Outcome& outcome);

}  // namespace editor::commit
