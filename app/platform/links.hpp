// links: what an entry of a folder is, asked of the system without following it. The folder walk of the
// package export uses it to refuse links instead of following them out of the folder.
//
// On Windows every reparse point whose tag marks a name surrogate counts as a link: symbolic links and
// junctions alike, and so is a reparse point without a tag (Wine's form of a Unix link to a folder; Wine
// shows a Unix link to a file as the file itself). Elsewhere a link is what `symlink_status` calls one.
#pragma once

#include <cstdint>
#include <filesystem>

#include "sim/base/result.hpp"

namespace links {

enum class EntryKind : std::uint8_t {
    File,    // a regular file
    Folder,  // a folder (not a link to one)
    Link,    // a symbolic link, a junction or another name surrogate
    Other,   // a device, pipe, socket or anything else that is not plainly a file
};

// The kind of the entry at `path` itself, or the system's error text.
Result<EntryKind> entry_kind(const std::filesystem::path& path);

// Removes the entry at `path` itself: a file, an empty folder, or a link of any kind (never its target).
// Gives the system's error text.
// NOTE: the standard library's remove asks whether the target of a link is a folder, and on Windows
// cannot then remove a link to a folder.
// NOTE: under Wine a Unix link to a folder is refused (Wine's calls would remove an empty target and
// keep the link), and a Unix link to a file shows as the file itself: removing it removes the target.
// Links made by Windows programs are removed as links.
Result<void> remove_entry(const std::filesystem::path& path);

}  // namespace links
