// confined: files inside a folder, reached through opened folders (see the header).
#include "app/platform/confined.hpp"

#include <system_error>
#include <utility>

#include "app/platform/links.hpp"
#include "sim/base/disk.hpp"

#ifdef _WIN32
#include "app/platform/windows.hpp"
#else
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace confined {

namespace {

// The parts of a relative path, "" and "." passed over; a part that could leave the folder is refused.
Result<std::vector<std::string>> parts_of(std::string_view rel) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= rel.size()) {
        std::size_t end = rel.find('/', start);
        if (end == std::string_view::npos) end = rel.size();
        const std::string_view part = rel.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        bool bad = part == ".." || part.find('\0') != std::string_view::npos;
#ifdef _WIN32
        bad = bad || part.find_first_of("\\:") != std::string_view::npos;
#endif
        if (bad) return fail("illegal path " + std::string(rel));
        parts.emplace_back(part);
    }
    return parts;
}

// One name in a folder: a single part.
Result<std::string> name_of(std::string_view name) {
    const std::vector<std::string> parts = TRY(parts_of(name));
    if (parts.size() != 1) return fail("illegal name " + std::string(name));
    return parts.front();
}

std::string joined(const std::string& way, const std::string& part) { return way.empty() ? part : way + "/" + part; }

}  // namespace

struct Access {
#ifdef _WIN32
    static std::vector<void*>& way(Folder& f) { return f.way_; }
    static const std::vector<void*>& way(const Folder& f) { return f.way_; }
#else
    static int& fd(Folder& f) { return f.fd_; }
    static int fd(const Folder& f) { return f.fd_; }
#endif
    static std::filesystem::path& path(Folder& f) { return f.path_; }
};

std::string name_text(const std::filesystem::path& name) {
#ifdef _WIN32
    return disk::path_text(name);
#else
    return name.native();
#endif
}

Result<Split> split(std::string_view rel) {
    std::vector<std::string> parts = TRY(parts_of(rel));
    if (parts.empty()) return fail("illegal path " + std::string(rel));
    Split s;
    s.name = std::move(parts.back());
    parts.pop_back();
    for (const std::string& p : parts) s.folder = joined(s.folder, p);
    return s;
}

#ifdef _WIN32

// =================================================================================================
// Windows: a chain of held folder handles
// =================================================================================================

namespace {

std::string error_text(DWORD error) { return std::system_category().message(static_cast<int>(error)); }

bool missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

std::filesystem::path native(const Folder& dir, const std::string& name) {
    const std::optional<std::filesystem::path> n = disk::native_path(name);
    return dir.path() / (n ? *n : std::filesystem::path());
}

// A folder opened as itself: its deletion and renaming not shared, a reparse point not followed.
HANDLE open_folder_handle(const std::filesystem::path& path, bool follow) {
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

Result<DWORD> attributes_of(HANDLE h) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info)) return fail(error_text(GetLastError()));
    return info.FileAttributes;
}

// The path the system holds for an open handle.
Result<std::wstring> final_path(HANDLE h) {
    std::wstring out(512, L'\0');
    for (;;) {
        const DWORD n = GetFinalPathNameByHandleW(h, out.data(), static_cast<DWORD>(out.size()), FILE_NAME_NORMALIZED);
        if (n == 0) return fail(error_text(GetLastError()));
        if (n < out.size()) {
            out.resize(n);
            return out;
        }
        out.resize(n + 1);
    }
}

bool same_text(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Whether the open file `h` stands in the folder `dir` itself (nothing on its way was redirected).
Result<void> made_in(const Folder& dir, HANDLE h) {
    const std::wstring folder = TRY(final_path(reinterpret_cast<HANDLE>(dir.native())));
    const std::wstring file = TRY(final_path(h));
    const std::size_t cut = file.find_last_of(L'\\');
    std::wstring parent = cut == std::wstring::npos ? std::wstring() : file.substr(0, cut);
    std::wstring top = folder;
    while (!top.empty() && top.back() == L'\\') top.pop_back();
    if (!same_text(parent, top)) return fail("was made outside " + disk::path_text(dir.path()));
    return {};
}

}  // namespace

Folder::Folder(Folder&& other) noexcept : path_(std::move(other.path_)), way_(std::exchange(other.way_, {})) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        for (void* h : way_) CloseHandle(h);
        path_ = std::move(other.path_);
        way_ = std::exchange(other.way_, {});
    }
    return *this;
}

