// editor::pack walk: package paths on disk. `safe_join` puts a package-relative path under a folder and
// refuses every path that could leave it; `collect_walk` reads a folder tree back into package files, so
// that a staged package can be checked again before it is zipped.
//
// Both read paths by the Windows rules on every build: '/' and '\' separate components, a leading
// separator is a root, a leading drive letter with a colon ("C:") is a prefix, and the network and verbatim
// forms ("\\server\share", "\\?\") begin with separators. A root, a prefix or ".." anywhere is refused;
// "." and empty components (doubled separators) are allowed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/pack/package.hpp"
#include "sim/base/result.hpp"

namespace editor::pack {

// Whether a relative path text has a root, a prefix or a ".." component (by the rules above).
bool leaves_folder(std::string_view rel);

// `base` joined with the unchanged relative path, or "illegal path {rel}" when `rel` is empty, begins
// with '/', holds a NUL, has a root, prefix or ".." component, or is not UTF-8 where the system needs it
// to be. Touches no file.
Result<std::filesystem::path> safe_join(const std::filesystem::path& base, std::string_view rel);

// The first entry on the way from `base` down to `base/rel`, `rel`'s own entry included, that is a
// symbolic link, a junction or another name surrogate, as the leading part of `rel` that names it
// ("tiles/evil"); none when no part is one. The way ends at the first part that is not there, or that is
// no folder: what is missing is made afresh, never followed.
std::optional<std::string> first_link(const std::filesystem::path& base, std::string_view rel);

// `safe_join` for a write: refused also, with "{rel}: {part} is a link", when an existing link lies on
// the way (see `first_link`), so that nothing is written outside `base` through one.
// NOTE: the textual check alone lets a link inside the folder carry a write anywhere.
Result<std::filesystem::path> join_for_write(const std::filesystem::path& base, std::string_view rel);

// Appends one `PackFile` for every file below `dir` (a folder inside `base`, or `base` itself), in the
// order in which the system lists the entries, sub-folders walked where they are met; the path of each
// is relative to `base`, '/'-separated. Stops at the first failure (what was appended stays):
//   "{folder}: {reason}"          a folder cannot be listed
//   "{entry}: {reason}"           an entry's kind cannot be read
//   "{entry}: symlink not allowed" a symbolic link or junction, even one that points inside `base`
//   "{entry}: not a regular file" a device, pipe or socket (reading one could block for ever)
//   "{file} is outside {base}"    a file's path does not begin with `base`
//   "illegal path {rel}"          a relative path with a root, prefix or ".." component
//   "empty path"                  an empty relative path, or one holding a NUL
//   "{rel}: {reason}"             a file cannot be read
Result<void> collect_walk(const std::filesystem::path& base, const std::filesystem::path& dir,
                          std::vector<PackFile>& out);

}  // namespace editor::pack
