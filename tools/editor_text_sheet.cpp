// editor_text_sheet: draws every text of the editor's catalogs as the editor's canvas draws it, one PNG per
// language, so that the translations and their glyphs are reviewed as the editor shows them. A developer
// tool, built for the host only.
//
//   editor_text_sheet OUTDIR [--assets DIR] [--scale N] [CODE...]
//
// Writes OUTDIR/editor-texts-{code}.png for every language (or the given ones). One row per place of the
// key list: the key, then the text with its placeholders filled as they are measured, on a band as wide
// as the room of that place; the band is red where the text does not fit. A wrapped place gives one row
// per line. Placeholders are filled as the key list measures them (an id with the longest there may be,
// 24 bytes); a place that the editor cuts with the cut mark shows the text cut so, on a brown band when
// it had to be cut. Wide characters come from the glyph file "fonts/unifont-8x8.bin" under the asset
// folder (default: the source tree's assets); the sheet is enlarged N times (default 2).
//
// Ends with status 1 when a text runs over its room without a cut mark in any language drawn.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/assets/font.hpp"
#include "app/assets/i18n.hpp"
#include "app/assets/png.hpp"
#include "app/toolkit/canvas.hpp"
#include "app/toolkit/panel.hpp"
#include "app/toolkit/text_keys.hpp"
#include "app/toolkit/ui.hpp"
#include "sim/profile/profile.hpp"

