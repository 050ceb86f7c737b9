// sfx: which sound is heard and how. Turns the events of a simulation step, a menu click or a test of a
// volume group into cues (a recording by kind and variant, and a playback pitch) and gives each sound its
// gain under the user's volume settings. Knows nothing of files, devices or threads: the sound bank and
// the mixer (app/audio) play what this module chooses.
//
// Every random choice draws from a generator state that the caller owns and passes in; the number of
// draws each operation makes is fixed (noted at each function), because the host makes many calls per
// step with one state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sfx {

// The ten kinds of sound; the number is the kind's identity everywhere (cue, play request, bank slot).
enum class SoundKind : std::uint8_t { Hit, Miss, Coin, Click, Saber, Gun, Laser, Potion, Grenade, Bottle };
inline constexpr std::size_t KIND_COUNT = 10;
// The hit recordings, variants 1 to HIT_COUNT.
inline constexpr std::uint8_t HIT_COUNT = 13;

// The four volume sliders of the sound page.
enum class Group : std::uint8_t { Master, Attacks, Coins, Ui };

// How each kind is played: the volume group that sets its gain, and whether its pitch is jittered.
struct KindInfo {
    Group group;
    bool jitter;
};
inline constexpr std::array<KindInfo, KIND_COUNT> KINDS = {{
    {Group::Attacks, false},  // Hit
    {Group::Attacks, true},   // Miss
    {Group::Coins, true},     // Coin
    {Group::Ui, false},       // Click
    {Group::Attacks, true},   // Saber
    {Group::Attacks, true},   // Gun
    {Group::Attacks, true},   // Laser
    {Group::Coins, true},     // Potion
    {Group::Attacks, true},   // Grenade
    {Group::Attacks, true},   // Bottle
}};
static_assert(KINDS.size() == KIND_COUNT);

constexpr const KindInfo& info(SoundKind k) { return KINDS[static_cast<std::size_t>(k)]; }

// A recording: its kind, and for `Hit` the variant 1 to 13 (hit1 .. hit13); 0 for every other kind.
struct Sound {
    SoundKind kind = SoundKind::Hit;
    std::uint8_t variant = 0;
    friend bool operator==(const Sound&, const Sound&) = default;
};

// A sound to play: 1.0 plays the recording at its own speed, 0.8 slower and lower.
struct Cue {
    float pitch = 1.0f;
    Sound sound;
    friend bool operator==(const Cue&, const Cue&) = default;
};

// Chooses hits so that the same recording never sounds twice in a row.
struct Picker {
    std::optional<std::uint8_t> last;  // the variant of the last hit chosen, 1 to 13

    // A hit, variant without immediate repeat. One draw.
    Sound hit(std::uint64_t& rng);
    // A hit of an energy shot: variant as `hit`, pitch 0.72 to 0.82. Two draws.
    Cue energy_hit(std::uint64_t& rng);
    // A whiff, jittered. Two draws; the picker is not touched.
    Cue miss(std::uint64_t& rng);
    // A coin picked up, jittered. Two draws; the picker is not touched.
    Cue coin(std::uint64_t& rng);
    // A sample sound of a volume group, for the sound page's test. One draw, and two more for a jittered
    // result (a miss or a coin).
    Cue cue(Group group, std::uint64_t& rng);
};

// The pitch of a sound of a fixed kind: jittered (two draws) for kinds that jitter, else exactly 1.0 with
// no draw. The variant does not matter.
float pitch_for(SoundKind kind, std::uint8_t variant, std::uint64_t& rng);

// A jittered pitch: 0.92 to 0.95 or 1.05 to 1.08. Two draws.
float jitter(std::uint64_t& rng);

// The volume settings, built from the profile's options when needed.
struct Volumes {
    float master = 1.0f;
    float attacks = 1.0f;
    float coins = 1.0f;
    float ui = 1.0f;
    bool on = true;

    // The gain of a sound: 0 when sound is off, else master times its group's gain, each limited to 0..1.
    // Only the kind matters.
    float output(Sound sound) const;
};

// The same product on bare values.
float effective(float master, float group_gain, bool on);

// The counts of one simulation step that make sounds; the host fills it from the step's events.
struct StepCounts {
    std::uint32_t hits = 0;             // all hits, projectile hits included
    std::uint32_t projectile_hits = 0;
    std::uint32_t energy_launches = 0;
    std::uint32_t shots = 0;            // all shots, laser shots included
    std::uint32_t laser_shots = 0;
    std::uint32_t throws = 0;
    std::uint32_t blocks = 0;
    std::uint32_t saber_swings = 0;
    std::uint8_t saber_grade = 0;       // 0, 1, or higher
    std::uint32_t whooshing = 0;        // fighters whooshing through the air
    std::uint32_t melee_swings = 0;
    std::uint32_t coins = 0;            // coins collected
    bool outfit_unlocked = false;
    bool potion_drunk = false;          // any fighter's potion of any kind
    std::uint32_t grenade_blasts = 0;
    std::uint32_t bottles_broken = 0;
    std::uint32_t throw_hits = 0;
    bool item_picked_up = false;
};

// A cue with the gain to play it at.
struct Played {
    Cue cue;
    float gain = 0.0f;
    friend bool operator==(const Played&, const Played&) = default;
};

// The sounds of one step, appended to `out` in the order they are to be played: hits, projectile hits,
// energy launches, gun and laser shots, throws, blocks, saber swings, whooshes and swings, coins, an
// outfit, a potion, grenades, bottles, throw hits, a pick-up. Some rows are capped (two shots of each
// kind, three launches, ...); the mixer's own limits apply afterwards. Gains are `volumes.output`,
// lowered for launches (x0.8), blocks (x0.45) and pick-ups (x0.6).
void step_sounds(const StepCounts& e, const Volumes& volumes, Picker& picker, std::uint64_t& rng,
                 std::vector<Played>& out);

}  // namespace sfx
