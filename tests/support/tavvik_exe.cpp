// Test support: see tavvik_exe.hpp.
#include "tests/support/tavvik_exe.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/support/files.hpp"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
// The spawned program is handed this environment, so variables set by the test reach it.
extern char** environ;
#endif

namespace test_support {

namespace {

// A scratch folder of the run's two output files.
std::filesystem::path scratch_of(const TempDir& dir, const char* name) { return dir.path() / name; }

}  // namespace

#ifdef _WIN32

std::filesystem::path tavvik_exe() {
    std::wstring buffer(32768, L'\0');
    // The buffer takes the longest path Windows allows and is then cut to the length the call
    // returned.
    buffer.resize(GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size())));
    return std::filesystem::path(buffer).parent_path() / "tavvik.exe";
}

namespace {

// One start of the executable with its output going to the two files of `dir`; false when Windows
// could not start it (`error` then holds why).
bool start_once(const TempDir& dir, const std::vector<std::string>& args, PROCESS_INFORMATION& pi, DWORD& error) {
    // The child writes through these handles, so they must be inheritable, and CreateProcessW is
    // told to pass them on.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE out = CreateFileW(scratch_of(dir, "out").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE err = CreateFileW(scratch_of(dir, "err").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    // The program's own name leads the command line, and quotes keep an argument with spaces in
    // one piece. CreateProcessW may write into this text, so it gets a buffer that can be changed.
    std::wstring cmd = L"\"" + tavvik_exe().wstring() + L"\"";
    for (const std::string& a : args) cmd += L" \"" + from_utf8(a).wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = err;
    pi = {};
    const bool started = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                         CreateProcessW(tavvik_exe().c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &si, &pi) != 0;
    // Read before the handles are closed, as CloseHandle could change it.
    error = started ? 0 : GetLastError();
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
    return started;
}

}  // namespace

Run run_tavvik(const std::vector<std::string>& args, int seconds) {
    Run run;
    TempDir dir("tavvik_run_");
    PROCESS_INFORMATION pi{};
    DWORD error = 0;
    // Wine now and then fails to start a process at all; a second try a moment later starts it.
    bool started = start_once(dir, args, pi, error);
    if (!started) {
        Sleep(500);
        // CREATE_ALWAYS empties both files, so nothing of the first try remains in them.
        started = start_once(dir, args, pi, error);
    }
    if (!started) {
        run.err = "the test could not start " + utf8(tavvik_exe()) + ": Windows error " + std::to_string(error);
        return run;
    }
    const bool ended = WaitForSingleObject(pi.hProcess, static_cast<DWORD>(seconds) * 1000) == WAIT_OBJECT_0;
    if (ended) {
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        run.code = static_cast<int>(code);
    } else {
        // The 99 is not reported: run.code stays -1. Termination is not immediate, so the wait
        // below gives the process time to go before its files are read.
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    run.out = read_all(scratch_of(dir, "out"));
    run.err = read_all(scratch_of(dir, "err"));
    if (!ended) run.err += "\n(the test stopped it after " + std::to_string(seconds) + " s)";
    return run;
}

#else

// Linux gives the running program's own path here, so the working folder does not matter; a failed
// read throws.
std::filesystem::path tavvik_exe() { return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tavvik"; }

// Starts the program, polls for its end and reads the two files afterwards. run.code stays -1 when
// the spawn failed, the time ran out or a signal ended the program.
Run run_tavvik(const std::vector<std::string>& args, int seconds) {
    Run run;
    TempDir dir("tavvik_run_");
    const std::string exe = tavvik_exe().string();
    const std::string out_path = scratch_of(dir, "out").string();
    const std::string err_path = scratch_of(dir, "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The files are opened in the child as its descriptors 1 and 2, so the test's own output is
    // untouched.
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    // posix_spawn wants char* but does not change the strings. The pointers lead into exe and
    // args, which outlive the call, and a null ends the list.
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The error is the return value and not errno, so strerror gets it directly.
    const int spawn_error = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawn_error != 0) {
        run.err = "the test could not start " + exe + ": " + std::strerror(spawn_error);
        return run;
    }
    int status = 0;
    bool done = false;
    // One look every 10 ms: 110 seconds make 11000 rounds.
    for (int waited = 0; waited < seconds * 100; ++waited) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            done = true;
            break;
        }
        const timespec ten_ms{0, 10'000'000};
        nanosleep(&ten_ms, nullptr);
    }
    if (!done) {
        kill(pid, SIGKILL);
        // Waits without WNOHANG, so the killed child is reaped and leaves no zombie.
        waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        run.code = WEXITSTATUS(status);
    }
    run.out = read_all(scratch_of(dir, "out"));
    run.err = read_all(scratch_of(dir, "err"));
    if (!done) run.err += "\n(the test stopped it after " + std::to_string(seconds) + " s)";
    return run;
}

#endif

std::string without_cr(std::string text) {
    // remove shifts the kept characters forward and erase cuts the tail. Lone returns go as well:
    // "a\r\nb\rc" becomes "a\nbc".
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

}  // namespace test_support
