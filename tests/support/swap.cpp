// Test support: see swap.hpp.
#include "tests/support/swap.hpp"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif

#include "tests/support/files.hpp"

namespace fs = std::filesystem;

namespace test_support {

#ifdef _WIN32

namespace {

// Has to be called straight after the failing call, as a later Windows call may change the code it
// reads.
std::string last_error() { return std::system_category().message(static_cast<int>(GetLastError())); }

// A junction: a mount point reparse point on an empty folder, as the system's own tools make one.
bool make_junction(const fs::path& target, const fs::path& link, std::string& why) {
    if (!CreateDirectoryW(link.c_str(), nullptr)) {
        why = "the junction's folder: " + last_error();
        return false;
    }
    // Backup semantics is what lets CreateFileW open a folder, and the reparse flag opens the
    // folder itself instead of following it.
    const HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        why = "the junction's folder: " + last_error();
        RemoveDirectoryW(link.c_str());
        return false;
    }
    const std::wstring substitute = L"\\??\\" + fs::absolute(target).wstring();
    const std::wstring print = fs::absolute(target).wstring();
    const std::size_t sub_bytes = substitute.size() * sizeof(wchar_t), print_bytes = print.size() * sizeof(wchar_t);
    // ReparseTag, ReparseDataLength, Reserved; then the mount point's four offsets and its path buffer.
    std::vector<std::uint8_t> buf(8 + 8 + sub_bytes + 2 + print_bytes + 2, 0);
    auto put16 = [&](std::size_t at, std::size_t v) {
        buf[at] = static_cast<std::uint8_t>(v);
        buf[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::copy_n(reinterpret_cast<const std::uint8_t*>(&tag), 4, buf.begin());
    // The length leaves out the 8 header bytes. With the names above the buffer has 8 + 8 + 16 + 2
    // + 8 + 2 = 44 bytes, and 36 goes in here.
    put16(4, buf.size() - 8);
    put16(8, 0);
    put16(10, sub_bytes);
    // Offsets count from the start of the path buffer. The print name follows the substitute and
    // its two-byte terminator, at 18 in the example; neither length counts a terminator.
    put16(12, sub_bytes + 2);
    put16(14, print_bytes);
    std::copy_n(reinterpret_cast<const std::uint8_t*>(substitute.data()), sub_bytes, buf.begin() + 16);
    std::copy_n(reinterpret_cast<const std::uint8_t*>(print.data()), print_bytes, buf.begin() + 16 + sub_bytes + 2);
    DWORD got = 0;
    const bool set = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buf.data(), static_cast<DWORD>(buf.size()), nullptr, 0,
                                     &got, nullptr);
    // The reason is read before CloseHandle, which could change it. The folder is removed after
    // the close, since the handle shares nothing and would block the removal.
    if (!set) why = "a junction: " + last_error();
    CloseHandle(h);
    if (!set) RemoveDirectoryW(link.c_str());
    return set;
}

}  // namespace

// Tries a symbolic link, then a junction; each must show as a reparse point on disk before it
// counts. When both fail, `why` holds both reasons.
bool make_folder_link(const fs::path& target, const fs::path& link, std::string& why) {
    if (CreateSymbolicLinkW(link.c_str(), fs::absolute(target).c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        const DWORD attrs = GetFileAttributesW(link.c_str());
        if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
        RemoveDirectoryW(link.c_str());
        DeleteFileW(link.c_str());
    }
    std::string symlink_why = "a symbolic link: " + last_error();
    if (make_junction(target, link, why)) {
        const DWORD attrs = GetFileAttributesW(link.c_str());
        if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
        RemoveDirectoryW(link.c_str());
        why = "a junction that shows as no reparse point";
    }
    why = symlink_why + "; " + why;
    return false;
}

#else

bool make_folder_link(const fs::path& target, const fs::path& link, std::string& why) {
    std::error_code ec;
    fs::create_directory_symlink(target, link, ec);
    if (ec) why = ec.message();
    return !ec;
}

#endif

// Tries one swap there and back on the calling thread and starts the worker last. When the link or
// the trial fails, ok_ stays false and no thread runs; next() then returns at once and stop() has
// nothing to join.
Swapper::Swapper(fs::path folder, fs::path outside, std::size_t rounds)
    : folder_(std::move(folder)), rounds_(rounds) {
    // Both names are siblings of the folder: "a/b" gives "a/b.link" and "a/b.away", so the renames
    // stay within one parent.
    link_ = folder_.parent_path() / (folder_.filename().native() + fs::path(".link").native());
    away_ = folder_.parent_path() / (folder_.filename().native() + fs::path(".away").native());
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (!make_folder_link(outside, link_, why_)) return;
    // One swap there and back, to see that this system does it.
    if (!swap_once() || !swap_once()) {
        why_ = "the swap does not work here";
        return;
    }
    ok_ = true;
    thread_ = std::thread([this] {
        // rounds_ bounds the tries, not the swaps: with 10 rounds and 3 refused, swaps_ ends at 7.
        // The two trial swaps are not counted.
        for (std::size_t i = 0; i < rounds_ && !stopping_.load(); ++i) {
            if (swap_once()) ++swaps_;
        }
        done_.store(true);
    });
}

#ifdef _WIN32

// Folder aside, link in its place, and back: a step refused (a folder held open by a writer cannot be
// renamed) is tried again in a later round.
bool Swapper::swap_once() {
    // swapped_ needs no lock: the constructor uses it before the thread starts, the thread while
    // it runs, and stop() after the join.
    if (!swapped_) {
        if (!MoveFileExW(folder_.c_str(), away_.c_str(), 0)) return false;
        if (!MoveFileExW(link_.c_str(), folder_.c_str(), 0)) {
            // Undoes the first rename so that the folder's name does not stay empty.
            MoveFileExW(away_.c_str(), folder_.c_str(), 0);
            return false;
        }
        swapped_ = true;
        return true;
    }
    if (!MoveFileExW(folder_.c_str(), link_.c_str(), 0)) return false;
    if (!MoveFileExW(away_.c_str(), folder_.c_str(), 0)) {
        MoveFileExW(link_.c_str(), folder_.c_str(), 0);
        return false;
    }
    swapped_ = false;
    return true;
}

#else

// The folder and the link change places in one step: the name never stands empty.
bool Swapper::swap_once() {
    // The same call serves both directions, so the flag just flips.
    if (::renameat2(AT_FDCWD, folder_.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE) != 0) return false;
    swapped_ = !swapped_;
    return true;
}

#endif

void Swapper::next() {
    const std::size_t seen = swaps_.load();
    while (ok_ && !done_.load() && swaps_.load() == seen) std::this_thread::yield();
}

std::size_t Swapper::stop() {
    // The flag comes before the join, or the thread would first run out its rounds. A second call,
    // as from the destructor after an explicit stop(), finds nothing to join.
    stopping_.store(true);
    if (thread_.joinable()) thread_.join();
    for (int i = 0; swapped_ && i < 1000; ++i) swap_once();
    std::error_code ec;
    // While swapped, the link's name can hold the real folder, so it is removed only after the way
    // back worked.
    if (!swapped_) {
#ifdef _WIN32
        RemoveDirectoryW(link_.c_str());
        DeleteFileW(link_.c_str());
#else
        fs::remove(link_, ec);
#endif
    }
    return swaps_;
}

Swapper::~Swapper() { stop(); }

std::string tree_of(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    // An error ends the walk and keeps what was gathered, so a missing folder gives empty text.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec))
        out.push_back(utf8(fs::relative(it->path(), folder)) + (it->is_symlink() ? " (link)" : ""));
    std::sort(out.begin(), out.end());
    std::string text;
    for (const std::string& s : out) text += s + "\n";
    return text;
}

}  // namespace test_support
