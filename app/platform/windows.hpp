// windows: how the Windows layers include the system's header (without the min and max macros and the
// rarely used parts), and the UTF-16 to UTF-8 conversion they all need. Only Windows builds include it.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <optional>
#include <string>

namespace windows {

// A NUL-terminated UTF-16 text as UTF-8; what is not valid UTF-16 becomes U+FFFD. Empty for null.
std::string utf8_of(const wchar_t* w);
// The same text, or nothing when it is not valid UTF-16.
std::optional<std::string> utf8_strict(const wchar_t* w);

}  // namespace windows
#endif
