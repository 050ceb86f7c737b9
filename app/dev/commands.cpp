// commands: the dispatch of the developer commands (see the header).
#include "app/dev/commands.hpp"

#include <cstdio>
#include <system_error>

#include "app/dev/dump.hpp"
#include "app/dev/outfile.hpp"
#include "app/dev/preview.hpp"

namespace commands {

using cli::DevCommand;

// Failures are handed up unprinted; `dispatch` adds the prefix and writes the message.
Result<void> run(DevCommand c, paint::View& view, const std::filesystem::path& dir) {
    // Nothing is written through a link below the folder the developer named (which may be one).
    const outfile::Root root(dir);
    switch (c) {
        case DevCommand::GroundSheets:
            // The folder has to exist before the sheets are written, and a failure to make it ends
            // the command here.
            TRY_VOID(outfile::make_dirs(dir));
            return preview::ground_frames(view, dir);
        case DevCommand::PunchReachW:
            // The weights are drawn only once the reach run has succeeded; if it fails, its error
            // is the result and the second step is skipped.
            TRY_VOID(preview::punch_reach_run(view, dir, true));
            return preview::punch_weights(view, dir);
        case DevCommand::PunchReach: return preview::punch_reach_run(view, dir, false);
        case DevCommand::GemSheets: return preview::gem_frames(view, dir);
        case DevCommand::WeaponFrames: return preview::weapon_frames(view, dir);
        case DevCommand::GrenadeFrames: return preview::grenade_frames(view, dir);
        case DevCommand::KiGifs: return preview::ki_frames(view, dir);
        case DevCommand::TrickySheets: return preview::tricky_frames(view, dir);
        case DevCommand::GlowSheets: return preview::glow_frames(view, dir);
        case DevCommand::AnimSheets: return preview::sheets_only(view, dir);
        case DevCommand::Anim: return preview::run(view, dir);
        case DevCommand::DumpWindow: return dump::dump_window(view, dir);
        case DevCommand::DumpPosition: return dump::dump_position(view, dir);
        case DevCommand::DumpPrestige: return dump::dump_prestige(view, dir);
        case DevCommand::DumpSwords2: return dump::dump_swords2(view, dir);
        case DevCommand::DumpTweaks: return dump::dump_tweaks(view, dir);
        case DevCommand::DumpMelee: return dump::dump_melee(view, dir);
        case DevCommand::DumpEnemies: return dump::dump_enemies(view, dir);
        case DevCommand::DumpOutfits: return dump::dump_outfits(view, dir);
        case DevCommand::DumpPlatforms: return dump::dump_platforms(view, dir);
        case DevCommand::DumpItems:
        case DevCommand::Dump: {
            // Made here with any failure ignored: the item dump makes it again and reports a failure;
            // the full dump fails at its first file.
            std::error_code ec;
            std::filesystem::create_directories(dir, ec);
            // Both commands share the attempt to make the folder and part only here.
            return c == DevCommand::Dump ? dump::dump_frames(view, dir) : dump::dump_items(view, dir);
        }
    }
    // Every case above returns, so this is reached only by a value that matches none of them.
    return fail("unknown developer command");
}

int dispatch(DevCommand c, art::Assets assets, const std::filesystem::path& dir) {
    // The command's number is used as the index, so the table has to list the commands in the
    // order of the enum.
    const std::string_view prefix = cli::DEV_COMMANDS[static_cast<std::size_t>(c)].prefix;
    // The view takes over the assets, which arrive by value, and has to outlive the command that
    // paints with it.
    paint::View view = paint::View::create(std::move(assets));
    if (Result<void> r = run(c, view, dir); !r) {
        // A string view need not end in a zero byte, so its length is passed along; `%.*s` expects
        // that length as an int.
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(prefix.size()), prefix.data(), r.error().c_str());
        return 1;
    }
    return 0;
}

}  // namespace commands
