// Test support: see game_process.hpp.
#include "tests/support/game_process.hpp"

#include <thread>

#include "tests/support/files.hpp"
#include "tests/support/tavvik_exe.hpp"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
// POSIX leaves this declaration to the program; the child is started with this environment, so it
// sees what env_ has set.
extern char** environ;
#endif

namespace test_support {

// The condition is tested before the clock, so `done` runs at least once even with a limit of
// zero, and once more after the last sleep.
bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

#ifdef _WIN32

// ---------------------------------------------------------------------------------------------------
// Windows: CreateProcessW, the window found by its class.

struct Game::Process {
    PROCESS_INFORMATION pi{};
    bool started = false;
    // Set once the end has been seen, by wait_exit or kill, so that nothing terminates the process
    // a second time.
    bool exited = false;
};

namespace {

const wchar_t* class_of(Shows shows) { return shows == Shows::Arena ? L"TavvikArena" : L"TavvikEditor"; }

}  // namespace

// The environment is set before the start because the child inherits a copy of it at that moment;
// later changes would not reach it.
Game::Game(const std::filesystem::path& data, const std::vector<std::string>& args, Shows shows)
    : shows_(shows), process_(std::make_unique<Process>()) {
    env_.set("APPDATA", utf8(data));
    env_.set("LOCALAPPDATA", utf8(data));
    env_.set("LC_ALL", "en_US.UTF-8");
    // The command line repeats the program's path as its first argument, and quotes keep paths and
    // arguments with spaces in one piece.
    std::wstring cmd = L"\"" + tavvik_exe().wstring() + L"\"";
    for (const std::string& a : args) cmd += L" \"" + from_utf8(a).wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // CreateProcessW may write into the command line, hence the mutable cmd.data().
    process_->started = CreateProcessW(tavvik_exe().c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                       &si, &process_->pi) != 0;
}

Game::~Game() {
    // The kill comes before the handles are closed, since it terminates and waits through
    // hProcess.
    if (process_->started && !process_->exited) kill();
    if (process_->started) {
        CloseHandle(process_->pi.hProcess);
        CloseHandle(process_->pi.hThread);
    }
}

bool Game::started() const { return process_->started; }

std::optional<host::Area> Game::window() {
    // The search goes by window class, not by process; a window that exists but is still hidden
    // counts as none.
    HWND w = FindWindowW(class_of(shows_), nullptr);
    RECT r;
    if (!w || !IsWindowVisible(w) || !GetWindowRect(w, &r)) return std::nullopt;
    return host::Area{r.left, r.top, r.right, r.bottom};
}

void Game::close() {
    // Posting returns at once, so a caller learns of the actual end through wait_exit.
    if (HWND w = FindWindowW(class_of(shows_), nullptr)) PostMessageW(w, WM_CLOSE, 0, 0);
}

// Empty both when the process never started and when the limit passes; in the second case it runs
// on and can be waited for again.
std::optional<int> Game::wait_exit(std::chrono::milliseconds limit) {
    if (!process_->started) return std::nullopt;
    if (WaitForSingleObject(process_->pi.hProcess, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_->pi.hProcess, &code);
    process_->exited = true;
    return static_cast<int>(code);
}

void Game::kill() {
    if (!process_->started || process_->exited) return;
    TerminateProcess(process_->pi.hProcess, 99);
    // TerminateProcess only requests the end; the wait makes sure the process is gone on return.
    WaitForSingleObject(process_->pi.hProcess, INFINITE);
    process_->exited = true;
}

#else

// ---------------------------------------------------------------------------------------------------
// X11: posix_spawn, the top-level window found by its class hint's name.

struct Game::Process {
    pid_t pid = 0;
    bool started = false;
    // Once waitpid has collected the child, its pid may be given to another process, so kill must
    // not signal it any more.
    bool exited = false;
};

namespace {

Display* display() {
    // One connection, opened on first use and shared by all calls; null when no display can be
    // opened, which find checks.
    static Display* d = XOpenDisplay(nullptr);
    return d;
}

const char* name_of(Shows shows) { return shows == Shows::Arena ? "tavvik" : "tavvik-editor"; }

// Looks at the direct children of the root window only, and gives none without a display.
std::optional<Window> find(Shows shows) {
    Display* d = display();
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    std::optional<Window> found;
    if (!d || !XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return found;
    for (unsigned i = 0; i < n && !found; ++i) {
        XClassHint hint{};
        // Xlib allocates both strings of the hint, so they are freed for every window looked at,
        // the matching one included.
        if (XGetClassHint(d, children[i], &hint)) {
            if (hint.res_name && std::string(hint.res_name) == name_of(shows)) found = children[i];
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
        }
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

Game::Game(const std::filesystem::path& data, const std::vector<std::string>& args, Shows shows)
    : shows_(shows), process_(std::make_unique<Process>()) {
    env_.set("XDG_DATA_HOME", utf8(data));
    env_.set("LC_ALL", "en_US.UTF-8");
    // The Windows folders would come first on every system, so they are unset to let XDG_DATA_HOME
    // count.
    env_.set("APPDATA", std::nullopt);
    env_.set("LOCALAPPDATA", std::nullopt);
    const std::string exe = tavvik_exe().string();
    // The pointers borrow from exe and args, which outlive the spawn; the list must end with a
    // null pointer.
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    process_->started = posix_spawn(&process_->pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

Game::~Game() { kill(); }

bool Game::started() const { return process_->started; }

std::optional<host::Area> Game::window() {
    Display* d = display();
    const std::optional<Window> w = find(shows_);
    if (!w) return std::nullopt;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, *w, &a) || a.map_state != IsViewable) return std::nullopt;
    int x = 0, y = 0;
    Window child;
    // Attributes give a position relative to the parent, so the window's own origin is translated
    // to the root: origin (100, 50) and size 640 by 400 give the area 100, 50, 740, 450.
    XTranslateCoordinates(d, *w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return host::Area{x, y, x + a.width, y + a.height};
}

void Game::close() {
    Display* d = display();
    const std::optional<Window> w = find(shows_);
    if (!w) return;
    // This is the message a window manager sends for the close button, so none needs to be
    // running.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = *w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, *w, False, NoEventMask, &e);
    // XSendEvent only queues the event; without the flush it could stay in the buffer while the
    // test waits.
    XFlush(d);
}

std::optional<int> Game::wait_exit(std::chrono::milliseconds limit) {
    if (!process_->started) return std::nullopt;
    int status = 0;
    // waitpid has no time limit, so it is polled without blocking. Success collects the child, so
    // its exit code can be had only once.
    if (!wait_for([&] { return waitpid(process_->pid, &status, WNOHANG) == process_->pid; }, limit)) return std::nullopt;
    process_->exited = true;
    // A death by signal is told as shells do: SIGKILL, signal 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void Game::kill() {
    if (!process_->started || process_->exited) return;
    ::kill(process_->pid, SIGKILL);
    waitpid(process_->pid, nullptr, 0);
    process_->exited = true;
}

#endif

}  // namespace test_support
