// Index of this file
//   [SECTION] Display and properties
//   [SECTION] Monitors
//   [SECTION] The window
//   [SECTION] The platform calls of arena_window

#include "app/platform/x11.hpp"

#include <X11/X.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/Xrender.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "app/platform/x11_shm.hpp"

namespace x11 {

using arena_window::ArenaEvent;
using arena_window::ArenaWindow;
using arena_window::EventQueue;

// ---------------------------------------------------------------------------------------------------
// [SECTION] Display and properties

namespace {

// The connection for the queries that need no window (monitors, work area): opened on first use and
// kept for the process; the window has its own connection.
Display* query_display() {
    static std::mutex mutex;
    static Display* display = nullptr;
    std::lock_guard lock(mutex);
    if (!display) display = XOpenDisplay(nullptr);
    return display;
}

Atom atom(Display* d, const char* name) { return XInternAtom(d, name, False); }

// `count` 32-bit CARDINAL values of a root property; none when it is missing or shorter.
std::optional<std::vector<long>> cardinals(Display* d, Window w, Atom property, unsigned long count) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, static_cast<long>(count), False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) != Success)
        return std::nullopt;
    std::optional<std::vector<long>> out;
    if (data && type == XA_CARDINAL && format == 32 && items >= count) {
        const long* v = reinterpret_cast<const long*>(data);  // format 32 comes as longs
        out.emplace(v, v + count);
    }
    if (data) XFree(data);
    return out;
}

// The work area that the window manager publishes for the first desktop.
std::optional<host::Area> net_workarea(Display* d) {
    auto v = cardinals(d, DefaultRootWindow(d), atom(d, "_NET_WORKAREA"), 4);
    if (!v || (*v)[2] <= 0 || (*v)[3] <= 0) return std::nullopt;
    const auto& a = *v;
    return host::Area{static_cast<std::int32_t>(a[0]), static_cast<std::int32_t>(a[1]),
                      static_cast<std::int32_t>(a[0] + a[2]), static_cast<std::int32_t>(a[1] + a[3])};
}

// Whether an EWMH window manager runs, which then owns the window's state after it is mapped.
bool window_manager_running(Display* d) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), atom(d, "_NET_SUPPORTING_WM_CHECK"), 0, 1,
                                          False, XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
                       data && items == 1;
    if (data) XFree(data);
    return found;
}

// Xlib's default answer to an error of the server (a window that went away under a request, say) is to
// end the process, which would cut the shutdown's last save short: errors are let pass instead, and a
// failing request simply has no effect.
int let_errors_pass(Display*, XErrorEvent*) { return 0; }

// Whether a request failed while `note_error` was the error handler: making the enlarger's pixmap and
// pictures.
bool request_failed = false;
int note_error(Display*, XErrorEvent*) {
    request_failed = true;
    return 0;
}

void set_atoms(Display* d, Window w, const char* property, const std::vector<Atom>& values) {
    XChangeProperty(d, w, atom(d, property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// [SECTION] Monitors

namespace {

// The monitors as last read from the server, kept until it tells of a change: of the screen, its outputs
// or monitors (RandR; a monitor set or deleted is told of by a ConfigureNotify of the root window), or of
// the work area (a property of the root window). Reading them costs round trips, each a sleep until the
// answer comes; the host asks once a second and at each step of a drag, which also takes the events
// (every change of a root property among them) off the connection.
struct MonitorWatch {
    std::mutex mutex;
    bool watching = false;
    bool stale = true;
    int randr_events = 0;
    Atom workarea = None;
    std::vector<host::Monitor> list;
};

MonitorWatch& monitor_watch() {
    static MonitorWatch watch;
    return watch;
}

// None when the server gave no list (an error, or no monitor at all): then it is asked again next time.
std::optional<std::vector<host::Monitor>> read_monitors(Display* d) {
    int count = 0;
    XRRMonitorInfo* infos = XRRGetMonitors(d, DefaultRootWindow(d), True, &count);
    if (!infos) return std::nullopt;
    const std::optional<host::Area> workarea = net_workarea(d);
    std::vector<host::Listed> listed;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = infos[i];
        char* name = XGetAtomName(d, m.name);
        host::Listed l;
        l.monitor.name = name ? name : "";
        if (name) XFree(name);
        const host::Area whole{m.x, m.y, m.x + m.width, m.y + m.height};
        l.monitor.work = whole;
        if (workarea) {
            const host::Area inside = host::intersect(whole, *workarea);
            if (!host::empty(inside)) l.monitor.work = inside;
        }
        l.primary = m.primary != 0;
        listed.push_back(std::move(l));
    }
    XRRFreeMonitors(infos);
    return host::primary_first(std::move(listed));
}

}  // namespace

std::vector<host::Monitor> list_monitors() {
    Display* d = query_display();
    if (!d) return {};
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(d, &event_base, &error_base) || !XRRQueryVersion(d, &major, &minor) ||
        major * 100 + minor < 105)
        return {};
    MonitorWatch& watch = monitor_watch();
    std::lock_guard lock(watch.mutex);
    const Window root = DefaultRootWindow(d);
    if (!watch.watching) {
        // Asked before the first reading: a change made meanwhile is told of.
        watch.randr_events = event_base;
        watch.workarea = atom(d, "_NET_WORKAREA");
        XRRSelectInput(d, root, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
        XSelectInput(d, root, PropertyChangeMask | StructureNotifyMask);
        watch.watching = true;
    }
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == watch.randr_events + RRScreenChangeNotify || e.type == ConfigureNotify) {
            XRRUpdateConfiguration(&e);  // Xlib's screen size, which `primary_work_area` falls back to
            watch.stale = true;
        } else if (e.type == watch.randr_events + RRNotify) {
            watch.stale = true;
        } else if (e.type == PropertyNotify && e.xproperty.atom == watch.workarea) {
            watch.stale = true;
        }
    }
    if (watch.stale) {
        std::optional<std::vector<host::Monitor>> listed = read_monitors(d);
        watch.stale = !listed;
        watch.list = listed ? std::move(*listed) : std::vector<host::Monitor>{};
    }
    return watch.list;
}

