// editor::combos, prices and moves: what each step of a combo costs in a given catalog, which totals a
// save changes, and which moves a combo may use.

#include "sim/anim/rig.hpp"
#include "app/content/combos.hpp"
#include "sim/profile/economy.hpp"

namespace editor::combos {

u128 Costs::total() const { return money::sat_add(all_steps, all_mastery); }

// The economy functions take a combo index and no catalog, so the whole calculation runs inside
// `with_catalog`. For example, buy prices of none, 100 and 200 with mastery prices of 0, 0 and 50
// give 300, 50 and a total of 350.
Costs costs(std::span<const ::combos::ComboDef> catalog, std::size_t index) {
    return ::combos::with_catalog(catalog, [&] {
        Costs out;
        if (index >= catalog.size()) return out;
        const std::size_t len = catalog[index].moves.size();
        for (std::size_t k = 0; k < len; ++k) {
            StepCost step;
            const auto k8 = static_cast<std::uint8_t>(k);
            // A step without a position is free: `buy` stays empty and adds nothing to the sum.
            if (auto p = economy::step_position(index, k8)) step.buy = economy::combo_price(*p);
            step.mastery = economy::mastery_price(index, k8).value_or(0);
            if (step.buy) out.all_steps = money::sat_add(out.all_steps, *step.buy);
            out.all_mastery = money::sat_add(out.all_mastery, step.mastery);
            out.steps.push_back(step);
        }
        return out;
    });
}

// Matching is by name, so new and renamed combos are passed over, and deleted ones aren't visited.
std::vector<CostChange> cost_changes(const std::map<std::string, u128, std::less<>>& old_totals,
                                     std::span<const ::combos::ComboDef> new_catalog) {
    std::vector<CostChange> out;
    for (std::size_t i = 0; i < new_catalog.size(); ++i) {
        auto old = old_totals.find(new_catalog[i].name);
        if (old == old_totals.end()) continue;
        // Priced within the whole new catalog, since a combo's index takes part in its price; an
        // untouched combo can therefore still be listed.
        const u128 now = costs(new_catalog, i).total();
        if (now != old->second) out.push_back({old->second, new_catalog[i].name, now});
    }
    return out;
}

// Keeps the order of `moves::ALL`; `add_combo` relies on it to try the earliest moves first.
std::vector<moves::MoveId> usable_moves() {
    std::vector<moves::MoveId> out;
    for (moves::MoveId m : moves::ALL) {
        // The exclusion compares id ranges, the second open-ended, so a move added after PoleJab
        // is left out automatically.
        const std::size_t id = moves::index(m);
        // The weapon, gun and throw moves: SwordSlash to MagicWave, PoleJab to ZweiHalfThrust.
        const bool item_move = (id >= moves::index(moves::MoveId::SwordSlash) &&
                                id <= moves::index(moves::MoveId::MagicWave)) ||
                               id >= moves::index(moves::MoveId::PoleJab);
        if (item_move || rig::move_def(m).air_only) continue;
        out.push_back(m);
    }
    return out;
}

}  // namespace editor::combos
