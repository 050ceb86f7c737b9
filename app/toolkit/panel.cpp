// panel: framed dialog boxes and word wrap.
#include "app/toolkit/panel.hpp"

#include "sim/base/utf8.hpp"

namespace editor {

void panel(ui::Canvas& canvas, ui::Rect r, std::string_view title) {
    canvas.fill(r, PANEL_FACE);
    canvas.frame(r, PANEL_OUTLINE);
    canvas.fill({r.x, r.y, r.w, PANEL_BAND_H}, PANEL_BAND);
    canvas.text(r.x + 5, r.y + 3, title, PANEL_TITLE);
}

namespace {

// The byte length of the character at s[i]: a well-formed sequence, else one byte.
std::size_t char_len(std::string_view s, std::size_t i) {
    // A zero length marks a malformed sequence; counting it as one byte keeps the loop in `wrap`
    // advancing.
    const std::size_t n = utf8::sequence_length(s, i);
    return n == 0 ? 1 : n;
}

}  // namespace

std::vector<std::string> wrap(std::string_view text, std::int32_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (true) {
        const std::size_t blank = text.find(' ', start);
        const std::string_view word = text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
        // An empty word between two blanks still adds its blank here, so "a  b" grows as "a", "a
        // ", "a  b"; on an empty line it adds nothing.
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (candidate.empty() || ui::text_width(candidate) <= width) {
            line = std::move(candidate);
        } else {
            // The finished line goes out first; the word is then laid character by character, and
            // its remainder stays in `line` for the next words to join.
            if (!line.empty()) {
                lines.push_back(std::move(line));
                line.clear();
            }
            for (std::size_t i = 0; i < word.size();) {
                const std::size_t n = char_len(word, i);
                const std::size_t before = line.size();
                line.append(word.substr(i, n));
                i += n;
                // At width 12, "abc" measures 5, 11, then 17: "ab" goes out and "c" starts the
                // next line. `before > 0` keeps a lone too-wide character from pushing an empty
                // line.
                if (ui::text_width(line) > width && before > 0) {
                    std::string last = line.substr(before);
                    line.resize(before);
                    lines.push_back(std::move(line));
                    line = std::move(last);
                }
            }
        }
        if (blank == std::string_view::npos) break;
        start = blank + 1;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace editor
