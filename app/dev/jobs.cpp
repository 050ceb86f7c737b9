// jobs: the shared worker threads (see the header).
#include "app/dev/jobs.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace jobs {

namespace {

// Tasks go into one mutex-guarded queue, and a fixed set of threads takes them oldest first.
// Posting wakes one sleeping worker; destruction wakes them all and joins them once the queue has
// drained.
class Pool {
public:
    explicit Pool(std::size_t n) {
        threads_.reserve(n);
        for (std::size_t i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
    }
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the lock so that a worker between testing the predicate and sleeping
            // cannot miss the wake-up.
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void post(std::move_only_function<void()> task) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(task));
        }
        wake_.notify_one();
    }

private:
    void work() {
        for (;;) {
            std::move_only_function<void()> task;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                // Empty here means stop_ is set; tasks still queued at shutdown run before a
                // worker leaves.
                if (queue_.empty()) return;
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            // Runs with the mutex released, so other workers can take tasks meanwhile.
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::move_only_function<void()>> queue_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

Pool& pool() {
    static Pool p(workers());
    return p;
}

}  // namespace

std::size_t workers() {
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when the count is unknown, which gives 1 worker; 32 gives 16.
    return std::clamp<std::size_t>(n == 0 ? 1 : n, 1, 16);
}

void post(std::move_only_function<void()> task) { pool().post(std::move(task)); }

}  // namespace jobs
