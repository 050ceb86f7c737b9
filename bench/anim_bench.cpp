// Sampling clips: a built-in move and a clip whose keys list thousands of bones, as a clips file
// brought by the editor or a package may.
#include <benchmark/benchmark.h>

#include <string>

#include "sim/anim/anim.hpp"
#include "sim/anim/rig.hpp"

namespace {

// Two keys of `bones` bones each (and as many squish entries), 20 frames apart.
anim::Clips large_clip(int bones) {
    anim::Clips clips;
    anim::Clip clip{.name = "large", .length = 20.0f, .looped = false, .keys = {}};
    for (int k = 0; k < 2; ++k) {
        anim::Key key;
        key.frame = 20.0f * static_cast<float>(k);
        for (int b = 0; b < bones; ++b) {
            const std::string name = "bone_" + std::to_string(b);
            key.bones.push_back({name, static_cast<float>(b % 90 + 30 * k)});
            key.squish.push_back({name, 1.0f + 0.05f * static_cast<float>(k)});
        }
        clip.keys.push_back(std::move(key));
    }
    clips.clips.emplace("large", std::move(clip));
    return clips;
}

void SampleLargeKey(benchmark::State& state) {
    const anim::Clips clips = large_clip(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(anim::sample_plain(clips, "large", 7.5f));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(SampleLargeKey)->RangeMultiplier(4)->Range(16, 2900)->Complexity();

void SampleBuiltInMove(benchmark::State& state) {
    const anim::Clips& clips = rig::rig().clips;
    float t = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(anim::sample(clips, "cross", t));
        t = t >= 21.0f ? 0.0f : t + 1.0f;
    }
}
BENCHMARK(SampleBuiltInMove);

}  // namespace
