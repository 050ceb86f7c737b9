// cli: the program's command line. One executable is the game, the content editor and the developer
// commands; this module reads the arguments into what `main` acts on: the immediate actions (--help,
// --version, --audio-test), the editor's options, the backend name and the folders of the developer
// commands, with the usage and version texts and the editor-name test. Loading assets and running the
// game, the editor or a command is `main`'s.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cli {

// The developer commands, in their order of precedence: when several are given, the first of this
// order runs, whatever their order on the command line.
enum class DevCommand : std::uint8_t {
    GroundSheets, PunchReachW, PunchReach, GemSheets, WeaponFrames, GrenadeFrames, KiGifs, TrickySheets,
    GlowSheets, AnimSheets, Anim, DumpWindow, DumpPosition, DumpPrestige, DumpSwords2, DumpTweaks, DumpMelee,
    DumpEnemies, DumpOutfits, DumpPlatforms, DumpItems, Dump,
};
inline constexpr std::size_t DEV_COMMAND_COUNT = 22;

struct DevCommandInfo {
    std::string_view option;  // "--dump-items"
    std::string_view prefix;  // the prefix of its error message: "dump"
};
inline constexpr std::array<DevCommandInfo, DEV_COMMAND_COUNT> DEV_COMMANDS = {{
    {"--ground-sheets", "ground"}, {"--punch-reach-w", "punch-reach-w"}, {"--punch-reach", "punch-reach"},
    {"--gem-sheets", "gems"},      {"--weapon-frames", "weapons"},       {"--grenade-frames", "grenade"},
    {"--ki-gifs", "ki"},           {"--tricky-sheets", "tricky"},        {"--glow-sheets", "glow"},
    {"--anim-sheets", "anim"},     {"--anim", "anim"},                   {"--dump-window", "dump"},
    {"--dump-position", "dump"},   {"--dump-prestige", "dump"},          {"--dump-swords2", "dump"},
    {"--dump-tweaks", "dump"},     {"--dump-melee", "dump"},             {"--dump-enemies", "dump"},
    {"--dump-outfits", "dump"},    {"--dump-platforms", "dump"},         {"--dump-items", "dump"},
    {"--dump", "dump"},
}};

// What the command line asks for at once, before anything is loaded.
enum class Action : std::uint8_t { Run, Help, Version, AudioTest };

// Everything gathered from the command line.
struct Args {
    Action action = Action::Run;
    std::string backend;  // from TAVVIK_BACKEND, else "auto"; only shown in the window's error message
    bool editor = false;
    bool workshop = false;
    std::optional<std::int32_t> editor_scale;
    std::optional<std::string> editor_open;
    std::optional<std::filesystem::path> editor_shot;
    std::array<std::optional<std::filesystem::path>, DEV_COMMAND_COUNT> dev;

    // Whether the editor runs: under the editor's executable name, with --editor, or with --editor-shot.
    bool editor_mode(bool editor_bin) const { return editor_bin || editor || editor_shot.has_value(); }
    // The developer command that runs: the first given in the order of precedence.
    std::optional<DevCommand> dev_command() const;
};

// Reads the arguments (without the program's name) from left to right. `env_backend` is the value of
// TAVVIK_BACKEND when it is set. Unknown arguments are skipped; an option with a value takes the next
// argument whatever it is, and without one becomes unset again (--backend keeps its name); a later
// value wins; --help, --version and --audio-test end the reading at once.
Args parse(std::span<const std::string> args, std::optional<std::string> env_backend);

// Reads a signed 32-bit decimal number: an optional sign, then digits only.
std::optional<std::int32_t> parse_i32(std::string_view text);

// The usage text and the version line (without the line end), by the executable's name.
std::string_view usage(bool editor_bin);
std::string version_line(bool editor_bin);

// Whether an executable path names the editor: its file stem is "tavvik-editor", ASCII case ignored.
bool is_editor_path(const std::filesystem::path& exe);

}  // namespace cli
