// Test support: runs the built game executable (beside the test program) with arguments and collects
// its exit code, standard output and standard error. The environment of the test process is passed
// on (set variables for one run with EnvGuard).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct Run {
    int code = -1;        // the exit code; -1 when the program could not be started or did not end
    std::string out;      // standard output, byte for byte
    std::string err;      // standard error, byte for byte
};

// The game executable of this build ("tavvik", "tavvik.exe" on Windows).
std::filesystem::path tavvik_exe();

// Runs it with `args` (without the program's name) and waits up to `seconds` for it to end.
Run run_tavvik(const std::vector<std::string>& args, int seconds = 110);

// Text with every "\r" removed (Wine's console may add them).
std::string without_cr(std::string text);

}  // namespace test_support
