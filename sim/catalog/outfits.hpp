// outfits: the looks of enemy types that the player can earn and wear, one per type of the enemy
// catalog. An outfit copies what it needs of its type (atlases, tier); the world counts defeats towards
// it and the profile records owned and worn outfits by id.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim/catalog/campaign.hpp"

namespace outfits {

struct Outfit {
    std::string id;  // the enemy type's id; owned and worn outfits are recorded by it
    std::string atlas_male;
    std::string atlas_female;
    std::string enemy;  // the type whose defeats earn it (its id again)
    std::uint32_t tier = 0;

    // "outfit_{id}": the key of its display name in the language catalogs.
    std::string name_key() const { return "outfit_" + id; }

    friend bool operator==(const Outfit&, const Outfit&) = default;
};

// One outfit per definition, in the same order.
std::vector<Outfit> catalog(std::span<const campaign::EnemyDef> defs);

}  // namespace outfits