Result<host::Area> primary_work_area() {
    Display* d = query_display();
    if (!d) return fail("XOpenDisplay failed");
    if (auto a = net_workarea(d)) return *a;
    const int s = DefaultScreen(d);
    return host::Area{0, 0, DisplayWidth(d, s), DisplayHeight(d, s)};
}

Result<host::Point> place(std::uint32_t scale, const device::Position& position) {
    const std::vector<host::Monitor> monitors = list_monitors();
    const host::Area fallback = TRY(primary_work_area());
    return host::place_for(monitors, fallback, scale, position);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] The window

namespace {

std::int32_t frame_w(std::uint32_t scale) { return host::FRAME_W * host::scale_factor(scale); }
std::int32_t frame_h(std::uint32_t scale) { return host::FRAME_H * host::scale_factor(scale); }

// How the window is cut out of the screen. With a compositor the picture's alpha blends and the shape
// only lets clicks through the transparent pixels; without one a pixel is shown fully or not at all,
// so the window's outline is cut from the pixels strong enough to show (`arena_window::shape_alpha`).
enum class Look : std::uint8_t { Unset, Blended, Cut };

// The shared memory through which frames reach the X server, when it offers that (a local display).
struct Shm {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    bool attached = false;
    bool unsettled = false;  // a put was sent since the server was last known to have taken them all
    std::chrono::steady_clock::time_point sent;  // when the last put was sent
};

// The frame at its own size in a pixmap of the server, which enlarges it into the window: a ninth of
// the pixels to convert and copy (or send) at scale 3. Used where the server offers RENDER in the
// window's format.
struct Enlarger {
    Pixmap pixmap = None;
    Picture source = None;  // the pixmap, sampled nearest through the window's scale
    Picture target = None;  // the window
};

// How long the server is taken to need, at most, to run the requests it has read of a connection: an
// assumption (a server may turn to other clients between requests it has read), not a bound.
constexpr auto BATCH_TIME = std::chrono::milliseconds(5);
// After a compositing manager comes, the frame shown is drawn again now and then for this long, each
// time at most once per REDRAW_STEP: see `settle_compositor`.
constexpr auto COMPOSITOR_SETTLE = std::chrono::seconds(2);
constexpr auto REDRAW_STEP = std::chrono::milliseconds(100);

// What the arena window hears of. Exposures are left out while the window takes a new outline (see
// `cut_and_draw`).
constexpr long WINDOW_EVENTS = PointerMotionMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask |
                               KeyReleaseMask | StructureNotifyMask | ExposureMask | LeaveWindowMask;

// Every public call returns with Xlib's buffer sent (a flush, a round trip, or the event loop's last
// check, which flushes): the host sleeps without flushing.
class X11Win final : public ArenaWindow {
public:
    X11Win(Display* d, Window w, Colormap cmap, GC gc, Visual* visual, std::int32_t width, std::int32_t height)
        : d_(d), w_(w), cmap_(cmap), gc_(gc), visual_(visual), width_(width), height_(height) {
        wm_protocols_ = atom(d, "WM_PROTOCOLS");
        wm_delete_ = atom(d, "WM_DELETE_WINDOW");
        frame_ = w;
    }

    X11Win(const X11Win&) = delete;
    X11Win& operator=(const X11Win&) = delete;
    // The X window, for the steps of opening it.
    Window id() const { return w_; }

    // Teardown: the shared memory, the enlarger, the window (unless the user's close already destroyed
    // it, and its picture with it), its GC and colormap, then the connection.
    ~X11Win() override {
        release_shm();
        release_enlarger();
        if (!destroyed_) XDestroyWindow(d_, w_);
        XFreeGC(d_, gc_);
        XFreeColormap(d_, cmap_);
        XCloseDisplay(d_);
    }

    Result<void> present(std::span<const std::uint8_t> rgba, std::uint32_t scale) override {
        return present_changed(rgba, scale, {});
    }

    Result<void> present_changed(std::span<const std::uint8_t> rgba, std::uint32_t scale,
                                 const damage::Change& change) override {
        const auto frame_w = static_cast<std::uint32_t>(host::FRAME_W);
        const std::size_t size = arena_window::premultiplied_size(rgba.size(), frame_w, scale);
        TRY_VOID(arena_window::check_frame_size(size, width_, height_));
        const std::uint32_t surface_scale = enlarger_.source ? 1 : scale;
        if (!shm_.image) pixels_.resize(arena_window::premultiplied_size(rgba.size(), frame_w, surface_scale));
        settle_shm();
        // Only the pixels that differ from the frame on the screen are converted and sent again, in a
        // few rectangles around them.
        const bool first = shown_.rgba.empty();
        const arena_window::RowBand band =
            arena_window::update_surface(shown_, rgba, frame_w, surface_scale, surface(), change, &boxes_);
        if (band.empty()) return {};
        upload();
        if (first || look_ != wanted_look()) {
            apply_look();  // shows the whole frame
        } else if (look_ == Look::Blended) {
            draw_boxes();
            set_input_shape(band);
        } else {
            cut_and_draw(band);
        }
        XFlush(d_);
        read_at_ = XNextRequest(d_);
        read_by_ = Reader::Flush;
        return {};
    }

