// Test support: the Latin words of a catalog text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// The runs of ASCII letters in `text`, outside its placeholders ("{n}", "{id}": filled in at run time).
// Every other character ends a word; in UTF-8 no byte of a longer character is an ASCII letter.
inline std::vector<std::string> latin_words(std::string_view text) {
    std::vector<std::string> out;
    std::string word;
    bool placeholder = false;
    for (const char ch : text) {
        if (ch == '{' || ch == '}') placeholder = ch == '{';
        if (!placeholder && ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))) {
            word += ch;
            continue;
        }
        if (!word.empty()) out.push_back(word);
        word.clear();
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

}  // namespace test_support
