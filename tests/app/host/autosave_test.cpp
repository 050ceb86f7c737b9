// Autosave: only changed texts are written, the newest of a backlog only, flushes are answered in
// order, failed writes are reported and written again at the end; the watchdog ends the process; and a
// process killed at any moment of its autosaves leaves a whole save no older than its last flush.
#include "sim/base/disk.hpp"
#include "app/host/autosave.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/env.hpp"
#include "tests/support/files.hpp"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace std::chrono_literals;
using test_support::TempDir;
using test_support::utf8;

profile::Profile profile_with(std::uint32_t wins) {
    profile::Profile p;
    p.wins = wins;
    return p;
}

std::string text_of(std::uint32_t wins) { return profile::to_nota(profile_with(wins)).value(); }

// ---------------------------------------------------------------------------------------------------
// Child processes: this test program runs itself with TAVVIK_AUTOSAVE_CHILD set to "<mode>:<path>".

// Whether a static destructor ran: the watchdog must end the process without them.
struct Farewell {
    bool armed = false;
    ~Farewell() {
        if (armed) std::puts("static destructor ran");
    }
} farewell;

// "watchdog": one save and the shutdown; then the process should end by the watchdog with code 0.
// "loop": saves forever, flushing every few texts and printing "ack <wins>" for each answered flush.
int child_main(const std::string& mode, const std::string& path) {
    if (mode == "watchdog") {
        farewell.armed = true;
        autosave::Autosave a(path);
        a.submit(profile_with(1));
        a.finish();
        std::puts("finished");
        std::fflush(stdout);
        std::this_thread::sleep_for(30s);
        return 7;
    }
    autosave::Autosave a(path);
    std::puts("ready");
    std::fflush(stdout);
    for (std::uint32_t n = 1;; ++n) {
        a.submit(profile_with(n));
        if (n % 4 == 0 && a.flush(3000ms)) {
            std::printf("ack %u\n", n);
            std::fflush(stdout);
        }
    }
}

const bool child_ran = [] {
    const char* v = std::getenv("TAVVIK_AUTOSAVE_CHILD");
    if (!v) return false;
    const std::string s(v);
    const std::size_t colon = s.find(':');
    std::_Exit(child_main(s.substr(0, colon), s.substr(colon + 1)));
}();

std::string self_path() {
#ifdef _WIN32
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return utf8(std::filesystem::path(std::wstring(buffer, n)));
#else
    return std::filesystem::read_symlink("/proc/self/exe").string();
#endif
}

// ---------------------------------------------------------------------------------------------------
// A writer that records texts, can hold the thread inside a write, and can fail chosen writes.

struct Recorder : std::enable_shared_from_this<Recorder> {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> texts;
    bool open = true;  // false: writes wait until opened
    int fail_next = 0;
    int finished = 0;  // writes that returned

    // The writer keeps its recorder alive: a thread that was let go may still be inside it.
    autosave::Writer writer() {
        return [self = shared_from_this()](std::string_view path, std::string_view text) -> Result<void> {
            std::unique_lock lock(self->mutex);
            self->texts.emplace_back(text);
            self->changed.notify_all();
            self->changed.wait(lock, [&] { return self->open; });
            Result<void> result = fail("disk full");
            if (self->fail_next > 0)
                --self->fail_next;
            else
                result = disk::write_atomic(path, text);
            ++self->finished;
            self->changed.notify_all();
            return result;
        };
    }
    void wait_for_finished(int n) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return finished >= n; });
    }
    void set_open(bool o) {
        std::lock_guard lock(mutex);
        open = o;
        changed.notify_all();
    }
    void wait_for_writes(std::size_t n) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return texts.size() >= n; });
    }
    // The wins of the profiles written so far, in order.
    std::vector<std::uint32_t> seen() {
        std::lock_guard lock(mutex);
        std::vector<std::uint32_t> wins;
        for (const std::string& t : texts) wins.push_back(profile::read_profile(t).value().wins);
        return wins;
    }
};

struct Rig {
    TempDir dir;
    std::string path = utf8(dir.path() / "tavvik" / "save.nota");
    std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
    std::string file() { return test_support::read_all(test_support::from_utf8(path)); }
};