    Result<void> resize_surface(std::uint32_t scale) override {
        if (frame_w(scale) == width_ && frame_h(scale) == height_) return {};
        settle_shm();
        width_ = frame_w(scale);
        height_ = frame_h(scale);
        pixels_.clear();  // the next present fills the new size
        shown_ = {};
        look_ = Look::Unset;
        // Nothing is shown until the next frame, as after opening.
        XShapeCombineRectangles(d_, w_, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, YXBanded);
        frame_fits_ = false;  // until the window manager's frame has followed the new size
        if (enlarger_.source) {
            enlarge_by(scale);
        } else if (shm_.image) {
            release_shm();
            attach_shm();
        }
        XFlush(d_);
        return {};
    }

    // Frames go through memory shared with the X server when it offers that (a local display), instead
    // of through the socket (a megabyte each time at scale 3 unless the server enlarges them). The memory
    // is written again only once the server has taken the puts (`settle_shm`).
    void attach_shm() {
        if (!XShmQueryExtension(d_) || ImageByteOrder(d_) != LSBFirst) return;
        const std::int32_t w = surface_w(), h = surface_h();
        XImage* image = XShmCreateImage(d_, visual_, 32, ZPixmap, nullptr, &shm_.info, static_cast<unsigned>(w),
                                        static_cast<unsigned>(h));
        if (!image) return;
        if (image->bits_per_pixel != 32 || image->bytes_per_line != w * 4) {
            XDestroyImage(image);
            return;
        }
        if (!x11_shm::attach(d_, shm_.info, image, static_cast<std::size_t>(image->bytes_per_line) * h)) {
            XDestroyImage(image);
            shm_ = {};
            return;
        }
        shm_.image = image;
        shm_.attached = true;
    }

    // Lets the server enlarge the frame when it offers RENDER with the window's pixel format (RENDER
    // then copies the pixels as they are). Before `attach_shm`: the shared memory holds the frame at the
    // size it is kept in.
    void attach_enlarger(std::uint32_t scale) {
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        if (shm_.image || !XRenderQueryExtension(d_, &event_base, &error_base)) return;
        // Transforms and filters came with RENDER 0.6.
        if (!XRenderQueryVersion(d_, &major, &minor) || (major == 0 && minor < 6)) return;
        XRenderPictFormat* format = XRenderFindVisualFormat(d_, visual_);
        if (!format || format->type != PictTypeDirect || format->depth != 32) return;
        const XRenderDirectFormat& f = format->direct;  // the surface's bytes: B, G, R, A
        if (f.alpha != 24 || f.alphaMask != 0xff || f.red != 16 || f.redMask != 0xff || f.green != 8 ||
            f.greenMask != 0xff || f.blue != 0 || f.blueMask != 0xff)
            return;
        request_failed = false;
        XErrorHandler previous = XSetErrorHandler(note_error);
        enlarger_.pixmap = XCreatePixmap(d_, w_, host::FRAME_W, host::FRAME_H, 32);
        enlarger_.source = XRenderCreatePicture(d_, enlarger_.pixmap, format, 0, nullptr);
        enlarger_.target = XRenderCreatePicture(d_, w_, format, 0, nullptr);
        XRenderSetPictureFilter(d_, enlarger_.source, FilterNearest, nullptr, 0);
        enlarge_by(scale);
        XSync(d_, False);
        XSetErrorHandler(previous);
        if (request_failed) release_enlarger();  // the frame is enlarged here instead
    }

    // Each window pixel shows the frame pixel its centre falls in. (1/3 is cut short to 21845/65536:
    // across the 633 pixels of the widest window the centres drift by 0.003 of a frame pixel, and none
    // lies nearer than 1/6 to a frame pixel's edge.)
    void enlarge_by(std::uint32_t scale) {
        const XFixed step = XDoubleToFixed(1.0 / host::scale_factor(scale));
        XTransform t{{{step, 0, 0}, {0, step, 0}, {0, 0, XDoubleToFixed(1.0)}}};
        XRenderSetPictureTransform(d_, enlarger_.source, &t);
    }

    void release_enlarger() {
        if (!enlarger_.source) return;
        XRenderFreePicture(d_, enlarger_.source);
        if (!destroyed_) XRenderFreePicture(d_, enlarger_.target);  // else gone with the window
        XFreePixmap(d_, enlarger_.pixmap);
        enlarger_ = {};
    }

    // Asks to be told when a compositing manager comes or goes, and whether one runs now.
    void watch_compositor() {
        int error_base = 0;
        char name[32];
        std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", DefaultScreen(d_));
        cm_selection_ = atom(d_, name);
        if (XFixesQueryExtension(d_, &xfixes_events_, &error_base)) {
            XFixesSelectSelectionInput(d_, DefaultRootWindow(d_), cm_selection_,
                                       XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                           XFixesSelectionClientCloseNotifyMask);
        } else {
            xfixes_events_ = -1;
        }
        composited_ = XGetSelectionOwner(d_, cm_selection_) != None;
    }

    void place(host::Point at, std::uint32_t scale, bool topmost) override {
        set_size_hints(at, frame_w(scale), frame_h(scale));
        XMoveResizeWindow(d_, w_, at.x, at.y, static_cast<unsigned>(frame_w(scale)),
                          static_cast<unsigned>(frame_h(scale)));
        set_topmost(topmost);
        XFlush(d_);
    }

    void move_to(host::Point at) override {
        XMoveWindow(d_, w_, at.x, at.y);
        XFlush(d_);
    }

    Result<host::Area> rect() override {
        Window root = 0, child = 0;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        if (!XGetGeometry(d_, w_, &root, &x, &y, &w, &h, &border, &depth)) return fail("XGetGeometry failed");
        if (!XTranslateCoordinates(d_, w_, root, 0, 0, &x, &y, &child)) return fail("XTranslateCoordinates failed");
        return host::Area{x, y, x + static_cast<std::int32_t>(w), y + static_cast<std::int32_t>(h)};
    }

