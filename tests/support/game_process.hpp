// Test support: the built executable running on a scratch data folder as a user would have it, with its
// window found on the display (Xvfb natively, Wine's desktop on Windows), closed like a user closes it,
// or killed. The data folder is APPDATA and LOCALAPPDATA on Windows and XDG_DATA_HOME elsewhere, set for
// as long as the object lives (so a `run_tavvik` meanwhile uses the same folder).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/host/host.hpp"
#include "tests/support/env.hpp"

namespace test_support {

// Polls `done` every 20 ms; false when it is still false after `limit`.
bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));

// Which window the program opens: the game's arena or the editor's.
enum class Shows : std::uint8_t { Arena, Editor };

class Game {
public:
    // Starts the executable with `args` (none: the game) in the menu's one-column language.
    explicit Game(const std::filesystem::path& data, const std::vector<std::string>& args = {},
                  Shows shows = Shows::Arena);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game();  // kills it when it still runs

    bool started() const;
    // Its window on the screen, when it is shown.
    std::optional<host::Area> window();
    // Asks the window to close, as its close button does.
    void close();
    // The exit code, or none when the process still runs after the limit.
    std::optional<int> wait_exit(std::chrono::milliseconds limit);
    // Ends it at once, as `kill -9` does, and waits until it is gone.
    void kill();

private:
    struct Process;
    EnvGuard env_;
    Shows shows_;
    std::unique_ptr<Process> process_;
};

}  // namespace test_support
