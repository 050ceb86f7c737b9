// Test support: a folder that changes under a writer. A thread swaps a folder with a link to a folder
// outside, and back, again and again, so that a writer that walks the way by name now and then walks
// through the link; a writer that keeps inside its root never puts a byte outside.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <thread>

namespace test_support {

// Whether this system lets the test make a link to a folder (a junction on Windows) at `link`; the
// system's reason when it does not.
bool make_folder_link(const std::filesystem::path& target, const std::filesystem::path& link, std::string& why);

// Swaps the folder `folder` (made when missing) with a link to `outside` kept beside it, from
// construction until destruction, at most `rounds` times; the folder stands at its name again at the end.
class Swapper {
public:
    Swapper(std::filesystem::path folder, std::filesystem::path outside, std::size_t rounds = 100000);
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;
    ~Swapper();

    // Whether the link could be made and the swap works here; else why not.
    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }
    // Waits until the thread has swapped once more (at once when it is done), so that a loop of writes
    // meets both states however the threads are scheduled.
    void next();
    // Stops the swapping, the folder back at its name; how many swaps were made.
    std::size_t stop();

private:
    bool swap_once();
    std::filesystem::path folder_, link_, away_;
    bool ok_ = false;
    std::string why_;
    std::atomic<bool> stopping_{false};
    std::size_t rounds_;
    std::atomic<std::size_t> swaps_{0};
    std::atomic<bool> done_{false};
    std::thread thread_;
    bool swapped_ = false;  // the link stands at the folder's name
};

// Every file and folder below `folder`, relative, '/' between parts, sorted; links listed, not followed.
std::string tree_of(const std::filesystem::path& folder);

}  // namespace test_support