    std::vector<ArenaEvent> pump() override {
        // A present's flush has just read the connection (Xlib's flush ends by taking in what has
        // arrived; the display test of input while every pump follows a shown frame holds that): the
        // events it read are what there is (one arriving after it is read with the next frame), and the
        // connection is not read again.
        if (read_last(Reader::Flush)) handle_read();
        else handle_queued();
        settle_compositor();
        read_at_ = XNextRequest(d_);
        read_by_ = Reader::Pump;
        return queue_.take();
    }

    void wait(std::chrono::nanoseconds timeout, bool wake_on_input) override {
        const auto end = std::chrono::steady_clock::now() + timeout;
        if (!wake_on_input) {
            // Nothing is left unsent to flush before the sleep: `present` and the event loop end with a
            // flush, and the window's other calls flush themselves. (A flush reads the connection too,
            // a call each frame.)
            std::this_thread::sleep_until(end);
            return;
        }
        // Right after a pump, with no request made since, the connection has just been read (by the
        // pump or by the flush before it): the events taken then are what there is, and the sleep ends
        // at once if more has come since.
        for (bool just_read = read_last(Reader::Pump);; just_read = false) {
            if (just_read) handle_read();
            else handle_queued();  // also sends what is buffered
            if (!queue_.events.empty()) return;
            const auto left = end - std::chrono::steady_clock::now();
            if (left <= std::chrono::nanoseconds(0)) return;
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            const timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
            pollfd p{ConnectionNumber(d_), POLLIN, 0};
            const int ready = ppoll(&p, 1, &ts, nullptr);
            // Nothing arrived before the deadline: nothing to read either.
            if (ready == 0 || (ready < 0 && errno != EINTR)) return;
        }
    }

    std::uintptr_t handle() const override { return static_cast<std::uintptr_t>(w_); }

    // Sets the state properties before the window is first shown.
    void set_initial_state(bool topmost) {
        topmost_ = topmost;
        write_state();
    }

private:
    // Who read the connection last.
    enum class Reader : std::uint8_t { Nobody, Flush, Pump };

    // Whether `reader` read the connection last, with no request made since; forgotten once asked.
    bool read_last(Reader reader) {
        const bool last = read_by_ == reader && XNextRequest(d_) == read_at_;
        read_by_ = Reader::Nobody;
        return last;
    }

    // Handles the events already read from the connection without reading it, unless handling them
    // asked something of the server: then what they asked is sent, and the events that came meanwhile
    // (the flush reads the connection; a round trip may have read more) are handled in turn.
    void handle_read() {
        while (XEventsQueued(d_, QueuedAlready) > 0) {
            do {
                XEvent e;
                XNextEvent(d_, &e);
                handle(e);
            } while (XEventsQueued(d_, QueuedAlready) > 0);
            XFlush(d_);
        }
    }

    // Handles every event that has arrived, without waiting for more.
    void handle_queued() {
        while (XPending(d_) > 0) {
            XEvent e;
            XNextEvent(d_, &e);
            handle(e);
        }
    }

    // A compositing manager takes its selection before it redirects the windows, and the copy that the
    // server gives a redirected window of another depth starts as what lay beneath it, with no expose
    // to follow: a frame drawn between the two is lost, and the window would show the desktop through it
    // until the next frame (none comes while the game is paused). So for a moment after the manager
    // came, the frame shown is drawn again, whichever way the two fell.
    void settle_compositor() {
        if (look_ != Look::Blended || shown_.rgba.empty()) return;
        const auto now = std::chrono::steady_clock::now();
        if (now >= settle_until_ || now - settled_at_ < REDRAW_STEP) return;
        settled_at_ = now;
        draw(0, 0, width_, height_);
        XFlush(d_);
    }

    void handle(const XEvent& e) {
        if (xfixes_events_ >= 0 && e.type == xfixes_events_ + XFixesSelectionNotify) {
            const auto& n = reinterpret_cast<const XFixesSelectionNotifyEvent&>(e);
            if (n.selection == cm_selection_) {
                composited_ = n.subtype == XFixesSetSelectionOwnerNotify && n.owner != None;
                if (!shown_.rgba.empty() && look_ != wanted_look()) {
                    apply_look();
                    XFlush(d_);
                    if (look_ == Look::Blended) settle_until_ = std::chrono::steady_clock::now() + COMPOSITOR_SETTLE;
                }
            }
            return;
        }
        switch (e.type) {
        case MotionNotify: queue_.move(e.xmotion.x, e.xmotion.y); break;
        case LeaveNotify:
            // Out of the window, or on through a part that is cut out of it.
            if (e.xcrossing.window == w_ && e.xcrossing.detail != NotifyInferior) queue_.leave();
            break;
        case ButtonPress:
            if (e.xbutton.button == Button1) {
                queue_.button(true, e.xbutton.x);
                // The press's own grab ends with the last button; an explicit one keeps the moves and
                // the release coming while the cursor is outside, as mouse capture does.
                XGrabPointer(d_, w_, False, PointerMotionMask | ButtonReleaseMask | LeaveWindowMask, GrabModeAsync,
                             GrabModeAsync, None, None, e.xbutton.time);
            } else if (e.xbutton.button == Button4) {
                queue_.wheel(120);  // rolled away from the user
            } else if (e.xbutton.button == Button5) {
                queue_.wheel(-120);
            }
            break;
        case ButtonRelease:
            if (e.xbutton.button == Button1) {
                queue_.button(false, e.xbutton.x);
                XUngrabPointer(d_, e.xbutton.time);
            }
            break;
        case KeyPress:
            if (XLookupKeysym(const_cast<XKeyEvent*>(&e.xkey), 0) == XK_F3) queue_.f3_down(false);
            break;
        case KeyRelease:
            if (XLookupKeysym(const_cast<XKeyEvent*>(&e.xkey), 0) == XK_F3) queue_.f3_up();
            break;
        case ClientMessage:
            if (e.xclient.message_type == wm_protocols_ && static_cast<Atom>(e.xclient.data.l[0]) == wm_delete_) {
                // Closing: the event, then the window goes, which gives the destroy's event too. Nothing
                // is drawn into it from now on.
                queue_.quit();
                if (!destroyed_) XDestroyWindow(d_, w_);
                destroyed_ = true;
            }
            break;
        case DestroyNotify:
            if (e.xdestroywindow.window == w_) {
                destroyed_ = true;
                queue_.quit();
            }
            break;
        case ReparentNotify:
            if (e.xreparent.window == w_) find_frame();
            break;
        case ConfigureNotify:
            if (e.xconfigure.window == frame_ && frame_ != w_)
                frame_fits_ = frame_offset_ == host::Point{0, 0} && e.xconfigure.width == width_ &&
                              e.xconfigure.height == height_;
            break;
        case Expose:
            // X keeps no copy of the window's pixels: show the frame again where the server asks.
            draw(e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height);
            break;
        default: break;
        }
    }

