// view (pending passes): the fighter, ground item and menu passes of the frame. They are drawn by their
// own modules (figure composition and fighter drawing; the in-window menu); until those land here the
// passes draw nothing, and the shop lookups of the frame give an empty shop.
#include "app/view.hpp"

namespace paint {

void View::fighters_at(std::span<std::uint8_t>, const world::World&, bool, std::int32_t) {}

void View::ground_items(std::span<std::uint8_t>, const std::vector<world::GroundItem>&, bool) {}

std::vector<hot::Zone> View::panel(std::span<std::uint8_t>, const world::World&, std::uint8_t,
                                   const std::optional<hot::Hot>&) {
    return {};
}

std::uint64_t outfit_count_of(const world::World&) { return 0; }

std::vector<std::size_t> items_order_of(const world::World&) { return {}; }

}  // namespace paint
