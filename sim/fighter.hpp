// fighter: the fighter values that the catalog and the profile fill: stats and body.
// (Provisional copy; the fighter module proper replaces it.)
#pragma once

#include <cstdint>

namespace fighter {

// A fighter's stats.
struct Stats {
    float max_hp = 0.0f;
    float max_stamina = 0.0f;
    float attack = 0.0f;
    float speed = 0.0f;
    float weight = 0.0f;

    friend bool operator==(const Stats&, const Stats&) = default;
};

enum class BodyKind : std::uint8_t { Male = 0, Female = 1 };

}  // namespace fighter
