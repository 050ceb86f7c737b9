// placement: the file side of the window's placement. The host owns one `Placement` for the whole run:
// the path of the position file and the keep-or-revert guard over the live and the confirmed position.
// Where the window goes is `host`; the guard's rules are `device`.
#pragma once

#include <string>

#include "sim/profile/device.hpp"

namespace placement {

struct Placement {
    std::string path;  // the position file
    device::PositionGuard guard;
};

// Writes the confirmed position to the position file when it changed since it was last taken. A failed
// write is dropped without a word and not retried until the confirmed position changes again.
void flush(Placement& p);

}  // namespace placement
