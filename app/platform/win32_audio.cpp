// win32_audio: audio's output on Windows: WASAPI in shared mode on the default render endpoint. The
// default configuration is the endpoint's mix format. The stream's own thread waits for the endpoint's
// buffer event, runs the data callback into the free part of the buffer and hands it back; it shares
// only an atomic stop flag with the thread that owns the stream.
#define INITGUID
#include "app/platform/windows.hpp"
#include <objbase.h>
#include <mmdeviceapi.h>
#include <audioclient.h>
#include <functiondiscoverykeys_devpkey.h>
#include <mmreg.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "app/host/audio.hpp"

namespace audio {

namespace {

// One owned COM interface.
template <class T>
class Com {
public:
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() { reset(); }
    // Leaves the holder empty, so a second call, or the destructor after it, releases nothing
    // twice.
    void reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    // For calls that hand back an interface through a pointer: what was held is released first,
    // since the call overwrites the pointer and that reference would be lost.
    T** out() {
        reset();
        return &p_;
    }
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// The wave sub-formats (ksmedia's names); defined here, since the import libraries lack them.
constexpr GUID SUBTYPE_PCM = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID SUBTYPE_IEEE_FLOAT = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// The code as eight hex digits, so E_FAIL reads "HRESULT 0x80004005"; with its end mark that takes
// 19 of the 32 bytes.
std::string hresult_text(HRESULT hr) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "HRESULT 0x%08lX", static_cast<unsigned long>(hr));
    return buffer;
}

// Joins the process's multithreaded apartment; a thread already in another one stays there.
void enter_com() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }

// The sample format of a wave format, by the names audio prints.
Result<SampleFormat> format_of(const WAVEFORMATEX& f) {
    WORD tag = f.wFormatTag;
    // An extensible format keeps its real kind in the sub-format, 22 bytes past the plain header;
    // cbSize has to promise those bytes before the cast may read them. With another sub-format the
    // tag stays 65534 and ends up in the error text below.
    if (tag == WAVE_FORMAT_EXTENSIBLE && f.cbSize >= 22) {
        const auto& x = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(f);
        if (IsEqualGUID(x.SubFormat, SUBTYPE_IEEE_FLOAT))
            tag = WAVE_FORMAT_IEEE_FLOAT;
        else if (IsEqualGUID(x.SubFormat, SUBTYPE_PCM))
            tag = WAVE_FORMAT_PCM;
    }
    if (tag == WAVE_FORMAT_IEEE_FLOAT && f.wBitsPerSample == 32) return SampleFormat::F32;
    if (tag == WAVE_FORMAT_IEEE_FLOAT && f.wBitsPerSample == 64) return SampleFormat::F64;
    if (tag == WAVE_FORMAT_PCM) {
        switch (f.wBitsPerSample) {
            case 8: return SampleFormat::U8;
            case 16: return SampleFormat::I16;
            case 24: return SampleFormat::I24;
            case 32: return SampleFormat::I32;
        }
    }
    return fail("onbekend formaat " + std::to_string(tag) + "/" + std::to_string(f.wBitsPerSample));
}

// The wave format of a stream config.
WAVEFORMATEXTENSIBLE wave_format(const StreamConfig& c) {
    WAVEFORMATEXTENSIBLE x{};
    const bool is_float = c.format == SampleFormat::F32 || c.format == SampleFormat::F64;
    WORD bits = 16;
    switch (c.format) {
        case SampleFormat::U8: bits = 8; break;
        case SampleFormat::I32: case SampleFormat::F32: bits = 32; break;
        case SampleFormat::F64: bits = 64; break;
        default: bits = 16;
    }
    // Zero channels count as one, as in `build`, so that the block size is never 0.
    const WORD channels = std::max<WORD>(c.channels, 1);
    x.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    x.Format.nChannels = channels;
    x.Format.nSamplesPerSec = c.rate;
    x.Format.wBitsPerSample = bits;
    // Bytes per frame, over all channels: 2 channels of 32 bits give 2 * 32 / 8 = 8, and at 48000
    // frames a second the next line gives 384000 bytes.
    x.Format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    x.Format.nAvgBytesPerSec = c.rate * x.Format.nBlockAlign;
    // The size of the extensible part after the plain header, the same 22 that `format_of` asks
    // for.
    x.Format.cbSize = 22;
    x.Samples.wValidBitsPerSample = bits;
    x.dwChannelMask = 0;
    x.SubFormat = is_float ? SUBTYPE_IEEE_FLOAT : SUBTYPE_PCM;
    return x;
}