    // A window manager puts the window into a frame window of its own and gives that frame the
    // window's shape when it hears of a change, a moment later: meanwhile the old shape would cut off
    // what moved into the new one, and uncover the manager's black frame background where the picture
    // left. When the frame is just the window's size, with the window in its corner (no decorations),
    // the frame is given each new shape together with the window's own.
    void find_frame() {
        frame_ = w_;
        frame_fits_ = false;
        Window at = w_;
        for (;;) {
            Window root = None, parent = None, *children = nullptr;
            unsigned n = 0;
            if (!XQueryTree(d_, at, &root, &parent, &children, &n)) return;
            if (children) XFree(children);
            if (parent == root || parent == None) break;
            at = parent;
        }
        if (at == w_) return;
        frame_ = at;
        XSelectInput(d_, frame_, StructureNotifyMask);  // its size, as the manager changes it
        Window root = None, child = None;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        if (!XGetGeometry(d_, frame_, &root, &x, &y, &w, &h, &border, &depth)) return;
        if (!XTranslateCoordinates(d_, w_, frame_, 0, 0, &x, &y, &child)) return;
        frame_offset_ = {x, y};
        frame_fits_ = x == 0 && y == 0 && static_cast<std::int32_t>(w) == width_ &&
                      static_cast<std::int32_t>(h) == height_;
        if (look_ == Look::Cut && frame_fits_)
            send_shape(frame_, ShapeBounding, ShapeSet, arena_window::outline_rects(outline_));
    }

    Look wanted_look() const { return composited_ ? Look::Blended : Look::Cut; }

    // Cuts the window for the look it needs now and shows the whole frame.
    void apply_look() {
        look_ = wanted_look();
        arena_window::forget(outline_);
        if (look_ == Look::Blended) {
            XShapeCombineMask(d_, w_, ShapeBounding, 0, 0, None, ShapeSet);  // the whole rectangle
            if (frame_ != w_ && frame_fits_) XShapeCombineMask(d_, frame_, ShapeBounding, 0, 0, None, ShapeSet);
            draw(0, 0, width_, height_);
            set_input_shape({});
        } else {
            XShapeCombineMask(d_, w_, ShapeInput, 0, 0, None, ShapeSet);  // input follows the outline
            const arena_window::OutlineChange& change = reshape({}, true);  // forgotten: the whole outline
            const std::vector<arena_window::Rect>& whole = arena_window::outline_rects(outline_);
            follow(w_, ShapeBounding, change, Follow::Take, whole);
            if (frame_ != w_ && frame_fits_) follow(frame_, ShapeBounding, change, Follow::Take, whole);
            draw(0, 0, width_, height_);
        }
    }

    // Blended: clicks pass through the pixels that show nothing, as through a layered window's.
    void set_input_shape(const arena_window::RowBand& changed) {
        const arena_window::OutlineChange& change = reshape(changed, false);
        if (!change.same()) follow(w_, ShapeInput, change, Follow::Take, arena_window::outline_rects(outline_));
    }

    // Cut: the new outline and the changed pixels. In the window manager's frame, the window
    // first grows by the new outline (hidden by the frame), then the frame takes the new outline (what
    // it uncovers is the window's, whose background is left alone), then the picture is drawn, then the
    // window takes the outline too, and the frame once more in case the manager copied the grown one
    // in between. So the frame's outline never reaches past the window's, and the screen shows the old
    // frame or the new one, pixel by pixel, at every moment. Alone, the window takes the new outline
    // before the picture is drawn: what joins it shows what the screen showed there until then, and
    // what leaves it shows what lies beneath, as the new frame does.
    // Only the rows whose outline changed are sent, or the whole outline where that is fewer bytes (see
    // `follow`): what joined the outline is added to a shape before what left it is taken away, so that
    // no pixel both outlines hold is cut away on the way, and a shape the manager copied from the grown
    // window ends at the new outline all the same.
    void cut_and_draw(const arena_window::RowBand& changed) {
        const std::uint8_t least_before = outline_.least;
        const arena_window::OutlineChange& change = reshape(changed, true);
        if (change.same()) {
            draw_boxes();
            return;
        }
        const bool framed = frame_ != w_ && frame_fits_;
        // What the new outline uncovers is drawn right after it: the server is not asked to tell of it.
        // Otherwise it would answer nearly every frame with exposures, each read by a wake of the host.
        // The changed pixels are all that a new outline uncovers, unless the cut moved (the strongest
        // alpha changed): then pixels that did not change may join it anywhere, and the whole window is
        // drawn. What another program uncovers while the server runs these few requests (with shared
        // memory, normally sent in one write) is not told either; it shows again once its pixels change.
        const bool all = outline_.least != least_before;
        XSelectInput(d_, w_, WINDOW_EVENTS & ~ExposureMask);
        const std::vector<arena_window::Rect>& whole = arena_window::outline_rects(outline_);
        if (framed) {
            follow(w_, ShapeBounding, change, Follow::Grow, whole);
            frame_takes(change, whole);
        } else {
            follow(w_, ShapeBounding, change, Follow::Take, whole);
        }
        if (all) draw(0, 0, width_, height_);
        else draw_boxes();
        XSelectInput(d_, w_, WINDOW_EVENTS);
        if (framed) {
            follow(w_, ShapeBounding, change, Follow::Shrink, whole);
            XShapeCombineShape(d_, frame_, ShapeBounding, 0, 0, w_, ShapeBounding, ShapeSet);  // the new outline
        }
    }

