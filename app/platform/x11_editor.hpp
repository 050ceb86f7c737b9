// x11_editor: the editor's window on Linux under X11 (compiled only there), answering the same calls as
// the Windows window: an ordinary decorated, resizable window titled "Tavvik editor"; the close button
// queues kind 7 and the window stays; its destruction queues kind 8; keys map to the same codes and
// flags through the Windows virtual keys; typed text comes through the input method (XLookupString
// without one) under the same rules as the Windows characters; wheel buttons 4 and 5 are notches;
// pictures go through shared memory when the server offers it, else XPutImage, only the parts that
// changed once the window shows one (the whole again after an expose); between passes it waits on the
// connection.
#pragma once

#include <cstdint>

#include "app/toolkit/window.hpp"

namespace editor::window::x11 {

// The Windows virtual key of an X keysym, 0 for keys that have none (they become `key::OTHER`). Keypad
// keys are taken as the keysym that NumLock chose: KP_Home is Home, KP_7 a keypad digit.
std::uint32_t vk_of_keysym(std::uint32_t keysym);

// The character of a keysym (Latin-1 and the Unicode keysyms), for servers without an input method;
// 0 when it has none.
char32_t char_of_keysym(std::uint32_t keysym);

// Opens the window on the default display with a client area of 720·s by 420·s pixels, mapped.
Result<std::unique_ptr<EditorWindow>> open(std::int32_t scale);

}  // namespace editor::window::x11
