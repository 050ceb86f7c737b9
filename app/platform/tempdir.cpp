// tempdir: see tempdir.hpp.
#include "app/platform/tempdir.hpp"

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include "app/platform/windows.hpp"
#else
#include <stdlib.h>
#include <unistd.h>
#endif

namespace tempdir {

#ifdef _WIN32

std::uint64_t process_id() { return GetCurrentProcessId(); }

Result<std::filesystem::path> make_private(std::string_view prefix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return fail(ec.message());
    static constexpr char DIGITS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    DWORD last = 0;
    // Only a name already in use is worth another try; any other error, such as a denied access,
    // would come again and ends the loop.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(prefix);
        // The array's size counts its terminating null, so 37 - 1 leaves 36 characters to pick
        // from and about 2.2 billion names for six places.
        for (int i = 0; i < 6; ++i) name += DIGITS[rd() % (sizeof DIGITS - 1)];
        const std::filesystem::path path = base / std::filesystem::path(std::u8string(name.begin(), name.end()));
        // Fails when anything of that name exists: the folder is always a new one.
        if (CreateDirectoryW(path.c_str(), nullptr)) return path;
        last = GetLastError();
        if (last != ERROR_ALREADY_EXISTS) break;
    }
    // Holds the error of the last attempt, which is ERROR_ALREADY_EXISTS when all 100 names were
    // in use.
    return fail(std::system_category().message(static_cast<int>(last)));
}

#else

std::uint64_t process_id() { return static_cast<std::uint64_t>(getpid()); }

Result<std::filesystem::path> make_private(std::string_view prefix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return fail(ec.message());
    // mkdtemp needs the six X's at the very end: the prefix "ed-" under /tmp gives
    // "/tmp/ed-XXXXXX".
    std::string templ = (base / std::string(prefix)).string() + "XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it gets a writable copy ended by a null, and
    // the path is read back from it.
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return fail(std::strerror(errno));
    return std::filesystem::path(buffer.data());
}

#endif

}  // namespace tempdir
