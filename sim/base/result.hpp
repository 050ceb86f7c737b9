// result: the one convention for operations that can fail. A fallible function returns its value or a
// message; the caller adds its prefix ("{path}: {error}") on the way up and the top level prints it.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

template <class T>
using Result = std::expected<T, std::string>;

// The error of a failed operation, as a value that converts into any Result.
inline std::unexpected<std::string> fail(std::string message) {
    return std::unexpected<std::string>(std::move(message));
}

// Puts `prefix: ` before the message of an error.
inline std::unexpected<std::string> with_prefix(std::string_view prefix, const std::string& message) {
    std::string out(prefix);
    out += ": ";
    out += message;
    return std::unexpected<std::string>(std::move(out));
}

// TRY(expr): evaluates a Result; returns its error from the enclosing function, else yields its value.
#define TRY(...)                                                                   \
    __extension__({                                                                \
        auto try_result_ = (__VA_ARGS__);                                          \
        if (!try_result_) return std::unexpected<std::string>(std::move(try_result_).error()); \
        std::move(*try_result_);                                                   \
    })

// TRY_VOID(expr): evaluates a Result<void>; returns its error from the enclosing function.
#define TRY_VOID(...)                                                                      \
    do {                                                                                   \
        if (auto try_void_result_ = (__VA_ARGS__); !try_void_result_)                      \
            return std::unexpected<std::string>(std::move(try_void_result_).error());      \
    } while (false)
