#include "app/platform/watch.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <vector>

#include "app/platform/links.hpp"

namespace watch {

namespace fs = std::filesystem;

namespace {

// What a path names, links followed: a folder (or file) by its volume and its number there, nothing, or
// what the system would not tell.
struct Named {
    enum class Is : std::uint8_t { Unknown, Nothing, Entry };
    Is is = Is::Unknown;
    std::uint64_t volume = 0, index = 0;
    friend bool operator==(const Named&, const Named&) = default;
};

#ifdef _WIN32
Named named_by(const fs::path& path) {
    const HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {.is = Named::Is::Nothing};
        return {};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool told = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!told) return {};
    return {.is = Named::Is::Entry,
            .volume = info.dwVolumeSerialNumber,
            .index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}
#else
Named named_by(const fs::path& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        return {.is = Named::Is::Entry,
                .volume = static_cast<std::uint64_t>(st.st_dev),
                .index = static_cast<std::uint64_t>(st.st_ino)};
    if (errno == ENOENT || errno == ENOTDIR) return {.is = Named::Is::Nothing};
    return {};
}
#endif

// The folders on the way to a top, from the top-most down, each with the name of the next one on the way
// (the top's own name last). None for a path that cannot be made absolute.
std::vector<std::pair<fs::path, fs::path>> way_to(const fs::path& top) {
    std::error_code ec;
    fs::path at = fs::absolute(top, ec).lexically_normal();
    if (ec) return {};
    if (at.filename().empty() && at.has_relative_path()) at = at.parent_path();  // a trailing separator
    std::vector<std::pair<fs::path, fs::path>> way;
    while (at.has_relative_path() && !at.filename().empty()) {
        fs::path name = at.filename();
        at = at.parent_path();
        way.emplace_back(at, std::move(name));
    }
    std::reverse(way.begin(), way.end());
    return way;
}

}  // namespace

struct Trees::State {
    std::vector<fs::path> tops;
    std::vector<Named> named;  // what each of `tops` named when the watches were made
    int depth = -1;
    bool armed = false;
    bool blind = false;   // the system cannot tell: every look says changed
    bool linked = false;  // a link on the way to a top, or a folder there not watched: every look asks
    bool seen = false;    // the watches told of a change that no look has taken yet
    std::uint64_t asked = 0;
#ifdef _WIN32
    std::vector<HANDLE> handles;  // the trees' folders: any change there is one
    std::vector<HANDLE> way;      // the folders on the way to the tops: a folder name changed there
#else
    int fd = -1;
    std::vector<int> tree_wds;                      // the trees' folders: any event there is a change
    std::vector<std::pair<int, std::string>> ways;  // a folder on the way, and the next name on the way in it
#endif

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() { drop(); }

    // Makes the watches anew over the trees as they are now. The folders on the way to each top are
    // watched first, from the top-most down, then what each top names is noted, then its tree is
    // watched: whatever a top names afterwards is either what was watched or told by the way's watches.
    void arm() {
        drop();
        ++asked;
        armed = true;
        blind = false;
        linked = false;
        seen = false;
        named.clear();
        if (!open()) {
            blind = true;
            return;
        }
        for (const fs::path& top : tops) watch_way(top);
        for (const fs::path& top : tops) named.push_back(named_by(top));
        for (std::size_t i = 0; i < tops.size(); ++i) {
            if (named[i].is == Named::Is::Unknown) blind = true;
            // A top that is not there has nothing to watch: its coming is told on its way.
            if (named[i].is != Named::Is::Entry) continue;
            if (!watch_tree(tops[i], depth)) blind = true;
        }
    }

    // Whether a top names another folder than when the watches were made, or now names one or none: a
    // link pointed elsewhere, a folder above it renamed and another put in its place. The watches follow
    // the folders they were made on, not their paths, and tell of neither.
    bool moved() {
        ++asked;
        for (std::size_t i = 0; i < tops.size(); ++i)
            if (named_by(tops[i]) != named[i]) return true;
        return false;
    }

