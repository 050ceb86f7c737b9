// tavvik: the game, the editor and the developer commands in one program. `main` attaches to the
// parent's console, reads the command line (cli) and acts at once on --help, --version and
// --audio-test; then it hands over to the editor, to a developer command or to the game, which first
// takes its save folder's lock (save_lock).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/base/disk.hpp"
#include "app/dev/commands.hpp"
#include "app/dev/shot.hpp"
#include "app/host/arena_host.hpp"
#include "app/assets/art.hpp"
#include "app/editor/run.hpp"
#include "app/host/audio.hpp"
#include "app/host/cli.hpp"
#include "app/host/save_lock.hpp"
#include "app/platform/process.hpp"
#include "sim/profile/profile.hpp"

namespace {

// Whether the program was started as the editor's executable.
bool is_editor_bin(int argc, char** argv) {
    const std::optional<std::filesystem::path> exe = process::invoked_path(argc, argv);
    return exe && cli::is_editor_path(*exe);
}

}  // namespace

int main(int argc, char** argv) {
    process::attach_console();
    const std::vector<std::string> args = process::arguments(argc, argv);
    const cli::Args a = cli::parse(args, disk::env_set("TAVVIK_BACKEND"));
    const bool editor_bin = is_editor_bin(argc, argv);
    switch (a.action) {
        case cli::Action::Help: std::printf("%s\n", std::string(cli::usage(editor_bin)).c_str()); return 0;
        case cli::Action::Version: std::printf("%s\n", cli::version_line(editor_bin).c_str()); return 0;
        case cli::Action::AudioTest: return audio::run_test(art::assets_dir().string());
        case cli::Action::Run: break;
    }
    // The scripted editor screenshots run before any asset loading: the editor loads its own.
    if (a.editor_shot) {
        if (Result<void> r = editor::shot::run(*a.editor_shot); !r) {
            std::fprintf(stderr, "editor: %s\n", r.error().c_str());
            return 1;
        }
        return 0;
    }
    if (a.editor_mode(editor_bin)) {
        const bool workshop = editor_bin || a.workshop;
        if (Result<void> r = editor::start(art::assets_dir(), workshop, a.editor_open, editor::start_scale(a.editor_scale));
            !r) {
            std::fprintf(stderr, "editor: %s\n", r.error().c_str());
            return 1;
        }
        return 0;
    }
    // One game per save folder: a second game leaves before it reads or writes anything. The lock is
    // held until the process ends, after the last save.
    const std::optional<cli::DevCommand> command = a.dev_command();
    file_lock::Lock save_held;
    if (!command) {
        Result<file_lock::Lock> held = save_lock::hold(profile::save_path());
        if (!held) {
            std::fprintf(stderr, "tavvik: %s\n", held.error().c_str());
            return 1;
        }
        save_held = std::move(*held);
    }
    Result<art::Assets> assets = art::load(art::assets_dir());
    if (!assets) {
        std::fprintf(stderr, "assets: %s\n", assets.error().c_str());
        return 1;
    }
    if (command) return commands::dispatch(*command, std::move(*assets), *a.dev[static_cast<std::size_t>(*command)]);
    if (Result<void> r = arena_host::run_window(std::move(*assets)); !r) {
        std::fprintf(stderr, "venster: %s (backend %s)\n", r.error().c_str(), a.backend.c_str());
        return 1;
    }
    return 0;
}
