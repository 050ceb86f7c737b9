// autosave: background saving and the exit watchdog (see autosave.hpp).
#include "app/host/autosave.hpp"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <variant>
#include <vector>

#include "app/platform/process.hpp"

namespace autosave {

// ---------------------------------------------------------------------------------------------------
// The one-shot answer to a flush

struct Answer {
    std::mutex mutex;
    std::condition_variable changed;
    bool answered = false;
    bool closed = false;  // the answering end is gone without an answer
};

// The thread's end of an answer: answering, or being dropped unanswered, wakes the waiter.
class Reply {
public:
    explicit Reply(std::shared_ptr<Answer> a) : answer_(std::move(a)) {}
    Reply(Reply&&) noexcept = default;
    Reply& operator=(Reply&&) noexcept = default;
    ~Reply() { settle(false); }
    void send() { settle(true); }

private:
    void settle(bool answered) {
        if (!answer_) return;
        {
            std::lock_guard lock(answer_->mutex);
            (answered ? answer_->answered : answer_->closed) = true;
        }
        answer_->changed.notify_all();
        answer_.reset();
    }
    std::shared_ptr<Answer> answer_;
};

// ---------------------------------------------------------------------------------------------------
// The save channel: unbounded, closed when the host drops its end

using Msg = std::variant<std::string, Reply>;

struct Channel {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Msg> queue;
    bool closed = false;
    std::atomic<bool> last_write_failed{false};

    void send(Msg m) {
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(m));
        }
        arrived.notify_one();
    }
    void close() {
        {
            std::lock_guard lock(mutex);
            closed = true;
        }
        arrived.notify_one();
    }
    // The next message, waiting for one; none when closed and empty.
    std::optional<Msg> receive() {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return closed || !queue.empty(); });
        return take(lock);
    }
    // The next message if one is waiting.
    std::optional<Msg> try_receive() {
        std::unique_lock lock(mutex);
        return take(lock);
    }

private:
    std::optional<Msg> take(std::unique_lock<std::mutex>&) {
        if (queue.empty()) return std::nullopt;
        Msg m = std::move(queue.front());
        queue.pop_front();
        return m;
    }
};

namespace {

// The save thread: waits for a text, takes every message already waiting (newer texts replace it,
// flush requests wait in order), writes the newest text, answers the flushes.
void save_loop(std::string path, Writer write, std::shared_ptr<Channel> ch) {
    process::name_thread("tavvik-save");
    while (std::optional<Msg> m = ch->receive()) {
        if (Reply* r = std::get_if<Reply>(&*m)) {
            r->send();
            continue;
        }
        std::string pending = std::move(std::get<std::string>(*m));
        std::vector<Reply> flushes;
        while (std::optional<Msg> more = ch->try_receive()) {
            if (std::string* text = std::get_if<std::string>(&*more))
                pending = std::move(*text);
            else
                flushes.push_back(std::move(std::get<Reply>(*more)));
        }
        const Result<void> written = write(path, pending);
        ch->last_write_failed.store(!written, std::memory_order_release);
        if (!written) {
            std::fprintf(stderr, "opslaan mislukt: %s\n", written.error().c_str());
            std::fflush(stderr);
        }
        for (Reply& r : flushes) r.send();
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Autosave

Autosave::Autosave(std::string path, Writer write) : Autosave(std::move(path), std::move(write), true) {}

Autosave Autosave::synchronous(std::string path, Writer write) {
    return Autosave(std::move(path), std::move(write), false);
}

Autosave::Autosave(std::string path, Writer write, bool start) : path_(std::move(path)), write_(std::move(write)) {
    if (!start) return;
    auto ch = std::make_shared<Channel>();
    try {
        thread_.emplace(save_loop, path_, write_, ch);
        channel_ = std::move(ch);
    } catch (const std::system_error&) {
        thread_.reset();  // saving becomes synchronous
    }
}

Autosave::~Autosave() {
    if (channel_) channel_->close();
    if (thread_ && thread_->joinable()) thread_->detach();
}

void Autosave::submit(const profile::Profile& profile) {
    const Result<std::string> text = profile::to_nota(profile);
    if (!text) return;
    // A text whose write failed does not count as saved: the same text goes out again.
    if (channel_ && channel_->last_write_failed.exchange(false, std::memory_order_acq_rel)) last_.reset();
    if (last_ == *text) return;
    last_ = *text;
    send_text(*text);
}

void Autosave::send_text(const std::string& text) {
    if (channel_)
        channel_->send(text);
    else
        (void)write_(path_, text);  // a failure is dropped without a message
}

bool Autosave::flush(std::chrono::milliseconds limit) {
    if (!channel_) return false;
    auto answer = std::make_shared<Answer>();
    channel_->send(Reply(answer));
    std::unique_lock lock(answer->mutex);
    answer->changed.wait_for(lock, limit, [&] { return answer->answered || answer->closed; });
    return answer->answered;
}

void Autosave::finish() {
    close();
    start_watchdog(WATCHDOG);
}

void Autosave::close() {
    if (channel_) {
        const auto deadline = std::chrono::steady_clock::now() + FLUSH_WAIT;
        flush(FLUSH_WAIT);
        // The final text's write failed: it is written once more before the channel closes.
        if (last_ && channel_->last_write_failed.exchange(false, std::memory_order_acq_rel)) {
            channel_->send(*last_);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() > 0) flush(left);
        }
        channel_->close();
        channel_.reset();
    }
    if (thread_) {
        if (thread_->joinable()) thread_->join();
        thread_.reset();
    }
}

// ---------------------------------------------------------------------------------------------------
// The watchdog

void start_watchdog(std::chrono::milliseconds delay) {
    try {
        std::thread([delay] {
            process::name_thread("tavvik-exit");
            std::this_thread::sleep_for(delay);
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(0);  // no static destructors: whatever still runs may be using them
        }).detach();
    } catch (const std::system_error&) {
    }
}

}  // namespace autosave
