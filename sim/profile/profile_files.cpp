// profile: where the save file lies (see profile.hpp); its reads and writes are disk's.
#include <optional>
#include <string>

#include "sim/base/disk.hpp"
#include "sim/profile/profile.hpp"

namespace profile {

using disk::env_value;
using disk::join_path;

std::optional<std::string> user_data_folder() {
#ifdef _WIN32
    return std::nullopt;
#else
    // Relative values are to be ignored, as the XDG base directory rules say.
    if (std::optional<std::string> xdg = env_value("XDG_DATA_HOME"); xdg && xdg->front() == '/') return xdg;
    if (std::optional<std::string> home = env_value("HOME")) return join_path(*home, ".local", "share");
    return std::nullopt;
#endif
}

std::string save_path() {
    std::optional<std::string> base = env_value("APPDATA");
    if (!base) base = user_data_folder();
    return join_path(base.value_or(std::string()), "tavvik", "save.nota");
}

}  // namespace profile
