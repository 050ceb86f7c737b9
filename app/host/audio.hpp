// audio: the game's sound, from the files to the speaker.
//   - the WAV reader `load_wav` (8- and 16-bit PCM, any rate and channel count, mixed down to mono) and
//     the `Bank` of all 22 recordings, loaded together or not at all;
//   - the one warning per process (`WARNED`, `warn`): after it the game simply stays silent;
//   - the play queue between the host's thread and the audio thread: 256 requests, never waited on,
//     full means dropped;
//   - the `Mixer`, run by the output's data callback: voices with linear interpolation, one mono sum
//     clamped and written to every channel in one of six sample formats;
//   - the output itself (`open_stream`, `Engine`, `Session`) and the console test `run_test`.
// What sound to play is the choice of sfx (sim/sfx); talking to the device is the platform layer's
// (alsa_audio.cpp, win32_audio.cpp), behind `Device` and `Stream`.
//
// The host's thread and the audio thread share no locks: only the queue (a single-producer,
// single-consumer ring), the recordings (immutable, shared by reference count) and the flag `WARNED`.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/base/result.hpp"
#include "sim/sfx/sfx.hpp"

namespace audio {

// ---------------------------------------------------------------------------------------------------
// Recordings

using Samples = std::shared_ptr<const std::vector<float>>;

// One decoded recording: mono samples, nominally -1 to 1, and their rate (at least 1).
struct Pcm {
    Samples samples;
    float rate = 1.0f;
};

// Reads a RIFF/WAVE file of 8- or 16-bit PCM (path in UTF-8). The error is the path, ": " and the reason.
Result<Pcm> load_wav(std::string_view path);
// The same on the file's bytes; `path` only names it in the error.
Result<Pcm> decode_wav(std::string_view bytes, std::string_view path);

// The files of the bank, in loading order: hit1.wav .. hit13.wav, then one file per kind 1 to 9.
inline constexpr std::size_t BANK_FILES = 22;
inline constexpr std::array<std::string_view, sfx::KIND_COUNT - 1> KIND_FILES = {
    "miss.wav",       "coincollect.wav",  "click.wav",         "brightsaber_swing.wav", "gun_shot.wav",
    "laser_shot.wav", "potion_drink.wav", "grenade_explosion.wav", "bottle_break.wav"};
static_assert(sfx::HIT_COUNT + KIND_FILES.size() == BANK_FILES);
// The name of file i of the bank (0 to 21).
std::string bank_file(std::size_t i);

// All recordings of the game.
struct Bank {
    std::array<Pcm, sfx::HIT_COUNT> hits;           // element i holds variant i + 1
    std::array<Pcm, sfx::KIND_COUNT - 1> kinds;     // kinds 1 to 9 (Miss .. Bottle), by kind - 1

    // The recording of a sound: for a hit its variant (0 counts as 1; above 13 none).
    const Pcm* recording(sfx::Sound s) const;
};

// The folder of the sound files in an asset folder (UTF-8).
std::string audio_folder(std::string_view asset_folder);
// Reads the 22 files of the bank from `<asset folder>/audio`, stopping at the first that fails; the error
// is "geluidsbestanden: " and that file's message.
Result<Bank> read_bank(std::string_view asset_folder);
// `read_bank`, with its error printed as the audio warning.
std::optional<Bank> load_bank(std::string_view asset_folder);

// ---------------------------------------------------------------------------------------------------
// The one warning

// Set by the first audio warning of the process; never reset.
inline std::atomic<bool> WARNED{false};
// Prints "tavvik: geen geluid: <message>" to standard error, unless an audio warning was printed before.
void warn(std::string_view message);

// ---------------------------------------------------------------------------------------------------
// Play queue

// One request to the mixer.
struct Play {
    Samples samples;
    float rate = 1.0f;
    float pitch = 1.0f;
    float gain = 0.0f;
    bool coin = false;
};

inline constexpr std::size_t QUEUE_SIZE = 256;

struct Ring;

// The host's end of the queue. Never waits.
class Sender {
public:
    enum class Sent { Queued, Full, Closed };
    explicit Sender(std::shared_ptr<Ring> ring) : ring_(std::move(ring)) {}
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&&) noexcept;
    ~Sender();
    // Queues the request, or gives it back untouched: `Full` when 256 wait, `Closed` when the receiving
    // end is gone.
    Sent try_send(Play& play);

private:
    std::shared_ptr<Ring> ring_;
};

// The mixer's end of the queue. Never waits.
class Receiver {
public:
    explicit Receiver(std::shared_ptr<Ring> ring) : ring_(std::move(ring)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&&) noexcept;
    ~Receiver();
    // The oldest waiting request, or none.
    std::optional<Play> try_receive();

private:
    std::shared_ptr<Ring> ring_;
};

struct Channel {
    Sender sender;
    Receiver receiver;
};
// A queue of QUEUE_SIZE requests.
Channel channel();

// ---------------------------------------------------------------------------------------------------
// Mixer

// One recording sounding inside the mixer.
// NOTE: while `pos` lies below FLOAT_SPAN it moves by `step` after every frame, added as a 32-bit float;
// every shipped recording ends there and sounds exactly so. Farther on a float rounds the steps ever
// more (from 2^21 a step of 0.46 counts as 0.5; past 2^24 a step below 1 no longer moves it), so `pos`
// stays where it passed FLOAT_SPAN and `steps` counts the frames since: the position is then
// pos + steps x step, worked out in 64 bits. A step below FLOAT_STEP is counted so from the start.
struct Voice {
    Samples samples;
    float step = 1.0f;        // source samples per output frame
    float pos = 0.0f;         // position in source samples
    float gain = 0.0f;        // 0 to 1
    bool coin = false;
    std::uint64_t steps = 0;  // frames since `pos` reached FLOAT_SPAN (or since the start, for a small step)
};

