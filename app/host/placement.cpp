/*
 * Saves the confirmed window position when the guard hands one over.
 */
#include "app/host/placement.hpp"

namespace placement {

void flush(Placement& p) {
    if (auto confirmed = device::take_unsaved(p.guard)) (void)device::save(*confirmed, p.path);
}

}  // namespace placement
