// alsa_audio: audio's output on Linux. The device is an ALSA PCM opened for playback; its default
// configuration is the first sample format it takes of F32, I16, I32, U8, U16, F64, and the rate and
// channel count nearest to 48000 Hz and 2. The stream runs the data callback on a thread of its own and
// writes each filled period with a blocking write, which paces it on a sound card; devices that take
// data at once (the null and file PCMs) are held to the clock instead, a little faster than real time so
// that a card whose clock runs fast is never starved. Only an atomic stop flag is shared.
#include "app/platform/alsa_audio.hpp"

#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace audio {

namespace {

struct FormatPair {
    SampleFormat ours;
    snd_pcm_format_t alsa;
    std::size_t bytes;
};
constexpr FormatPair FORMATS[] = {
    {SampleFormat::F32, SND_PCM_FORMAT_FLOAT, 4}, {SampleFormat::I16, SND_PCM_FORMAT_S16, 2},
    {SampleFormat::I32, SND_PCM_FORMAT_S32, 4},   {SampleFormat::U8, SND_PCM_FORMAT_U8, 1},
    {SampleFormat::U16, SND_PCM_FORMAT_U16, 2},   {SampleFormat::F64, SND_PCM_FORMAT_FLOAT64, 8},
};

const FormatPair* pair_of(SampleFormat f) {
    for (const FormatPair& p : FORMATS)
        if (p.ours == f) return &p;
    return nullptr;
}

std::string alsa_error(int code) { return snd_strerror(code); }

// The latency asked of the device, in microseconds.
constexpr unsigned LATENCY_US = 60000;
// How much faster than the clock a device that never blocks is fed.
constexpr double CLOCK_SLACK = 1.01;

class AlsaStream final : public Stream {
public:
    AlsaStream(snd_pcm_t* pcm, std::size_t sample_bytes, unsigned channels, unsigned rate,
               snd_pcm_uframes_t period, DataCallback data, ErrorCallback error)
        : pcm_(pcm),
          rate_(std::max(rate, 1u)),
          channels_(channels),
          frame_bytes_(sample_bytes * channels),
          period_(period),
          data_(std::move(data)),
          error_(std::move(error)) {}

    ~AlsaStream() override {
        stop_.store(true, std::memory_order_release);
        if (thread_.joinable()) thread_.join();
        snd_pcm_close(pcm_);
    }

    Result<void> play() override {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error& e) {
            return fail(e.what());
        }
        return {};
    }

private:
    void run() {
        std::vector<unsigned char> buffer(period_ * frame_bytes_);
        const auto start = std::chrono::steady_clock::now();
        std::uint64_t written = 0;  // frames
        while (!stop_.load(std::memory_order_acquire)) {
            // Ahead of the clock by more than the latency: wait for it.
            const double ahead_s = static_cast<double>(written) / rate_ * (1.0 / CLOCK_SLACK) -
                                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (ahead_s > LATENCY_US * 1e-6) {
                std::this_thread::sleep_for(std::chrono::duration<double>(ahead_s - LATENCY_US * 1e-6));
                continue;
            }
            data_(buffer.data(), period_ * channels_);
            snd_pcm_uframes_t done = 0;
            while (done < period_ && !stop_.load(std::memory_order_acquire)) {
                const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, buffer.data() + done * frame_bytes_, period_ - done);
                if (n >= 0) {
                    done += static_cast<snd_pcm_uframes_t>(n);
                    written += static_cast<std::uint64_t>(n);
                    continue;
                }
                if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
                    error_(alsa_error(static_cast<int>(n)));
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // not to spin on a dead device
                    break;
                }
            }
        }
    }

    snd_pcm_t* pcm_;
    double rate_;
    unsigned channels_;
    std::size_t frame_bytes_;
    snd_pcm_uframes_t period_;
    DataCallback data_;
    ErrorCallback error_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class AlsaDevice final : public Device {
public:
    explicit AlsaDevice(snd_pcm_t* pcm) : pcm_(pcm) {}
    ~AlsaDevice() override {
        if (pcm_) snd_pcm_close(pcm_);
    }

    Result<std::string> description() override {
        if (!pcm_) return fail("apparaat al in gebruik");
        snd_pcm_info_t* info = nullptr;
        snd_pcm_info_alloca(&info);
        const int rc = snd_pcm_info(pcm_, info);
        if (rc < 0) return fail(alsa_error(rc));
        const char* name = snd_pcm_info_get_name(info);
        if (!name || !*name) return fail("geen beschrijving");
        return std::string(name);
    }

    Result<std::string> id() override {
        if (!pcm_) return fail("apparaat al in gebruik");
        return std::string(snd_pcm_name(pcm_));
    }

    Result<StreamConfig> default_config() override {
        if (!pcm_) return fail("apparaat al in gebruik");
        snd_pcm_hw_params_t* hw = nullptr;
        snd_pcm_hw_params_alloca(&hw);
        int rc = snd_pcm_hw_params_any(pcm_, hw);
        if (rc < 0) return fail(alsa_error(rc));
        const FormatPair* chosen = nullptr;
        for (const FormatPair& p : FORMATS) {
            if (snd_pcm_hw_params_test_format(pcm_, hw, p.alsa) == 0) {
                chosen = &p;
                break;
            }
        }
        if (!chosen) return fail("geen bruikbaar sampleformaat");
        StreamConfig config;
        config.format = chosen->ours;
        unsigned rate = 48000;
        if ((rc = snd_pcm_hw_params_set_rate_near(pcm_, hw, &rate, nullptr)) < 0) return fail(alsa_error(rc));
        unsigned channels = 2;
        if ((rc = snd_pcm_hw_params_set_channels_near(pcm_, hw, &channels)) < 0) return fail(alsa_error(rc));
        config.rate = rate;
        config.channels = static_cast<std::uint16_t>(channels);
        return config;
    }

    Result<std::unique_ptr<Stream>> build(const StreamConfig& config, DataCallback data, ErrorCallback error) override {
        if (!pcm_) return fail("apparaat al in gebruik");
        const FormatPair* p = pair_of(config.format);
        if (!p) return fail("sampleformaat " + std::string(name(config.format)) + " wordt niet ondersteund");
        const unsigned channels = std::max<unsigned>(config.channels, 1);
        int rc = snd_pcm_set_params(pcm_, p->alsa, SND_PCM_ACCESS_RW_INTERLEAVED, channels, config.rate, 1, LATENCY_US);
        if (rc < 0) return fail(alsa_error(rc));
        snd_pcm_uframes_t buffer_size = 0, period = 0;
        if ((rc = snd_pcm_get_params(pcm_, &buffer_size, &period)) < 0) return fail(alsa_error(rc));
        if (period == 0) period = 1024;
        auto stream = std::make_unique<AlsaStream>(pcm_, p->bytes, channels, config.rate, period, std::move(data), std::move(error));
        pcm_ = nullptr;  // the stream owns the PCM now
        return std::unique_ptr<Stream>(std::move(stream));
    }

private:
    snd_pcm_t* pcm_;
};

}  // namespace

std::string_view host_name() { return "ALSA"; }

// ALSA's own complaints (a missing card, an unknown PCM) stay off standard error: the caller reports.
static void quiet(const char*, int, const char*, int, const char*, ...) {}

std::unique_ptr<Device> alsa_device(const std::string& pcm_name) {
    snd_lib_error_set_handler(quiet);
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, pcm_name.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
    return std::make_unique<AlsaDevice>(pcm);
}

std::unique_ptr<Device> default_device() { return alsa_device("default"); }

}  // namespace audio