// Where the position stops moving as a float: 2^15 samples, past the end of every shipped recording.
inline constexpr float FLOAT_SPAN = 32768.0f;
// The smallest step a float position carries (a recording slower than 1/64 of the output's rate is
// counted from the start).
inline constexpr float FLOAT_STEP = 1.0f / 64.0f;

// Coin sounds that may sound at once.
inline constexpr int COIN_VOICES = 3;
// The lowest pitch a voice plays at.
inline constexpr float MIN_PITCH = 0.25f;

// Admits a request as a voice (false: refused, a fourth coin sound).
bool push_voice(std::vector<Voice>& voices, Play&& play, float output_rate);

// The sample formats by the names the output layers give them; the mixer writes six of them.
enum class SampleFormat : std::uint8_t { I8, I16, I24, I32, I64, U8, U16, U24, U32, U64, F32, F64, DsdU8, DsdU16, DsdU32 };
inline constexpr std::array<std::string_view, 15> FORMAT_NAMES = {
    "I8", "I16", "I24", "I32", "I64", "U8", "U16", "U24", "U32", "U64", "F32", "F64", "DsdU8", "DsdU16", "DsdU32"};
constexpr std::string_view name(SampleFormat f) { return FORMAT_NAMES[static_cast<std::size_t>(f)]; }

// The value written for a mixed value, clamped to -1..1 first, per sample type.
std::int16_t to_i16(float v);
std::uint16_t to_u16(float v);
std::int32_t to_i32(float v);
std::uint8_t to_u8(float v);

// The mixer's state, owned by the data callback on the audio thread.
struct Mixer {
    Receiver queue;
    std::vector<Voice> voices;
    std::uint16_t channels = 1;  // at least 1
    float rate = 1.0f;           // output rate, at least 1

    Mixer(Receiver q, std::uint32_t device_rate, std::uint16_t device_channels);
};

// One call of the data callback: takes the waiting requests, fills the whole buffer of interleaved
// samples, then drops the voices that ended.
void mix(Mixer& m, std::span<std::int16_t> out);
void mix(Mixer& m, std::span<std::uint16_t> out);
void mix(Mixer& m, std::span<std::int32_t> out);
void mix(Mixer& m, std::span<std::uint8_t> out);
void mix(Mixer& m, std::span<float> out);
void mix(Mixer& m, std::span<double> out);

// ---------------------------------------------------------------------------------------------------
// Output (the platform layer's interface)

struct StreamConfig {
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    SampleFormat format = SampleFormat::F32;
};

// Fills `count` interleaved samples of the stream's type at `data`; called on the audio thread.
using DataCallback = std::function<void(void* data, std::size_t count)>;
// Told of an error while the stream runs, on the audio thread; the stream keeps running.
using ErrorCallback = std::function<void(const std::string& text)>;

// A running output stream; destroying it stops the stream and its callbacks.
class Stream {
public:
    virtual ~Stream() = default;
    virtual Result<void> play() = 0;
};

// An output device of the platform's audio layer.
class Device {
public:
    virtual ~Device() = default;
    virtual Result<std::string> description() = 0;
    virtual Result<std::string> id() = 0;
    virtual Result<StreamConfig> default_config() = 0;
    // A stream of the config's rate, channels and format, not started yet.
    virtual Result<std::unique_ptr<Stream>> build(const StreamConfig& config, DataCallback data,
                                                  ErrorCallback error) = 0;
};

// Provided by the platform layer: its name, and its default output device (none when there is none).
std::string_view host_name();
std::unique_ptr<Device> default_device();

// What was opened.
struct Output {
    std::string host;
    std::string device;
    std::string format;
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
};

// An output stream that plays: the stream, the queue's sending end and what was opened.
struct Opened {
    std::unique_ptr<Stream> stream;
    Sender sender;
    Output output;
};

// Opens the default device's stream in its default configuration, with the mixer as data callback.
Result<Opened> open_stream();
// The same on a given device (none: there is no default device).
Result<Opened> open_stream(std::unique_ptr<Device> device);

// ---------------------------------------------------------------------------------------------------
// Engine, session, test

using Opener = std::function<Result<Opened>()>;

// The host's sound output: silent for good when the bank or the output failed, or the queue broke.
struct Engine {
    std::optional<Bank> bank;
    std::unique_ptr<Stream> stream;
    std::optional<Sender> sender;
    std::variant<Output, std::string> output = std::string("niet geopend");

    // Loads the bank and opens the output; never fails, only warns.
    static Engine open(std::string_view asset_folder);
    static Engine open(std::string_view asset_folder, const Opener& open_output);
};

// The seed of a session's generator: nanoseconds since 1970 (wrapping), 0 replaced, a clock before 1970
// giving 0xA11D10.
std::uint64_t clock_seed(std::chrono::system_clock::time_point now);

// The engine with the state of the sound choice; owned by the host's thread.
struct Session {
    Engine engine;
    std::uint64_t rng = 1;
    sfx::Picker picker;

    Session(Engine e, std::uint64_t seed);
    // Queues one sound, or drops it; never waits.
    void play(sfx::Cue cue, float gain);
};

// The console sound test: opens the output, plays five sounds 700 ms apart, prints what it did. The
// process's exit code: 0, or 1 without sound files or device.
int run_test(std::string_view asset_folder);
int run_test(std::string_view asset_folder, const Opener& open_output, std::chrono::milliseconds wait);

}  // namespace audio
