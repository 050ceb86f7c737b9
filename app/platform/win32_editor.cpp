#include "app/platform/win32_editor.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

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

// A timer that wakes at its time rather than at the next clock tick (Windows 10 1803 on; the headers
// here do not have the flag yet).
constexpr DWORD HIGH_RESOLUTION_TIMER = 0x00000002;

// What the window procedure shares with the window: the event queue, and whether the system asked for
// the picture again (a paint message: the window was uncovered, say).
struct Shared {
    std::vector<EditorEvent> queue;
    bool lost = false;
};

bool held(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }

class Win32Editor final : public EditorWindow {
public:
    Win32Editor(HWND window, std::unique_ptr<Shared> shared, std::int32_t w, std::int32_t h)
        : window_(window), shared_(std::move(shared)), width_(w), height_(h) {
        timer_ = CreateWaitableTimerExW(nullptr, nullptr, HIGH_RESOLUTION_TIMER, TIMER_ALL_ACCESS);
        if (!timer_) timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
    Win32Editor(const Win32Editor&) = delete;
    Win32Editor& operator=(const Win32Editor&) = delete;

    // The procedure lets go of the queue first, so that the destroy queues nothing into freed memory.
    ~Win32Editor() override {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
        if (timer_) CloseHandle(timer_);
    }

    std::pair<std::int32_t, std::int32_t> size() const override { return {width_, height_}; }

    Result<void> present(std::span<const std::uint8_t> rgba, std::int32_t w, std::int32_t h) override {
        return show(rgba, w, h, {}, true);
    }

    Result<void> present_parts(std::span<const std::uint8_t> rgba, std::int32_t w, std::int32_t h,
                               std::span<const ui::Rect> parts) override {
        return show(rgba, w, h, parts, false);
    }

    // Sleeps on a timer and the thread's message queue together: the messages are dispatched as they
    // come (their events wait for the next poll) until the deadline.
    void wait_until(std::chrono::steady_clock::time_point deadline) override {
        dispatch();
        for (auto left = deadline - std::chrono::steady_clock::now(); left > std::chrono::nanoseconds(0);
             left = deadline - std::chrono::steady_clock::now()) {
            sleep_or_message(std::chrono::duration_cast<std::chrono::nanoseconds>(left));
            dispatch();
        }
    }

    Woke wait_for_input(std::optional<std::chrono::steady_clock::time_point> deadline,
                        std::span<const std::intptr_t> wakes) override {
        dispatch();
        std::vector<HANDLE> handles;
        for (const std::intptr_t w : wakes) handles.push_back(reinterpret_cast<HANDLE>(w));
        if (handles.size() >= MAXIMUM_WAIT_OBJECTS) handles.clear();  // more than a wait takes: the time alone
        const auto n = static_cast<DWORD>(handles.size());
        for (;;) {
            if (!shared_->queue.empty() || shared_->lost) return Woke::Input;
            DWORD timeout = INFINITE;
            if (deadline) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0) return Woke::Deadline;
                timeout = static_cast<DWORD>(std::min<long long>(left.count(), INFINITE - 1));
            }
            const DWORD r = MsgWaitForMultipleObjectsEx(n, handles.data(), timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            if (r < WAIT_OBJECT_0 + n) return Woke::Wake;
            if (r == WAIT_TIMEOUT || r == WAIT_FAILED) return Woke::Deadline;  // failed: as after the time
            dispatch();
        }
    }

    Result<std::vector<EditorEvent>> poll() override {
        dispatch();
        std::vector<EditorEvent> events;
        events.swap(shared_->queue);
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
    // Sleeps until the time is up or a message comes: on the timer (finer than the system's clock tick)
    // where there is one, else in whole milliseconds rounded up.
    void sleep_or_message(std::chrono::nanoseconds left) {
        const long long hundreds = (left.count() + 99) / 100;  // 100 ns units, rounded up: never a moment early
        LARGE_INTEGER due;
        due.QuadPart = -std::max(hundreds, 1LL);  // relative
        if (timer_ && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) &&
            MsgWaitForMultipleObjectsEx(1, &timer_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) != WAIT_FAILED)
            return;
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>((hundreds + 9'999) / 10'000), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }

    void dispatch() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }

    // Shows the parts of the picture, or all of it when `whole` is set, the picture's size changed or the
    // window lost its picture. Each part is drawn from the rows it spans alone, as a bitmap of its own.
    Result<void> show(std::span<const std::uint8_t> rgba, std::int32_t w, std::int32_t h, std::span<const ui::Rect> parts,
                      bool whole) {
        const std::size_t n = rgba.size();
        if (w <= 0 || h <= 0 || n < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) return {};
        if (convert_.size() < n) convert_.resize(n, 0);
        const ui::Rect all{0, 0, w, h};
        if (whole || shared_->lost || w != shown_w_ || h != shown_h_) parts = std::span(&all, 1);
        shared_->lost = false;
        shown_w_ = w;
        shown_h_ = h;
        if (parts.empty()) return {};
        HDC dc = GetDC(window_);
        for (const ui::Rect& r : parts) {
            // A device-independent bitmap wants B, G, R and an unused fourth byte.
            for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
                const std::size_t row = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(r.x)) * 4;
                const std::uint8_t* in = rgba.data() + row;
                std::uint8_t* to = convert_.data() + row;
                for (std::int32_t x = 0; x < r.w; ++x, in += 4, to += 4) {
                    to[0] = in[2];
                    to[1] = in[1];
                    to[2] = in[0];
                    to[3] = 255;
                }
            }
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = w;
            info.bmiHeader.biHeight = -r.h;  // rows top-down
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            const std::uint8_t* first = convert_.data() + static_cast<std::size_t>(r.y) * static_cast<std::size_t>(w) * 4;
            StretchDIBits(dc, r.x, r.y, r.w, r.h, r.x, 0, r.w, r.h, first, &info, DIB_RGB_COLORS, SRCCOPY);
        }
        ReleaseDC(window_, dc);
        return {};
    }

    HWND window_;
    std::unique_ptr<Shared> shared_;  // at a stable address: the window procedure holds it
    std::int32_t width_, height_;
    std::vector<std::uint8_t> convert_;   // BGRX bytes of the last picture; only grows
    std::int32_t shown_w_ = 0, shown_h_ = 0;  // the size of the picture shown last
    HANDLE timer_ = nullptr;  // for waits finer than the system's clock tick, where the system has it
};

}  // namespace

LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* shared = reinterpret_cast<Shared*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!shared) return DefWindowProcW(window, message, wparam, lparam);
    Modifiers mods;
    if (message == WM_KEYDOWN || message == WM_CHAR) mods = {held(VK_CONTROL), held(VK_SHIFT)};
    switch (on_message(shared->queue, message, wparam, lparam, mods)) {
    case Reaction::Default: return DefWindowProcW(window, message, wparam, lparam);
    case Reaction::Done: break;
    case Reaction::Validate:
        ValidateRect(window, nullptr);
        shared->lost = true;  // the next picture is shown whole
        break;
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
    auto shared = std::make_unique<Shared>();
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shared.get()));
    ShowWindow(window, SW_SHOW);
    RECT client{};
    GetClientRect(window, &client);
    return std::unique_ptr<EditorWindow>(
        std::make_unique<Win32Editor>(window, std::move(shared), client.right - client.left, client.bottom - client.top));
}

}  // namespace editor::window::win32

namespace editor::window {

Result<std::unique_ptr<EditorWindow>> open(std::int32_t scale) { return win32::open(scale); }

}  // namespace editor::window