    // The frame takes the new outline while the window holds the old and the new together: the
    // window's shape, copied by the server, less what left the outline; or the whole outline, where
    // that is fewer bytes. (A copy is one request of 20 bytes; rectangles are 8 bytes each.)
    void frame_takes(const arena_window::OutlineChange& change, const std::vector<arena_window::Rect>& whole) {
        const std::size_t r = change.removed.size();
        const std::size_t copy_bytes = 20 + (r > 0 ? 16 + 8 * r : 0), whole_bytes = 16 + 8 * whole.size();
        if (change.whole || whole_bytes <= copy_bytes) {
            send_shape(frame_, ShapeBounding, ShapeSet, whole);
            return;
        }
        XShapeCombineShape(d_, frame_, ShapeBounding, 0, 0, w_, ShapeBounding, ShapeSet);
        send_shape(frame_, ShapeBounding, ShapeSubtract, change.removed);
    }

    // Brings the outline up to the frame shown and gives how it changed: the pixels strong enough to
    // show without a compositor (`cut`), else every pixel not transparent. `changed`: the frame's pixels
    // that changed since the outline was last brought up to date.
    const arena_window::OutlineChange& reshape(const arena_window::RowBand& changed, bool cut) {
        const auto rows = static_cast<std::int32_t>(shown_.rgba.size() / (host::FRAME_W * 4));
        return arena_window::update_outline(outline_, shown_.rgba, host::FRAME_W, rows, changed, cut);
    }

    // How a shape follows a change of the outline: by the pixels that joined it (Grow), by those that
    // left it (Shrink), or both, in that order (Take). Sent as a change of the rows whose outline
    // changed, which brings any shape that lay between the old outline and the old and new together
    // to the new outline (Take), or one that held both to the new (Shrink); or, where the whole outline
    // is fewer bytes, as the whole outline set at once, which brings any shape to it. With no outline
    // to change from, the whole outline is added (Grow) or set (Shrink, Take).
    enum class Follow : std::uint8_t { Grow, Shrink, Take };
    // `whole`: the whole outline (`arena_window::outline_rects`).
    void follow(Window w, int kind, const arena_window::OutlineChange& change, Follow how,
                const std::vector<arena_window::Rect>& whole) {
        if (change.whole) {
            send_shape(w, kind, how == Follow::Grow ? ShapeUnion : ShapeSet, whole);
            return;
        }
        if (how != Follow::Grow) {
            // A request is 16 bytes, and 8 more a rectangle.
            const std::size_t joined = how == Follow::Take ? change.added.size() : 0, left = change.removed.size();
            const std::size_t requests = (joined > 0 ? 1 : 0) + (left > 0 ? 1 : 0);
            if (2 + whole.size() <= 2 * requests + joined + left) {
                send_shape(w, kind, ShapeSet, whole);
                return;
            }
        }
        if (how != Follow::Shrink) send_shape(w, kind, ShapeUnion, change.added);
        if (how != Follow::Grow) send_shape(w, kind, ShapeSubtract, change.removed);
    }

    // Combines the frame's rectangles `rects`, enlarged to window pixels, into a shape of `w` with `op`;
    // nothing for no rectangles unless they set the shape.
    void send_shape(Window w, int kind, int op, const std::vector<arena_window::Rect>& rects) {
        if (rects.empty() && op != ShapeSet) return;
        const auto scale = static_cast<std::uint32_t>(width_ / host::FRAME_W);
        x_rects_.clear();
        for (const arena_window::Rect& frame_rect : rects) {
            const arena_window::Rect r = arena_window::scale_rect(frame_rect, scale);
            x_rects_.push_back({static_cast<short>(r.x), static_cast<short>(r.y), static_cast<unsigned short>(r.w),
                                static_cast<unsigned short>(r.h)});
        }
        XShapeCombineRectangles(d_, w, kind, 0, 0, x_rects_.data(), static_cast<int>(x_rects_.size()), op, YXBanded);
    }

    // Where the frame shown is kept, premultiplied BGRA: the shared memory when there is one. At the
    // frame's own size when the server enlarges it, else at the window's.
    std::span<std::uint8_t> surface() {
        if (shm_.image)
            return {reinterpret_cast<std::uint8_t*>(shm_.image->data),
                    static_cast<std::size_t>(surface_w()) * surface_h() * 4};
        return pixels_;
    }
    std::int32_t surface_w() const { return enlarger_.source ? host::FRAME_W : width_; }
    std::int32_t surface_h() const { return enlarger_.source ? host::FRAME_H : height_; }

