// text: the small helpers on plain text that readers of hand-written files and typed names share: white
// space (ASCII for file texts, Unicode for names and settings a person types), trimming, cutting a text
// into lines, and fixed decimals for the numbers the editor and the developer outputs show. The
// notation's own grammar is nota's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// ASCII white space: blank, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The text without its leading white space.
std::string_view trim_start(std::string_view s);
// The text without its trailing white space.
std::string_view trim_end(std::string_view s);
// The text without white space at either end.
std::string_view trim(std::string_view s);

// Whether the character has the Unicode White_Space property (blanks, tabs, line breaks, no-break and
// ideographic spaces, ...).
bool is_unicode_space(char32_t c);

// The text without its Unicode white space at the front and/or the back; bytes that are not well-formed
// UTF-8 are not white space.
std::string_view trim_unicode(std::string_view s, bool front = true, bool back = true);

// How `split_lines` treats line ends.
enum class Ends : std::uint8_t {
    // Cut at every line feed and nothing else: joining the lines with "\n" gives the text back (a final
    // line feed leaves an empty last line, and carriage returns stay in the lines).
    Exact,
    // The lines of a text file: a carriage return before a line feed is no part of its line, and no line
    // follows a final line feed (an empty text has no lines).
    File,
};

// One line of a text, a view into it, without its line end; `cr` when it ended in "\r\n" and the
// carriage return was taken off (`Ends::File` only).
struct Line {
    std::string_view text;
    bool cr = false;
};

// The lines of a text, in order.
std::vector<Line> split_lines(std::string_view text, Ends ends);

// A number with `decimals` (clamped to 0..17) digits after the point, as printf's "%.*f" writes it: rounded
// half to even on the binary value; "nan", "inf" and "-inf" for what is not a finite number.
std::string fixed(double value, int decimals);

}  // namespace text
