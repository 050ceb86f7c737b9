// traits: a fighter's stats, body and mind (see traits.hpp).
#include "sim/catalog/traits.hpp"

#include <string>

#include "sim/base/nota.hpp"

namespace traits {

std::string debug_text(const Stats& s) {
    std::string out = "Stats { max_hp: ";
    out += nota::f32_debug(s.max_hp);
    out += ", max_stamina: ";
    out += nota::f32_debug(s.max_stamina);
    out += ", attack: ";
    out += nota::f32_debug(s.attack);
    out += ", speed: ";
    out += nota::f32_debug(s.speed);
    out += ", weight: ";
    out += nota::f32_debug(s.weight);
    out += " }";
    return out;
}

}  // namespace traits