// The buffer asked of the endpoint, in 100 ns units.
constexpr REFERENCE_TIME BUFFER_HNS = 500000;

// One output stream: construct, `init`, then `play` once, and destroy to stop. The data callback
// runs first on the thread that calls `play` and from then on only on the stream's own thread,
// never on both at once.
class WasapiStream final : public Stream {
public:
    WasapiStream(IMMDevice* device, std::size_t channels, DataCallback data, ErrorCallback error)
        : channels_(channels), data_(std::move(data)), error_(std::move(error)) {
        // Takes a reference of its own, so the stream may outlive the WasapiDevice that built it.
        device->AddRef();
        device_ = device;
    }

    // May fail halfway: the destructor checks each member before it lets go of it, so a stream
    // that got only part of the way can simply be destroyed.
    Result<void> init(const StreamConfig& config) {
        HRESULT hr = device_->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                       reinterpret_cast<void**>(client_.out()));
        if (FAILED(hr)) return fail(hresult_text(hr));
        WAVEFORMATEXTENSIBLE format = wave_format(config);
        // Asks for 500000 * 100 ns = 50 ms. The endpoint may settle on another size, which is why
        // `GetBufferSize` is asked below. With the event flag, the event handle must be set before
        // `Start`.
        hr = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, BUFFER_HNS, 0,
                                 &format.Format, nullptr);
        if (FAILED(hr)) return fail(hresult_text(hr));
        // Auto-reset: each signal lets one wait through, and the thread need not reset it.
        event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!event_) return fail(hresult_text(HRESULT_FROM_WIN32(GetLastError())));
        if (FAILED(hr = client_->SetEventHandle(event_))) return fail(hresult_text(hr));
        if (FAILED(hr = client_->GetBufferSize(&frames_))) return fail(hresult_text(hr));
        hr = client_->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(render_.out()));
        if (FAILED(hr)) return fail(hresult_text(hr));
        return {};
    }

    // The order matters: the flag is set before the event, so the woken thread finds it; the join
    // comes before any release, since the thread uses the client and the render service; the event
    // is closed last, after the client that signals it is gone.
    ~WasapiStream() override {
        stop_.store(true, std::memory_order_release);
        // Ends the thread's wait at once; otherwise the join could take up to the 200 ms of its
        // timeout.
        if (event_) SetEvent(event_);
        if (thread_.joinable()) thread_.join();
        if (client_) client_->Stop();
        render_.reset();
        client_.reset();
        if (device_) device_->Release();
        if (event_) CloseHandle(event_);
    }

    Result<void> play() override {
        fill();  // a full buffer before the start, so the first period is not silence
        try {
            // Started only after the first `fill` has returned, so the two never fill at the same
            // time. A second `play` would assign over a running thread, which ends the process.
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error& e) {
            return fail(e.what());
        }
        const HRESULT hr = client_->Start();
        // The thread already runs when this fails; it goes on until the destructor stops it.
        if (FAILED(hr)) return fail(hresult_text(hr));
        return {};
    }

