#include "app/platform/watch.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/inotify.h>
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

struct Trees::State {
    std::vector<fs::path> tops;
    int depth = -1;
    bool armed = false;
    bool blind = false;  // the system cannot tell: every look says changed
#ifdef _WIN32
    std::vector<HANDLE> handles;
#else
    int fd = -1;
#endif

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() { drop(); }

    // Makes the watches anew over the trees as they are now.
    void arm() {
        drop();
        armed = true;
        blind = false;
        if (!open()) {
            blind = true;
            return;
        }
        for (const fs::path& top : tops) {
            std::error_code ec;
            if (!fs::exists(top, ec)) {
                // Watched through its parent until it comes; asked again once the parent is watched, for
                // when it came in between.
                if (!add(top.parent_path())) blind = true;
                if (!fs::exists(top, ec)) continue;
            }
            if (!watch_tree(top, depth)) blind = true;
        }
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

#ifdef _WIN32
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

    // Whether any notification was signalled since the watches were made, asked of as many at a time as
    // the system takes.
    bool noted() {
        for (std::size_t at = 0; at < handles.size(); at += MAXIMUM_WAIT_OBJECTS) {
            const auto n = static_cast<DWORD>(std::min<std::size_t>(handles.size() - at, MAXIMUM_WAIT_OBJECTS));
            const DWORD r = WaitForMultipleObjects(n, handles.data() + at, FALSE, 0);
            if (r < WAIT_OBJECT_0 + n) return true;
        }
        return false;
    }

    void drop() {
        for (const HANDLE h : handles) FindCloseChangeNotification(h);
        handles.clear();
    }
#else
    bool open() {
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        return fd >= 0;
    }

    bool add(const fs::path& folder) {
        constexpr std::uint32_t WHAT = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE |
                                       IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
        return inotify_add_watch(fd, folder.c_str(), WHAT) >= 0;
    }

    // Takes every event noted since the last time (an overflow of the system's queue is one too).
    bool noted() {
        if (fd < 0) return false;
        bool any = false;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                any = true;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            return any;
        }
    }

    void drop() {
        if (fd >= 0) close(fd);
        fd = -1;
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
    if (s.noted()) {
        s.arm();
        return true;
    }
    return s.blind;
}

}  // namespace watch
