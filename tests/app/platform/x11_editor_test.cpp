// The X11 editor window's key table: keysyms to the Windows virtual keys whose codes the editor uses,
// and keysyms to characters when the server has no input method.
#include "app/platform/x11_editor.hpp"

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace {

namespace w = editor::window;
namespace key = editor::key;

// Every row runs through vk_of_keysym and then key_of_vk, so it fails if either table is wrong.
// Both cases of a letter give its lower-case code: XK_A is expected as 'a', just as XK_s is 's'.
TEST(X11EditorKeys, KeysymsGiveTheSameCodesAsTheWindowsKeys) {
    struct Case {
        const char* rule;
        std::uint32_t keysym;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"a lower-case letter", XK_s, 's'},
        {"an upper-case letter", XK_A, 'a'},
        {"a digit", XK_7, '7'},
        {"Backspace", XK_BackSpace, key::BACKSPACE},
        {"Delete", XK_Delete, key::DEL},
        {"Return", XK_Return, key::ENTER},
        {"the keypad's Enter", XK_KP_Enter, key::ENTER},
        {"Escape", XK_Escape, key::ESCAPE},
        {"Tab", XK_Tab, key::TAB},
        {"Shift+Tab", XK_ISO_Left_Tab, key::TAB},
        {"arrows", XK_Up, key::UP},
        {"Home", XK_Home, key::HOME},
        {"the keypad's Home without NumLock", XK_KP_Home, key::HOME},
        {"a keypad digit", XK_KP_7, key::OTHER},
        {"the keypad's plus", XK_KP_Add, '+'},
        {"the keypad's minus", XK_KP_Subtract, '-'},
        {"the main minus", XK_minus, '-'},
        {"the main equals", XK_equal, '='},
        {"Shift", XK_Shift_L, key::OTHER},
        {"a function key", XK_F5, key::OTHER},
        {"other punctuation", XK_semicolon, key::OTHER},
        {"a letter of another alphabet", XK_Cyrillic_a, key::OTHER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(w::key_of_vk(w::x11::vk_of_keysym(c.keysym)), c.code);
    }
    // Left Shift comes out as OTHER in the table above, which would not tell it from an unknown
    // key. These two lines therefore check the virtual key itself, and the right-hand Shift must
    // give the plain SHIFT.
    EXPECT_EQ(w::x11::vk_of_keysym(XK_Shift_R), w::vk::SHIFT);
    EXPECT_EQ(w::x11::vk_of_keysym(XK_Control_L), w::vk::CONTROL);
}

TEST(X11EditorKeys, CharactersOfLatin1AndUnicodeKeysyms) {
    EXPECT_EQ(w::x11::char_of_keysym(XK_a), U'a');
    EXPECT_EQ(w::x11::char_of_keysym(XK_eacute), U'\u00E9');
    // A Unicode keysym is the code point plus 0x1000000, so 0x100044F gives U+044F. Latin-1
    // keysyms, as in the two lines before, equal their code points.
    EXPECT_EQ(w::x11::char_of_keysym(0x100044F), U'\u044F');
    // Zero stands for "no character": keys that only edit must not insert anything.
    EXPECT_EQ(w::x11::char_of_keysym(XK_BackSpace), 0u);
    EXPECT_EQ(w::x11::char_of_keysym(0x7F), 0u);
}

}  // namespace
