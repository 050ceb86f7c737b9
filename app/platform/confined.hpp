// confined: files written, replaced and removed inside a folder, whatever happens to the folders below
// it meanwhile. The root is opened once (as the caller names it: it may itself be a link), then every
// folder below it part by part, each relative to the one opened before and never through a link; the
// entries are then made, renamed and removed relative to that opened folder. A folder that is swapped
// for a link to elsewhere after it was looked at cannot carry a write out of the root: the walk refuses
// the link when it meets it, and what was opened before stays the folder it was.
//
// On Windows each folder of the way is held open, as itself (a reparse point is refused) and without
// sharing its deletion, so that no part of the way can be renamed, removed or replaced while it is
// held; a file made in it is checked to have been made where it was meant to be before any byte goes
// into it.
// NOTE: under Wine a Unix link to a file shows as the file itself (see links.hpp); a Unix link to a
// folder is a reparse point without a tag, refused like any other.
//
// Paths below a folder are UTF-8 text with '/' between parts; "" and "." parts are passed over, and a
// ".." part, a NUL or (on Windows) a '\' or ':' is refused ("illegal path {rel}"). Errors are the
// system's text, a refused link "{way} is a link" with the way below the opened folder up to the link
// ("tiles/evil is a link").
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/base/result.hpp"

namespace confined {

// A folder held open. Moves, never copies; closed when dropped.
class Folder {
public:
    Folder() = default;
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();

    // The path it was reached by, for messages (and, on Windows, for the calls that take one).
    const std::filesystem::path& path() const { return path_; }
    // The system's descriptor (a HANDLE on Windows) of the folder.
    std::intptr_t native() const;
    bool is_open() const;

private:
    friend struct Access;
    std::filesystem::path path_;
#ifdef _WIN32
    std::vector<void*> way_;  // the handles of the root and of every folder below it, the folder's last
#else
    int fd_ = -1;
#endif
};

// Opens `root` (made, with its parents, when missing and `make`), links in its own path followed.
Result<Folder> open_root(const std::filesystem::path& root, bool make);

// Opens the folder `rel` below `dir` part by part, no part followed when it is a link; a missing part
// is made when `make` (else the system's "No such file or directory"). `rel` empty or "." opens `dir`
// again. Errors: "{way} is a link" with the way up to the link, else the system's text (a part that is
// no folder, say).
Result<Folder> open_below(const Folder& dir, std::string_view rel, bool make);

// `rel` split into its folder part and its last name ("tiles/x/a.png" gives "tiles/x" and "a.png").
struct Split {
    std::string folder;
    std::string name;
};
Result<Split> split(std::string_view rel);

// A name of the system's (one part of a path) as the calls here take it: its own bytes, UTF-8 text on
// Windows.
std::string name_text(const std::filesystem::path& name);

// What an entry of a folder is, asked without following it.
enum class Kind : std::uint8_t { Missing, File, Folder, Link, Other };
Result<Kind> kind(const Folder& dir, std::string_view name);

// Makes the file `name` in the folder afresh and gives its descriptor (a HANDLE on Windows) open for
// writing: what stands at the name (a file, a link, a pipe) is removed as the entry it is first, and the
// file is made only where nothing stands then. A folder at the name stays ("Is a directory"), and so
// does a device ("not a regular file").
Result<std::intptr_t> create(const Folder& dir, std::string_view name);

// Renames `from` onto `to` in the folder in one step, replacing `to`.
Result<void> rename(const Folder& dir, std::string_view from, std::string_view to);

// Removes the entry itself: a file, a link of any kind (never its target) or an empty folder.
Result<void> remove(const Folder& dir, std::string_view name);

// Removes the entry and, for a folder (not a link to one), everything in it first; nothing there is
// nothing to remove. A link inside goes as the entry it is.
Result<void> remove_tree(const Folder& dir, std::string_view name);

// The whole content of the regular file `name` in the folder, none when nothing stands there; a link,
// a folder or a device is refused ("{name} is a link", "not a regular file").
Result<std::optional<std::vector<std::uint8_t>>> read(const Folder& dir, std::string_view name);

}  // namespace confined
