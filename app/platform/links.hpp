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

}  // namespace links