    // Waits until the server has taken every put out of the shared memory, so that it may be written.
    // The server answers a put with nothing (an answer would wake the host once more each frame). It
    // reads a connection's requests in batches and normally runs each batch within a few milliseconds
    // of reading it (`BATCH_TIME`), and the (local) connection tells how much of what was sent the
    // server has not read yet. So the memory is written again without asking once nothing is unread
    // and the last put is older than that (between frames, always); otherwise after a round trip, when
    // every put has run. Only a server that has read a put and not run it for longer would show, for
    // one refresh, pixels of the next frame in that put's rectangle, which the next put draws again.
    // Every put has been sent by then: `present` ends with a flush, and the event loop (whose exposures
    // draw) ends with one when it finds no more events.
    void settle_shm() {
        if (!shm_.image || !shm_.unsettled) return;
        int unread = 0;
        if (std::chrono::steady_clock::now() - shm_.sent < BATCH_TIME ||
            ioctl(ConnectionNumber(d_), SIOCOUTQ, &unread) != 0 || unread > 0)
            XSync(d_, False);
        shm_.unsettled = false;
    }

    // Shows the rectangle x, y, w, h of the frame shown; nothing before the first frame.
    void draw(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        if (destroyed_ || shown_.rgba.empty()) return;
        x = std::clamp(x, 0, width_);
        y = std::clamp(y, 0, height_);
        w = std::min(w, width_ - x);
        h = std::min(h, height_ - y);
        if (w <= 0 || h <= 0) return;
        if (enlarger_.source) {
            XRenderComposite(d_, PictOpSrc, enlarger_.source, None, enlarger_.target, x, y, 0, 0, x, y,
                             static_cast<unsigned>(w), static_cast<unsigned>(h));
            return;
        }
        put(w_, x, y, w, h);
    }

    // Sends the changed pixels to the server's copy of the frame, where the server enlarges it.
    void upload() {
        if (!enlarger_.source || destroyed_) return;
        for (const arena_window::Rect& r : boxes_) put(enlarger_.pixmap, r.x, r.y, r.w, r.h);
    }

    // Shows the rectangles of the frame that changed.
    void draw_boxes() {
        const std::int32_t s = width_ / host::FRAME_W;
        for (const arena_window::Rect& r : boxes_) draw(r.x * s, r.y * s, r.w * s, r.h * s);
    }

    // Puts the rectangle x, y, w, h of the surface at the same place of `to`.
    void put(Drawable to, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        if (shm_.image) {
            XShmPutImage(d_, to, gc_, shm_.image, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), False);
            shm_.unsettled = true;
            shm_.sent = std::chrono::steady_clock::now();
            return;
        }
        const std::int32_t sw = surface_w(), sh = surface_h();
        XImage* image = XCreateImage(d_, visual_, 32, ZPixmap, 0, reinterpret_cast<char*>(pixels_.data()),
                                     static_cast<unsigned>(sw), static_cast<unsigned>(sh), 32, sw * 4);
        if (!image) return;
        image->byte_order = LSBFirst;  // the bytes are B, G, R, A: 0xAARRGGBB read little-endian
        XPutImage(d_, to, gc_, image, x, y, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
        image->data = nullptr;  // the pixels belong to this window, not to the image
        XDestroyImage(image);
    }

    void release_shm() {
        if (!shm_.image) return;
        if (shm_.attached) x11_shm::detach(d_, shm_.info);
        shm_.image->data = nullptr;  // the shared memory, not the image's own
        XDestroyImage(shm_.image);
        shm_ = {};
    }

    void set_size_hints(host::Point at, std::int32_t w, std::int32_t h) {
        XSizeHints hints{};
        hints.flags = USPosition | PPosition | PMinSize | PMaxSize;
        hints.x = at.x;
        hints.y = at.y;
        hints.min_width = hints.max_width = w;
        hints.min_height = hints.max_height = h;
        XSetWMNormalHints(d_, w_, &hints);
    }

    void write_state() {
        std::vector<Atom> state = {atom(d_, "_NET_WM_STATE_SKIP_TASKBAR"), atom(d_, "_NET_WM_STATE_SKIP_PAGER")};
        if (topmost_) state.push_back(atom(d_, "_NET_WM_STATE_ABOVE"));
        set_atoms(d_, w_, "_NET_WM_STATE", state);
    }

