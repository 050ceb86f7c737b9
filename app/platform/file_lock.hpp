// file_lock: an exclusive hold on a file for as long as this process keeps it, which the system takes
// back when the process ends in any way, a crash or a kill included: a lock never outlives its holder,
// so none is ever left stale.
//
// On Linux the lock is an `flock` on the open file; on Windows a byte-range lock (`LockFileEx`) on a
// handle that others may still open and read, so that a scanner or a backup program looking at the file
// never makes it seem taken. The lock belongs to the open file, not to the process: a second `take` of
// the same file in the same process is refused too. The file's content is never read or written, and
// the open file is not handed to child processes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace file_lock {

struct Taken;
Taken take(const std::filesystem::path& file);

// A held lock, released when dropped; a default one holds nothing.
class Lock {
public:
    Lock() = default;
    Lock(Lock&& other) noexcept;
    Lock& operator=(Lock&& other) noexcept;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock();

    bool held() const { return handle_ != NONE; }

private:
    friend Taken take(const std::filesystem::path& file);
    static constexpr std::intptr_t NONE = -1;  // also Windows' INVALID_HANDLE_VALUE
    explicit Lock(std::intptr_t handle) : handle_(handle) {}
    void release();

    std::intptr_t handle_ = NONE;  // the file descriptor, or the Windows handle
};

enum class Outcome : std::uint8_t {
    Held,    // the lock is this process's now
    Busy,      // another open of the file holds it
    NotAFile,  // something other than a regular file stands at the name (a folder, a link, a pipe, a device)
    Failed,    // no lock could be taken: the file cannot be made or opened
};

struct Taken {
    Outcome outcome = Outcome::Failed;
    Lock lock;          // holds the file when the outcome is Held
    std::string error;  // Failed, NotAFile: the system's text of why (without the path)
};

// Takes the lock on `file` without waiting, making the file (empty) when it is missing; its folder must
// exist. Only a regular file holds the lock: a folder, a link (never followed through, on Windows any
// reparse point), a pipe or a device at `file` gives NotAFile, without being waited on or made a
// controlling terminal.
Taken take(const std::filesystem::path& file);

}  // namespace file_lock
