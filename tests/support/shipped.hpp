// Test support: the shipped asset tree of this source tree, loaded once per test program.
#pragma once

#include "app/assets/art.hpp"

namespace test_support {

// The assets under assets/ of the source tree; a load failure fails the calling test and gives an
// empty set.
const art::Assets& shipped_assets();

}  // namespace test_support
