// damage: tiles of a picture and the watch on writes. See damage.hpp.
#include "app/assets/damage.hpp"

#include <atomic>

namespace damage {

thread_local Watch* watching = nullptr;

std::uint64_t next_serial() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace damage