    void set_topmost(bool topmost) {
        if (topmost == topmost_) {
            if (topmost) XRaiseWindow(d_, w_);
            return;
        }
        topmost_ = topmost;
        if (window_manager_running(d_)) {
            // A mapped window asks the window manager, which owns the state property from then on.
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w_;
            e.xclient.message_type = atom(d_, "_NET_WM_STATE");
            e.xclient.format = 32;
            e.xclient.data.l[0] = topmost ? 1 : 0;  // add or remove
            e.xclient.data.l[1] = static_cast<long>(atom(d_, "_NET_WM_STATE_ABOVE"));
            e.xclient.data.l[3] = 1;  // from an application
            XSendEvent(d_, DefaultRootWindow(d_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        } else {
            // Nobody keeps windows above others: record the state and raise the window ourselves.
            write_state();
        }
        if (topmost) XRaiseWindow(d_, w_);
    }

    Display* d_;
    Window w_;
    Colormap cmap_;
    GC gc_;
    Visual* visual_;
    std::int32_t width_, height_;
    Atom wm_protocols_ = None, wm_delete_ = None;
    bool topmost_ = false;
    bool destroyed_ = false;
    // Which call read the connection last, and the number of the next request then: while no request
    // has been made since, no reply can have brought events that were not taken then.
    Reader read_by_ = Reader::Nobody;
    unsigned long read_at_ = 0;
    EventQueue queue_;
    std::vector<std::uint8_t> pixels_;  // without shm: the surface (see `surface`)
    arena_window::Shown shown_;         // the frame shown as the painter gave it
    std::vector<arena_window::Rect> boxes_;  // the rectangles of it that the last frame changed
    Shm shm_;
    Enlarger enlarger_;
    // The look given to the window for the frame shown, and the outline its shape follows (bounding for
    // Cut, input for Blended).
    Look look_ = Look::Unset;
    arena_window::Outline outline_;
    std::vector<XRectangle> x_rects_;  // scratch: rectangles for the server
    Atom cm_selection_ = None;  // owned by the compositing manager of the screen
    int xfixes_events_ = -1;
    bool composited_ = false;
    std::chrono::steady_clock::time_point settle_until_{}, settled_at_{};  // see `settle_compositor`
    Window frame_;  // the window manager's frame around the window, or the window itself
    host::Point frame_offset_{0, 0};
    bool frame_fits_ = false;  // the frame is the window's size with the window in its corner
};

}  // namespace

namespace {

// The display and the 32-bit visual with an alpha channel that a see-through window needs, and the
// shape extension that cuts it out without a compositor.
struct Screen {
    Display* d = nullptr;
    Window root = None;
    XVisualInfo vi{};
};

Result<Screen> open_screen() {
    Screen s;
    s.d = XOpenDisplay(nullptr);
    if (!s.d) return fail("XOpenDisplay failed");
    XSetErrorHandler(let_errors_pass);
    const int screen = DefaultScreen(s.d);
    s.root = RootWindow(s.d, screen);
    if (!XMatchVisualInfo(s.d, screen, 32, TrueColor, &s.vi)) {
        XCloseDisplay(s.d);
        return fail("XMatchVisualInfo failed");
    }
    int shape_event = 0, shape_error = 0;
    if (!XShapeQueryExtension(s.d, &shape_event, &shape_error)) {
        XCloseDisplay(s.d);
        return fail("XShapeQueryExtension failed");
    }
    return s;
}

// The window itself, unmapped, with its colormap and the events it listens to; the display is closed
// when that fails.
Result<std::unique_ptr<X11Win>> create_window(const Screen& s, host::Point at, std::int32_t w, std::int32_t h) {
    const Colormap cmap = XCreateColormap(s.d, s.root, s.vi.visual, AllocNone);
    XSetWindowAttributes attrs{};
    attrs.colormap = cmap;
    attrs.border_pixel = 0;
    // No background: what the server uncovers of the window (its outline grown, a window moved off it)
    // keeps what the screen showed there until the picture is drawn, instead of flashing black.
    attrs.background_pixmap = None;
    attrs.event_mask = WINDOW_EVENTS;
    const Window win = XCreateWindow(s.d, s.root, at.x, at.y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                                     32, InputOutput, s.vi.visual,
                                     CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &attrs);
    if (!win) {
        XFreeColormap(s.d, cmap);
        XCloseDisplay(s.d);
        return fail("XCreateWindow failed");
    }
    const GC gc = XCreateGC(s.d, win, 0, nullptr);
    return std::make_unique<X11Win>(s.d, win, cmap, gc, s.vi.visual, w, h);
}

// What the window tells the window manager: its names, that a click may focus it, that closing asks
// first, no frame or title bar, a utility window shown without taking the focus.
void describe_window(Display* d, Window win) {
    XStoreName(d, win, "Tavvik");
    const char title[] = "Tavvik";
    XChangeProperty(d, win, atom(d, "_NET_WM_NAME"), atom(d, "UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title), sizeof title - 1);
    XClassHint class_hint{const_cast<char*>("tavvik"), const_cast<char*>("Tavvik")};
    XSetClassHint(d, win, &class_hint);
    XWMHints wm_hints{};
    wm_hints.flags = InputHint;
    wm_hints.input = True;  // a click may focus it (for F3), as on Windows; showing it does not
    XSetWMHints(d, win, &wm_hints);
    Atom protocols[] = {atom(d, "WM_DELETE_WINDOW")};
    XSetWMProtocols(d, win, protocols, 1);
    // No frame, no title bar: the Motif hints' decorations field set to none.
    const long motif[5] = {2, 0, 0, 0, 0};
    XChangeProperty(d, win, atom(d, "_MOTIF_WM_HINTS"), atom(d, "_MOTIF_WM_HINTS"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
    set_atoms(d, win, "_NET_WM_WINDOW_TYPE", {atom(d, "_NET_WM_WINDOW_TYPE_UTILITY")});
    const long user_time = 0;  // shown without taking the focus
    XChangeProperty(d, win, atom(d, "_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&user_time), 1);
}

}  // namespace

Result<std::unique_ptr<ArenaWindow>> open(host::Point at, std::uint32_t scale, bool topmost) {
    const Screen s = TRY(open_screen());
    const std::int32_t w = frame_w(scale), h = frame_h(scale);
    std::unique_ptr<X11Win> window = TRY(create_window(s, at, w, h));
    const Window win = window->id();
    describe_window(s.d, win);
    window->attach_enlarger(scale);
    window->attach_shm();
    window->watch_compositor();
    window->set_initial_state(topmost);
    window->place(at, scale, topmost);
    // Nothing is shown until the first frame: the shape starts empty, as a layered window starts blank.
    XShapeCombineRectangles(s.d, win, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, YXBanded);
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(s.d, True, &detectable);
    XMapWindow(s.d, win);
    if (topmost) XRaiseWindow(s.d, win);
    XFlush(s.d);
    return std::unique_ptr<ArenaWindow>(std::move(window));
}

}  // namespace x11

// ---------------------------------------------------------------------------------------------------
// [SECTION] The platform calls of arena_window

namespace arena_window {

Result<std::unique_ptr<ArenaWindow>> open(host::Point at, std::uint32_t scale, bool topmost) {
    return x11::open(at, scale, topmost);
}
std::vector<host::Monitor> list_monitors() { return x11::list_monitors(); }
Result<host::Area> primary_work_area() { return x11::primary_work_area(); }
Result<host::Point> place(std::uint32_t scale, const device::Position& position) {
    return x11::place(scale, position);
}

}  // namespace arena_window
