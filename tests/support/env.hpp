// Test support: environment variables set for one test and put back afterwards.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// Sets (or, with none, removes) a variable of the process environment.
void set_env(const char* name, const std::optional<std::string>& value);
// The variable's value, or none when unset.
std::optional<std::string> get_env(const char* name);

// Changes variables through `set`; the destructor restores what they were.
class EnvGuard {
public:
    EnvGuard() = default;
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    ~EnvGuard();
    void set(const char* name, std::optional<std::string> value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace test_support