TEST(Autosave, UnchangedProfilesAreWrittenOnce) {
    Rig r;
    autosave::Autosave a(r.path, r.rec->writer());
    a.submit(profile_with(1));
    a.submit(profile_with(1));
    ASSERT_TRUE(a.flush(10s));
    a.submit(profile_with(2));
    ASSERT_TRUE(a.flush(10s));
    a.submit(profile_with(1));  // changed again: written again
    a.close();
    EXPECT_EQ(r.rec->seen(), (std::vector<std::uint32_t>{1, 2, 1}));
    EXPECT_EQ(r.file(), text_of(1));
}

TEST(Autosave, ABacklogIsOneWriteOfTheNewestAndFlushesAreAnsweredAfterIt) {
    Rig r;
    autosave::Autosave a(r.path, r.rec->writer());
    EXPECT_TRUE(a.flush(10s)) << "nothing pending: answered at once";

    r.rec->set_open(false);
    a.submit(profile_with(1));
    r.rec->wait_for_writes(1);  // the thread is inside the write of 1
    for (std::uint32_t n = 2; n <= 11; ++n) a.submit(profile_with(n));
    bool answered = false;
    std::thread flusher([&] { answered = a.flush(10s); });
    std::this_thread::sleep_for(50ms);
    r.rec->set_open(true);
    flusher.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(r.rec->seen(), (std::vector<std::uint32_t>{1, 11}));
    EXPECT_EQ(r.file(), text_of(11)) << "the answer comes after the newest text is on disk";
    a.close();
}

TEST(Autosave, AFailedWriteIsReportedAndTheSameTextIsWrittenAgain) {
    Rig r;
    autosave::Autosave a(r.path, r.rec->writer());
    r.rec->fail_next = 1;
    testing::internal::CaptureStderr();
    a.submit(profile_with(5));
    ASSERT_TRUE(a.flush(10s));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "opslaan mislukt: disk full\n");
    a.submit(profile_with(5));  // unchanged, but its write failed
    ASSERT_TRUE(a.flush(10s));
    EXPECT_EQ(r.rec->seen().size(), 2u);
    EXPECT_EQ(r.file(), text_of(5));
    a.close();
}

TEST(Autosave, TheFinalSaveIsWrittenAgainWhenItsWriteFailedDuringShutdown) {
    Rig r;
    autosave::Autosave a(r.path, r.rec->writer());
    r.rec->set_open(false);
    r.rec->fail_next = 1;
    a.submit(profile_with(9));
    r.rec->wait_for_writes(1);
    a.submit(profile_with(9));  // the host's last submit: the same text, still being written
    testing::internal::CaptureStderr();
    std::thread opener([&] {
        std::this_thread::sleep_for(50ms);
        r.rec->set_open(true);  // the write of 9 fails now
    });
    a.close();
    opener.join();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.rec->seen(), (std::vector<std::uint32_t>{9, 9}));
    EXPECT_EQ(r.file(), text_of(9));
}

TEST(Autosave, AnUnwritableFolderReportsEachWriteAndSavingGoesOn) {
    TempDir dir;
    dir.write("blocker", "a file where the folder should be");
    autosave::Autosave a(utf8(dir.path() / "blocker" / "tavvik" / "save.nota"));
    testing::internal::CaptureStderr();
    a.submit(profile_with(1));
    ASSERT_TRUE(a.flush(10s));
    a.submit(profile_with(2));
    ASSERT_TRUE(a.flush(10s));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string prefix = "opslaan mislukt: ";
    ASSERT_EQ(err.rfind(prefix, 0), 0u) << err;
    const std::string first_line = err.substr(0, err.find('\n') + 1);
    EXPECT_GT(first_line.size(), prefix.size() + 1) << "the reason is given";
    EXPECT_EQ(err, first_line + first_line);
    a.close();
}

