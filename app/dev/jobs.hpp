// jobs: a few worker threads shared by the developer outputs, for work whose results do not depend on
// when or where it runs (encoding the frames of a GIF). Callers take the results in their own order,
// so what they write is the same as if everything had run in turn on one thread.
#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace jobs {

// The number of worker threads (the machine's hardware threads, 1 to 16).
std::size_t workers();

// Queues a task for the workers; started on first use.
void post(std::move_only_function<void()> task);

// Runs `fn` on a worker; the future holds its result.
template <class F>
auto submit(F&& fn) -> std::future<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    std::packaged_task<R()> task(std::forward<F>(fn));
    std::future<R> result = task.get_future();
    post([t = std::move(task)]() mutable { t(); });
    return result;
}

}  // namespace jobs
