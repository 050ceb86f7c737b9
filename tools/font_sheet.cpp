// font_sheet: draws texts with the game's text drawing into an enlarged PNG, so that glyphs are judged
// as pictures. A developer tool, built for the host only.
//
//   font_sheet [OPTIONS] OUT.png [TEXTFILE...]
//     TEXTFILE...          UTF-8 files; every line is drawn as one text, file after file (a blank line
//                          between files); without files, sample texts of every script the glyph file
//                          covers are drawn
//     --glyphs PATH        the glyph file (default: the source tree's assets/fonts/unifont-8x8.bin)
//     --chars FIRST LAST   also draws every code point from FIRST to LAST (hexadecimal), 32 to a row
//     --scale N            enlargement (default 4)
//
// Texts are drawn with `font::draw` in light ink on a dark ground, each in a band of 10 rows with a
// 1-pixel margin; the 8-pixel cells of the top band are shaded alternately to show the cell grid.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/assets/font.hpp"
#include "app/assets/png.hpp"
#include "sim/base/utf8.hpp"

namespace {

constexpr std::uint32_t INK = 0xFFE8F4FF;
constexpr std::uint32_t GROUND = 0xFF302020;
constexpr std::uint32_t SHADE = 0xFF483030;
constexpr int BAND = 10;

const char* const SAMPLES[] = {
    "ASCII: !\"#$&()*,:;<=>?@[\\]^_`{|}~ 100% +5 A/B 'QUOTE'",
    "Latin-1: \u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00C6\u00C7\u00C8\u00C9\u00CA\u00CB\u00CC\u00CD\u00CE\u00CF"
    "\u00D0\u00D1\u00D2\u00D3\u00D4\u00D5\u00D6\u00D8\u00D9\u00DA\u00DB\u00DC\u00DD\u00DE\u00DF\u00FF",
    "Extended-A: \u0104\u0106\u010C\u010E\u0118\u011A\u0141\u0143\u0147\u0150\u0152\u0158\u015A\u0160\u0164"
    "\u016E\u0170\u0178\u0179\u017B\u017D\u0122\u0136\u013B\u0145\u0126\u0132\u014A",
    "Deutsch: Gr\u00F6\u00DFe M\u00FCnzen \u00C4rger - Fran\u00E7ais: \u00C9p\u00E9e \u00AB Tr\u00E8s \u00BB",
    "Polski: Zbroja \u017C\u00F3\u0142w, Mi\u0119so \u015Bwi\u0144, Ksi\u0105\u017Cka - Espa\u00F1ol: \u00BFEspada? \u00A1S\u00ED!",
    "Punctuation: \u2014 \u2013 \u2026 \u201E\u201C \u201C\u201D \u2018\u2019 \u00D7 \u00B7 \u00B0 \u20AC \u00A3 \u00A5",
    "\u0420\u0443\u0441\u0441\u043A\u0438\u0439: \u041C\u0430\u0433\u0430\u0437\u0438\u043D, \u041C\u043E\u043D"
    "\u0435\u0442\u044B, \u0411\u043E\u0439! \u0401\u0436 \u0429\u0438\u0442 \u042D\u0445\u043E",
    "\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC: \u0391\u0392\u0393\u0394\u0398\u039B\u039E\u03A0\u03A3"
    "\u03A6\u03A8\u03A9 \u03B1\u03B2\u03B3\u03B4\u03B5\u03C9",
    "\u65E5\u672C\u8A9E: \u30B7\u30E7\u30C3\u30D7\u3001\u30B3\u30A4\u30F3\u3002\u3072\u3089\u304C\u306A"
    "\u300C\u6226\u3046\u300D\u88C5\u5099\u3092\u8CB7\u3046",
    "\u4E2D\u6587: \u5546\u5E97\u3001\u91D1\u5E01\u3001\u8FD9\u4E2A\u4EEC\u8BF4\u65F6\u4E3A\u8BBE\u7F6E"
    "\u8BED\u8A00\u58F0\u97F3\u6B66\u5668\u9632\u5177",
    "\u7E41\u9AD4: \u9AD4\u9A57\u984F\u8272\u5F37\u5316\u8CFC\u8CB7\u88DD\u5099",
    "\uD55C\uAD6D\uC5B4: \uC0C1\uC810, \uB3D9\uC804, \uC124\uC815, \uC5B8\uC5B4, \uC18C\uB9AC, "
    "\uBB34\uAE30, \uAC11\uC637, \uC2DC\uC791",
    "\uD55C\uAE00: \uAC00\uB098\uB2E4\uB77C\uB9C8\uBC14\uC0AC\uC544\uC790\uCC28\uCE74\uD0C0\uD30C\uD558 "
    "\uAC01\uB09C\uB2EB\uB784\uB9D8\uBC11\uC0BF\uC559\uC794\uCC3E\uCE84\uD0C8\uD330\uD56B",
    "\uFF26\uFF55\uFF4C\uFF4C\uFF0D\uFF57\uFF49\uFF44\uFF54\uFF48\uFF1A\uFF11\uFF12\uFF13\uFF01\uFF1F "
    "\uFF76\uFF80\uFF76\uFF85",
    "Missing: \u0E01\u0E02 (Thai, not in the file: cell outlines)",
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: font_sheet [--glyphs PATH] [--chars FIRST LAST] [--scale N] OUT.png [TEXTFILE...]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::string glyphs = std::string(TAVVIK_TREE_ASSETS) + "/fonts/unifont-8x8.bin";
    std::string out;
    std::vector<std::string> files;
    long first = -1, last = -1;
    std::int32_t scale = 4;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--glyphs" && i + 1 < argc) {
            glyphs = argv[++i];
        } else if (arg == "--chars" && i + 2 < argc) {
            first = std::strtol(argv[++i], nullptr, 16);
            last = std::strtol(argv[++i], nullptr, 16);
        } else if (arg == "--scale" && i + 1 < argc) {
            scale = static_cast<std::int32_t>(std::strtol(argv[++i], nullptr, 10));
        } else if (arg.starts_with("--")) {
            usage();
        } else if (out.empty()) {
            out = arg;
        } else {
            files.emplace_back(arg);
        }
    }
    if (out.empty() || scale < 1 || scale > 16 || first > last) usage();

    if (const Result<void> loaded = font::load_unifont(glyphs); !loaded) {
        std::fprintf(stderr, "font_sheet: %s\n", loaded.error().c_str());
        return 1;
    }

    std::vector<std::string> lines;
    if (files.empty()) lines.assign(std::begin(SAMPLES), std::end(SAMPLES));
    for (const std::string& name : files) {
        std::ifstream in(name, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "font_sheet: %s: cannot be read\n", name.c_str());
            return 1;
        }
        if (!lines.empty()) lines.emplace_back();
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
    }
    for (long row = first; first >= 0 && row <= last; row += 32) {
        std::string line;
        char head[32];
        std::snprintf(head, sizeof head, "%04lX ", row);
        line += head;
        for (long c = row; c < row + 32 && c <= last; ++c)
            if (c < 0xD800 || c > 0xDFFF) utf8::append(line, static_cast<char32_t>(c));
        lines.push_back(line);
    }

    std::int32_t w = 8 * 32;
    for (const std::string& line : lines) w = std::max(w, font::width(line) + 2);
    const std::int32_t h = BAND * static_cast<std::int32_t>(lines.size()) + 2;
    std::vector<std::uint8_t> px(4 * static_cast<std::size_t>(w) * h);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const bool shaded = y >= 1 && y < 1 + BAND && ((x - 1) / 8) % 2 == 1 && x >= 1;
            std::uint32_t c = shaded ? SHADE : GROUND;
            std::uint8_t* p = &px[4 * (static_cast<std::size_t>(y) * w + x)];
            for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(c >> (8 * k));
        }
    for (std::size_t i = 0; i < lines.size(); ++i)
        font::draw(px, w, h, 1, 2 + BAND * static_cast<std::int32_t>(i), lines[i], INK);

    std::vector<std::uint8_t> big(px.size() * scale * scale);
    const std::int32_t bw = w * scale;
    for (std::int32_t y = 0; y < h * scale; ++y)
        for (std::int32_t x = 0; x < bw; ++x)
            for (int k = 0; k < 4; ++k)
                big[4 * (static_cast<std::size_t>(y) * bw + x) + k] =
                    px[4 * (static_cast<std::size_t>(y / scale) * w + x / scale) + k];
    if (const Result<void> written = png::write_rgba(out, big, bw, h * scale); !written) {
        std::fprintf(stderr, "font_sheet: %s\n", written.error().c_str());
        return 1;
    }
    std::printf("%s: %zu texts, %dx%d\n", out.c_str(), lines.size(), bw, h * scale);
    return 0;
}