private:
    // Fills the free part of the endpoint's buffer.
    void fill() {
        // Padding is what is queued but not yet played, in frames. With a buffer of 2400 frames
        // and a padding of 1920, 480 are free, and two channels make the callback write 960
        // samples.
        UINT32 padding = 0;
        HRESULT hr = client_->GetCurrentPadding(&padding);
        if (FAILED(hr)) return report(hr);
        const UINT32 free = frames_ - padding;
        if (free == 0) return;
        BYTE* data = nullptr;
        if (FAILED(hr = render_->GetBuffer(free, &data))) return report(hr);
        // The callback is given a count of samples, not frames or bytes, and has to write them in
        // the format passed to `init`.
        data_(data, static_cast<std::size_t>(free) * channels_);
        if (FAILED(hr = render_->ReleaseBuffer(free, 0))) return report(hr);
    }

    // Runs on the thread that called `fill`. An error does not end the stream: the loop tries
    // again, and the callback hears of it each round for as long as it lasts.
    void report(HRESULT hr) {
        error_(hresult_text(hr));
        Sleep(100);  // not to spin on a lost endpoint
    }

    void run() {
        enter_com();
        while (!stop_.load(std::memory_order_acquire)) {
            // The timeout keeps the loop going when the endpoint no longer signals, so that `fill`
            // still runs and can report the failure.
            WaitForSingleObject(event_, 200);
            // Asked again after the wait, since the destructor's signal looks like a buffer event
            // and must not lead to another data callback.
            if (stop_.load(std::memory_order_acquire)) break;
            fill();
        }
        CoUninitialize();
    }

    IMMDevice* device_ = nullptr;
    Com<IAudioClient> client_;
    Com<IAudioRenderClient> render_;
    HANDLE event_ = nullptr;
    // The size of the whole buffer in frames, set by `init` before the thread exists and only read
    // afterwards.
    UINT32 frames_ = 0;
    std::size_t channels_;
    DataCallback data_;
    ErrorCallback error_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class WasapiDevice final : public Device {
public:
    // Takes over the caller's reference without adding one; the destructor gives it back.
    explicit WasapiDevice(IMMDevice* device) : device_(device) {}
    ~WasapiDevice() override { device_->Release(); }

    Result<std::string> description() override {
        Com<IPropertyStore> store;
        HRESULT hr = device_->OpenPropertyStore(STGM_READ, store.out());
        if (FAILED(hr)) return fail(hresult_text(hr));
        PROPVARIANT value;
        PropVariantInit(&value);
        hr = store->GetValue(PKEY_Device_FriendlyName, &value);
        if (FAILED(hr)) return fail(hresult_text(hr));
        // Another value type counts as no name. The text is copied out before the clear below
        // frees it.
        std::string name = value.vt == VT_LPWSTR ? windows::utf8_of(value.pwszVal) : std::string();
        PropVariantClear(&value);
        if (name.empty()) return fail("geen naam");
        return name;
    }

    Result<std::string> id() override {
        LPWSTR text = nullptr;
        const HRESULT hr = device_->GetId(&text);
        if (FAILED(hr)) return fail(hresult_text(hr));
        std::string out = windows::utf8_of(text);
        // `GetId` allocates the text, and the caller has to free it.
        CoTaskMemFree(text);
        return out;
    }

    Result<StreamConfig> default_config() override {
        Com<IAudioClient> client;
        HRESULT hr = device_->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(client.out()));
        if (FAILED(hr)) return fail(hresult_text(hr));
        WAVEFORMATEX* mix = nullptr;
        if (FAILED(hr = client->GetMixFormat(&mix))) return fail(hresult_text(hr));
        const Result<SampleFormat> format = format_of(*mix);
        // F32 only fills the field when the format is unknown; that config is never returned, as
        // the error goes out below, after the mix format is freed on both paths.
        StreamConfig config{static_cast<std::uint32_t>(mix->nSamplesPerSec), mix->nChannels,
                            format.value_or(SampleFormat::F32)};
        CoTaskMemFree(mix);
        if (!format) return fail(format.error());
        return config;
    }

    Result<std::unique_ptr<Stream>> build(const StreamConfig& config, DataCallback data, ErrorCallback error) override {
        auto stream = std::make_unique<WasapiStream>(device_, std::max<std::size_t>(config.channels, 1), std::move(data),
                                                     std::move(error));
        // On failure the stream is destroyed here, which releases whatever `init` had made.
        if (Result<void> ok = stream->init(config); !ok) return fail(ok.error());
        return std::unique_ptr<Stream>(std::move(stream));
    }

private:
    IMMDevice* device_;
};

}  // namespace

std::string_view host_name() { return "WASAPI"; }

// Null on any failure, without a reason. COM has to be entered on this thread before the
// enumerator can be created.
std::unique_ptr<Device> default_device() {
    enter_com();
    Com<IMMDeviceEnumerator> devices;
    HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                  reinterpret_cast<void**>(devices.out()));
    if (FAILED(hr)) return nullptr;
    IMMDevice* device = nullptr;
    if (FAILED(devices->GetDefaultAudioEndpoint(eRender, eConsole, &device)) || !device) return nullptr;
    // The reference from `GetDefaultAudioEndpoint` passes to the device, so it is not released
    // here.
    return std::make_unique<WasapiDevice>(device);
}

}  // namespace audio
