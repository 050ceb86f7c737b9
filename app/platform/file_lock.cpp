// file_lock: a lock on a file that the system releases with its holder (see file_lock.hpp).
#include "app/platform/file_lock.hpp"

#include <string>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include "app/platform/windows.hpp"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace file_lock {

namespace {

Taken failed(std::string why) {
    Taken t;
    t.error = std::move(why);
    return t;
}

Taken failed(int code) { return failed(std::system_category().message(code)); }

constexpr const char* NOT_A_FILE = "not a regular file";

Taken not_a_file() { return {Outcome::NotAFile, {}, NOT_A_FILE}; }

}  // namespace

Lock::Lock(Lock&& other) noexcept : handle_(std::exchange(other.handle_, NONE)) {}

Lock& Lock::operator=(Lock&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, NONE);
    }
    return *this;
}

Lock::~Lock() { release(); }

#ifdef _WIN32

void Lock::release() {
    // Closing the handle ends its lock.
    if (handle_ != NONE) CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = NONE;
}

// Whether what stands at `file` (not followed) is a folder or a reparse point, a link or junction among them.
bool folder_or_link_at(const std::filesystem::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0;
}

Taken take(const std::filesystem::path& file) {
    if (folder_or_link_at(file)) return not_a_file();
    // Others may open the file to read or write it, never to delete it while it is held. A handle of this
    // kind is not inherited. A reparse point made meanwhile is opened as itself and refused below.
    const HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (folder_or_link_at(file)) return not_a_file();
        return failed(static_cast<int>(code));
    }
    Lock lock(reinterpret_cast<std::intptr_t>(h));
    if (GetFileType(h) != FILE_TYPE_DISK) return not_a_file();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) return failed(static_cast<int>(GetLastError()));
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) return not_a_file();
    OVERLAPPED at{};  // the first byte, which need not exist
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD code = GetLastError();
        if (code == ERROR_LOCK_VIOLATION) return {Outcome::Busy, {}, {}};
        return failed(static_cast<int>(code));
    }
    return {Outcome::Held, std::move(lock), {}};
}

#else

void Lock::release() {
    // Closing the descriptor ends its lock.
    if (handle_ != NONE) ::close(static_cast<int>(handle_));
    handle_ = NONE;
}

// Whether something other than a regular file stands at `file` (not followed).
bool other_than_a_file_at(const std::filesystem::path& file) {
    struct stat st{};
    return ::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

Taken take(const std::filesystem::path& file) {
    // A folder, a link, a pipe or a device is refused before it is opened; what is put there meanwhile
    // is refused by the open (a link) or after it (the rest).
    if (other_than_a_file_at(file)) return not_a_file();
    // Opened for writing where it may be: on NFS the kernel lends flock to a byte-range lock, and an
    // exclusive one needs a file open for writing. A lock file or a mount that is read-only is opened for
    // reading, which serves everywhere else. O_NONBLOCK keeps a pipe put there from blocking the open,
    // O_NOCTTY a terminal from becoming the game's.
    constexpr int FLAGS = O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(file.c_str(), O_RDWR | FLAGS, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(file.c_str(), O_RDONLY | FLAGS, 0644);
    if (fd < 0) {
        const int error = errno;
        if (other_than_a_file_at(file)) return not_a_file();
        return failed(error);
    }
    Lock lock(fd);
    struct stat st{};
    if (::fstat(fd, &st) != 0) return failed(errno);
    if (!S_ISREG(st.st_mode)) return not_a_file();
    int r = 0;
    do r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        if (errno == EWOULDBLOCK) return {Outcome::Busy, {}, {}};
        return failed(errno);
    }
    return {Outcome::Held, std::move(lock), {}};
}

#endif

}  // namespace file_lock
