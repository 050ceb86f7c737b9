// commands: the dispatch of the developer commands (see the header).
#include "app/dev/commands.hpp"

#include <cstdio>
#include <system_error>

#include "app/dev/outfile.hpp"
#include "app/dev/preview.hpp"

namespace commands {

using cli::DevCommand;

bool available(DevCommand c) {
    switch (c) {
        case DevCommand::GroundSheets:
        case DevCommand::AnimSheets:
        case DevCommand::Anim: return true;
        default: return false;
    }
}

Result<void> run(DevCommand c, paint::View& view, const std::filesystem::path& dir) {
    switch (c) {
        case DevCommand::GroundSheets:
            TRY_VOID(outfile::make_dirs(dir));
            return preview::ground_frames(view, dir);
        case DevCommand::AnimSheets: return preview::sheets_only(view, dir);
        case DevCommand::Anim: return preview::run(view, dir);
        case DevCommand::DumpItems:
        case DevCommand::Dump: {
            // Made here with any failure ignored: the command itself reports what it cannot write.
            std::error_code ec;
            std::filesystem::create_directories(dir, ec);
            break;
        }
        default: break;
    }
    return fail("not in this build yet");
}

int dispatch(DevCommand c, art::Assets assets, const std::filesystem::path& dir) {
    const std::string_view prefix = cli::DEV_COMMANDS[static_cast<std::size_t>(c)].prefix;
    if (!available(c)) {
        std::fprintf(stderr, "%.*s: not in this build yet\n", static_cast<int>(prefix.size()), prefix.data());
        return 1;
    }
    paint::View view = paint::View::create(std::move(assets));
    if (Result<void> r = run(c, view, dir); !r) {
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(prefix.size()), prefix.data(), r.error().c_str());
        return 1;
    }
    return 0;
}

}  // namespace commands
