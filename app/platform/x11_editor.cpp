// Index of this file
//   [SECTION] Keys
//   [SECTION] The window
//   [SECTION] Opening

#include "app/platform/x11_editor.hpp"

#include <X11/X.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/platform/x11_shm.hpp"
#include "sim/base/utf8.hpp"

namespace editor::window::x11 {

// ---------------------------------------------------------------------------------------------------
// [SECTION] Keys

std::uint32_t vk_of_keysym(std::uint32_t k) {
    if (k >= XK_a && k <= XK_z) return k - XK_a + 'A';
    if (k >= XK_A && k <= XK_Z) return k - XK_A + 'A';
    if (k >= XK_0 && k <= XK_9) return k - XK_0 + '0';
    if (k >= XK_KP_0 && k <= XK_KP_9) return vk::NUMPAD0 + (k - XK_KP_0);
    if (k >= XK_F1 && k <= XK_F24) return vk::F1 + (k - XK_F1);
    switch (k) {
    case XK_BackSpace: return vk::BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab: return vk::TAB;
    case XK_Return:
    case XK_KP_Enter: return vk::RETURN;
    case XK_Escape: return vk::ESCAPE;
    case XK_Delete:
    case XK_KP_Delete: return vk::DEL;
    case XK_Home:
    case XK_KP_Home: return vk::HOME;
    case XK_End:
    case XK_KP_End: return vk::END;
    case XK_Left:
    case XK_KP_Left: return vk::LEFT;
    case XK_Right:
    case XK_KP_Right: return vk::RIGHT;
    case XK_Up:
    case XK_KP_Up: return vk::UP;
    case XK_Down:
    case XK_KP_Down: return vk::DOWN;
    case XK_KP_Add: return vk::ADD;
    case XK_KP_Subtract: return vk::SUBTRACT;
    case XK_minus: return vk::OEM_MINUS;
    case XK_equal:
    case XK_plus: return vk::OEM_PLUS;
    case XK_Shift_L:
    case XK_Shift_R: return vk::SHIFT;
    case XK_Control_L:
    case XK_Control_R: return vk::CONTROL;
    default: return 0;
    }
}

char32_t char_of_keysym(std::uint32_t k) {
    if ((k >= 0x20 && k <= 0x7E) || (k >= 0xA0 && k <= 0xFF)) return k;  // Latin-1 keysyms are the characters
    if (k >= 0x01000100 && k <= 0x0110FFFF) return k - 0x01000000;      // the Unicode keysyms
    return 0;
}

namespace {

// ---------------------------------------------------------------------------------------------------
// [SECTION] The window

// Errors of the server (a request on a window that went away, say) would end the process under Xlib's
// default handler: they are let pass, and the failing request has no effect.
int let_errors_pass(Display*, XErrorEvent*) { return 0; }

Atom atom(Display* d, const char* name) { return XInternAtom(d, name, False); }

// The time left until `deadline`, none once it has passed.
std::optional<timespec> time_left(std::chrono::steady_clock::time_point deadline) {
    const std::int64_t ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (ns <= 0) return std::nullopt;
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

class X11Editor final : public EditorWindow {
public:
    X11Editor(Display* d, Window w, Colormap cmap, GC gc, Visual* visual, int depth, std::int32_t width,
              std::int32_t height)
        : d_(d), w_(w), cmap_(cmap), gc_(gc), visual_(visual), depth_(depth), width_(width), height_(height),
          pending_w_(width), pending_h_(height) {
        wm_protocols_ = atom(d, "WM_PROTOCOLS");
        wm_delete_ = atom(d, "WM_DELETE_WINDOW");
        use_shm_ = XShmQueryExtension(d) && ImageByteOrder(d) == LSBFirst;
        open_input_method();
    }
    X11Editor(const X11Editor&) = delete;
    X11Editor& operator=(const X11Editor&) = delete;

    ~X11Editor() override {
        release_image();
        if (ic_) XDestroyIC(ic_);
        if (im_) XCloseIM(im_);
        if (!destroyed_) XDestroyWindow(d_, w_);
        XFreeGC(d_, gc_);
        XFreeColormap(d_, cmap_);
        XCloseDisplay(d_);
    }

    Window id() const { return w_; }

    std::pair<std::int32_t, std::int32_t> size() const override { return {width_, height_}; }

    Result<void> present(std::span<const std::uint8_t> rgba, std::int32_t w, std::int32_t h) override {
        return show(rgba, w, h, {}, true);
    }

    Result<void> present_parts(std::span<const std::uint8_t> rgba, std::int32_t w, std::int32_t h,
                               std::span<const ui::Rect> parts) override {
        return show(rgba, w, h, parts, false);
    }

    Result<std::vector<EditorEvent>> poll() override {
        take_events();
        std::vector<EditorEvent> events;
        events.swap(queue_);
        if (std::any_of(events.begin(), events.end(), [](const EditorEvent& e) { return e.kind == EventKind::Resized; })) {
            width_ = std::max<std::int32_t>(pending_w_, 1);
            height_ = std::max<std::int32_t>(pending_h_, 1);
        }
        return events;
    }

    // Sleeps on the connection: what arrives meanwhile is handled at once (the server's buffers do not
    // fill up, a lost picture is noted) and waits in the queue for the next poll.
    // NOTE: nothing is left unsent to flush before the sleep: taking events ends with a flush, and so
    // does showing a picture.
    void wait_until(std::chrono::steady_clock::time_point deadline) override {
        // What Xlib has read already (during a sync, say) would not wake the connection.
        if (XEventsQueued(d_, QueuedAlready) > 0) take_events();
        pollfd connection{ConnectionNumber(d_), POLLIN, 0};
        while (const std::optional<timespec> left = time_left(deadline)) {
            const int ready = ppoll(&connection, 1, &*left, nullptr);
            if (ready == 0) return;  // the deadline, and nothing came
            if (ready < 0 && errno != EINTR) {
                std::this_thread::sleep_until(deadline);  // the connection cannot be waited on
                return;
            }
            take_events();
        }
    }

    Woke wait_for_input(std::optional<std::chrono::steady_clock::time_point> deadline,
                        std::span<const std::intptr_t> wakes) override {
        if (XEventsQueued(d_, QueuedAlready) > 0) take_events();
        std::vector<pollfd> fds{{ConnectionNumber(d_), POLLIN, 0}};
        for (const std::intptr_t w : wakes) fds.push_back({static_cast<int>(w), POLLIN, 0});
        for (;;) {
            if (!queue_.empty() || lost_) return Woke::Input;
            std::optional<timespec> left;
            if (deadline && !(left = time_left(*deadline))) return Woke::Deadline;
            const int ready = ppoll(fds.data(), fds.size(), left ? &*left : nullptr, nullptr);
            if (ready == 0) return Woke::Deadline;
            if (ready < 0) {
                if (errno == EINTR) continue;
                return Woke::Deadline;  // cannot be waited on: the caller goes on as after the time
            }
            if (std::any_of(fds.begin() + 1, fds.end(), [](const pollfd& p) { return p.revents != 0; })) return Woke::Wake;
            take_events();
        }
    }

private:
    // Every event that has come, through the input method into the queue.
    void take_events() {
        while (XPending(d_) > 0) {
            XEvent e;
            XNextEvent(d_, &e);
            if (XFilterEvent(&e, None)) continue;  // taken by the input method (a compose sequence, say)
            handle(e);
        }
    }

    // Shows the parts of the picture, or all of it when `whole` is set, the image is new or the window
    // lost its picture.
    Result<void> show(std::span<const std::uint8_t> rgba, std::int32_t w, std::int32_t h, std::span<const ui::Rect> parts,
                      bool whole) {
        if (destroyed_ || w <= 0 || h <= 0) return {};
        if (rgba.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) return {};
        if (!image_ || image_w_ != w || image_h_ != h) {
            make_image(w, h);
            whole = true;  // the new image holds nothing yet
        }
        if (!image_) return fail("XCreateImage failed");
        const ui::Rect all{0, 0, w, h};
        if (whole || lost_) parts = std::span(&all, 1);
        lost_ = false;
        if (parts.empty()) return {};
        if (shm_.attached) XSync(d_, False);  // the server may still be reading the last picture
        // The visual's pixels are 0x00RRGGBB little-endian words: B, G, R, unused.
        std::uint8_t* out = reinterpret_cast<std::uint8_t*>(image_->data);
        for (const ui::Rect& r : parts) {
            for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
                const std::size_t row = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(r.x)) * 4;
                const std::uint8_t* in = rgba.data() + row;
                std::uint8_t* to = out + row;
                for (std::int32_t x = 0; x < r.w; ++x, in += 4, to += 4) {
                    to[0] = in[2];
                    to[1] = in[1];
                    to[2] = in[0];
                    to[3] = 255;
                }
            }
            put(r);
        }
        XFlush(d_);
        return {};
    }

