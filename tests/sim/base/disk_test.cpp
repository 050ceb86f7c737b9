// Paths as text: a name that is not valid Unicode still gives valid UTF-8, its faulty parts shown as
// U+FFFD, and a valid one passes unchanged, so that messages and map keys never carry broken text.
#include "sim/base/disk.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim/base/utf8.hpp"

namespace {

namespace fs = std::filesystem;

TEST(PathText, ANameThatIsNotUnicodeGivesValidUtf8WithReplacements) {
    struct Case {
        const char* name;
        fs::path path;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"plain", fs::path("save/a.nota"), "save/a.nota"},
        {"valid UTF-8 names", fs::path(u8"caf\u00e9/\u6f22.png"), "caf\xC3\xA9/\xE6\xBC\xA2.png"},
#ifdef _WIN32
        {"a lone high surrogate", fs::path(std::wstring{L'a', wchar_t(0xD800), L'b'}), "a\xEF\xBF\xBD" "b"},
        {"a lone low surrogate at the end", fs::path(std::wstring{L'x', wchar_t(0xDC01)}), "x\xEF\xBF\xBD"},
        {"a pair", fs::path(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), "\xF0\x9F\x98\x80"},
#else
        {"a byte that is no UTF-8", fs::path(std::string("a\xFF" "b")), "a\xEF\xBF\xBD" "b"},
        {"a sequence cut short", fs::path(std::string("dir/\xE6\xBC")), "dir/\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"an overlong slash", fs::path(std::string("x\xC0\xAFy")), "x\xEF\xBF\xBD\xEF\xBF\xBDy"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = disk::path_text(c.path);
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(utf8::valid(text));
    }
}

}  // namespace
