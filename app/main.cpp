// tavvik: the game, the editor and the developer commands in one program. `main` attaches to the
// parent's console, reads the command line (cli) and acts at once on --help, --version and
// --audio-test; then it hands over to the editor, to a developer command or to the game.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/arena_host.hpp"
#include "app/art.hpp"
#include "app/audio.hpp"
#include "app/cli.hpp"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

// [SECTION] The platform's view of the process: arguments as UTF-8 text, the executable's path.
#ifdef _WIN32
std::string utf8_of(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, out.data(), n, nullptr, nullptr);
    return out;
}

std::vector<std::string> arguments(int, char**) {
    std::vector<std::string> out;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return out;
    for (int i = 1; i < count; ++i) out.push_back(utf8_of(wide[i]));
    LocalFree(wide);
    return out;
}

std::optional<std::filesystem::path> executable_path() {
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0 || n >= buffer.size()) return std::nullopt;
    buffer.resize(n);
    return std::filesystem::path(buffer);
}

std::optional<std::string> env_backend() {
    const wchar_t* v = _wgetenv(L"TAVVIK_BACKEND");
    if (!v) return std::nullopt;
    return utf8_of(v);
}
#else
std::vector<std::string> arguments(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }

// The name the program was started under: a link named tavvik-editor to the game's binary is the
// editor, as a copy of it would be.
const char* started_as = nullptr;

std::optional<std::filesystem::path> executable_path() {
    if (started_as && *started_as) return std::filesystem::path(started_as);
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    return p;
}

std::optional<std::string> env_backend() {
    const char* v = std::getenv("TAVVIK_BACKEND");
    if (!v) return std::nullopt;
    return std::string(v);
}
#endif

// Whether the running executable is the editor's.
bool is_editor_bin() {
    const std::optional<std::filesystem::path> exe = executable_path();
    return exe && cli::is_editor_path(*exe);
}

int not_yet(const char* what) {
    std::fprintf(stderr, "%s: not in this build yet\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    AttachConsole(ATTACH_PARENT_PROCESS);
#else
    if (argc > 0) started_as = argv[0];
#endif
    const std::vector<std::string> args = arguments(argc, argv);
    const cli::Args a = cli::parse(args, env_backend());
    const bool editor_bin = is_editor_bin();
    switch (a.action) {
        case cli::Action::Help: std::printf("%s\n", std::string(cli::usage(editor_bin)).c_str()); return 0;
        case cli::Action::Version: std::printf("%s\n", cli::version_line(editor_bin).c_str()); return 0;
        case cli::Action::AudioTest: return audio::run_test(art::assets_dir().string());
        case cli::Action::Run: break;
    }
    if (a.editor_mode(editor_bin)) return not_yet("editor");
    Result<art::Assets> assets = art::load(art::assets_dir());
    if (!assets) {
        std::fprintf(stderr, "assets: %s\n", assets.error().c_str());
        return 1;
    }
    if (const std::optional<cli::DevCommand> c = a.dev_command())
        return not_yet(std::string(cli::DEV_COMMANDS[static_cast<std::size_t>(*c)].prefix).c_str());
    if (Result<void> r = arena_host::run_window(std::move(*assets)); !r) {
        std::fprintf(stderr, "venster: %s (backend %s)\n", r.error().c_str(), a.backend.c_str());
        return 1;
    }
    return 0;
}