    // Watches the folders on the way to a top for the next name on the way, down to the last one there
    // (what comes below it is told by its watch). A link on the way, the top itself a link, or a folder
    // there that cannot be watched leaves the way's changes untold: `linked`.
    void watch_way(const fs::path& top) {
        const auto way = way_to(top);
        if (way.empty()) {
            linked = true;
            return;
        }
        for (const auto& [folder, name] : way) {
            const Named there = named_by(folder);
            if (there.is == Named::Is::Nothing) break;  // not there (or gone meanwhile): told by the folder above
            if (there.is == Named::Is::Unknown) {
                linked = true;
                return;
            }
            // (A drive's root has no entry of its own to ask about on Windows: it is no link.)
            if (const Result<links::EntryKind> kind = links::entry_kind(folder); kind && *kind == links::EntryKind::Link)
                linked = true;
            if (!add_way(folder, name)) {
                linked = true;
                return;
            }
        }
        if (const Result<links::EntryKind> kind = links::entry_kind(top); kind && *kind == links::EntryKind::Link)
            linked = true;
    }

    // Watches a folder and then the folders in it down to `levels` levels below, each before what is in it
    // is listed: what comes into a folder after it was listed is a change that its watch tells. False
    // when an entry is a link, or cannot be asked about or watched (gone meanwhile, say: its going is
    // told by its folder's watch, and the next look makes the watches anew).
    bool watch_tree(const fs::path& folder, int levels) {
        if (!add(folder)) return false;
        std::error_code ec;
        fs::directory_iterator it(folder, ec), end;
        if (ec) return false;
        for (; it != end; it.increment(ec)) {
            if (ec) return false;
            const Result<links::EntryKind> kind = links::entry_kind(it->path());
            if (!kind || *kind == links::EntryKind::Link) return false;
            if (*kind == links::EntryKind::Folder && levels > 0 && !watch_tree(it->path(), levels - 1)) return false;
        }
        return !ec;
    }

    // Takes what the watches told since the last time into `seen`; where a link on the way leaves
    // changes untold, asks what the tops name.
    void take() {
        if (!seen) seen = noted();
        if (!seen && linked) seen = moved();
    }

    bool told() const { return armed && !blind && !linked && waitable(); }

#ifdef _WIN32
    // The most handles a sleeper can wait on beside the window's messages.
    static constexpr std::size_t MAX_WAKES = MAXIMUM_WAIT_OBJECTS - 1;

    bool open() { return true; }

    // A notification of the folder alone: Wine's for a whole tree tells nothing of the folders in it.
    bool add(const fs::path& folder) {
        constexpr DWORD WHAT = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                               FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;
        const HANDLE h = FindFirstChangeNotificationW(folder.c_str(), FALSE, WHAT);
        if (h == INVALID_HANDLE_VALUE) return false;
        handles.push_back(h);
        return true;
    }

    // A notification of the folder names in a folder on the way (it cannot say which name).
    bool add_way(const fs::path& folder, const fs::path&) {
        const HANDLE h = FindFirstChangeNotificationW(folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_DIR_NAME);
        if (h == INVALID_HANDLE_VALUE) return false;
        way.push_back(h);
        return true;
    }

    bool waitable() const { return handles.size() + way.size() <= MAX_WAKES; }

    static bool any_signalled(const std::vector<HANDLE>& hs) {
        for (std::size_t at = 0; at < hs.size(); at += MAXIMUM_WAIT_OBJECTS) {
            const auto n = static_cast<DWORD>(std::min<std::size_t>(hs.size() - at, MAXIMUM_WAIT_OBJECTS));
            const DWORD r = WaitForMultipleObjects(n, hs.data() + at, FALSE, 0);
            if (r < WAIT_OBJECT_0 + n) return true;
        }
        return false;
    }

