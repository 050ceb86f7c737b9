// view (pending passes): the fighter and ground item passes of the frame. They are drawn by their
// own modules (figure composition and fighter drawing); until those land here the
// passes draw nothing. The shop lookups of the frame ask the World.
#include "app/view.hpp"

namespace paint {

void View::fighters_at(std::span<std::uint8_t>, const world::World&, bool, std::int32_t) {}

void View::ground_items(std::span<std::uint8_t>, const std::vector<world::GroundItem>&, bool) {}

std::uint64_t outfit_count_of(const world::World& w) { return w.outfits().size(); }

std::vector<std::size_t> items_order_of(const world::World& w) {
    const std::vector<std::uint8_t> order = w.items_order();
    return {order.begin(), order.end()};
}

}  // namespace paint
