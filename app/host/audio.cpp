// audio: the game's sound (see audio.hpp).
//
// Index of this file
// [SECTION] Warning
// [SECTION] WAV files
// [SECTION] Bank
// [SECTION] Play queue
// [SECTION] Mixer
// [SECTION] Output
// [SECTION] Engine and session
// [SECTION] Sound test
#include "app/host/audio.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "sim/base/disk.hpp"
#include "sim/profile/profile.hpp"

namespace audio {

// ---------------------------------------------------------------------------------------------------
// [SECTION] Warning

void warn(std::string_view message) {
    // exchange sets the flag and gives its old value in one step, so when two threads warn at once
    // only one of them prints.
    if (WARNED.exchange(true)) return;
    // The length goes along because a string_view need not end in a zero byte.
    std::fprintf(stderr, "tavvik: geen geluid: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] WAV files

namespace {

// Little-endian: bytes 34 12 give 0x1234. The casts to uint8_t keep a byte of 0x80 or more from
// being sign-extended where char is signed. Nothing is checked here; the caller must know that at
// + 1 lies inside b.
std::uint16_t u16_at(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}

std::uint32_t u32_at(std::string_view b, std::size_t at) {
    // The upper half is widened before the shift, since a uint16_t would be promoted to int and a
    // set top bit would not fit there. Bytes 44 AC 00 00 give 44100.
    return static_cast<std::uint32_t>(u16_at(b, at)) | static_cast<std::uint32_t>(u16_at(b, at + 2)) << 16;
}

// The reasons a file is refused, before the path is put in front.
Result<Pcm> decode(std::string_view b) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return fail("geen wav");
    if (b.size() < 20) return fail("wav zonder data");

    // These values stand when no usable "fmt " chunk is found: the data is then read as mono
    // 16-bit PCM at 44100 Hz.
    std::uint16_t tag = 1, channels = 1, bits = 16;
    std::uint32_t rate = 44100;
    // Optional, so that a missing data chunk (refused below) differs from an empty one, which
    // gives a recording without samples.
    std::optional<std::string_view> data;
    // Each header needs its 8 bytes inside the file; a body running past the end is cut there.
    for (std::uint64_t h = 12; h + 8 <= b.size();) {
        const std::string_view id = b.substr(h, 4);
        // 64-bit sums: a chunk size near 2^32 from the file cannot wrap around and send the walk
        // backwards.
        const std::uint64_t t = h + 8;
        const std::uint64_t e = t + u32_at(b, h + 4);
        const std::string_view body = b.substr(t, std::min<std::uint64_t>(e, b.size()) - t);
        // The fields reach up to byte 15 of the body, so a shorter chunk is passed over and the
        // values held so far stay.
        if (id == "fmt " && body.size() >= 16) {
            tag = u16_at(body, 0);
            channels = u16_at(body, 2);
            rate = u32_at(body, 4);
            bits = u16_at(body, 14);
        } else if (id == "data") {
            data = body;
        }
        // Chunks start at even offsets. The walk starts at 12, so h stays even and the parity of e
        // is that of the chunk size: a 5-byte body from 20 ends at 25 and the next header is read
        // at 26.
        h = e + (e & 1);
    }
    // Checked only after the walk, so the order of the chunks in the file does not matter.
    if (tag != 1) return fail("alleen pcm, niet formaat " + std::to_string(tag));
    if (!data) return fail("wav zonder data");

    std::vector<float> samples;
    // 8-bit samples are unsigned with silence at 128: byte 0 becomes -1, 128 becomes 0 and 255
    // becomes 0.9921875.
    if (bits == 8) {
        samples.reserve(data->size());
        for (char c : *data) samples.push_back((static_cast<float>(static_cast<std::uint8_t>(c)) - 128.0f) / 128.0f);
    } else if (bits == 16) {
        samples.reserve(data->size() / 2);
        // i + 1 must lie inside the data, so an odd last byte is dropped. The samples are signed:
        // -32768 becomes -1 and 32767 just under 1.
        for (std::size_t i = 0; i + 1 < data->size(); i += 2)
            samples.push_back(static_cast<float>(static_cast<std::int16_t>(u16_at(*data, i))) / 32768.0f);
    } else {
        return fail(std::to_string(bits) + " bits wordt niet gelezen");
    }

    // Each frame becomes the mean of its channels, because the mixer reads one sample per source
    // position. A channel count of 0 skips this like mono and so never divides.
    if (channels >= 2) {
        std::vector<float> mono;
        mono.reserve((samples.size() + channels - 1) / channels);
        // A cut-off last frame is kept but still divided by the full channel count: five stereo
        // samples give three mono ones, the last at half strength.
        for (std::size_t i = 0; i < samples.size(); i += channels) {
            float sum = 0.0f;
            for (std::size_t k = i; k < std::min(samples.size(), i + channels); ++k) sum += samples[k];
            mono.push_back(sum / static_cast<float>(channels));
        }
        samples = std::move(mono);
    }
    // The samples are shared and const, so a voice can go on reading them without a copy of its
    // own. A rate of 0 becomes 1, since a step of 0 would leave a voice at its first sample
    // forever.
    return Pcm{std::make_shared<const std::vector<float>>(std::move(samples)),
               static_cast<float>(rate == 0 ? 1 : rate)};
}

}  // namespace

Result<Pcm> decode_wav(std::string_view bytes, std::string_view path) {
    Result<Pcm> pcm = decode(bytes);
    if (!pcm) return with_prefix(path, pcm.error());
    return pcm;
}

// Every failure, from an unusable path to a refused format, comes back with the path in front;
// decode_wav adds it for its own errors.
Result<Pcm> load_wav(std::string_view path) {
    const std::optional<std::filesystem::path> native = disk::native_path(path);
    Result<std::string> bytes = native ? disk::read_file(*native) : fail("ongeldig pad");
    if (!bytes) return with_prefix(path, bytes.error());
    return decode_wav(*bytes, path);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Bank

std::string bank_file(std::size_t i) {
    // Files count from 1 and the index from 0: i = 0 is hit1.wav. The indices after the hits run
    // through KIND_FILES, so i must stay below BANK_FILES.
    if (i < sfx::HIT_COUNT) return "hit" + std::to_string(i + 1) + ".wav";
    return std::string(KIND_FILES[i - sfx::HIT_COUNT]);
}

// The pointer leads into this bank, so it holds only as long as the bank stays where it is. Kinds
// other than Hit sit at their enum value less 1, so KIND_FILES must keep the order of SoundKind.
const Pcm* Bank::recording(sfx::Sound s) const {
    if (s.kind != sfx::SoundKind::Hit) return &kinds[static_cast<std::size_t>(s.kind) - 1];
    // Variants count from 1, and 0 is taken as 1. A variant past the last hit gives null, which
    // Session::play passes over in silence.
    const std::size_t v = s.variant == 0 ? 1 : s.variant;
    return v <= hits.size() ? &hits[v - 1] : nullptr;
}

std::string audio_folder(std::string_view asset_folder) {
    const std::optional<std::filesystem::path> base = disk::native_path(asset_folder);
    return disk::path_text(base.value_or(std::filesystem::path()) / "audio");
}

// All or nothing: the first file that fails ends the reading, so a bank that is returned has every
// recording filled in.
Result<Bank> read_bank(std::string_view asset_folder) {
    const std::optional<std::filesystem::path> folder = disk::native_path(audio_folder(asset_folder));
    Bank bank;
    for (std::size_t i = 0; i < BANK_FILES; ++i) {
        Result<Pcm> pcm = load_wav(disk::path_text(folder.value_or(std::filesystem::path()) / bank_file(i)));
        if (!pcm) return with_prefix("geluidsbestanden", pcm.error());
        (i < sfx::HIT_COUNT ? bank.hits[i] : bank.kinds[i - sfx::HIT_COUNT]) = std::move(*pcm);
    }
    return bank;
}

// Turns a failed bank into a warning and an empty result, so that the caller can go on without
// sound.
std::optional<Bank> load_bank(std::string_view asset_folder) {
    Result<Bank> bank = read_bank(asset_folder);
    if (!bank) {
        warn(bank.error());
        return std::nullopt;
    }
    return std::move(*bank);
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Play queue
// A ring of QUEUE_SIZE slots with one writer and one reader. The writer fills slot `tail` and then
// publishes it by moving `tail` on (release); the reader empties slot `head` and then frees it by moving
// `head` on. Neither ever waits for the other.

struct Ring {
    std::array<Play, QUEUE_SIZE> slots;
    // head and tail only count up and are reduced modulo QUEUE_SIZE when a slot is picked. Their
    // difference is the number of plays waiting: equal means empty, QUEUE_SIZE apart means full,
    // so no slot has to stay unused.
    std::atomic<std::uint64_t> head{0};
    std::atomic<std::uint64_t> tail{0};
    // Cleared when the receiver goes away; try_send reads it to tell a queue that nobody empties
    // any more from one that is merely full.
    std::atomic<bool> receiver_alive{true};
};

// The ring left behind is not marked in any way: its receiver simply finds nothing new in it.
Sender& Sender::operator=(Sender&& other) noexcept {
    ring_ = std::move(other.ring_);
    return *this;
}

Sender::~Sender() = default;

// play is moved from only when the answer is Queued; after Full or Closed the caller still has it
// whole. Only one thread may send, because tail is read and written back without a compare.
Sender::Sent Sender::try_send(Play& play) {
    if (!ring_ || !ring_->receiver_alive.load(std::memory_order_acquire)) return Sent::Closed;
    const std::uint64_t t = ring_->tail.load(std::memory_order_relaxed);
    // The acquire pairs with the release of head in try_receive, so the reader is done with the
    // slot before it is filled again.
    if (t - ring_->head.load(std::memory_order_acquire) >= QUEUE_SIZE) return Sent::Full;
    ring_->slots[t % QUEUE_SIZE] = std::move(play);
    ring_->tail.store(t + 1, std::memory_order_release);
    return Sent::Queued;
}

Receiver& Receiver::operator=(Receiver&& other) noexcept {
    // The ring given up has lost its reader, so its sender must hear Closed from now on.
    if (ring_) ring_->receiver_alive.store(false, std::memory_order_release);
    ring_ = std::move(other.ring_);
    return *this;
}

Receiver::~Receiver() {
    // A receiver whose ring was moved away has nothing to close, so handing the receiver on leaves
    // the queue open.
    if (ring_) ring_->receiver_alive.store(false, std::memory_order_release);
}

std::optional<Play> Receiver::try_receive() {
    if (!ring_) return std::nullopt;
    const std::uint64_t h = ring_->head.load(std::memory_order_relaxed);
    if (h == ring_->tail.load(std::memory_order_acquire)) return std::nullopt;
    Play p = std::move(ring_->slots[h % QUEUE_SIZE]);
    // Emptied before head moves on: after that store the slot belongs to the writer, and clearing
    // it then could wipe a new play.
    ring_->slots[h % QUEUE_SIZE] = Play{};
    ring_->head.store(h + 1, std::memory_order_release);
    return p;
}

Channel channel() {
    auto ring = std::make_shared<Ring>();
    return Channel{Sender(ring), Receiver(ring)};
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Mixer

bool push_voice(std::vector<Voice>& voices, Play&& play, float output_rate) {
    // A coin over the limit is refused and play is left untouched; other sounds have no limit
    // here.
    if (play.coin && std::count_if(voices.begin(), voices.end(), [](const Voice& v) { return v.coin; }) >= COIN_VOICES)
        return false;
    // The step is how many source samples one output frame covers: a 22050 Hz recording at pitch 1
    // on a 44100 Hz device moves 0.5 per frame. MIN_PITCH puts a floor under the pitch, so that a
    // zero or negative one cannot stall the voice or run it backwards.
    voices.push_back(Voice{std::move(play.samples), std::max(play.pitch, MIN_PITCH) * (play.rate / output_rate), 0.0f,
                           std::clamp(play.gain, 0.0f, 1.0f), play.coin, 0});
    return true;
}

std::int16_t to_i16(float v) {
    // The second clamp is for full scale: 1.0 times 32768 is one more than an int16_t holds and
    // becomes 32767, while -1.0 gives -32768 exactly.
    return static_cast<std::int16_t>(std::clamp(std::clamp(v, -1.0f, 1.0f) * 32768.0f, -32768.0f, 32767.0f));
}

std::uint16_t to_u16(float v) { return static_cast<std::uint16_t>(to_i16(v) + 32768); }

std::int32_t to_i32(float v) {
    // In double, because float has no 2147483647: the upper bound would round to 2147483648 and
    // the cast would overflow.
    const double x = static_cast<double>(std::clamp(v, -1.0f, 1.0f)) * 2147483648.0;
    return static_cast<std::int32_t>(std::clamp(x, -2147483648.0, 2147483647.0));
}

std::uint8_t to_u8(float v) {
    // Shifted so that silence is 128: -1.0 gives 0 and 1.0 gives 255.
    return static_cast<std::uint8_t>(static_cast<int>(std::clamp(std::clamp(v, -1.0f, 1.0f) * 128.0f, -128.0f, 127.0f)) + 128);
}

// At least one channel, or the frame loop in mix_buffer would never advance; at least 1 Hz,
// because push_voice divides by the rate.
Mixer::Mixer(Receiver q, std::uint32_t device_rate, std::uint16_t device_channels)
    : queue(std::move(q)),
      channels(std::max<std::uint16_t>(device_channels, 1)),
      rate(std::max(static_cast<float>(device_rate), 1.0f)) {
    // Room made ahead, so that the vector need not allocate during the data callback until more
    // than 32 voices sound.
    voices.reserve(32);
}

namespace {

// Whether the voice's position is counted in steps rather than carried by the float `pos`.
bool counted(const Voice& v) { return v.pos >= FLOAT_SPAN || v.step < FLOAT_STEP; }

// A counted position: `pos` plus the steps since; off by less than a millionth of a sample up to the
// longest recording a WAV file holds (2^32 samples).
double counted_pos(const Voice& v) {
    return static_cast<double>(std::max(v.pos, 0.0f)) + static_cast<double>(v.steps) * static_cast<double>(v.step);
}

// The whole source position of a voice; a negative one counts as 0.
std::size_t index_of(const Voice& v) {
    if (counted(v)) return static_cast<std::size_t>(counted_pos(v));
    return v.pos > 0.0f ? static_cast<std::size_t>(v.pos) : 0;
}

// The mono sum of one output frame; moves every sounding voice on by its step.
float next_frame(std::vector<Voice>& voices) {
    float sum = 0.0f;
    for (Voice& v : voices) {
        const std::vector<float>& s = *v.samples;
        if (counted(v)) {
            const double p = counted_pos(v);
            const auto i = static_cast<std::size_t>(p);
            // A finished voice adds nothing and stays in the list until mix_buffer removes it at
            // the end of the buffer.
            if (i >= s.size()) continue;
            const float a = s[i];
            const float b = i + 1 < s.size() ? s[i + 1] : 0.0f;
            sum += (a + (b - a) * static_cast<float>(p - static_cast<double>(i))) * v.gain;
            ++v.steps;
            continue;
        }
        const std::size_t i = index_of(v);
        if (i >= s.size()) continue;
        const float a = s[i];
        // Linear between two neighbours: at position 2.25 with samples 0.4 and 0.8 the value is
        // 0.5. After the last sample comes 0, so the recording runs out to silence.
        const float b = i + 1 < s.size() ? s[i + 1] : 0.0f;
        sum += (a + (b - a) * (v.pos - static_cast<float>(i))) * v.gain;
        v.pos += v.step;
    }
    // Clamped only after all voices are added, so loud voices together are cut at full scale while
    // each keeps its own gain.
    return std::clamp(sum, -1.0f, 1.0f);
}

// Waiting plays are taken in once, before the first frame, so a sound starts at the beginning of a
// buffer and one sent during mixing waits for the next. Each mono frame is then converted once and
// copied to all channels.
template <class T, class Convert>
void mix_buffer(Mixer& m, std::span<T> out, Convert convert) {
    while (std::optional<Play> p = m.queue.try_receive()) push_voice(m.voices, std::move(*p), m.rate);
    for (std::size_t f = 0; f < out.size(); f += m.channels) {
        const T value = convert(next_frame(m.voices));
        // The end is held to the buffer, in case its length is no multiple of the channel count.
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(f),
                  out.begin() + static_cast<std::ptrdiff_t>(std::min(out.size(), f + m.channels)), value);
    }
    std::erase_if(m.voices, [](const Voice& v) { return index_of(v) >= v.samples->size(); });
}

}  // namespace

void mix(Mixer& m, std::span<std::int16_t> out) { mix_buffer(m, out, to_i16); }
void mix(Mixer& m, std::span<std::uint16_t> out) { mix_buffer(m, out, to_u16); }
void mix(Mixer& m, std::span<std::int32_t> out) { mix_buffer(m, out, to_i32); }
void mix(Mixer& m, std::span<std::uint8_t> out) { mix_buffer(m, out, to_u8); }
void mix(Mixer& m, std::span<float> out) { mix_buffer(m, out, [](float v) { return v; }); }
void mix(Mixer& m, std::span<double> out) { mix_buffer(m, out, [](float v) { return static_cast<double>(v); }); }

// ---------------------------------------------------------------------------------------------------
// [SECTION] Output

namespace {

void on_stream_error(const std::string& text) { warn("stream: " + text); }

// The stream of one sample type with the mixer as its data callback.
template <class T>
Result<std::unique_ptr<Stream>> build(Device& device, const StreamConfig& config, std::shared_ptr<Mixer> mixer) {
    // count is in samples over all channels, not frames. T must be the type of the configured
    // format, since the raw buffer is cast to it. The captured pointer keeps the mixer alive as
    // long as the callback exists.
    return device.build(
        config, [mixer](void* data, std::size_t count) { mix(*mixer, std::span<T>(static_cast<T*>(data), count)); },
        on_stream_error);
}

}  // namespace

Result<Opened> open_stream() { return open_stream(default_device()); }

// The label is found first, so that later errors can name the device. The receiver goes into the
// mixer and the sender to the caller: when the stream and its callback are gone, the mixer goes
// with them and the sender hears Closed.
Result<Opened> open_stream(std::unique_ptr<Device> device) {
    if (!device) return fail("geen uitvoerapparaat (" + std::string(host_name()) + ")");
    std::string label;
    if (Result<std::string> d = device->description())
        label = *d;
    else if (Result<std::string> i = device->id())
        label = *i;
    else
        label = "onbekend apparaat";

    const Result<StreamConfig> config = device->default_config();
    if (!config) return fail(label + ": geen standaardformaat (" + config.error() + ")");

    Output output{std::string(host_name()), label, std::string(name(config->format)), config->rate, config->channels};
    Channel queue = channel();
    auto mixer = std::make_shared<Mixer>(std::move(queue.receiver), config->rate, config->channels);

    // Only a starting value; every branch of the switch replaces it.
    Result<std::unique_ptr<Stream>> stream = fail("");
    switch (config->format) {
        case SampleFormat::I16: stream = build<std::int16_t>(*device, *config, mixer); break;
        case SampleFormat::I32: stream = build<std::int32_t>(*device, *config, mixer); break;
        case SampleFormat::U8: stream = build<std::uint8_t>(*device, *config, mixer); break;
        case SampleFormat::U16: stream = build<std::uint16_t>(*device, *config, mixer); break;
        case SampleFormat::F32: stream = build<float>(*device, *config, mixer); break;
        case SampleFormat::F64: stream = build<double>(*device, *config, mixer); break;
        default:
            stream = fail("sampleformaat " + output.format + " wordt niet ondersteund");
    }
    mixer.reset();  // the stream's callback holds the mixer now
    if (!stream) return with_prefix(label, stream.error());
    if (Result<void> started = (*stream)->play(); !started)
        return fail(label + ": starten mislukt (" + started.error() + ")");
    return Opened{std::move(*stream), std::move(queue.sender), std::move(output)};
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Engine and session

Engine Engine::open(std::string_view asset_folder) { return open(asset_folder, [] { return open_stream(); }); }

Engine Engine::open(std::string_view asset_folder, const Opener& open_output) {
    Engine e;
    e.bank = load_bank(asset_folder);
    // Without recordings the output is not opened at all, and e.output keeps its initial value.
    if (!e.bank) return e;
    Result<Opened> opened = open_output();
    if (!opened) {
        warn(opened.error());
        // output holds either this error text or the Output of an open stream, which run_test
        // tells apart.
        e.output = opened.error();
        return e;
    }
    e.stream = std::move(opened->stream);
    e.sender.emplace(std::move(opened->sender));
    e.output = std::move(opened->output);
    return e;
}

// Nanoseconds since the epoch: 2 s and 5 ns give 2000000005. The product is unsigned, so a far-off
// time wraps instead of overflowing. A clock before the epoch and a result of 0 each get a fixed
// seed, so the seed is never 0.
std::uint64_t clock_seed(std::chrono::system_clock::time_point now) {
    const auto since = now.time_since_epoch();
    if (since < std::chrono::system_clock::duration::zero()) return 0xA11D10;
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs);
    const std::uint64_t seed =
        static_cast<std::uint64_t>(secs.count()) * 1000000000u + static_cast<std::uint64_t>(nanos.count());
    return seed == 0 ? 0x9E3779B97F4A7C15ULL : seed;
}

Session::Session(Engine e, std::uint64_t seed) : engine(std::move(e)), rng(seed == 0 ? 0x9E3779B97F4A7C15ULL : seed) {}

void Session::play(sfx::Cue cue, float gain) {
    if (!engine.bank) return;
    const Pcm* pcm = engine.bank->recording(cue.sound);
    if (!pcm) return;
    // A gain this small is dropped before it takes a place in the queue or a voice.
    if (gain <= 0.001f || !engine.sender || !engine.stream) return;
    Play p{pcm->samples, pcm->rate, cue.pitch, gain, cue.sound.kind == sfx::SoundKind::Coin};
    // Full is passed over: the sound is lost and the game does not wait. On Closed the sender and
    // stream are dropped, so later calls return at the check above.
    if (engine.sender->try_send(p) == Sender::Sent::Closed) {
        warn("de geluidsstream is gestopt");
        engine.sender.reset();
        engine.stream.reset();
    }
}

// ---------------------------------------------------------------------------------------------------
// [SECTION] Sound test

int run_test(std::string_view asset_folder) {
    return run_test(asset_folder, [] { return open_stream(); }, std::chrono::milliseconds(700));
}

// Gives 0 when all rows were sent and 1 when the recordings or the output are missing. The bank is
// checked first, because without it no output was tried and there is no message to show.
int run_test(std::string_view asset_folder, const Opener& open_output, std::chrono::milliseconds wait) {
    Session s(Engine::open(asset_folder, open_output), clock_seed(std::chrono::system_clock::now()));
    if (!s.engine.bank) {
        std::printf("audio: geen geluidsbestanden in %s\n", audio_folder(asset_folder).c_str());
        return 1;
    }
    if (const std::string* message = std::get_if<std::string>(&s.engine.output)) {
        std::printf("audio: geen apparaat: %s\n", message->c_str());
        return 1;
    }
    // Cannot throw here: with a bank present, Engine::open stores either an error text, handled
    // above, or an Output.
    const Output& o = std::get<Output>(s.engine.output);
    std::printf("audio: %s / %s \u2014 %u Hz, %u kanalen, %s\n", o.host.c_str(), o.device.c_str(), o.rate,
                static_cast<unsigned>(o.channels), o.format.c_str());
    std::fflush(stdout);

    using sfx::SoundKind;
    const sfx::Volumes volumes{0.8f, 1.0f, 1.0f, 1.0f, true};
    struct Row {
        const char* label;
        sfx::Sound sound;
        float factor;
    };
    const Row rows[] = {
        {"attacks: hit", {SoundKind::Hit, 1}, 1.0f},   {"attacks: block", {SoundKind::Hit, 7}, 0.45f},
        {"attacks: miss", {SoundKind::Miss, 0}, 1.0f}, {"coins: munt", {SoundKind::Coin, 0}, 1.0f},
        {"ui: klik", {SoundKind::Click, 0}, 1.0f},
    };
    for (const Row& r : rows) {
        std::printf("speelt %s\n", r.label);
        std::fflush(stdout);
        s.play({1.0f, r.sound}, volumes.output(r.sound) * r.factor);
        // Keeps the sounds apart, and after the last row gives it time to sound before the session
        // and its stream are destroyed on return.
        std::this_thread::sleep_for(wait);
    }
    std::printf("klaar\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace audio
