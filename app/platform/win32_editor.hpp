// win32_editor: the editor's window on Windows (compiled only there): the class "TavvikEditor", an
// ordinary resizable window titled "Tavvik editor", the window procedure that queues `EditorEvent`s
// through editor::window::on_message, and pictures shown with `StretchDIBits` (only the parts that
// changed once the window shows one, the whole again after a paint message); between passes it waits on
// a timer and the message queue. Nothing here fails once the window exists; opening reports
// "CreateWindowExW failed".
#pragma once

#include "app/platform/windows.hpp"

#include "app/toolkit/window.hpp"

namespace editor::window::win32 {

// The window procedure of the class "TavvikEditor".
LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Registers the class (the result is not checked) and opens the window with a client area of 720·s by
// 420·s pixels.
Result<std::unique_ptr<EditorWindow>> open(std::int32_t scale);

}  // namespace editor::window::win32
