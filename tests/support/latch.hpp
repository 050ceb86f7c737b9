// A count-down latch on a mutex and a condition variable, for tests that line threads up.
// (The standard latch waits through the library's atomic-wait machinery, which has missed wake-ups on
// the Windows build's threads; this one has nothing clever in it.)
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace test_support {

class Latch {
public:
    explicit Latch(std::ptrdiff_t count) : count_(count) {}

    // Counts one arrival and waits until every party has arrived.
    void arrive_and_wait() {
        std::unique_lock lock(mutex_);
        if (--count_ <= 0) {
            done_.notify_all();
            return;
        }
        done_.wait(lock, [this] { return count_ <= 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::ptrdiff_t count_;
};

}  // namespace test_support
