/*
 * Turns a fighter's state into a composed figure and the arena row for its root. `place_at` runs
 * the whole path: `offset_of` supplies the idle feet offset, `posed_of` the pose, impact and held
 * look, `compose_atlas` the pixels and measured rows, and `root_row_of` reads those rows, so it
 * has to come after composing. The maps in `Place` carry state between frames: offsets are filled
 * on first use, swings are stepped by `posed_of`, charges are only read. Outside a margin pass
 * each `posed_of` call moves a nunchuck swing by one frame, so call it once per fighter and frame.
 */
#include "app/paint/atlas.hpp"

#include <cmath>

#include "sim/anim/rig.hpp"
#include "app/paint/held.hpp"
#include "app/paint/paint.hpp"
#include "sim/anim/pose.hpp"
#include "sim/base/fmath.hpp"
#include "sim/tables/moves.hpp"
#include "sim/catalog/campaign.hpp"

namespace atlas {

using fighter::FighterState;
using items::ItemKind;
using moves::MoveId;

const art::Character* character_or_fallback(const art::Assets& assets, std::string_view id) {
    if (auto it = assets.characters.find(id); it != assets.characters.end()) return &it->second;
    if (auto it = assets.characters.find(FALLBACK); it != assets.characters.end()) return &it->second;
    return nullptr;
}

std::string player_atlas(const art::Assets& assets, const world::World& world,
                         const std::optional<std::string>& worn) {
    const bool female = world.profile.body == fighter::BodyKind::Female;
    const std::string base = female ? "player_female" : "player_male";
    if (!worn) return base;
    // The outfit of an enemy type has that type's atlases (`outfits::catalog`).
    for (const campaign::EnemyDef& d : world.catalog.defs) {
        // The body picks which of the enemy type's atlases is worn: an atlas_female of "enemy1"
        // gives "enemy1@player_female". An outfit that matches no type ends at the plain base.
        if (d.id != *worn) continue;
        const std::string dressed = (female ? d.atlas_female : d.atlas_male) + "@" + base;
        return assets.characters.contains(dressed) ? dressed : base;
    }
    return base;
}

std::string atlas_for(const art::Assets& assets, const world::World& world, const fighter::Fighter& f) {
    if (f.side == 0) return player_atlas(assets, world, world.profile.outfit);
    // The fallback name is returned without a lookup, so it may name no character either;
    // composing then yields an empty figure.
    if (!f.atlas.empty() && assets.characters.contains(f.atlas)) return f.atlas;
    return std::string(FALLBACK);
}

const art::Character* character_named(const art::Assets& assets, std::string_view id) {
    const auto it = assets.characters.find(id);
    return it == assets.characters.end() ? nullptr : &it->second;
}

void compose_atlas(Place& p, figure::Figure& out, std::string_view atlas, const anim::Pose& pose,
                   std::int8_t facing, const std::optional<figure::Impact>& impact,
                   std::optional<std::string_view> only, const figure::HeldLook& held, figure::Parts* parts) {
    compose_character(p, out, character_or_fallback(p.assets, atlas), pose, facing, impact, only, held, parts);
}

void compose_character(Place& p, figure::Figure& out, const art::Character* c, const anim::Pose& pose,
                       std::int8_t facing, const std::optional<figure::Impact>& impact,
                       std::optional<std::string_view> only, const figure::HeldLook& held, figure::Parts* parts) {
    // `out` may still hold an earlier figure. Its pixels are cleared and its measured rows reset,
    // or `root_row_of` would place the empty figure by stale rows.
    if (c == nullptr) {
        out.pixels.assign(paint::ARENA_BYTES, 0);
        out.painted = {};
        out.weapon.reset();
        out.feet_row.reset();
        out.bottom_row.reset();
        out.rest_row.reset();
        return;
    }
    if (p.rigs != nullptr)
        p.composer.compose_into(out, p.assets, p.switches, *c, pose, facing, impact, only, held,
                                p.rigs->of(p.assets.skeleton, *c), parts);
    else
        p.composer.compose_into(out, p.assets, p.switches, *c, pose, facing, impact, only, held, parts);
}

std::int32_t offset_of(Place& p, std::string_view atlas) {
    if (auto it = p.offsets.find(atlas); it != p.offsets.end()) return it->second;
    figure::Figure idle;
    compose_atlas(p, idle, atlas, anim::sample(p.assets.clips, "idle", 0.0f), 1, std::nullopt, std::nullopt,
                  figure::NOTHING);
    // Feet found 35 rows below ROOT_Y give 35. When no feet row is found, 0 is cached just the
    // same and stays until `forget_character` drops it.
    const std::int32_t off = idle.feet_row ? *idle.feet_row - figure::ROOT_Y : 0;
    p.offsets.insert_or_assign(std::string(atlas), off);
    return off;
}

void forget_character(Offsets& offsets, std::string_view id) {
    if (auto it = offsets.find(id); it != offsets.end()) offsets.erase(it);
}

// fmod keeps the sign of x, so negatives are first lifted into 0..360: 190 becomes -170, -190
// becomes 170, and -180 becomes 180.
float wrap_degrees(float x) {
    float r = std::fmod(x, 360.0f);
    if (r < 0.0f) r += 360.0f;
    if (r > 180.0f) r -= 360.0f;
    return r;
}

paint::Swing swing_step(paint::Swing was, float grip, std::optional<MoveId> move, std::int32_t frame) {
    const float a = was.angle;
    const float v = was.speed;
    float delta = 0.0f;
    bool pendulum = true;
    if (move) {
        const auto def = rig::move_def(*move);
        const std::int32_t s = def.startup;
        const std::int32_t act = def.active;
        // With startup 5 and active 3 the strike is active on frames 5 to 7, and the wider window
        // below covers 3 to 9. The spin and the sweep therefore follow the grip on 3, 4, 8 and 9.
        const bool active = s <= frame && frame < s + act;
        if ((*move == MoveId::NunSpin || *move == MoveId::NunSweep) && active) {
            delta = 48.0f;
            pendulum = false;
        } else if (s <= frame + 2 && frame < s + act + 2) {
            // Covers 60 % of the shorter way round. From -170 to a grip at 170 the difference of
            // 340 wraps to -20, so the step is -12 and not 204.
            delta = 0.6f * wrap_degrees(grip - a);
            pendulum = false;
        }
    }
    // A pull towards 0 degrees plus 18 % damping: at rest at 90 degrees the step is -9. The step
    // is also stored as the speed, so a whirl hands its 48 degrees per frame on to the pendulum.
    if (pendulum) delta = v - 9.0f * fmath::sin(a * pose::DEG_TO_RAD) - 0.18f * v;
    return paint::Swing{wrap_degrees(a + delta), delta};
}

namespace {

bool attacking(const fighter::Fighter& f) {
    // The range test must precede every cast of state_arg to MoveId.
    return f.state == FighterState::Attack && f.state_arg < moves::MOVE_COUNT;
}

// Advances the free stick of held nunchucks by one frame.
void swing_nunchucks(Place& p, const art::Character* c, const fighter::Fighter& f, std::size_t index,
                     const anim::Pose& pose) {
    if (!f.held || f.held->kind != ItemKind::Nunchucks) {
        // Forgetting the swing lets nunchucks taken up later start in line with the grip and
        // without speed.
        p.swings.erase(index);
        return;
    }
    if (c == nullptr) return;
    const auto js = figure::joints(p.assets.skeleton.bones, *c, pose, pose.limb_scales(), pose.shoulder_shifts());
    const auto grip = held::grip_point(*c, js, pose);
    if (!grip) return;
    const float g = grip->angle;
    const paint::Swing was = p.swings.contains(index) ? p.swings.at(index) : paint::Swing{g, 0.0f};
    const std::optional<MoveId> move = attacking(f) ? std::optional(static_cast<MoveId>(f.state_arg)) : std::nullopt;
    p.swings.insert_or_assign(index, swing_step(was, g, move, f.frame));
}

}  // namespace

Posed posed_of(Place& p, const world::World& world, std::string_view atlas, const fighter::Fighter& f,
               std::size_t index) {
    Posed out;
    posed_of(p, world, atlas, f, index, out);
    return out;
}

void posed_of(Place& p, const world::World& world, std::string_view atlas, const fighter::Fighter& f,
              std::size_t index, Posed& out) {
    posed_of(p, world, character_named(p.assets, atlas), f, index, out);
}

void posed_of(Place& p, const world::World& world, const art::Character* own, const fighter::Fighter& f,
              std::size_t index, Posed& out) {
    anim::pose_of(p.assets.clips, f.track, out.pose);
    // `out` is reused, so an impact or look from its previous use would otherwise show on this
    // fighter.
    out.impact.reset();
    out.look = {};
    if (attacking(f)) {
        const auto m = static_cast<MoveId>(f.state_arg);
        if (f.held && (f.held->kind == ItemKind::Knife || f.held->kind == ItemKind::Bottle) &&
            items::has_cut(*f.held, m))
            anim::add_weapon_reach(out.pose, p.assets.clips, moves::clip(m), static_cast<float>(f.frame));
        const auto def = rig::move_def(m);
        const bool active = f.frame >= def.startup && f.frame < def.startup + def.active;
        // The strike bone is named for the whole attack, but its scale is 1.08 only during active
        // frames with `impact` on.
        out.impact = figure::Impact{std::string(pose::strike_bone(m)), p.impact && active ? 1.08f : 1.0f};
    }
    // This has to run before the look is filled, which reads the angle from `swings`; later, the
    // stick would lag one frame behind the pose.
    if (!p.margin_pass) swing_nunchucks(p, own, f, index, out.pose);

    figure::HeldLook& look = out.look;
    if (f.held) {
        auto sw = p.swings.find(index);
        look.swing = sw == p.swings.end() ? 0.0f : sw->second.angle;
        auto ch = p.charges.find(index);
        look.charge = ch == p.charges.end() ? 0 : ch->second;
        look.move_id = f.state == FighterState::Attack ? f.state_arg : figure::NO_MOVE;
        look.kind = static_cast<std::uint8_t>(f.held->kind);
        look.in_hand = 4;
        look.lowered = (f.state == FighterState::Idle || f.state == FighterState::Walk) &&
                       f.track.guard_weight() < 0.5f;
        look.bottle_broken = f.held->bottle_broken ? 1 : 0;
    } else if (index == 0 && world.potion_flight < 4) {
        look.kind = 4;
        look.in_hand = world.potion_flight;
        look.bottle_broken = 0;
    }
}

std::int32_t root_row_of(const Place& p, const figure::Figure& fig, const fighter::Fighter& f,
                         std::int32_t idle_offset, const anim::Pose& pose) {
    std::optional<std::int32_t> row;
    const bool lying = f.state == FighterState::Fallen || f.state == FighterState::Dead ||
                       f.state == FighterState::Down;
    if (lying) row = fig.rest_row;
    else if (f.knockdown != 0 && f.present) row = f.on_ground ? fig.feet_row : fig.rest_row;
    else if (f.on_ground) row = fig.feet_row;
    // In the air, outside a knockdown or lying state, no row is chosen and the idle offset keeps
    // moving legs from shifting the body. A missing measured row falls back to it too. With the
    // fighter's arena row at 100, an offset of 35, hip_dy 3 and no y_shift, the root lands on 100
    // - 35 - 3 = 62.
    const std::int32_t offset = row ? *row - figure::ROOT_Y : idle_offset;
    return p.y_shift + paint::arena_row(paint::nearest(f.y)) - offset -
           paint::nearest(pose.hip_dy);
}

void place_at(Place& p, Placed& out, const world::World& world, std::string_view atlas, const fighter::Fighter& f,
              std::size_t index) {
    const std::int32_t idle_offset = offset_of(p, atlas);
    const Posed posed = posed_of(p, world, atlas, f, index);
    compose_atlas(p, out.figure, atlas, posed.pose, f.facing, posed.impact, std::nullopt, posed.look);
    out.root_row = root_row_of(p, out.figure, f, idle_offset, posed.pose);
}

}  // namespace atlas
