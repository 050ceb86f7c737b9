#include "app/platform/files.hpp"

#include <algorithm>
#include <system_error>

#include "app/platform/links.hpp"
#include "sim/profile/world.hpp"

#ifdef _WIN32
#include "app/platform/windows.hpp"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace files {

namespace {

// Clears the way for a file made afresh at `path`: what stands there (a file, a link of any kind, a
// pipe or socket) is removed as the entry it is, never what a link points at. A folder stays, and the
// file cannot be made; a device stays too, and is refused ("not a regular file"): a name that the
// caller gives may be a device's (/dev/null), and removing that entry would take the device away from
// the whole system. Nothing there, or an entry the system will not describe, is left to the exclusive
// create that follows, which then fails.
Result<void> clear_entry(const std::filesystem::path& path) {
#ifndef _WIN32
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    if (S_ISDIR(st.st_mode)) return fail(std::make_error_code(std::errc::is_a_directory).message());
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return fail("not a regular file");
#else
    const Result<links::EntryKind> kind = links::entry_kind(path);
    if (!kind) return {};
    if (*kind == links::EntryKind::Folder) return fail(std::make_error_code(std::errc::is_a_directory).message());
#endif
    return links::remove_entry(path);
}

#ifdef _WIN32

std::string last_error() { return std::error_code(static_cast<int>(GetLastError()), std::system_category()).message(); }

class WinWriter final : public Writer {
public:
    explicit WinWriter(HANDLE h) : h_(h) {}
    ~WinWriter() override {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    Result<std::size_t> write(std::span<const std::uint8_t> bytes) override {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h_, bytes.data(), chunk, &written, nullptr)) return fail(last_error());
        return static_cast<std::size_t>(written);
    }
    Result<void> sync() override {
        if (!FlushFileBuffers(h_)) return fail(last_error());
        return {};
    }
    Result<void> close() override {
        const HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        if (!CloseHandle(h)) return fail(last_error());
        return {};
    }

private:
    HANDLE h_;
};

class WinDisk final : public Disk {
public:
    Result<std::unique_ptr<Writer>> create(const std::filesystem::path& path) override {
        TRY_VOID(clear_entry(path));
        // A new file only, and a reparse point that appeared meanwhile counts as there, not as its target.
        const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) return fail(last_error());
        return std::unique_ptr<Writer>(std::make_unique<WinWriter>(h));
    }
    Result<void> replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return world::replace_file(from, to);
    }
    void remove(const std::filesystem::path& path) override { DeleteFileW(path.c_str()); }
};

#else

std::string errno_text(int error) { return std::generic_category().message(error); }

class PosixWriter final : public Writer {
public:
    explicit PosixWriter(int fd) : fd_(fd) {}
    ~PosixWriter() override {
        if (fd_ >= 0) ::close(fd_);
    }
    Result<std::size_t> write(std::span<const std::uint8_t> bytes) override {
        for (;;) {
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) return fail(errno_text(errno));
        }
    }
    Result<void> sync() override {
        if (fsync(fd_) != 0) return fail(errno_text(errno));
        return {};
    }
    Result<void> close() override {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) return fail(errno_text(errno));
        return {};
    }

private:
    int fd_;
};

class PosixDisk final : public Disk {
public:
    Result<std::unique_ptr<Writer>> create(const std::filesystem::path& path) override {
        TRY_VOID(clear_entry(path));
        // A new file only: whatever was put there meanwhile makes this fail instead of being written through.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return fail(errno_text(errno));
        return std::unique_ptr<Writer>(std::make_unique<PosixWriter>(fd));
    }
    Result<void> replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
        return world::replace_file(from, to);
    }
    void remove(const std::filesystem::path& path) override { ::unlink(path.c_str()); }
};

#endif

}  // namespace

Disk& system_disk() {
#ifdef _WIN32
    static WinDisk disk;
#else
    static PosixDisk disk;
#endif
    return disk;
}

}  // namespace files