namespace {

namespace fs = std::filesystem;
namespace tk = editor::text_keys;
using editor::ui::Canvas;
using editor::ui::Rect;

constexpr int ROW = 10;
constexpr int KEY_X = 4;
constexpr int TEXT_X = 140;  // after the longest key
constexpr int WIDTH = TEXT_X + 584;

constexpr std::uint32_t BACKGROUND = 0xFF26201E;  // the editor's canvas
constexpr std::uint32_t ROOM = 0xFF3C302C;
constexpr std::uint32_t OVERFLOW = 0xFF2828B4;
constexpr std::uint32_t CUT = 0xFF284A6E;  // cut to its room, with the mark
constexpr std::uint32_t KEY = 0xFFA0928C;  // the editor's dim text
constexpr std::uint32_t TEXT = 0xFFEEE8E6;  // the editor's light text
constexpr std::uint32_t HEADING = 0xFFFF9D4F;

using editor::wrap;

struct Line {
    std::string key;  // empty on a wrapped place's later lines
    std::string text;
    int room;
    bool fits;  // within its room, or cut to it with the mark
    bool cut;   // drawn cut with the mark
};

std::vector<Line> lines_of(const i18n::Catalog& catalog) {
    std::vector<Line> out;
    for (const tk::Place& p : tk::PLACES) {
        const auto it = catalog.find(p.key);
        const std::string text = tk::sample(p, it == catalog.end() ? std::string_view("(missing)") : it->second);
        const bool fits = tk::fits(p, text);
        if (p.lines > 1) {
            const std::vector<std::string> lines = wrap(text, p.room);
            for (std::size_t i = 0; i < lines.size(); ++i)
                out.push_back({i == 0 ? std::string(p.key) : "", lines[i], p.room, fits, false});
        } else if (p.cut) {
            const std::string shown = editor::ui::fit_end(text, p.room);
            out.push_back({std::string(p.key), shown, p.room, fits, shown != text});
        } else {
            out.push_back({std::string(p.key), text, p.room, fits, false});
        }
    }
    return out;
}

std::vector<std::uint8_t> enlarged(const Canvas& c, int n) {
    std::vector<std::uint8_t> out(c.pixels.size() * n * n);
    const std::size_t w = static_cast<std::size_t>(c.width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(c.height) * n; ++y)
        for (std::size_t x = 0; x < w * n; ++x)
            for (std::size_t k = 0; k < 4; ++k) out[(y * w * n + x) * 4 + k] = c.pixels[((y / n) * w + x / n) * 4 + k];
    return out;
}

constexpr const char* USAGE = "usage: editor_text_sheet OUTDIR [--assets DIR] [--scale N] [CODE...]\n";

int usage() {
    std::fputs(USAGE, stderr);
    return 2;
}

// -h or --help anywhere among the arguments.
bool asks_for_help(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (const std::string_view a = argv[i]; a == "-h" || a == "--help") return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (asks_for_help(argc, argv)) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc < 2) return usage();
    if (argv[1][0] == '-') {
        std::fprintf(stderr, "editor_text_sheet: the output folder comes first and does not start with \"-\": %s\n", argv[1]);
        return usage();
    }
    const fs::path out_dir = argv[1];
    fs::path assets = TAVVIK_TREE_ASSETS;
    int scale = 2;
    std::vector<profile::Lang> langs;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else if (arg == "--scale" && i + 1 < argc) {
            scale = std::atoi(argv[++i]);
            if (scale < 1 || scale > 8) return usage();
        } else if (auto lang = profile::lang_from_code(arg)) {
            langs.push_back(*lang);
        } else {
            std::fprintf(stderr, "editor_text_sheet: unknown language or option %s\n", argv[i]);
            return usage();
        }
    }
    if (langs.empty())
        for (std::size_t i = 0; i < profile::LANG_COUNT; ++i) langs.push_back(static_cast<profile::Lang>(i));

    if (auto r = font::load_unifont(assets / "fonts" / "unifont-8x8.bin"); !r)
        std::fprintf(stderr, "editor_text_sheet: %s (wide characters are drawn as outlines)\n", r.error().c_str());
    std::error_code ec;
    if (fs::create_directories(out_dir, ec); ec) {
        std::fprintf(stderr, "editor_text_sheet: %s: %s\n", out_dir.string().c_str(), ec.message().c_str());
        return 1;
    }

    int failures = 0;
    for (profile::Lang lang : langs) {
        const std::string code(profile::code(lang));
        auto catalog = i18n::read_catalog(assets / "i18n" / "editor" / (code + ".nota"));
        if (!catalog) {
            std::fprintf(stderr, "editor_text_sheet: %s\n", catalog.error().c_str());
            ++failures;
            continue;
        }
        const std::vector<Line> lines = lines_of(*catalog);
        Canvas sheet(WIDTH, static_cast<int>(lines.size() + 2) * ROW + 4);
        sheet.fill({0, 0, sheet.width, sheet.height}, BACKGROUND);
        sheet.text(KEY_X, 4, "editor texts: " + code, HEADING);
        int over = 0;
        for (std::size_t r = 0; r < lines.size(); ++r) {
            const Line& line = lines[r];
            const int y = 4 + static_cast<int>(r + 2) * ROW;
            sheet.text(KEY_X, y, line.key, KEY);
            sheet.fill(Rect{TEXT_X - 1, y - 1, line.room + 2, ROW - 1}, !line.fits ? OVERFLOW : line.cut ? CUT : ROOM);
            sheet.text(TEXT_X, y, line.text, TEXT);
            if (!line.fits) {
                ++over;
                std::fprintf(stderr, "%s: %s over its room of %d: %s\n", code.c_str(), line.key.c_str(), line.room,
                             line.text.c_str());
            }
        }
        const fs::path path = out_dir / ("editor-texts-" + code + ".png");
        if (auto r = png::write_rgba(path, enlarged(sheet, scale), sheet.width * scale, sheet.height * scale); !r) {
            std::fprintf(stderr, "editor_text_sheet: %s\n", r.error().c_str());
            ++failures;
            continue;
        }
        std::printf("%s: %zu rows, %d over their room\n", path.string().c_str(), lines.size(), over);
        if (over > 0) {
            for (const Line& line : lines)
                if (!line.fits && !line.key.empty())
                    std::fprintf(stderr, "editor_text_sheet: %s %s: \"%s\" runs over its %d px without a cut mark\n",
                                 code.c_str(), line.key.c_str(), line.text.c_str(), line.room);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
