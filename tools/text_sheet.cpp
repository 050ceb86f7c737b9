// text_sheet: draws every text of the language catalogs with `font::draw` into one PNG, so that the
// translations are reviewed as the game shows them. A developer tool, built for the host only.
//
//   text_sheet OUT.png [--assets DIR] [--scale N] [CODE...]
//
// One column per language (every language when no code is given, else the given ones in that order),
// one row per text of each place of the key list: a place with several values ("Sound On", "Sound Off")
// gives one row per value, and a wrapped text one row per line. Behind each text a band shows the room
// its place allows; the band is red where the text does not fit. Wide characters come from the glyph
// file "fonts/unifont-8x8.bin" under the asset folder (default: the source tree's assets); without it
// they are drawn as cell outlines. The sheet is enlarged N times (default 4).
//
// Ends with status 1 when a text runs over its room: the arena and the menu cut no text with a cut mark.
// (No text of theirs names an id or any other text a user makes: their placeholders are numbers.)
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/assets/font.hpp"
#include "app/assets/i18n.hpp"
#include "app/assets/png.hpp"
#include "app/assets/text_keys.hpp"

namespace {

constexpr int ROW = 10;     // one text line
constexpr int COLUMN = 180; // one language: the widest room and a margin
constexpr int MARGIN = 4;

constexpr std::uint32_t BACKGROUND = 0xFF241820;
constexpr std::uint32_t ROOM = 0xFF3C2C36;
constexpr std::uint32_t OVERFLOW = 0xFF2828B4;
constexpr std::uint32_t TEXT = 0xFFECE4D8;
constexpr std::uint32_t HEADING = 0xFF60C4F0;

struct Sheet {
    int w, h;
    std::vector<std::uint8_t> px;

    Sheet(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width) * height * 4) {
        fill(0, 0, w, h, BACKGROUND);
    }
    void fill(int x, int y, int fw, int fh, std::uint32_t colour) {
        for (int j = std::max(y, 0); j < std::min(y + fh, h); ++j)
            for (int i = std::max(x, 0); i < std::min(x + fw, w); ++i) {
                std::uint8_t* p = &px[(static_cast<std::size_t>(j) * w + i) * 4];
                for (int c = 0; c < 4; ++c) p[c] = static_cast<std::uint8_t>(colour >> (8 * c));
            }
    }
    void text(int x, int y, std::string_view s, std::uint32_t colour) {
        font::draw(px, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), x, y, s, colour);
    }
    std::vector<std::uint8_t> scaled(int n) const {
        std::vector<std::uint8_t> out(px.size() * n * n);
        for (int y = 0; y < h * n; ++y)
            for (int x = 0; x < w * n; ++x)
                for (int c = 0; c < 4; ++c)
                    out[(static_cast<std::size_t>(y) * w * n + x) * 4 + c] =
                        px[(static_cast<std::size_t>(y / n) * w + x / n) * 4 + c];
        return out;
    }
};

// One drawn line: its text and the room behind it.
struct Line {
    std::string text;
    int room;
    bool fits;
    std::string_view where;
};

std::vector<Line> lines_of(const i18n::Catalogs& catalogs, profile::Lang lang) {
    std::vector<Line> out;
    for (const text_keys::Place& place : text_keys::all_places()) {
        const int room = text_keys::room(place, lang);
        const bool fits = text_keys::fits(place, catalogs, lang);
        for (const std::string& text : text_keys::place_texts(place, catalogs, lang)) {
            if (place.lines > 1) {
                for (std::string& line : text_keys::wrap(text, room)) out.push_back({std::move(line), room, fits, place.where});
            } else {
                out.push_back({text, room, fits, place.where});
            }
        }
    }
    return out;
}

constexpr const char* USAGE = "usage: text_sheet OUT.png [--assets DIR] [--scale N] [CODE...]\n";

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
        std::fprintf(stderr, "text_sheet: the output file comes first and does not start with \"-\": %s\n", argv[1]);
        return usage();
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::path assets = TAVVIK_TREE_ASSETS;
    int scale = 4;
    std::vector<profile::Lang> langs;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else if (arg == "--scale" && i + 1 < argc) {
            scale = std::atoi(argv[++i]);
            if (scale < 1 || scale > 16) return usage();
        } else if (auto lang = profile::lang_from_code(arg)) {
            langs.push_back(*lang);
        } else {
            std::fprintf(stderr, "text_sheet: unknown language or option %s\n", argv[i]);
            return usage();
        }
    }
    if (langs.empty())
        for (std::size_t i = 0; i < profile::LANG_COUNT; ++i) langs.push_back(static_cast<profile::Lang>(i));

    if (auto r = font::load_unifont(assets / "fonts" / "unifont-8x8.bin"); !r)
        std::fprintf(stderr, "text_sheet: %s (wide characters are drawn as outlines)\n", r.error().c_str());
    auto catalogs = i18n::read_all(assets / "i18n");
    if (!catalogs) {
        std::fprintf(stderr, "text_sheet: %s\n", catalogs.error().c_str());
        return 1;
    }

    std::vector<std::vector<Line>> columns;
    std::size_t rows = 0;
    for (profile::Lang lang : langs) {
        columns.push_back(lines_of(*catalogs, lang));
        rows = std::max(rows, columns.back().size());
    }
    Sheet sheet(static_cast<int>(columns.size()) * COLUMN + MARGIN, static_cast<int>(rows + 1) * ROW + 2 * MARGIN);
    int overflowing = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int x = MARGIN + static_cast<int>(c) * COLUMN;
        sheet.text(x, MARGIN, profile::code(langs[c]), HEADING);
        for (std::size_t r = 0; r < columns[c].size(); ++r) {
            const Line& line = columns[c][r];
            const int y = MARGIN + static_cast<int>(r + 1) * ROW;
            sheet.fill(x - 1, y - 1, line.room + 2, ROW - 1, line.fits ? ROOM : OVERFLOW);
            sheet.text(x, y, line.text, TEXT);
            if (!line.fits) {
                ++overflowing;
                std::fprintf(stderr, "%s: over its room of %d: %s\n", profile::code(langs[c]).data(), line.room,
                             line.text.c_str());
            }
        }
    }
    if (auto r = png::write_rgba(out, sheet.scaled(scale), sheet.w * scale, sheet.h * scale); !r) {
        std::fprintf(stderr, "text_sheet: %s\n", r.error().c_str());
        return 1;
    }
    std::printf("%s: %zu languages, %zu rows, %d lines over their room\n", out.string().c_str(), columns.size(), rows,
                overflowing);
    for (std::size_t c = 0; c < columns.size(); ++c)
        for (const Line& line : columns[c])
            if (!line.fits)
                std::fprintf(stderr, "text_sheet: %s %.*s: \"%s\" runs over its %d px\n", std::string(profile::code(langs[c])).c_str(),
                             static_cast<int>(line.where.size()), line.where.data(), line.text.c_str(), line.room);
    return overflowing == 0 ? 0 : 1;
}
