// device: see device.hpp.
#include "sim/device.hpp"

#include "sim/world.hpp"

namespace device {

// Takes the first of two environment variables that yields a value, else an empty base, and joins
// the fixed folder and file name to it.
std::string position_path() {
    std::optional<std::string> base = world::env_value("LOCALAPPDATA");
    if (!base) base = world::env_value("APPDATA");
    return world::join_path(base.value_or(std::string()), "tavvik", "position.nota");
}

}  // namespace device
