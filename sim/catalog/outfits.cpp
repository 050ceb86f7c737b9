// outfits: derived from the enemy types.
#include "sim/catalog/outfits.hpp"

namespace outfits {

std::vector<Outfit> catalog(std::span<const campaign::EnemyDef> defs) {
    std::vector<Outfit> out;
    out.reserve(defs.size());
    for (const campaign::EnemyDef& d : defs) out.push_back(Outfit{d.id, d.atlas_male, d.atlas_female, d.id, d.tier});
    return out;
}

}  // namespace outfits
