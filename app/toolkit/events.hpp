// events: the editor's input as plain records. The editor window turns its system's messages into
// `EditorEvent`s, the scripted screenshot driver makes them without a window, and the editor folds kinds
// 0 to 4 into the frame's input (`editor::ui::Input::add`). The key codes of kind 3 are shared by the
// widgets and the tabs.
//
// What a window message or an X event becomes is the window layers' business (editor::window); what an
// event does is the editor's.
#pragma once

#include <cstdint>

namespace editor {

enum class EventKind : std::uint8_t {
    MouseCanvas = 0,     // a, b: mouse position in canvas pixels
    MouseButton = 1,     // button 1 left, 2 middle, 3 right; pressed 1 down, 0 up
    MouseWheel = 2,      // a: notches, +1 one notch toward the user, -1 one away
    KeyPress = 3,        // a: key code (below); b: flags CTRL and SHIFT
    CharTyped = 4,       // a: a typed character, a Unicode scalar value
    MouseWindow = 5,     // a, b: mouse position in window client pixels
    Resized = 6,         //
    CloseRequested = 7,  //
    Destroyed = 8,       //
};

// One input event: 12 bytes. Fields that a kind does not use carry no meaning.
struct EditorEvent {
    EventKind kind = EventKind::MouseCanvas;
    std::uint8_t button = 0;
    std::uint8_t pressed = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;

    // The flags of a key press in `b`.
    static constexpr std::int32_t CTRL = 1, SHIFT = 2;

    static constexpr EditorEvent mouse_canvas(std::int32_t x, std::int32_t y) { return {EventKind::MouseCanvas, 0, 0, x, y}; }
    static constexpr EditorEvent mouse_window(std::int32_t x, std::int32_t y) { return {EventKind::MouseWindow, 0, 0, x, y}; }
    static constexpr EditorEvent mouse_button(std::uint8_t button, bool down) {
        return {EventKind::MouseButton, button, static_cast<std::uint8_t>(down ? 1 : 0), 0, 0};
    }
    static constexpr EditorEvent wheel(std::int32_t notches) { return {EventKind::MouseWheel, 0, 0, notches, 0}; }
    static constexpr EditorEvent key(std::uint32_t code, bool ctrl = false, bool shift = false) {
        return {EventKind::KeyPress, 0, 0, static_cast<std::int32_t>(code), (ctrl ? CTRL : 0) | (shift ? SHIFT : 0)};
    }
    static constexpr EditorEvent typed(char32_t c) { return {EventKind::CharTyped, 0, 0, static_cast<std::int32_t>(c), 0}; }
    static constexpr EditorEvent of(EventKind kind) { return {kind, 0, 0, 0, 0}; }

    constexpr std::uint32_t key_code() const { return static_cast<std::uint32_t>(a); }
    constexpr bool ctrl() const { return (b & CTRL) != 0; }
    constexpr bool shift() const { return (b & SHIFT) != 0; }

    friend bool operator==(const EditorEvent&, const EditorEvent&) = default;
};
static_assert(sizeof(EditorEvent) == 12);

// Key codes of kind 3. A letter key gives its lower-case letter whatever the Shift state, a digit key of
// the main keyboard its digit; keys without a character of their own lie above U+10FFFF.
namespace key {
inline constexpr std::uint32_t BACKSPACE = 0x110000;
inline constexpr std::uint32_t DEL = 0x110001;  // Delete (DELETE is a macro of the Windows headers)
inline constexpr std::uint32_t ENTER = 0x110002;
inline constexpr std::uint32_t ESCAPE = 0x110003;
inline constexpr std::uint32_t TAB = 0x110004;
inline constexpr std::uint32_t LEFT = 0x110005;
inline constexpr std::uint32_t RIGHT = 0x110006;
inline constexpr std::uint32_t UP = 0x110007;
inline constexpr std::uint32_t DOWN = 0x110008;
inline constexpr std::uint32_t HOME = 0x110009;
inline constexpr std::uint32_t END = 0x11000A;
// Every key not named here: keypad digits, function keys, modifiers, most punctuation.
inline constexpr std::uint32_t OTHER = 0x11000B;
// The keypad's plus key.
inline constexpr std::uint32_t PLUS = '+';
// The minus keys of the keypad and of the main keyboard.
inline constexpr std::uint32_t MINUS = '-';
// The main keyboard's plus/equals key.
inline constexpr std::uint32_t EQUALS = '=';
}  // namespace key

}  // namespace editor
