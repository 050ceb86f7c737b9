// Test support: see env.hpp.
#include "tests/support/env.hpp"

#include <cstdlib>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace test_support {

void set_env(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
    SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
#else
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
#endif
}

std::optional<std::string> get_env(const char* name) {
#ifdef _WIN32
    // Clears an older error, so that the check below sees what this query reported.
    SetLastError(0);
    const DWORD n = GetEnvironmentVariableA(name, nullptr, 0);
    if (n == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    // The first call counts the closing null and the second does not: for "abc" n is 4 and got is
    // 3, so the resize drops the null.
    std::string value(n, '\0');
    const DWORD got = GetEnvironmentVariableA(name, value.data(), n);
    value.resize(got);
    return value;
#else
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
#endif
}

EnvGuard::~EnvGuard() {
    // Goes newest first, so that a variable set twice ends with its oldest value: from A through B
    // to C, it is put back to B and then to A.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) set_env(it->first.c_str(), it->second);
}

void EnvGuard::set(const char* name, std::optional<std::string> value) {
    saved_.emplace_back(name, get_env(name));
    set_env(name, value);
}

}  // namespace test_support
