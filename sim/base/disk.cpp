// disk: files and the environment (see disk.hpp). Windows gets its own branch because its rename must
// replace the target and its paths and environment are UTF-16.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "sim/base/utf8.hpp"
#include "sim/base/disk.hpp"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace disk {

namespace {

#ifdef _WIN32
constexpr char SEPARATOR = '\\';
constexpr bool is_separator(char c) { return c == '\\' || c == '/'; }
#else
constexpr char SEPARATOR = '/';
constexpr bool is_separator(char c) { return c == '/'; }
#endif

constexpr std::string_view SHORT_WRITE = "failed to write whole buffer";

#ifdef _WIN32

// UTF-16 to UTF-8; none when the text holds an unpaired surrogate.
std::optional<std::string> to_utf8(std::wstring_view w) {
    if (w.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, w.data(), static_cast<int>(w.size()),
                                      nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, w.data(), static_cast<int>(w.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

// UTF-8 to UTF-16; none when the text is not valid UTF-8.
std::optional<std::wstring> to_utf16(std::string_view s) {
    if (s.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

// The system's text for an error code, as UTF-8, without the trailing line end.
std::string system_message(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string out;
    if (n > 0 && buffer) out = to_utf8(std::wstring_view(buffer, n)).value_or(std::string());
    if (buffer) LocalFree(buffer);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    if (out.empty()) out = "system error " + std::to_string(code);
    return out;
}

std::string last_error() { return system_message(GetLastError()); }

#else

std::string errno_message(int e) { return std::generic_category().message(e); }

#endif

}  // namespace

namespace {

// A name or value as the system holds it, as UTF-8 text: what is not valid Unicode in it (bytes that are
// no UTF-8 on Linux, a lone surrogate on Windows) becomes U+FFFD, so the text is always valid UTF-8.
#ifdef _WIN32
std::string text_of(const std::wstring& w) {
    std::string out;
    for (std::size_t i = 0; i < w.size(); ++i) {
        char32_t c = static_cast<char16_t>(w[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(w[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        utf8::append(out, c);
    }
    return out;
}
#else
std::string text_of(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8::sequence_length(s, i);
        if (n == 0) {
            utf8::append(out, 0xFFFD);
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}
#endif

// An environment variable as the system holds it: bytes on Linux, UTF-16 on Windows; none when unset.
#ifdef _WIN32
std::optional<std::wstring> env_native(const char* name) {
    const std::wstring wname(name, name + std::char_traits<char>::length(name));  // names are ASCII
    const DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);  // the size with its end, 1 when empty
    if (n == 0) return std::nullopt;
    std::wstring value(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(wname.c_str(), value.data(), n);
    if (got >= n) return std::nullopt;  // changed between the two calls
    value.resize(got);
    return value;
}
#else
std::optional<std::string> env_native(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}
#endif

}  // namespace

std::optional<std::string> env_set(const char* name) {
    const auto value = env_native(name);
    if (!value) return std::nullopt;
    return text_of(*value);
}

std::optional<std::string> env_value(const char* name) {
    const auto value = env_native(name);
    if (!value || value->empty()) return std::nullopt;
#ifdef _WIN32
    return to_utf8(*value);
#else
    if (!utf8::valid(*value)) return std::nullopt;
    return *value;
#endif
}

bool is_special_file(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (ec) return false;
    switch (st.type()) {
        case std::filesystem::file_type::regular:
        case std::filesystem::file_type::directory:
        case std::filesystem::file_type::not_found:
        case std::filesystem::file_type::none: return false;
        default: return true;
    }
}

namespace {

// The whole file into a buffer sized from the file (one byte more, to see its end), grown only when the
// file grows while it is read: no second copy.
template <class Buffer>
Result<Buffer> read_whole(const std::filesystem::path& path) {
    const auto system_text = [](int error) { return std::generic_category().message(error); };
    if (is_special_file(path)) return fail("not a regular file");
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (!file) return fail(system_text(errno));
    std::error_code ec;
    const std::uintmax_t hint = std::filesystem::file_size(path, ec);
    // (a size the system cannot tell, or a folder's, starts the buffer small)
    Buffer bytes(ec || hint > (std::uintmax_t{1} << 30) ? std::size_t{4096} : static_cast<std::size_t>(hint) + 1,
                 typename Buffer::value_type{});
    std::size_t filled = 0;
    errno = 0;
    for (;;) {
        filled += std::fread(bytes.data() + filled, 1, bytes.size() - filled, file);
        if (filled < bytes.size() || std::ferror(file)) break;
        bytes.resize(bytes.size() * 2);  // the file grew while it was read
    }
    // NOTE: a folder opens on some systems and fails only here.
    const int error = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(file);
    if (error != 0) return fail(system_text(error));
    bytes.resize(filled);
    return bytes;
}

}  // namespace

Result<std::string> read_file(const std::filesystem::path& path) { return read_whole<std::string>(path); }

Result<std::vector<std::uint8_t>> read_bytes(const std::filesystem::path& path) {
    return read_whole<std::vector<std::uint8_t>>(path);
}

std::string path_text(const std::filesystem::path& path) { return text_of(path.native()); }

std::optional<std::filesystem::path> native_path(std::string_view path) {
    try {
        return std::filesystem::path(std::u8string(path.begin(), path.end()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string join_path(std::string_view base, std::string_view dir, std::string_view file) {
    std::string out(base);
    if (!out.empty() && !is_separator(out.back())) out += SEPARATOR;
    out += dir;
    out += SEPARATOR;
    out += file;
    return out;
}

Result<void> write_atomic(std::string_view path, std::string_view text) {
#ifdef _WIN32
    const std::optional<std::wstring> target = to_utf16(path);
    if (!target) return fail(system_message(ERROR_NO_UNICODE_TRANSLATION));
    const std::filesystem::path native(*target);
#else
    const std::filesystem::path native{std::string(path)};
#endif

    // 1. The parent folders; nothing has been touched when this fails.
    const std::filesystem::path parent = native.parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) return fail(ec.message());
    }

#ifdef _WIN32
    const std::wstring temp = *target + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    const auto give_up = [&](std::string message) -> Result<void> {
        DeleteFileW(temp.c_str());  // a failed removal is not reported
        return fail(std::move(message));
    };

    // A file made afresh: what stands at the temporary name (a leftover, or a link put there) is removed
    // as itself, and a new file is made only where nothing stands, so that the save is never written
    // through a link or a hard link into another file. A folder there stays, and the save is refused
    // with its name; a folder link is removed as the link it is, never what it points at.
    const DWORD standing = GetFileAttributesW(temp.c_str());
    if (standing != INVALID_FILE_ATTRIBUTES && (standing & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if ((standing & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
            return fail(std::string(path) + "." + std::to_string(GetCurrentProcessId()) +
                        ".tmp: " + std::make_error_code(std::errc::is_a_directory).message());
        RemoveDirectoryW(temp.c_str());  // a failed removal is not reported: the exclusive create then fails
    }
    DeleteFileW(temp.c_str());  // a failed removal is not reported
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return give_up(last_error());
    std::size_t done = 0;
    while (done < text.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, text.data() + done, chunk, &written, nullptr)) {
            const std::string message = last_error();
            CloseHandle(file);
            return give_up(message);
        }
        if (written == 0) {
            CloseHandle(file);
            return give_up(std::string(SHORT_WRITE));
        }
        done += written;
    }
    if (!FlushFileBuffers(file)) {
        const std::string message = last_error();
        CloseHandle(file);
        return give_up(message);
    }
    if (!CloseHandle(file)) return give_up(last_error());
    if (Result<void> moved = replace_file(temp, native); !moved) return give_up(moved.error());
    return {};
#else
    const std::string temp = std::string(path) + "." + std::to_string(getpid()) + ".tmp";
    const auto give_up = [&](int error) -> Result<void> {
        unlink(temp.c_str());  // a failed removal is not reported
        return fail(errno_message(error));
    };

    // A file made afresh: what stands at the temporary name (a leftover, a link, a pipe) is removed as
    // itself, and a new file is made only where nothing stands, so that the save is never written through
    // a link or a hard link into another file, nor waits on a pipe for a reader. A folder or a device
    // there stays, and the save is refused with its name: removing a device's entry would take the device
    // from the whole system.
    struct stat standing {};
    if (lstat(temp.c_str(), &standing) == 0) {
        if (S_ISDIR(standing.st_mode)) return fail(temp + ": " + errno_message(EISDIR));
        if (S_ISCHR(standing.st_mode) || S_ISBLK(standing.st_mode)) return fail(temp + ": not a regular file");
    }
    unlink(temp.c_str());  // a failed removal is not reported: the exclusive create then fails
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return give_up(errno);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;  // interrupted: simply repeated
            const int error = errno;
            close(fd);
            return give_up(error);
        }
        if (n == 0) {
            close(fd);
            unlink(temp.c_str());
            return fail(std::string(SHORT_WRITE));
        }
        done += static_cast<std::size_t>(n);
    }
    if (fsync(fd) != 0) {
        const int error = errno;
        close(fd);
        return give_up(error);
    }
    if (close(fd) != 0) return give_up(errno);
    if (Result<void> moved = replace_file(temp, native); !moved) {
        unlink(temp.c_str());  // a failed removal is not reported
        return moved;
    }
    return {};
#endif
}

Result<void> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
    // A reader holding the target for a moment (a backup tool, a virus scanner) makes the replacement
    // fail with a sharing error; it passes once that reader is done: ten tries, about half a second.
    for (DWORD attempt = 0;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 9)
            return fail(system_message(error));
        Sleep(10 * (attempt + 1));
    }
#else
    if (rename(from.c_str(), to.c_str()) != 0) return fail(errno_message(errno));
    return {};
#endif
}

}  // namespace disk
