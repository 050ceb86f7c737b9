/*
 * Carries out the steps of a save with the operating system's own calls, in one form for Windows
 * and one for POSIX, chosen at compile time. A disk gets an open handle or descriptor from
 * `confined` and wraps it in a writer, which owns it from then on. A caller repeats the write
 * until all bytes are taken, then syncs, closes and replaces, in that order, so that the new name
 * never stands for data still unflushed. The disks keep no state; a writer's handle is its only
 * state.
 */
#include "app/platform/files.hpp"

#include <algorithm>
#include <system_error>


#ifdef _WIN32
#include "app/platform/windows.hpp"
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace files {

namespace {

#ifdef _WIN32

// Must run directly after the failed call, since a later system call may overwrite the thread's
// error code.
std::string last_error() { return std::error_code(static_cast<int>(GetLastError()), std::system_category()).message(); }

class WinWriter final : public Writer {
public:
    explicit WinWriter(HANDLE h) : h_(h) {}
    ~WinWriter() override {
        // After close() the handle is INVALID_HANDLE_VALUE, so it is not closed twice.
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    Result<std::size_t> write(std::span<const std::uint8_t> bytes) override {
        // WriteFile counts in 32 bits: a span of 4 GiB cast straight to DWORD would become 0.
        // Capped, it writes at most 1 GiB, and the caller goes on from the returned count.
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
        // Cleared before the result is known, so that the destructor leaves the handle alone even
        // when closing fails.
        h_ = INVALID_HANDLE_VALUE;
        if (!CloseHandle(h)) return fail(last_error());
        return {};
    }

private:
    HANDLE h_;
};

class WinDisk final : public Disk {
public:
    Result<std::unique_ptr<Writer>> create(const confined::Folder& dir, const std::string& name) override {
        const std::intptr_t h = TRY(confined::create(dir, name));
        return std::unique_ptr<Writer>(std::make_unique<WinWriter>(reinterpret_cast<HANDLE>(h)));
    }
    Result<void> replace(const confined::Folder& dir, const std::string& from, const std::string& to) override {
        return confined::rename(dir, from, to);
    }
    // A failure is not reported (see the interface).
    void remove(const confined::Folder& dir, const std::string& name) override { (void)confined::remove(dir, name); }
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
        // Only a write interrupted before it took any byte is repeated here; a short count goes
        // back to the caller.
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
        // Given up before the call: Linux frees the descriptor even when close reports an error,
        // and another thread may already have been given the same number.
        fd_ = -1;
        if (::close(fd) != 0) return fail(errno_text(errno));
        return {};
    }

private:
    int fd_;
};

class PosixDisk final : public Disk {
public:
    Result<std::unique_ptr<Writer>> create(const confined::Folder& dir, const std::string& name) override {
        const std::intptr_t fd = TRY(confined::create(dir, name));
        return std::unique_ptr<Writer>(std::make_unique<PosixWriter>(static_cast<int>(fd)));
    }
    Result<void> replace(const confined::Folder& dir, const std::string& from, const std::string& to) override {
        return confined::rename(dir, from, to);
    }
    // A failure is not reported (see the interface).
    void remove(const confined::Folder& dir, const std::string& name) override { (void)confined::remove(dir, name); }
};

#endif

}  // namespace

// Made at the first call and shared by all callers until the program ends.
Disk& system_disk() {
#ifdef _WIN32
    static WinDisk disk;
#else
    static PosixDisk disk;
#endif
    return disk;
}

}  // namespace files