Folder::~Folder() {
    for (auto it = way_.rbegin(); it != way_.rend(); ++it) CloseHandle(*it);
}

std::intptr_t Folder::native() const { return way_.empty() ? -1 : reinterpret_cast<std::intptr_t>(way_.back()); }

bool Folder::is_open() const { return !way_.empty(); }

Result<Folder> open_root(const std::filesystem::path& root, bool make) {
    if (make) {
        std::error_code ec;
        std::filesystem::create_directories(root, ec);
        if (ec) return fail(ec.message());
    }
    const HANDLE h = open_folder_handle(root, true);
    if (h == INVALID_HANDLE_VALUE) return fail(error_text(GetLastError()));
    Folder f;
    Access::way(f).push_back(h);
    Access::path(f) = root;
    const DWORD attrs = TRY(attributes_of(h));
    if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) return fail(std::make_error_code(std::errc::not_a_directory).message());
    return f;
}

Result<Folder> open_below(const Folder& dir, std::string_view rel, bool make) {
    const std::vector<std::string> parts = TRY(parts_of(rel));
    Folder f;
    for (void* h : Access::way(dir)) {
        HANDLE copy = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
            return fail(error_text(GetLastError()));
        Access::way(f).push_back(copy);
    }
    Access::path(f) = dir.path();
    std::string way;
    for (const std::string& part : parts) {
        way = joined(way, part);
        const std::filesystem::path next = native(f, part);
        HANDLE h = open_folder_handle(next, false);
        if (h == INVALID_HANDLE_VALUE && make && missing(GetLastError())) {
            if (!CreateDirectoryW(next.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                return fail(error_text(GetLastError()));
            h = open_folder_handle(next, false);
        }
        if (h == INVALID_HANDLE_VALUE) return fail(error_text(GetLastError()));
        Access::way(f).push_back(h);
        Access::path(f) = next;
        const Result<DWORD> attrs = attributes_of(h);
        if (!attrs) return fail(attrs.error());
        if (*attrs & FILE_ATTRIBUTE_REPARSE_POINT) return fail(way + " is a link");
        if (!(*attrs & FILE_ATTRIBUTE_DIRECTORY))
            return fail(std::make_error_code(std::errc::not_a_directory).message());
        // The entry as its folder lists it, too: Wine opens a Unix link to a folder as the folder it
        // leads to, and lists it as a reparse point. Held open, the entry cannot change meanwhile.
        const Result<links::EntryKind> listed = links::entry_kind(next);
        if (!listed) return fail(listed.error());
        if (*listed == links::EntryKind::Link) return fail(way + " is a link");
    }
    return f;
}

Result<Kind> kind(const Folder& dir, std::string_view name) {
    const std::filesystem::path path = native(dir, TRY(name_of(name)));
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (missing(error)) return Kind::Missing;
        return fail(error_text(error));
    }
    switch (TRY(links::entry_kind(path))) {
        case links::EntryKind::File: return Kind::File;
        case links::EntryKind::Folder: return Kind::Folder;
        case links::EntryKind::Link: return Kind::Link;
        case links::EntryKind::Other: return Kind::Other;
    }
    return Kind::Other;
}

Result<std::intptr_t> create(const Folder& dir, std::string_view name) {
    const std::string n = TRY(name_of(name));
    const std::filesystem::path path = native(dir, n);
    switch (TRY(kind(dir, n))) {
        case Kind::Missing: break;
        case Kind::Folder: return fail(std::make_error_code(std::errc::is_a_directory).message());
        case Kind::Other: return fail("not a regular file");
        case Kind::File:
        case Kind::Link: TRY_VOID(links::remove_entry(path)); break;
    }
    // A new file only, and a reparse point that appeared meanwhile counts as there, not as its target.
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(error_text(GetLastError()));
    if (Result<void> inside = made_in(dir, h); !inside) {
        // Not ours to keep: deleted through its own handle, wherever it stands.
        FILE_DISPOSITION_INFO gone{TRUE};
        SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone);
        CloseHandle(h);
        return fail(inside.error());
    }
    return reinterpret_cast<std::intptr_t>(h);
}