    // Whether any notification of the trees was signalled since the watches were made, or one on the way
    // was and a top names something else since. A notification on the way is made ready again first, so
    // that a name changed after the tops were asked signals it anew.
    bool noted() {
        if (any_signalled(handles)) return true;
        bool on_way = false;
        for (const HANDLE h : way)
            if (WaitForSingleObject(h, 0) == WAIT_OBJECT_0) {
                FindNextChangeNotification(h);
                on_way = true;
            }
        return on_way && moved();
    }

    std::vector<std::intptr_t> wakes() const {
        std::vector<std::intptr_t> out;
        for (const HANDLE h : handles) out.push_back(reinterpret_cast<std::intptr_t>(h));
        for (const HANDLE h : way) out.push_back(reinterpret_cast<std::intptr_t>(h));
        return out;
    }

    void drop() {
        for (const HANDLE h : handles) FindCloseChangeNotification(h);
        for (const HANDLE h : way) FindCloseChangeNotification(h);
        handles.clear();
        way.clear();
    }
#else
    bool open() {
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        return fd >= 0;
    }

    // A folder may be watched both as one on the way and as one of a tree (the same watch then): the
    // masks add up.
    bool add(const fs::path& folder) {
        constexpr std::uint32_t WHAT = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE |
                                       IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;
        const int wd = inotify_add_watch(fd, folder.c_str(), WHAT);
        if (wd < 0) return false;
        tree_wds.push_back(wd);
        return true;
    }

    bool add_way(const fs::path& folder, const fs::path& name) {
        constexpr std::uint32_t WAY = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                      IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;
        const int wd = inotify_add_watch(fd, folder.c_str(), WAY);
        if (wd < 0) return false;
        ways.emplace_back(wd, name.string());
        return true;
    }

    bool waitable() const { return true; }

    // Whether an event concerns the trees: anything in a tree's folder, the next name on the way in a
    // folder on the way, such a folder itself moved or gone, and a lost event.
    bool concerns(const inotify_event& e) const {
        if (e.mask & IN_Q_OVERFLOW) return true;
        if (std::find(tree_wds.begin(), tree_wds.end(), e.wd) != tree_wds.end()) return true;
        for (const auto& [wd, name] : ways) {
            if (wd != e.wd) continue;
            if (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) return true;
            if (e.len > 0 && name == e.name) return true;
        }
        return false;
    }

    // Takes every event noted since the last time: whether one concerned the trees.
    bool noted() {
        if (fd < 0) return false;
        bool any = false;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                    if (concerns(*e)) any = true;
                    at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                }
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            return any;
        }
    }

    std::vector<std::intptr_t> wakes() const {
        if (fd < 0) return {};
        return {fd};
    }

    void drop() {
        if (fd >= 0) close(fd);
        fd = -1;
        tree_wds.clear();
        ways.clear();
    }
#endif
};

Trees::Trees() : state_(std::make_unique<State>()) {}
Trees::~Trees() = default;
Trees::Trees(Trees&&) noexcept = default;
Trees& Trees::operator=(Trees&&) noexcept = default;

bool Trees::changed(std::span<const fs::path> folders, int depth) {
    if (!state_) state_ = std::make_unique<State>();  // moved from
    State& s = *state_;
    if (!s.armed || depth != s.depth || !std::equal(folders.begin(), folders.end(), s.tops.begin(), s.tops.end())) {
        s.tops.assign(folders.begin(), folders.end());
        s.depth = depth;
        s.arm();
        return true;
    }
    s.take();
    if (s.seen) {
        s.arm();
        return true;
    }
    return s.blind;
}

void Trees::forget() {
    if (state_) state_->armed = false;
}

bool Trees::pending() {
    if (!state_ || !state_->armed) return true;
    State& s = *state_;
    if (s.told()) s.take();
    return s.seen || !s.told();
}

bool Trees::told() const { return state_ && state_->told(); }

std::vector<std::intptr_t> Trees::wake_handles() const {
    if (!state_ || !state_->armed) return {};
    return state_->wakes();
}

std::uint64_t Trees::asked() const { return state_ ? state_->asked : 0; }

}  // namespace watch
