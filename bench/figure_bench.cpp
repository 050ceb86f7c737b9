// The painter's hot spots: composing one armed figure, and the busy arena frame with four armed,
// glowing fighters mid-attack (spreading link glow, potion glows, mastery glow, afterimages).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "sim/anim/rig.hpp"
#include "app/assets/art.hpp"
#include "app/paint/figure.hpp"
#include "app/paint/view.hpp"
#include "sim/tables/moves.hpp"

namespace {

// Times figure composition on its own, then a whole scene of fighters. The benchmarks share one
// asset tree, loaded on the first call of this function and kept until the program ends; a failed
// load prints its error and exits with status 1. Each benchmark prepares its pose or world before
// the timed loop, so loading and setup stay out of the measurement.
const art::Assets& tree() {
    static const art::Assets assets = [] {
        auto a = art::load(TAVVIK_TREE_ASSETS);
        if (!a) {
            std::fprintf(stderr, "%s\n", a.error().c_str());
            std::exit(1);
        }
        return std::move(*a);
    }();
    return assets;
}

void BM_ComposeArmedFigure(benchmark::State& state) {
    const art::Assets& a = tree();
    figure::Composer composer;
    figure::Figure out;
    const anim::Pose pose = anim::sample(a.clips, "spear_thrust", 4.0f);
    figure::HeldLook held;
    // The kind and the move are stored as bytes, hence the casts. The move matches the clip
    // sampled above, so change the two together.
    held.kind = static_cast<std::uint8_t>(items::ItemKind::Spear);
    held.in_hand = 4;
    held.move_id = static_cast<std::uint8_t>(moves::MoveId::SpearThrust);
    held.bottle_broken = 0;
    const auto& who = a.characters.at("player_male");
    for (auto _ : state) {
        composer.compose_into(out, a, {}, who, pose, 1, std::nullopt, std::nullopt, held);
        benchmark::DoNotOptimize(out.pixels.data());
    }
}
BENCHMARK(BM_ComposeArmedFigure);

// The common case: a bare-handed fighter mid-punch, limbs squashed and stretched.
void BM_ComposeBareFigure(benchmark::State& state) {
    const art::Assets& a = tree();
    figure::Composer composer;
    figure::Figure out;
    const anim::Pose pose = anim::sample(a.clips, "jab", 3.0f);
    const auto& who = a.characters.at("player_male");
    for (auto _ : state) {
        // Apart from the pose and the empty held look, the arguments are those of the armed
        // benchmark, which keeps the two timings comparable.
        composer.compose_into(out, a, {}, who, pose, 1, std::nullopt, std::nullopt, figure::NOTHING);
        benchmark::DoNotOptimize(out.pixels.data());
    }
}
BENCHMARK(BM_ComposeBareFigure);

// Four fighters, each armed, glowing and attacking; the figure to beat is 167 µs a frame.
void BM_BusyFrameFourArmedGlowingFighters(benchmark::State& state) {
    paint::View view = paint::View::create(tree());
    world::World w = world::World::sparring_world(3);
    // Copies fighters 1 and 0, so the sparring world must already hold both; the loop below then
    // indexes 0 to 3. A copy differs from its source only in the fields that loop overwrites.
    w.fighters.push_back(w.fighters[1]);
    w.fighters.push_back(w.fighters[0]);
    using moves::MoveId;
    using items::ItemKind;
    const struct {
        ItemKind kind;
        MoveId move;
        float x;
    } armed[4] = {{ItemKind::IronSword, MoveId::SwordSlash, 30.0f},
                  {ItemKind::Spear, MoveId::SpearThrust, 70.0f},
                  {ItemKind::BrightsaberPlus3, MoveId::TwinSlash, 105.0f},
                  {ItemKind::Nunchucks, MoveId::NunSpin, 140.0f}};
    for (std::size_t i = 0; i < 4; ++i) {
        auto& f = w.fighters[i];
        f.x = armed[i].x;
        f.held = items::Held{armed[i].kind, 0, 0, 0, false};
        f.state = fighter::FighterState::Attack;
        f.state_arg = static_cast<std::uint8_t>(armed[i].move);
        // The frame comes from the definition of the same move as state_arg, so each fighter is
        // drawn at the end of its own move's startup, however long that is.
        f.frame = rig::move_def(armed[i].move).startup;
        f.strength_ticks = 120;
        f.speed_ticks = 120;
        f.link_glow = 6;
        f.mastery_glow = 6;
        f.mastery_dot = 1;
        // Scales with the fighter's own maximum: 100 max hp gives 60.
        f.hp = f.stats.max_hp * 0.6f;
    }
    // Only scene is called here and the world is not stepped, so the loop does not advance the
    // attacks or count down the glow ticks between iterations.
    for (auto _ : state) {
        auto frame = view.scene(w, 0, std::nullopt, false);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}
BENCHMARK(BM_BusyFrameFourArmedGlowingFighters)->Unit(benchmark::kMicrosecond);

}  // namespace
