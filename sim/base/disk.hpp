// disk: the files and the environment, the only code of the simulation library that calls the operating
// system (the rest is standard C++ and computes the same bits everywhere). It owns:
//   - reading a whole file, refusing what is not a regular file or a folder, without waiting on it;
//   - the atomic write (a temporary file beside the target, flushed and renamed over it) and the rename;
//   - paths as UTF-8 texts and back, and joining the parts of a path with the system's separator;
//   - the environment, as UTF-8.
// Where the user's files lie (the save file, the window position) is the profile's; files that the
// editor writes under a folder of the user's are the application's.
//
// Paths are UTF-8 texts on every system; on Windows the functions convert them to UTF-16.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/base/result.hpp"

namespace disk {

// Writes `text` as the whole new content of the file at `path`: missing parent folders are made, the
// text goes into "<path>.<process id>.tmp" beside the target, is flushed to disk and renamed over the
// target. The temporary file is made afresh: what stands at its name (a leftover file, a link, a pipe)
// is removed as the entry it is first, never written through; a folder or a device there is left as it
// is and the write refused, with the temporary file's path named ("{temp}: not a regular file"). The
// target holds either its old or its new content, and no temporary file stays behind. Any other error is
// the system's description of the step that failed, without the path.
// NOTE: two writes of the same target by one process must not overlap (they share the temporary name).
Result<void> write_atomic(std::string_view path, std::string_view text);

// Moves the file `from` onto `to` in one step, replacing `to`. On Windows a sharing error (a reader
// holding `to` for a moment) is tried again for about half a second. The error is the system's
// description, without the paths.
Result<void> replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether the path names something that is there but is neither a regular file nor a folder: a pipe, a
// device or a socket, which reading could wait on for ever (a link counts as what it points at).
bool is_special_file(const std::filesystem::path& path);

// The whole content of the file, byte for byte. The error is the system's description of the failure
// (a missing file, a folder, a read error), without the path; "not a regular file" for what
// `is_special_file` names, which is never opened.
Result<std::string> read_file(const std::filesystem::path& path);
// The same, as bytes.
Result<std::vector<std::uint8_t>> read_bytes(const std::filesystem::path& path);

// A UTF-8 path as the file system's path; none when it cannot be converted.
std::optional<std::filesystem::path> native_path(std::string_view path);
// A file system path as UTF-8 text, for messages: what is not valid Unicode in the name (bytes that are
// no UTF-8 on Linux, a lone surrogate on Windows) becomes U+FFFD, so the text is always valid UTF-8.
std::string path_text(const std::filesystem::path& path);

// An environment variable's value as UTF-8, as `path_text` makes names; the empty text when it is set to
// the empty text; none when it is unset.
std::optional<std::string> env_set(const char* name);
// An environment variable that is set, not empty and valid Unicode, as UTF-8; none otherwise.
std::optional<std::string> env_value(const char* name);

// `base`, then the folder `dir` and the file `file`, joined with the system's separator; a base that
// already ends in a separator gets none added, and an empty base gives a relative path.
std::string join_path(std::string_view base, std::string_view dir, std::string_view file);

}  // namespace disk
