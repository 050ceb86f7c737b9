// The shipped sounds: every file of the bank loads, and its length and peak lie in the bounds that its
// generator (tools/gen_sounds) states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/host/audio.hpp"
#include "tools/gen_sounds.hpp"

namespace {

TEST(ShippedSounds, EveryFileLoadsWithinItsGeneratorsBounds) {
    const std::string assets = std::string(TAVVIK_SOURCE_DIR) + "/assets";
    for (std::size_t i = 0; i < audio::BANK_FILES; ++i) {
        const gen_sounds::Bounds& b = gen_sounds::SOUNDS[i];
        SCOPED_TRACE(std::string(b.file));
        ASSERT_EQ(b.file, audio::bank_file(i));
        const Result<audio::Pcm> pcm = audio::load_wav(audio::audio_folder(assets) + "/" + std::string(b.file));
        ASSERT_TRUE(pcm) << pcm.error();
        EXPECT_EQ(pcm->rate, static_cast<float>(gen_sounds::RATE));
        const double ms = 1000.0 * pcm->samples->size() / pcm->rate;
        EXPECT_GE(ms, b.min_ms);
        EXPECT_LE(ms, b.max_ms);
        float peak = 0;
        for (float v : *pcm->samples) peak = std::max(peak, std::abs(v));
        EXPECT_NEAR(peak, gen_sounds::PEAK, gen_sounds::PEAK_TOLERANCE);
        // Faded in and out: no click at either end.
        EXPECT_LT(std::abs(pcm->samples->front()), 0.01f);
        EXPECT_LT(std::abs(pcm->samples->back()), 0.01f);
    }
    EXPECT_TRUE(audio::read_bank(assets)) << "the bank as the game loads it";
}

}  // namespace
