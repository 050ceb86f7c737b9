// The Linux output end to end: a sound played through the session into an ALSA file device comes out
// as the mixer makes it from its WAV, sample for sample, on every channel.
#include "app/platform/alsa_audio.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "app/host/audio.hpp"
#include "tests/support/files.hpp"

namespace {

// Sends one request down two paths and compares the results. The session path plays it on a device
// that writes raw samples to a temporary file; the reference path reads the same bank and queues
// one play straight to a mixer. The device's rate and channel count, noted while the engine opens,
// set up that mixer. Both results are lined up at their first non-zero sample, so the silence
// before the sound doesn't matter.
TEST(AlsaOutput, ASoundPlayedIntoAFileDeviceIsItsWavAfterMixing) {
    test_support::TempDir dir;
    const std::string raw = test_support::utf8(dir.path() / "out.raw");
    const std::string assets = std::string(TAVVIK_SOURCE_DIR) + "/assets";
    audio::WARNED = false;

    audio::StreamConfig config;
    {
        audio::Session s(audio::Engine::open(assets,
                                             [&] {
                                                 auto device = audio::alsa_device("file:FILE=" + raw + ",FORMAT=raw");
                                                 // Read before the move below, which gives the device
                                                 // away; the reference mix needs these values after
                                                 // the session has gone.
                                                 if (device) config = device->default_config().value();
                                                 return audio::open_stream(std::move(device));
                                             }),
                         1);
        ASSERT_TRUE(std::holds_alternative<audio::Output>(s.engine.output)) << std::get<std::string>(s.engine.output);
        ASSERT_EQ(config.format, audio::SampleFormat::F32) << "the comparison reads floats";
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        s.play({1.0f, {sfx::SoundKind::Hit, 1}}, 0.8f);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }  // the stream stops

    const std::string bytes = test_support::read_all(dir.path() / "out.raw");
    std::vector<float> captured(bytes.size() / sizeof(float));
    std::memcpy(captured.data(), bytes.data(), captured.size() * sizeof(float));
    const std::size_t ch = config.channels;
    ASSERT_GE(ch, 1u);

    // The same request mixed here.
    const audio::Bank bank = audio::read_bank(assets).value();
    const audio::Pcm& hit1 = bank.hits[0];
    audio::Channel q = audio::channel();
    audio::Mixer m(std::move(q.receiver), config.rate, config.channels);
    // The 1.0 and 0.8 repeat those of the session's request; different values would make the
    // samples differ.
    audio::Play p{hit1.samples, hit1.rate, 1.0f, 0.8f, false};
    ASSERT_EQ(q.sender.try_send(p), audio::Sender::Sent::Queued);
    // Length after resampling, with two spare frames for the dropped fraction: 1000 samples from
    // 44100 to 48000 give 1088.4, so 1090 frames.
    const std::size_t frames = static_cast<std::size_t>(hit1.samples->size() * config.rate / hit1.rate) + 2;
    std::vector<float> expected(frames * ch);
    audio::mix(m, std::span<float>(expected));

    const auto first_sound = [](const std::vector<float>& v) {
        std::size_t i = 0;
        while (i < v.size() && v[i] == 0.0f) ++i;
        return i;
    };
    const std::size_t at = first_sound(captured), from = first_sound(expected);
    ASSERT_LT(at, captured.size()) << "nothing was played";
    // Samples are interleaved, so the sound must begin on a frame's first channel.
    ASSERT_EQ(at % ch, 0u);
    ASSERT_GE(captured.size() - at, expected.size() - from) << "the sound was cut short";
    for (std::size_t i = 0; i < expected.size() - from; ++i) ASSERT_EQ(captured[at + i], expected[from + i]) << i;
    // Only silence may follow, so a sound played twice fails here.
    for (std::size_t i = at + expected.size() - from; i < captured.size(); ++i) ASSERT_EQ(captured[i], 0.0f) << i;
}

}  // namespace
