// atlas: which character a fighter is drawn with and where its figure lands in the arena. The player
// is drawn with the player character of the profile's body, dressed in a worn outfit when that dressed
// character exists; an enemy with its own atlas, or "enemy1" when that is unknown. Placing a fighter
// samples its pose, adds the weapon's reach and the impact bone of a strike, swings the free stick of
// held nunchucks, composes the figure and finds the row its root joint lands on.
//
// The caches this needs (the per-atlas feet offset, the nunchuck swings, the saber charges) belong to
// the View; they are handed in through `Place`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/assets/art.hpp"
#include "app/paint/figure.hpp"
#include "app/paint/view.hpp"
#include "sim/tables/moves.hpp"
#include "sim/world/world_state.hpp"

namespace atlas {

// Row offset of each atlas's idle feet below the root joint.
using Offsets = std::map<std::string, std::int32_t, std::less<>>;
// Per fighter index: (angle, angular speed) of the free nunchuck stick, degrees and degrees per frame.
using Swings = std::map<std::size_t, paint::Swing>;
// Per fighter index: the ignition level of a held brightsaber.
using Charges = std::map<std::size_t, std::uint8_t>;

inline constexpr std::string_view FALLBACK = "enemy1";

// The character an atlas id names, or "enemy1" when it names none; null when even that is missing.
const art::Character* character_or_fallback(const art::Assets& assets, std::string_view id);

// The atlas of the player with the given worn outfit.
std::string player_atlas(const art::Assets& assets, const world::World& world,
                         const std::optional<std::string>& worn);

// The atlas a fighter is drawn with.
std::string atlas_for(const art::Assets& assets, const world::World& world, const fighter::Fighter& f);

// A figure and the arena row on which its root row (row 45 of the figure) lands.
struct Placed {
    figure::Figure figure;
    std::int32_t root_row = 0;
};

// What placing a fighter reads and keeps.
struct Place {
    const art::Assets& assets;
    figure::Switches switches;
    bool impact = true;       // the strike bone is enlarged during active frames
    bool margin_pass = false; // the swings stay still
    std::int32_t y_shift = 0;
    Offsets& offsets;
    Swings& swings;
    const Charges& charges;
    figure::Composer& composer;
    // The characters' rigs kept from figure to figure; null: each figure finds its bones afresh. Only where
    // the art cannot change (the game's window frame).
    figure::Rigs* rigs = nullptr;
};

// A composed figure of an atlas, falling back as `character_or_fallback` does; an empty figure when
// no character can be found. `parts`: the figure's pieces kept from its last composition (`figure::Parts`).
void compose_atlas(Place& p, figure::Figure& out, std::string_view atlas, const anim::Pose& pose,
                   std::int8_t facing, const std::optional<figure::Impact>& impact,
                   std::optional<std::string_view> only, const figure::HeldLook& held,
                   figure::Parts* parts = nullptr);

// `compose_atlas` of the character an atlas was found to name (`character_or_fallback`): the name looked up
// once by the caller.
void compose_character(Place& p, figure::Figure& out, const art::Character* character, const anim::Pose& pose,
                       std::int8_t facing, const std::optional<figure::Impact>& impact,
                       std::optional<std::string_view> only, const figure::HeldLook& held,
                       figure::Parts* parts = nullptr);

// One frame of the free stick of held nunchucks: from the swing `was`, with the hand's grip at angle
// `grip`, while attacking with `move` at `frame` (none when not attacking). During the active frames of
// the spin and the sweep the stick whirls on; from two frames before a strike to two after it, it follows
// the grip; otherwise it swings as a pendulum, hanging straight down at rest.
paint::Swing swing_step(paint::Swing was, float grip, std::optional<moves::MoveId> move, std::int32_t frame);

// The idle feet offset of an atlas, measured on first use.
std::int32_t offset_of(Place& p, std::string_view atlas);

// What a fighter's figure is composed from, besides its atlas and facing: the pose with the weapon's
// reach, the strike's impact bone and what the hand shows.
struct Posed {
    anim::Pose pose;
    std::optional<figure::Impact> impact;
    figure::HeldLook look;
};

// The pose, impact and held look of the fighter; `index` is its place in the world's fighter list.
// Outside margin passes this advances the swing of held nunchucks.
Posed posed_of(Place& p, const world::World& world, std::string_view atlas, const fighter::Fighter& f,
               std::size_t index);
// The same into `out`, whose storage is reused.
void posed_of(Place& p, const world::World& world, std::string_view atlas, const fighter::Fighter& f,
              std::size_t index, Posed& out);
// The same with the character of the atlas found beforehand
// (`assets.characters`' entry of that name, no fallback; null when there is none).
void posed_of(Place& p, const world::World& world, const art::Character* own, const fighter::Fighter& f,
              std::size_t index, Posed& out);
// The character an atlas names, without the fallback of `character_or_fallback`; null when none.
const art::Character* character_named(const art::Assets& assets, std::string_view id);

// The arena row on which the root row of the fighter's composed figure lands, its atlas's idle feet
// offset given.
std::int32_t root_row_of(const Place& p, const figure::Figure& fig, const fighter::Fighter& f,
                         std::int32_t idle_offset, const anim::Pose& pose);

// The fighter's figure placed in the arena; `index` is its place in the world's fighter list. The
// placed figure is written into `out`, whose buffers are reused.
void place_at(Place& p, Placed& out, const world::World& world, std::string_view atlas, const fighter::Fighter& f,
              std::size_t index);

// Drops an atlas's offset so that the next figure measures it again.
void forget_character(Offsets& offsets, std::string_view id);

// An angle wrapped to -180..180 (above 180 comes down by 360).
float wrap_degrees(float x);

}  // namespace atlas
