// cli: reading the command line.
#include "app/host/cli.hpp"

#include <charconv>

#include "app/host/build_info.hpp"

namespace cli {

namespace {

// The options with a value, besides the developer commands.
enum class Valued : std::uint8_t { Backend, EditorScale, EditorOpen, EditorShot };

}  // namespace

// Slots are scanned by index, so the enum, DEV_COMMANDS and `dev` must keep one shared order. With
// both --dump (21) and --anim (10) given, Anim is returned. Only a filled slot is returned, which
// lets `main` dereference the folder unchecked.
std::optional<DevCommand> Args::dev_command() const {
    for (std::size_t i = 0; i < DEV_COMMAND_COUNT; ++i)
        if (dev[i]) return static_cast<DevCommand>(i);
    return std::nullopt;
}

std::optional<std::int32_t> parse_i32(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // An empty text and a lone sign both end here.
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        // Checking after each digit keeps a long digit string from overflowing the 64-bit value.
        // 2147483648 itself passes, because "-2147483648" is valid; the range check after the sign
        // is applied rejects it when positive.
        if (value > std::int64_t{2147483648}) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 2147483647 || value < -2147483648LL) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

Args parse(std::span<const std::string> args, std::optional<std::string> env_backend) {
    Args out;
    out.backend = env_backend ? std::move(*env_backend) : std::string("auto");
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // These act at once: what was read before them has no effect.
        const auto at_once = [](Action action) {
            Args now;
            now.action = action;
            return now;
        };
        if (a == "--help") return at_once(Action::Help);
        if (a == "--version") return at_once(Action::Version);
        if (a == "--audio-test") return at_once(Action::AudioTest);
        if (a == "--editor") {
            out.editor = true;
            continue;
        }
        if (a == "--workshop") {
            out.workshop = true;
            continue;
        }
        const bool has_value = i + 1 < args.size();
        // Null when the option is the last argument. Otherwise it points into `args`, so values
        // are copied out of it below.
        const std::string* value = has_value ? &args[i + 1] : nullptr;
        std::optional<Valued> valued;
        if (a == "--backend") valued = Valued::Backend;
        if (a == "--editor-scale") valued = Valued::EditorScale;
        if (a == "--editor-open") valued = Valued::EditorOpen;
        if (a == "--editor-shot") valued = Valued::EditorShot;
        if (valued) {
            switch (*valued) {
                case Valued::Backend:
                    if (value) out.backend = *value;
                    break;
                // A value that is not a number also leaves the scale unset, and is still consumed.
                case Valued::EditorScale: out.editor_scale = value ? parse_i32(*value) : std::nullopt; break;
                case Valued::EditorOpen:
                    out.editor_open = value ? std::optional<std::string>(*value) : std::nullopt;
                    break;
                case Valued::EditorShot:
                    // Going through u8string makes the path read the bytes as UTF-8 rather than in
                    // the platform's narrow encoding.
                    out.editor_shot = value ? std::optional<std::filesystem::path>(std::u8string(value->begin(), value->end()))
                                            : std::nullopt;
                    break;
            }
            // Steps over the value so it is not read as an option: "--editor-scale --version"
            // leaves the scale unset and does not print the version.
            if (value) ++i;
            continue;
        }
        for (std::size_t c = 0; c < DEV_COMMAND_COUNT; ++c) {
            // The whole argument must match, so "--dump-items" is not taken for "--dump".
            if (a != DEV_COMMANDS[c].option) continue;
            // Repeating a command without a folder clears the earlier one, and the command then
            // does not run.
            out.dev[c] = value ? std::optional<std::filesystem::path>(std::u8string(value->begin(), value->end()))
                               : std::nullopt;
            if (value) ++i;
            break;
        }
    }
    return out;
}

std::string_view usage(bool editor_bin) {
    if (editor_bin) return "tavvik-editor [--version] [--editor-scale N] [--editor-open ID]";
    return "tavvik [--version] [--dump DIR] [--anim DIR] [--backend auto|wayland|x11] [--audio-test] "
           "[--editor [--workshop] [--editor-scale N] [--editor-open ID]] [--editor-shot DIR]";
}

std::string version_line(bool editor_bin) {
    return std::string(editor_bin ? "tavvik-editor " : "tavvik ") + std::string(build_info::version());
}

// The stem drops the last extension, so "Tavvik-Editor.exe" matches. The length test rejects
// longer names such as "tavvik-editor2" and keeps the index below within both texts.
bool is_editor_path(const std::filesystem::path& exe) {
    const std::u8string stem = exe.stem().u8string();
    constexpr std::string_view name = "tavvik-editor";
    if (stem.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = static_cast<char>(stem[i]);
        // Only A to Z are folded, so the result does not depend on the locale.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != name[i]) return false;
    }
    return true;
}

}  // namespace cli