    void put(const ui::Rect& r) {
        const auto x = static_cast<int>(r.x), y = static_cast<int>(r.y);
        const auto w = static_cast<unsigned>(r.w), h = static_cast<unsigned>(r.h);
        if (shm_.attached)
            XShmPutImage(d_, w_, gc_, image_, x, y, x, y, w, h, False);
        else
            XPutImage(d_, w_, gc_, image_, x, y, x, y, w, h);
    }

    // The input method works in the locale that is current when it opens: a UTF-8 one, so that every
    // character comes through (the process's own locale, often "C", only knows ASCII). The process's
    // locale is put back at once; the input method keeps the one it opened with.
    void open_input_method() {
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        const std::string previous = current ? current : "C";
        if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "");
        if (XSupportsLocale()) {
            XSetLocaleModifiers("");
            im_ = XOpenIM(d_, nullptr, nullptr, nullptr);
        }
        std::setlocale(LC_CTYPE, previous.c_str());
        if (!im_) return;
        ic_ = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, w_, XNFocusWindow, w_,
                        nullptr);
        if (!ic_) {
            XCloseIM(im_);
            im_ = nullptr;
            return;
        }
        XSetICFocus(ic_);
    }

    void handle(XEvent& e) {
        switch (e.type) {
        case MotionNotify: queue_.push_back(EditorEvent::mouse_window(e.xmotion.x, e.xmotion.y)); break;
        case ButtonPress:
        case ButtonRelease: button(e.xbutton); break;
        case KeyPress: key(e.xkey); break;
        case Expose: lost_ = true; break;  // the server cleared a part to the background: shown whole next
        case ConfigureNotify:
            if (e.xconfigure.window == w_ && (e.xconfigure.width != pending_w_ || e.xconfigure.height != pending_h_)) {
                pending_w_ = e.xconfigure.width;
                pending_h_ = e.xconfigure.height;
                queue_.push_back(EditorEvent::of(EventKind::Resized));
            }
            break;
        case ClientMessage:
            // The close button asks; the window stays until the editor decides.
            if (e.xclient.message_type == wm_protocols_ && static_cast<Atom>(e.xclient.data.l[0]) == wm_delete_)
                queue_.push_back(EditorEvent::of(EventKind::CloseRequested));
            break;
        case DestroyNotify:
            if (e.xdestroywindow.window == w_) {
                destroyed_ = true;
                queue_.push_back(EditorEvent::of(EventKind::Destroyed));
            }
            break;
        case MappingNotify:
            // The keyboard's map changed (a layout switch, or a tool binding a spare key to a character).
            XRefreshKeyboardMapping(&e.xmapping);
            break;
        case FocusIn:
            if (ic_) XSetICFocus(ic_);
            break;
        case FocusOut:
            if (ic_) XUnsetICFocus(ic_);
            break;
        default: break;
        }
    }

    void button(const XButtonEvent& b) {
        const bool down = b.type == ButtonPress;
        if (b.button >= Button1 && b.button <= Button3) {
            // The press grabs the pointer until the last button is up, as mouse capture does.
            queue_.push_back(EditorEvent::mouse_window(b.x, b.y));
            queue_.push_back(EditorEvent::mouse_button(static_cast<std::uint8_t>(b.button), down));
        } else if (down && b.button == Button4) {
            queue_.push_back(EditorEvent::wheel(-1));  // rolled away from the user
        } else if (down && b.button == Button5) {
            queue_.push_back(EditorEvent::wheel(1));
        }
    }

    void key(XKeyEvent& k) {
        // The typed text first: it also gives the keysym as the modifiers and NumLock make it.
        char text[64];
        KeySym looked = NoSymbol;
        int n = 0;
        std::string typed;
        if (ic_) {
            Status status = 0;
            n = Xutf8LookupString(ic_, &k, text, sizeof text - 1, &looked, &status);
            if (status == XBufferOverflow || status == XLookupNone || status == XLookupKeySym) n = 0;
            if (n > 0) typed.assign(text, static_cast<std::size_t>(n));
        } else {
            XLookupString(&k, text, sizeof text - 1, &looked, nullptr);
            if (const char32_t c = char_of_keysym(static_cast<std::uint32_t>(looked))) utf8::append(typed, c);
        }
        const KeySym plain = XLookupKeysym(&k, 0);
        const KeySym sym = IsKeypadKey(plain) && looked != NoSymbol ? looked : plain;
        const std::uint32_t vk = vk_of_keysym(static_cast<std::uint32_t>(sym));
        // The modifier's own press counts as held, as Windows reports it.
        const bool ctrl = (k.state & ControlMask) != 0 || vk == vk::CONTROL;
        const bool shift = (k.state & ShiftMask) != 0 || vk == vk::SHIFT;
        queue_.push_back(EditorEvent::key(key_of_vk(vk), ctrl, shift));
        for (std::size_t i = 0; i < typed.size();) {
            const std::size_t len = utf8::sequence_length(typed, i);
            if (len == 0) {
                ++i;
                continue;
            }
            const char32_t c = utf8::decode(typed, i, len);
            i += len;
            if (typed_char_passes(static_cast<std::uint32_t>(c), ctrl)) queue_.push_back(EditorEvent::typed(c));
        }
    }

    // The picture's image: in shared memory when the server takes it, else in our own memory.
    void make_image(std::int32_t w, std::int32_t h) {
        release_image();
        if (use_shm_) {
            image_ = XShmCreateImage(d_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &shm_.info,
                                     static_cast<unsigned>(w), static_cast<unsigned>(h));
            if (image_ && image_->bits_per_pixel == 32 && image_->bytes_per_line == w * 4 && attach_shm(w, h)) {
                image_w_ = w;
                image_h_ = h;
                return;
            }
            if (image_) {
                image_->data = nullptr;
                XDestroyImage(image_);
                image_ = nullptr;
            }
            use_shm_ = false;  // refused once: the server is not on this machine
        }
        own_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
        image_ = XCreateImage(d_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, reinterpret_cast<char*>(own_.data()),
                              static_cast<unsigned>(w), static_cast<unsigned>(h), 32, w * 4);
        if (!image_) return;
        image_->byte_order = LSBFirst;
        image_w_ = w;
        image_h_ = h;
    }

    bool attach_shm(std::int32_t w, std::int32_t h) {
        if (!x11_shm::attach(d_, shm_.info, image_, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)) {
            shm_ = {};
            return false;
        }
        shm_.attached = true;
        return true;
    }

    void release_image() {
        if (!image_) return;
        if (shm_.attached) {
            x11_shm::detach(d_, shm_.info);
            shm_ = {};
        }
        image_->data = nullptr;  // shared memory or `own_`, never the image's own
        XDestroyImage(image_);
        image_ = nullptr;
        image_w_ = image_h_ = 0;
    }

    Display* d_;
    Window w_;
    Colormap cmap_;
    GC gc_;
    Visual* visual_;
    int depth_;
    std::int32_t width_, height_;          // the size as last polled
    std::int32_t pending_w_, pending_h_;  // the size the last configure event gave
    Atom wm_protocols_ = None, wm_delete_ = None;
    bool destroyed_ = false;
    bool lost_ = false;  // the window lost what it showed
    bool use_shm_ = false;
    XIM im_ = nullptr;
    XIC ic_ = nullptr;
    std::vector<EditorEvent> queue_;
    XImage* image_ = nullptr;
    std::int32_t image_w_ = 0, image_h_ = 0;
    std::vector<std::uint8_t> own_;
    struct Shm {
        XShmSegmentInfo info{};
        bool attached = false;
    } shm_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Opening

