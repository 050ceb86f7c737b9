// build_info: what this build of the program is.
#pragma once

#include <string_view>

namespace build_info {

// The program's version text.
std::string_view version();

}  // namespace build_info
