#include "app/platform/win32_editor.hpp"

#include <cstring>

namespace editor::window::win32 {

static_assert(msg::DESTROY == WM_DESTROY && msg::SIZE == WM_SIZE && msg::PAINT == WM_PAINT && msg::CLOSE == WM_CLOSE &&
              msg::KEYDOWN == WM_KEYDOWN && msg::CHAR == WM_CHAR && msg::MOUSEMOVE == WM_MOUSEMOVE &&
              msg::LBUTTONDOWN == WM_LBUTTONDOWN && msg::LBUTTONUP == WM_LBUTTONUP &&
              msg::RBUTTONDOWN == WM_RBUTTONDOWN && msg::RBUTTONUP == WM_RBUTTONUP &&
              msg::MBUTTONDOWN == WM_MBUTTONDOWN && msg::MBUTTONUP == WM_MBUTTONUP && msg::MOUSEWHEEL == WM_MOUSEWHEEL);
static_assert(vk::BACK == VK_BACK && vk::TAB == VK_TAB && vk::RETURN == VK_RETURN && vk::SHIFT == VK_SHIFT &&
              vk::CONTROL == VK_CONTROL && vk::ESCAPE == VK_ESCAPE && vk::END == VK_END && vk::HOME == VK_HOME &&
              vk::LEFT == VK_LEFT && vk::UP == VK_UP && vk::RIGHT == VK_RIGHT && vk::DOWN == VK_DOWN &&
              vk::DEL == VK_DELETE && vk::NUMPAD0 == VK_NUMPAD0 && vk::ADD == VK_ADD && vk::SUBTRACT == VK_SUBTRACT &&
              vk::F1 == VK_F1 && vk::OEM_PLUS == VK_OEM_PLUS && vk::OEM_MINUS == VK_OEM_MINUS);

namespace {

constexpr const wchar_t* CLASS_NAME = L"TavvikEditor";
constexpr const wchar_t* TITLE = L"Tavvik editor";

using Queue = std::vector<EditorEvent>;

bool held(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }

class Win32Editor final : public EditorWindow {
public:
    Win32Editor(HWND window, std::unique_ptr<Queue> queue, std::int32_t w, std::int32_t h)
        : window_(window), queue_(std::move(queue)), width_(w), height_(h) {}
    Win32Editor(const Win32Editor&) = delete;
    Win32Editor& operator=(const Win32Editor&) = delete;

    // The procedure lets go of the queue first, so that the destroy queues nothing into freed memory.
    ~Win32Editor() override {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }

    std::pair<std::int32_t, std::int32_t> size() const override { return {width_, height_}; }

    Result<void> present(std::span<const std::uint8_t> rgba, std::int32_t w, std::int32_t h) override {
        const std::size_t n = rgba.size();
        if (convert_.size() < n) convert_.resize(n, 0);
        // A device-independent bitmap wants B, G, R and an unused fourth byte.
        for (std::size_t i = 0; i + 3 < n; i += 4) {
            convert_[i] = rgba[i + 2];
            convert_[i + 1] = rgba[i + 1];
            convert_[i + 2] = rgba[i];
            convert_[i + 3] = 255;
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;  // rows top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        HDC dc = GetDC(window_);
        StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, convert_.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        ReleaseDC(window_, dc);
        return {};
    }

    Result<std::vector<EditorEvent>> poll() override {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        std::vector<EditorEvent> events;
        events.swap(*queue_);
        for (const EditorEvent& e : events) {
            if (e.kind != EventKind::Resized) continue;
            RECT r{};
            GetClientRect(window_, &r);
            width_ = std::max<std::int32_t>(r.right - r.left, 1);  // a minimised window counts as 1 by 1
            height_ = std::max<std::int32_t>(r.bottom - r.top, 1);
            break;
        }
        return events;
    }

private:
    HWND window_;
    std::unique_ptr<Queue> queue_;  // at a stable address: the window procedure holds it
    std::int32_t width_, height_;
    std::vector<std::uint8_t> convert_;  // BGRX bytes of the last picture; only grows
};

}  // namespace

LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* queue = reinterpret_cast<Queue*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!queue) return DefWindowProcW(window, message, wparam, lparam);
    Modifiers mods;
    if (message == WM_KEYDOWN || message == WM_CHAR) mods = {held(VK_CONTROL), held(VK_SHIFT)};
    switch (on_message(*queue, message, wparam, lparam, mods)) {
    case Reaction::Default: return DefWindowProcW(window, message, wparam, lparam);
    case Reaction::Done: break;
    case Reaction::Validate: ValidateRect(window, nullptr); break;
    case Reaction::Capture: SetCapture(window); break;
    case Reaction::ReleaseCapture: ReleaseCapture(); break;
    }
    return 0;
}

Result<std::unique_ptr<EditorWindow>> open(std::int32_t scale) {
    const HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;  // no CS_DBLCLKS: no double-click messages
    wc.lpfnWndProc = proc;
    wc.hInstance = module;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.lpszClassName = CLASS_NAME;
    RegisterClassExW(&wc);  // a second window of the process finds the class registered

    RECT outer{0, 0, ui::CANVAS_W * scale, ui::CANVAS_H * scale};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExW(0, CLASS_NAME, TITLE, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, module,
                                  nullptr);
    if (!window) return fail("CreateWindowExW failed");
    // Messages sent during creation found no queue and made no events.
    auto queue = std::make_unique<Queue>();
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(queue.get()));
    ShowWindow(window, SW_SHOW);
    RECT client{};
    GetClientRect(window, &client);
    return std::unique_ptr<EditorWindow>(
        std::make_unique<Win32Editor>(window, std::move(queue), client.right - client.left, client.bottom - client.top));
}

}  // namespace editor::window::win32

namespace editor::window {

Result<std::unique_ptr<EditorWindow>> open(std::int32_t scale) { return win32::open(scale); }

}  // namespace editor::window
