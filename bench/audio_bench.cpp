// The mixer's data callback: one 10 ms stereo buffer at 48000 Hz (480 frames) with N sounding voices of
// 22050 Hz recordings, in the two formats the outputs use most (F32, I16); and decoding one WAV file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/host/audio.hpp"

namespace {

audio::Samples long_recording() {
    std::vector<float> v(22050 * 60);  // long enough never to end during the benchmark
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>((i * 37) % 200) / 400.0f - 0.25f;
    return std::make_shared<const std::vector<float>>(std::move(v));
}

template <class T>
void MixBuffer(benchmark::State& state) {
    audio::Channel ch = audio::channel();
    audio::Mixer m(std::move(ch.receiver), 48000, 2);
    const audio::Samples rec = long_recording();
    for (int i = 0; i < state.range(0); ++i)
        audio::push_voice(m.voices, audio::Play{rec, 22050, 0.9f + 0.01f * i, 0.3f, false}, m.rate);
    std::vector<T> out(480 * 2);
    for (auto _ : state) {
        for (audio::Voice& v : m.voices) v.pos = 0;  // keep them sounding
        audio::mix(m, std::span<T>(out));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 480);
}
BENCHMARK(MixBuffer<float>)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(MixBuffer<std::int16_t>)->Arg(8);

void DecodeWav(benchmark::State& state) {
    std::string file = "RIFF____WAVEfmt ";
    const auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) file += static_cast<char>(v >> (8 * i) & 0xFF);
    };
    put(16, 4), put(1, 2), put(1, 2), put(22050, 4), put(44100, 4), put(2, 2), put(16, 2);
    file += "data";
    const std::uint32_t samples = 22050 / 2;  // half a second
    put(samples * 2, 4);
    for (std::uint32_t i = 0; i < samples; ++i) put((i * 97) & 0xFFFF, 2);
    for (auto _ : state) benchmark::DoNotOptimize(audio::decode_wav(file, "x.wav"));
}
BENCHMARK(DecodeWav);

}  // namespace
