// text: see text.hpp.
#include "sim/base/text.hpp"

namespace text {

std::string_view trim_start(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view trim_end(std::string_view s) {
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view trim(std::string_view s) { return trim_end(trim_start(s)); }

std::vector<Line> split_lines(std::string_view text, Ends ends) {
    std::vector<Line> lines;
    std::size_t start = 0;
    for (;;) {
        if (ends == Ends::File && start == text.size()) return lines;
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back({text.substr(start)});
            return lines;
        }
        Line line{text.substr(start, end - start)};
        if (ends == Ends::File && line.text.ends_with('\r')) {
            line.text.remove_suffix(1);
            line.cr = true;
        }
        lines.push_back(line);
        start = end + 1;
    }
}

}  // namespace text