TEST(Autosave, WithoutItsThreadEverySubmitWritesAtOnce) {
    Rig r;
    autosave::Autosave a = autosave::Autosave::synchronous(r.path, r.rec->writer());
    EXPECT_FALSE(a.threaded());
    a.submit(profile_with(3));
    EXPECT_EQ(r.file(), text_of(3));
    a.submit(profile_with(3));
    a.submit(profile_with(4));
    EXPECT_EQ(r.file(), text_of(4));
    EXPECT_EQ(r.rec->seen().size(), 2u);
    EXPECT_FALSE(a.flush(1s));
}

TEST(Autosave, DroppedWithoutFinishItLetsABusyThreadGo) {
    Rig r;
    auto rec = r.rec;  // the thread that is let go keeps its recorder
    rec->set_open(false);
    {
        autosave::Autosave a(r.path, rec->writer());
        a.submit(profile_with(1));
        rec->wait_for_writes(1);
    }  // returns although the write still waits
    rec->set_open(true);
    rec->wait_for_finished(1);
}

TEST(Watchdog, EndsTheProcessWithCodeZeroWithoutStaticDestructors) {
    TempDir dir;
    const std::string out = utf8(dir.path() / "out.txt");
    test_support::EnvGuard env;
    env.set("TAVVIK_AUTOSAVE_CHILD", "watchdog:" + utf8(dir.path() / "save.nota"));
    const int status = std::system((self_path() + " > " + out + " 2>&1").c_str());
#ifdef _WIN32
    const int code = status;
#else
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
#endif
    EXPECT_EQ(code, 0);
    const std::string printed = test_support::read_all(test_support::from_utf8(out));
    EXPECT_NE(printed.find("finished"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("static destructor ran"), std::string::npos) << printed;
    EXPECT_EQ(test_support::read_all(dir.path() / "save.nota"), text_of(1));
}

#ifndef _WIN32
// Kills a saving process at random moments of its first 40 ms of saving (TAVVIK_KILL_RUNS times, 25 by default); each time the save
// file must be whole and no older than the last flush the process saw answered.
TEST(KillTest, AKilledProcessLeavesAWholeSaveNoOlderThanItsLastFlush) {
    const char* runs_env = std::getenv("TAVVIK_KILL_RUNS");
    const int runs = runs_env ? std::atoi(runs_env) : 25;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay_us(0, 40000);
    const std::string self = self_path();
    int with_file = 0, with_ack = 0;
    std::uint32_t most_wins = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        TempDir dir;
        const std::string path = utf8(dir.path() / "tavvik" / "save.nota");
        int pipefd[2];
        ASSERT_EQ(pipe(pipefd), 0);
        const std::string env = "TAVVIK_AUTOSAVE_CHILD=loop:" + path;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(pipefd[1], 1);
            close(pipefd[0]);
            putenv(const_cast<char*>(env.c_str()));
            execl(self.c_str(), self.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipefd[1]);
        std::string printed;
        char buffer[4096];
        while (printed.find("ready\n") == std::string::npos) {
            const ssize_t n = read(pipefd[0], buffer, sizeof buffer);
            ASSERT_GT(n, 0) << "the child did not start";
            printed.append(buffer, static_cast<std::size_t>(n));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";
        for (ssize_t n; (n = read(pipefd[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, n);
        close(pipefd[0]);

        std::uint32_t acked = 0;
        for (std::size_t at = 0; (at = printed.find("ack ", at)) != std::string::npos; at += 4) {
            const std::size_t end = printed.find('\n', at);
            if (end == std::string::npos) break;  // a line cut by the kill
            acked = static_cast<std::uint32_t>(std::stoul(printed.substr(at + 4, end - at - 4)));
        }
        const std::filesystem::path file = test_support::from_utf8(path);
        if (!std::filesystem::exists(file)) {
            ASSERT_EQ(acked, 0u) << "an answered flush left no file";
            continue;
        }
        ++with_file;
        with_ack += acked > 0;
        const Result<profile::Profile> saved = profile::read_profile(test_support::read_all(file));
        ASSERT_TRUE(saved) << saved.error();
        EXPECT_GE(saved->wins, acked);
        most_wins = std::max(most_wins, saved->wins);
    }
    std::printf("kill test: %d runs, %d left a save file, %d after an answered flush, newest save %u\n", runs,
                with_file, with_ack, most_wins);
}
#endif

}  // namespace
