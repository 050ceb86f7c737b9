// world: the old names of two file helpers, which the editor's file store and the system's disk still
// use; they are disk's (sim/base/disk.hpp). Nothing else belongs here: the profile is `profile`, the
// world simulation `world` (sim/world).
#pragma once

#include "sim/base/disk.hpp"

namespace world {

using disk::read_file;
using disk::replace_file;

}  // namespace world
