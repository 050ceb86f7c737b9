// menu_sheet: every page of the in-window menu drawn as the game draws it, one PNG per language, so that
// the layout and the translations are reviewed together. A developer tool, built for the host only.
//
//   menu_sheet OUTDIR [--assets DIR] [--scale N] [CODE...]
//
// Writes OUTDIR/menu-{code}.png for each given language (default: en de ja ru): a 3 by 3 grid of arena
// frames, left to right and top to bottom the menu, the stats tab, the combos tab (first combo hovered,
// with its move strip), sound, languages, items (a potion hovered, with its detail line), outfits
// (second outfit hovered, with its hint), the prestige confirmation and the position page (custom spot
// on, with the drag bar). The panel is drawn over a plain backdrop from a made-up profile in mid-run;
// the sheet is enlarged N times (default 3).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/assets/art.hpp"
#include "app/menu/menu.hpp"
#include "app/paint/paint.hpp"
#include "app/assets/png.hpp"
#include "sim/profile/profile.hpp"

namespace {

constexpr int COLS = 3, ROWS = 3, GAP = 2;
constexpr std::uint32_t BACKDROP = 0xFF806040;
constexpr std::uint32_t GROUND = 0xFF305838;
constexpr std::uint32_t SHEET = 0xFF101010;

struct Shot {
    std::uint8_t page;
    paint::Hovered hovered;
};

world::World mid_run(profile::Lang lang) {
    profile::Profile p;
    p.options.lang = lang;
    p.coins = 12345678;
    p.best_stage = 12;
    p.upgrades = {200, 14, 9, 3, 0};
    p.potions = 2;
    p.energy_potions = 1;
    world::World w = world::World::create(7, p);
    w.stage = 12;
    const auto outfits = w.outfits();
    if (!outfits.empty()) {
        w.profile.outfits.insert(outfits[0].id);
        w.profile.outfit = outfits[0].id;
    }
    w.position.monitor = "\\\\.\\DISPLAY2";
    return w;
}

int stop(const std::string& message) {
    std::fprintf(stderr, "menu_sheet: %s\n", message.c_str());
    return 1;
}

constexpr const char* USAGE = "usage: menu_sheet OUTDIR [--assets DIR] [--scale N] [CODE...]";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (const std::string_view a = argv[i]; a == "-h" || a == "--help") {
            std::printf("%s\n", USAGE);
            return 0;
        }
    std::filesystem::path out;
    std::filesystem::path root = art::assets_dir();
    int scale = 3;
    std::vector<profile::Lang> langs;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--assets" && i + 1 < argc) {
            root = argv[++i];
        } else if (a == "--scale" && i + 1 < argc) {
            scale = std::atoi(argv[++i]);
            if (scale < 1 || scale > 16) return stop("--scale takes 1 to 16");
        } else if (a.starts_with("-")) {
            return stop("unknown option \"" + std::string(a) + "\" (the output folder does not start with \"-\")\n" + USAGE);
        } else if (out.empty()) {
            out = std::string(a);
        } else if (const auto l = profile::lang_from_code(a)) {
            langs.push_back(*l);
        } else {
            return stop("unknown language code \"" + std::string(a) + "\"");
        }
    }
    if (out.empty()) return stop(USAGE);
    if (langs.empty()) langs = {profile::Lang::En, profile::Lang::De, profile::Lang::Ja, profile::Lang::Ru};
    auto assets = art::load(root);
    if (!assets) return stop(assets.error());
    std::error_code ec;
    if (std::filesystem::create_directories(out, ec); ec) return stop(out.string() + ": " + ec.message());

    const std::vector<Shot> shots = {
        {1, std::nullopt},
        {2, hot::Hot{hot::Kind::BuyUpgrade, 1}},
        {3, hot::Hot{hot::Kind::BuyCombo, 0, 0}},
        {4, hot::Hot{hot::Kind::Volume, 1}},
        {5, hot::Hot{hot::Kind::Language, 3}},
        {6, hot::Hot{hot::Kind::BuyGood, 0, 1}},
        {7, hot::Hot{hot::Kind::Outfit, 0, 1}},
        {8, std::nullopt},
        {9, hot::Hot{hot::Kind::Drag}},
    };
    const int W = COLS * (paint::ARENA_W + GAP) + GAP, H = ROWS * (paint::ARENA_H + GAP) + GAP;
    for (profile::Lang lang : langs) {
        std::vector<std::uint8_t> sheet(static_cast<std::size_t>(W) * H * 4);
        for (std::size_t i = 0; i < sheet.size(); i += 4)
            for (int c = 0; c < 4; ++c) sheet[i + c] = static_cast<std::uint8_t>(SHEET >> (8 * c));
        for (std::size_t s = 0; s < shots.size(); ++s) {
            world::World w = mid_run(lang);
            if (shots[s].page == 9) w.position.custom = true;
            std::vector<std::uint8_t> canvas = paint::arena_canvas();
            paint::rect(canvas, 0, 0, paint::ARENA_W, paint::ARENA_H, BACKDROP);
            paint::rect(canvas, 0, 78, paint::ARENA_W, 12, GROUND);
            const std::vector<std::uint8_t> bytes = w.items_order();
    const std::vector<std::size_t> order(bytes.begin(), bytes.end());
            const paint::MenuView view{*assets, {}, order};
            paint::draw_panel(view, canvas, w, shots[s].page, shots[s].hovered);
            const int x0 = GAP + static_cast<int>(s % COLS) * (paint::ARENA_W + GAP);
            const int y0 = GAP + static_cast<int>(s / COLS) * (paint::ARENA_H + GAP);
            for (int y = 0; y < paint::ARENA_H; ++y)
                for (int x = 0; x < paint::ARENA_W; ++x)
                    for (int c = 0; c < 4; ++c)
                        sheet[(static_cast<std::size_t>(y0 + y) * W + x0 + x) * 4 + c] =
                            canvas[(static_cast<std::size_t>(y) * paint::ARENA_W + x) * 4 + c];
        }
        const std::vector<std::uint8_t> big = paint::scale_nearest_w(sheet, W, scale);
        const std::filesystem::path file = out / ("menu-" + std::string(profile::code(lang)) + ".png");
        if (auto written = png::write_rgba(file, big, static_cast<std::int64_t>(W) * scale,
                                           static_cast<std::int64_t>(H) * scale);
            !written)
            return stop(written.error());
        std::printf("%s\n", file.string().c_str());
    }
    return 0;
}