Result<std::unique_ptr<EditorWindow>> open(std::int32_t scale) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return fail("XOpenDisplay failed");
    XSetErrorHandler(let_errors_pass);
    const int screen = DefaultScreen(d);
    XVisualInfo vi{};
    if (!XMatchVisualInfo(d, screen, 24, TrueColor, &vi) || vi.red_mask != 0xFF0000 || vi.green_mask != 0xFF00 ||
        vi.blue_mask != 0xFF) {
        XCloseDisplay(d);
        return fail("XMatchVisualInfo failed");
    }
    const Window root = RootWindow(d, screen);
    const std::int32_t w = ui::CANVAS_W * scale, h = ui::CANVAS_H * scale;
    const Colormap cmap = XCreateColormap(d, root, vi.visual, AllocNone);
    XSetWindowAttributes attrs{};
    attrs.colormap = cmap;
    attrs.border_pixel = 0;
    attrs.background_pixel = 0x101114;  // the margin colour until the first picture
    attrs.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                       PointerMotionMask | FocusChangeMask;
    const Window win = XCreateWindow(d, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, vi.depth,
                                     InputOutput, vi.visual, CWColormap | CWBorderPixel | CWBackPixel | CWEventMask,
                                     &attrs);
    if (!win) {
        XFreeColormap(d, cmap);
        XCloseDisplay(d);
        return fail("XCreateWindow failed");
    }
    const char title[] = "Tavvik editor";
    XStoreName(d, win, title);
    XChangeProperty(d, win, atom(d, "_NET_WM_NAME"), atom(d, "UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title), sizeof title - 1);
    XClassHint class_hint{const_cast<char*>("tavvik-editor"), const_cast<char*>("Tavvik")};
    XSetClassHint(d, win, &class_hint);
    XWMHints wm_hints{};
    wm_hints.flags = InputHint;
    wm_hints.input = True;
    XSetWMHints(d, win, &wm_hints);
    Atom protocols[] = {atom(d, "WM_DELETE_WINDOW")};
    XSetWMProtocols(d, win, protocols, 1);
    const GC gc = XCreateGC(d, win, 0, nullptr);
    auto window = std::make_unique<X11Editor>(d, win, cmap, gc, vi.visual, vi.depth, w, h);
    XMapWindow(d, win);
    XFlush(d);
    return std::unique_ptr<EditorWindow>(std::move(window));
}

}  // namespace editor::window::x11

namespace editor::window {

Result<std::unique_ptr<EditorWindow>> open(std::int32_t scale) { return x11::open(scale); }

}  // namespace editor::window
