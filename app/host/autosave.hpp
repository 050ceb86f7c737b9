// autosave: progress saved in the background. The host's thread turns the profile into its save text,
// drops texts that did not change and hands the rest to the thread "tavvik-save", which writes only the
// newest of what is waiting, atomically (disk::write_atomic). At shutdown `finish` asks the thread to
// flush, waits a bounded time for the answer, closes the channel, joins the thread, and only then starts
// the exit watchdog "tavvik-exit", which ends the process 3 s later whatever still runs.
// When to submit is the host loop's decision; the watch fields below are its memory of what it saw.
//
// The threads meet only in the channel (a mutex and condition variable, never an atomic wait) and in
// one atomic flag: the result of the thread's latest write, so that a text whose write failed is
// offered again instead of counting as saved.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "sim/base/disk.hpp"
#include "sim/profile/profile.hpp"

namespace autosave {

struct Channel;

// How a text reaches the file: disk::write_atomic, or a stand-in in tests.
using Writer = std::function<Result<void>(std::string_view path, std::string_view text)>;

class Autosave {
public:
    // Makes the channel and starts the save thread; when the thread cannot start, every submit writes
    // on the calling thread instead.
    explicit Autosave(std::string path, Writer write = disk::write_atomic);
    // An autosave whose thread failed to start: saving is synchronous.
    static Autosave synchronous(std::string path, Writer write = disk::write_atomic);
    Autosave(Autosave&&) noexcept = default;
    Autosave& operator=(Autosave&&) = delete;
    // Without `finish`: closes the channel and lets the thread go without waiting for it.
    ~Autosave();

    // Offers the profile for saving; reports nothing.
    void submit(const profile::Profile& profile);
    // Asks the thread to write what is pending and waits up to `limit` for the answer; true when it came.
    bool flush(std::chrono::milliseconds limit);
    // The shutdown: `close`, then the exit watchdog.
    void finish();
    // The shutdown without the watchdog: flush (up to 3 s), close the channel, join the thread.
    void close();

    const std::string& path() const { return path_; }
    bool threaded() const { return channel_ != nullptr; }

    // What the host loop last saw, and when it last submitted.
    std::uint64_t seen_wave = 0;
    std::uint32_t seen_stage = 0;
    std::optional<std::uint8_t> seen_phase;  // none: nothing seen yet
    std::chrono::nanoseconds last_save{0};
    bool dirty = false;

private:
    Autosave(std::string path, Writer write, bool start);
    void send_text(const std::string& text);

    std::string path_;
    Writer write_;
    std::shared_ptr<Channel> channel_;  // the sending end; none without a thread, and after finish
    std::optional<std::string> last_;
    std::optional<std::thread> thread_;
};

// How long `finish` waits for the flush's answer, and the watchdog before it ends the process.
inline constexpr std::chrono::milliseconds FLUSH_WAIT{3000};
inline constexpr std::chrono::milliseconds WATCHDOG{3000};

// Starts the thread "tavvik-exit" that ends the process with exit code 0 after `delay`, without running
// static destructors. A failure to start it is ignored.
void start_watchdog(std::chrono::milliseconds delay);

}  // namespace autosave