Result<void> rename(const Folder& dir, std::string_view from, std::string_view to) {
    return disk::replace_file(native(dir, TRY(name_of(from))), native(dir, TRY(name_of(to))));
}

Result<void> remove(const Folder& dir, std::string_view name) {
    return links::remove_entry(native(dir, TRY(name_of(name))));
}

Result<void> remove_tree(const Folder& dir, std::string_view name) {
    const std::string n = TRY(name_of(name));
    const Kind k = TRY(kind(dir, n));
    if (k == Kind::Missing) return {};
    if (k == Kind::Folder) {
        std::vector<std::string> entries;
        {
            const Folder sub = TRY(open_below(dir, n, false));
            WIN32_FIND_DATAW data{};
            const std::filesystem::path pattern = sub.path() / L"*";
            const HANDLE find = FindFirstFileW(pattern.c_str(), &data);
            if (find == INVALID_HANDLE_VALUE) return fail(error_text(GetLastError()));
            do {
                const std::wstring e = data.cFileName;
                if (e != L"." && e != L"..") entries.push_back(disk::path_text(std::filesystem::path(e)));
            } while (FindNextFileW(find, &data));
            const DWORD error = GetLastError();
            FindClose(find);
            if (error != ERROR_NO_MORE_FILES) return fail(error_text(error));
            for (const std::string& e : entries) TRY_VOID(remove_tree(sub, e));
        }
    }
    return links::remove_entry(native(dir, n));
}

Result<std::optional<std::vector<std::uint8_t>>> read(const Folder& dir, std::string_view name) {
    const std::string n = TRY(name_of(name));
    switch (TRY(kind(dir, n))) {
        case Kind::Missing: return std::optional<std::vector<std::uint8_t>>();
        case Kind::Link: return fail(n + " is a link");
        case Kind::Folder:
        case Kind::Other: return fail("not a regular file");
        case Kind::File: break;
    }
    const std::filesystem::path path = native(dir, n);
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(error_text(GetLastError()));
    Result<void> inside = made_in(dir, h);
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[65536];
    DWORD got = 0;
    while (inside) {
        if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) {
            inside = fail(error_text(GetLastError()));
            break;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buf, buf + got);
    }
    CloseHandle(h);
    if (!inside) return fail(inside.error());
    return std::optional<std::vector<std::uint8_t>>(std::move(bytes));
}

#else

// =================================================================================================
// Elsewhere: descriptors of opened folders, every entry reached relative to one
// =================================================================================================

namespace {

std::string error_text(int error) { return std::generic_category().message(error); }

// The folder `name` in `dir`, not followed when it is a link.
int open_sub(int dir, const char* name) {
    return ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

Result<Kind> kind_at(int dir, const std::string& name) {
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return Kind::Missing;
        return fail(error_text(errno));
    }
    if (S_ISLNK(st.st_mode)) return Kind::Link;
    if (S_ISDIR(st.st_mode)) return Kind::Folder;
    if (S_ISREG(st.st_mode)) return Kind::File;
    return Kind::Other;
}

}  // namespace

Folder::Folder(Folder&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Folder::~Folder() {
    if (fd_ >= 0) ::close(fd_);
}

std::intptr_t Folder::native() const { return fd_; }

bool Folder::is_open() const { return fd_ >= 0; }

Result<Folder> open_root(const std::filesystem::path& root, bool make) {
    if (make) {
        std::error_code ec;
        std::filesystem::create_directories(root, ec);
        if (ec) return fail(ec.message());
    }
    Folder f;
    Access::fd(f) = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Access::fd(f) < 0) return fail(error_text(errno));
    Access::path(f) = root;
    return f;
}

