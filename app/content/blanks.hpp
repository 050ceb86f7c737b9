// editor::blanks: white space as the editors trim it from typed names: every character with the
// Unicode White_Space property (blanks, tabs, line breaks, no-break and ideographic spaces, ...).
#pragma once

#include <string_view>

namespace editor::blanks {

// Whether the character is Unicode white space.
bool is_white(char32_t c);

// The text without its white space at the front and/or the back; invalid bytes are not white space.
std::string_view trim(std::string_view s, bool front = true, bool back = true);

}  // namespace editor::blanks
