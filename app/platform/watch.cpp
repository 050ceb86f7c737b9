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

}  // namespace

struct Trees::State {
    std::vector<fs::path> tops;
    std::vector<Named> named;  // what each of `tops` named when the watches were made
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

    // Makes the watches anew over the trees as they are now. What each top names is noted before its
    // tree is watched, so that whatever it names afterwards is either what was watched or seen to differ.
    void arm() {
        drop();
        armed = true;
        blind = false;
        named.clear();
        for (const fs::path& top : tops) named.push_back(named_by(top));
        if (!open()) {
            blind = true;
            return;
        }
        for (std::size_t i = 0; i < tops.size(); ++i) {
            if (named[i].is == Named::Is::Unknown) blind = true;
            // A top that is not there has nothing to watch: its coming changes what its path names.
            if (named[i].is != Named::Is::Entry) continue;
            if (!watch_tree(tops[i], depth)) blind = true;
        }
    }

    // Whether a top names another folder than when the watches were made, or now names one or none: a
    // link pointed elsewhere, a folder above it renamed and another put in its place. The watches follow
    // the folders they were made on, not their paths, and tell of neither.
    bool moved() const {
        for (std::size_t i = 0; i < tops.size(); ++i)
            if (named_by(tops[i]) != named[i]) return true;
        return false;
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
    if (s.noted() || s.moved()) {
        s.arm();
        return true;
    }
    return s.blind;
}

}  // namespace watch