Result<Folder> open_below(const Folder& dir, std::string_view rel, bool make) {
    const std::vector<std::string> parts = TRY(parts_of(rel));
    Folder f;
    Access::fd(f) = ::fcntl(Access::fd(dir), F_DUPFD_CLOEXEC, 0);
    if (Access::fd(f) < 0) return fail(error_text(errno));
    Access::path(f) = dir.path();
    std::string way;
    for (const std::string& part : parts) {
        way = joined(way, part);
        int next = open_sub(Access::fd(f), part.c_str());
        if (next < 0 && errno == ENOENT && make) {
            if (::mkdirat(Access::fd(f), part.c_str(), 0777) != 0 && errno != EEXIST)
                return fail(error_text(errno));
            next = open_sub(Access::fd(f), part.c_str());
        }
        // O_NOFOLLOW meets a link as ELOOP, or as ENOTDIR together with O_DIRECTORY: the entry then says
        // which it was. One that is a folder again by then was swapped meanwhile, and is opened again.
        for (int tries = 0; next < 0 && (errno == ENOTDIR || errno == ELOOP); ++tries) {
            const int error = errno;
            const Result<Kind> k = kind_at(Access::fd(f), part);
            if (k && *k == Kind::Link) return fail(way + " is a link");
            if (!k || *k != Kind::Folder || tries == 100) {
                errno = error;
                break;
            }
            next = open_sub(Access::fd(f), part.c_str());
        }
        if (next < 0) return fail(error_text(errno));
        ::close(Access::fd(f));
        Access::fd(f) = next;
        Access::path(f) /= part;
    }
    return f;
}

Result<Kind> kind(const Folder& dir, std::string_view name) { return kind_at(Access::fd(dir), TRY(name_of(name))); }

Result<std::intptr_t> create(const Folder& dir, std::string_view name) {
    const std::string n = TRY(name_of(name));
    const int at = Access::fd(dir);
    // A device's entry is never removed: the name the caller gives may be one that the whole system uses.
    struct stat st {};
    if (::fstatat(at, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) return fail(error_text(EISDIR));
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return fail("not a regular file");
        if (::unlinkat(at, n.c_str(), 0) != 0 && errno != ENOENT) return fail(error_text(errno));
    }
    // A new file only: whatever was put there meanwhile makes this fail instead of being written through.
    const int fd = ::openat(at, n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return fail(error_text(errno));
    return fd;
}

Result<void> rename(const Folder& dir, std::string_view from, std::string_view to) {
    const std::string f = TRY(name_of(from));
    const std::string t = TRY(name_of(to));
    if (::renameat(Access::fd(dir), f.c_str(), Access::fd(dir), t.c_str()) != 0) return fail(error_text(errno));
    return {};
}

Result<void> remove(const Folder& dir, std::string_view name) {
    const std::string n = TRY(name_of(name));
    const Kind k = TRY(kind_at(Access::fd(dir), n));
    if (k == Kind::Missing) return fail(error_text(ENOENT));
    if (::unlinkat(Access::fd(dir), n.c_str(), k == Kind::Folder ? AT_REMOVEDIR : 0) != 0) return fail(error_text(errno));
    return {};
}

Result<void> remove_tree(const Folder& dir, std::string_view name) {
    const std::string n = TRY(name_of(name));
    const Kind k = TRY(kind_at(Access::fd(dir), n));
    if (k == Kind::Missing) return {};
    if (k == Kind::Folder) {
        const Folder sub = TRY(open_below(dir, n, false));
        const int listed = ::fcntl(Access::fd(sub), F_DUPFD_CLOEXEC, 0);
        if (listed < 0) return fail(error_text(errno));
        DIR* d = ::fdopendir(listed);
        if (!d) {
            const int error = errno;
            ::close(listed);
            return fail(error_text(error));
        }
        std::vector<std::string> entries;
        errno = 0;
        while (const dirent* e = ::readdir(d)) {
            const std::string_view en = e->d_name;
            if (en != "." && en != "..") entries.emplace_back(en);
        }
        const int error = errno;
        ::closedir(d);
        if (error != 0) return fail(error_text(error));
        for (const std::string& e : entries) TRY_VOID(remove_tree(sub, e));
    }
    if (::unlinkat(Access::fd(dir), n.c_str(), k == Kind::Folder ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT)
        return fail(error_text(errno));
    return {};
}

Result<std::optional<std::vector<std::uint8_t>>> read(const Folder& dir, std::string_view name) {
    const std::string n = TRY(name_of(name));
    // Not blocking: a pipe put at the name meanwhile is refused below instead of waited on.
    const int fd = ::openat(Access::fd(dir), n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return std::optional<std::vector<std::uint8_t>>();
        const Result<Kind> k = kind_at(Access::fd(dir), n);
        if (k && *k == Kind::Link) return fail(n + " is a link");
        return fail(error_text(error));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return fail(error_text(error));
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buf, buf + got);
    }
    ::close(fd);
    return std::optional<std::vector<std::uint8_t>>(std::move(bytes));
}

#endif

}  // namespace confined
