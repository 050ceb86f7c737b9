// sfx: sound choice (see sfx.hpp).
#include "sim/sfx/sfx.hpp"

#include <algorithm>

#include "sim/base/rng.hpp"

namespace sfx {

namespace {

// The variant of a hit from one output, never the picker's last one; the picker remembers it.
std::uint8_t pick_variant(Picker& p, std::uint64_t out) {
    // The remainder 0 to 12 becomes variant 1 to 13.
    std::uint8_t v = static_cast<std::uint8_t>(out % HIT_COUNT) + 1;
    // A repeat moves up one and 13 wraps to 1: with `last` 5, an output whose remainder is 4 gives
    // 5 and becomes 6. While `last` is empty the comparison is false, so the first pick stands.
    if (p.last == v) v = v == HIT_COUNT ? 1 : v + 1;
    p.last = v;
    return v;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

float jitter(std::uint64_t& rng) {
    // The first draw sets the distance from 1.0, the low bit of the second its side: r = 0.5 gives
    // j = 0.065, so 1.065 or 0.935.
    const float r = rng::next_unit(rng);
    const float j = 0.05f + (0.08f - 0.05f) * r;
    return (rng::next(rng) & 1) != 0 ? 1.0f + j : 1.0f - j;
}

Sound Picker::hit(std::uint64_t& rng) { return {SoundKind::Hit, pick_variant(*this, rng::next(rng))}; }

Cue Picker::energy_hit(std::uint64_t& rng) {
    // The variant is drawn before the pitch. Moving this call into the braces below, after the
    // pitch, would swap the two draws.
    const Sound s = hit(rng);
    const float r = rng::next_unit(rng);
    return {0.72f + (0.82f - 0.72f) * r, s};
}

Cue Picker::miss(std::uint64_t& rng) { return {jitter(rng), {SoundKind::Miss, 0}}; }

Cue Picker::coin(std::uint64_t& rng) { return {jitter(rng), {SoundKind::Coin, 0}}; }

Cue Picker::cue(Group group, std::uint64_t& rng) {
    // Drawn for every group, also where the choice ignores it, so the count of draws holds.
    const std::uint64_t o = rng::next(rng);
    // d below 13 is a hit, then the group's other sounds in order.
    const auto hit_or = [&](std::uint64_t d) -> std::optional<Cue> {
        // `d` doubles as the output for the variant: 0 to 12 name variants 1 to 13 before the
        // repeat rule.
        if (d < HIT_COUNT) return Cue{1.0f, {SoundKind::Hit, pick_variant(*this, d)}};
        return std::nullopt;
    };
    switch (group) {
        case Group::Master: {
            // Sixteen outcomes: thirteen hits, one miss, one coin, one click.
            const std::uint64_t d = o % 16;
            if (auto c = hit_or(d)) return *c;
            if (d == 13) return miss(rng);
            if (d == 14) return coin(rng);
            return {1.0f, {SoundKind::Click, 0}};
        }
        case Group::Attacks: {
            const std::uint64_t d = o % 14;
            if (auto c = hit_or(d)) return *c;
            return miss(rng);
        }
        case Group::Coins:
            return coin(rng);
        case Group::Ui:
            break;
    }
    return {1.0f, {SoundKind::Click, 0}};
}

float pitch_for(SoundKind kind, std::uint8_t /*variant*/, std::uint64_t& rng) {
    return info(kind).jitter ? jitter(rng) : 1.0f;
}

// Both factors are limited before the product, so a master of 1.5 with a group at 0.5 gives 0.5.
float effective(float master, float group_gain, bool on) {
    return on ? clamp01(master) * clamp01(group_gain) : 0.0f;
}

void step_sounds(const StepCounts& e, const Volumes& volumes, Picker& picker, std::uint64_t& rng,
                 std::vector<Played>& out) {
    // A silent sound is still appended with gain 0, so volumes change neither the draws nor the
    // length of `out`.
    const auto play = [&](Cue c, float factor = 1.0f) { out.push_back({c, volumes.output(c.sound) * factor}); };
    // A sound of a fixed kind at the pitch `pitch_for` gives it.
    const auto fixed = [&](SoundKind k) { play({pitch_for(k, 0, rng), {k, 0}}); };
    const auto times = [](std::uint32_t n, auto&& f) {
        for (std::uint32_t i = 0; i < n; ++i) f();
    };
    // Stops at 0, since an unsigned 2 - 3 would wrap and loop billions of times.
    const auto less = [](std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; };

    // These two rows together play `hits` sounds: 5 hits with 2 from projectiles give 3 plain and
    // 2 energy hits.
    times(less(e.hits, e.projectile_hits), [&] { play({1.0f, picker.hit(rng)}); });
    times(std::min(e.projectile_hits, e.hits), [&] { play(picker.energy_hit(rng)); });
    // A miss recording at 1.45 to 1.70, with one draw instead of jitter's two.
    times(std::min(e.energy_launches, 3u), [&] {
        const float u = rng::next_unit(rng);
        play({1.45f + 0.25f * u, {SoundKind::Miss, 0}}, 0.8f);
    });
    times(std::min(less(e.shots, e.laser_shots), 2u), [&] { fixed(SoundKind::Gun); });
    times(std::min({e.laser_shots, e.shots, 2u}), [&] { fixed(SoundKind::Laser); });
    times(e.throws, [&] { play(picker.miss(rng)); });
    times(e.blocks, [&] { play({1.0f, picker.hit(rng)}, 0.45f); });
    // Set by grade, so the saber makes no draw although its kind is marked as jittered.
    const float saber_pitch = e.saber_grade == 0 ? 1.0f : e.saber_grade == 1 ? 1.08f : 0.9f;
    times(std::min(e.saber_swings, 2u), [&] { play({saber_pitch, {SoundKind::Saber, 0}}); });
    // The cap holds for swings alone: 2 whooshing and 5 swings give 5 sounds.
    times(e.whooshing + std::min(e.melee_swings, 3u), [&] { play(picker.miss(rng)); });
    times(e.coins, [&] { play(picker.coin(rng)); });
    times(e.outfit_unlocked ? 3 : 0, [&] { play(picker.coin(rng)); });
    times(e.potion_drunk ? 1 : 0, [&] { fixed(SoundKind::Potion); });
    times(std::min(e.grenade_blasts, 2u), [&] { fixed(SoundKind::Grenade); });
    times(std::min(e.bottles_broken, 2u), [&] { fixed(SoundKind::Bottle); });
    times(std::min(e.throw_hits, 2u), [&] { play({1.0f, picker.hit(rng)}); });
    times(e.item_picked_up ? 1 : 0, [&] { play(picker.miss(rng), 0.6f); });
}

float Volumes::output(Sound sound) const {
    switch (info(sound.kind).group) {
        case Group::Coins: return effective(master, coins, on);
        case Group::Ui: return effective(master, ui, on);
        default: return effective(master, attacks, on);
    }
}

}  // namespace sfx
