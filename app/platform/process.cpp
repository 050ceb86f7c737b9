// process: the program's own facts from the operating system (see process.hpp).
#include "sim/base/disk.hpp"
#include "app/platform/process.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include "app/platform/windows.hpp"
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>
#else
#include <pthread.h>
#endif

namespace process {

#ifdef _WIN32

using windows::utf8_of;

// The result of attaching is ignored: without a parent console the program simply runs on.
void attach_console() {
    AttachConsole(ATTACH_PARENT_PROCESS);
    // Printed text goes out byte for byte, "\n" as "\n", as on every other system.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

// Leaves the parameters unused and splits the process's UTF-16 command line instead, since the
// narrow argv is in the system's code page and may have lost characters. Gives an empty list when
// the split fails.
std::vector<std::string> arguments(int, char**) {
    std::vector<std::string> out;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return out;
    for (int i = 1; i < count; ++i) out.push_back(utf8_of(wide[i]));
    // The array and its strings are one block, freed once after the last copy.
    LocalFree(wide);
    return out;
}

// A result equal to the buffer's size means the path was cut off, so the buffer doubles and the
// call is repeated: 260, 520, 1040 and on to 33280 units, the last size tried.
std::optional<std::filesystem::path> executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::nullopt;
        if (n < buffer.size()) {
            // The count leaves out the terminating null, so this trims the string to the path
            // alone.
            buffer.resize(n);
            return std::filesystem::path(buffer);
        }
        if (buffer.size() >= 32768) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<std::filesystem::path> invoked_path(int, char**) { return executable_path(); }

std::vector<std::string> locale_names() {
    // Buffers of LOCALE_NAME_MAX_LENGTH (85) units; a result below 2 names nothing, and a name that is
    // not valid UTF-16 is no candidate.
    std::vector<std::string> out;
    wchar_t ui[85] = {};
    if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), ui, 85, 0) >= 2)
        if (auto name = windows::utf8_strict(ui)) out.push_back(std::move(*name));
    wchar_t user[85] = {};
    if (GetUserDefaultLocaleName(user, 85) >= 2)
        if (auto name = windows::utf8_strict(user)) out.push_back(std::move(*name));
    return out;
}

void name_thread(const char* name) {
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    // Looked up, since older systems lack it.
    const auto set = reinterpret_cast<SetDescription>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (!set) return;
    std::wstring wide(name, name + std::char_traits<char>::length(name));  // names are ASCII
    set(GetCurrentThread(), wide.c_str());
}

// Has to come before the first window is made, as the system settles the scaling by then.
void dpi_aware() { SetProcessDPIAware(); }

#else

void attach_console() {}

// The early return also covers an argc of 0, where argv + 1 would lie past the end of the range.
std::vector<std::string> arguments(int argc, char** argv) {
    if (argc <= 1) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

// The kernel keeps this link to the running binary, so the answer depends neither on argv[0] nor
// on the working folder.
std::optional<std::filesystem::path> executable_path() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || p.empty()) return std::nullopt;
    return p;
}

// argv[0] is taken as it stands, perhaps relative and with links unresolved, since resolving it
// would lose the name used. An argc of 0 or an empty name falls back to the executable.
std::optional<std::filesystem::path> invoked_path(int argc, char** argv) {
    if (argc > 0 && argv[0] && *argv[0]) return std::filesystem::path(argv[0]);
    return executable_path();
}

// Unset variables are skipped and equal values are kept, so the same name may come more than once.
std::vector<std::string> locale_names() {
    std::vector<std::string> out;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (auto value = disk::env_set(var)) out.push_back(std::move(*value));
    return out;
}

// Linux takes at most 15 characters here; a longer name is refused and the thread keeps its old
// one.
void name_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

void dpi_aware() {}

#endif

}  // namespace process
