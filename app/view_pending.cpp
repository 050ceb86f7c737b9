// view (pending passes): the menu pass of the frame. It is drawn by its own module (the in-window
// menu); until that lands here the pass draws nothing, and the shop lookups of the frame give an empty
// shop.
#include "app/view.hpp"

namespace paint {

std::vector<hot::Zone> View::panel(std::span<std::uint8_t>, const world::World&, std::uint8_t,
                                   const std::optional<hot::Hot>&) {
    return {};
}

std::uint64_t outfit_count_of(const world::World&) { return 0; }

std::vector<std::size_t> items_order_of(const world::World&) { return {}; }

}  // namespace paint
