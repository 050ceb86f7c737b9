// windows: see windows.hpp.
#include "app/platform/windows.hpp"

#ifdef _WIN32

namespace windows {

namespace {

std::optional<std::string> convert(const wchar_t* w, DWORD flags) {
    if (!w) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, flags, w, -1, nullptr, 0, nullptr, nullptr);
    if (n < 1) return std::nullopt;
    std::string out(static_cast<std::size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, flags, w, -1, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

// Without WC_ERR_INVALID_CHARS a lone surrogate becomes U+FFFD instead of failing the conversion; what
// is left to fail (a string longer than an int counts) gives the empty text.
std::string utf8_of(const wchar_t* w) { return convert(w, 0).value_or(std::string()); }

std::optional<std::string> utf8_strict(const wchar_t* w) { return convert(w, WC_ERR_INVALID_CHARS); }

}  // namespace windows

#endif
