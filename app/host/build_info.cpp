// build_info: what this build of the program is.
#include "app/host/build_info.hpp"

namespace build_info {

std::string_view version() { return "0.5.30"; }

}  // namespace build_info
