// Sound: the WAV reader on crafted files, the bank and its one warning, the play queue, the mixer per
// sample format, the session's play rules and the output's opening against stand-in devices.
#include "app/host/audio.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/files.hpp"

namespace {

using audio::Play;
using audio::SampleFormat;
using test_support::TempDir;
using test_support::utf8;

// ---------------------------------------------------------------------------------------------------
// Crafted WAV files

std::string le16(unsigned v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
// The low half goes first, and le16 puts the low byte first within each half, so 0x12345678
// becomes the bytes 78 56 34 12.
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// Takes the size field separately from the body, so a test can declare more bytes than follow. It
// adds no pad byte, even after an odd body.
std::string chunk(const std::string& id, const std::string& body, std::uint32_t size_field) {
    return id + le32(size_field) + body;
}
// For well-formed chunks: the size field is the body's true length, and an odd body gets one zero
// byte that the size does not count. "abc" is written with size 3 and takes four bytes, which
// keeps the next chunk at an even offset.
std::string chunk(const std::string& id, const std::string& body) {
    return chunk(id, body, static_cast<std::uint32_t>(body.size())) + (body.size() % 2 ? std::string(1, '\0') : "");
}
// The body is the 16 bytes of a plain PCM header. Byte rate and block align stay zero, so every
// file that decodes here also shows that the reader works out frames from the channels and bits
// alone.
std::string fmt(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits) {
    return chunk("fmt ", le16(tag) + le16(channels) + le32(rate) + le32(0) + le16(0) + le16(bits));
}
// The RIFF size stays zero whatever follows, so the files that decode also show that the reader
// does not take its limit from that field. With no chunks the result is exactly the 12-byte
// header.
std::string riff(const std::string& chunks) { return "RIFF" + le32(0) + "WAVE" + chunks; }
// The cast and mask keep the two's complement bits of a negative sample: -32768 becomes 0x8000 and
// is written as 00 80.
std::string pcm16(std::initializer_list<int> v) {
    std::string s;
    for (int x : v) s += le16(static_cast<unsigned>(x) & 0xFFFF);
    return s;
}

TEST(WavReader, ReadsPcmAndMixesChannelsDown) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<float> samples;
        float rate;
    };
    // 16-bit samples are divided by 32768; 8-bit ones are unsigned around 128, so 0xFF gives 127 /
    // 128 = 0.9921875. A stereo frame is divided by the channel count even when incomplete: 4096
    // on its own gives 2048 / 32768. An fmt body under 16 bytes is ignored as a whole, leaving
    // 44100 Hz, 16 bits and one channel; with two channels the lone -16384 would come out as -0.25
    // instead of -0.5.
    const Case cases[] = {
        {"canonical file with empty data", riff(fmt(1, 1, 22050, 16) + chunk("data", "")), {}, 22050},
        {"16-bit extremes", riff(fmt(1, 1, 8000, 16) + chunk("data", pcm16({-32768, 32767, 0}))),
         {-1.0f, 32767 / 32768.0f, 0.0f}, 8000},
        {"8-bit extremes", riff(fmt(1, 1, 8000, 8) + chunk("data", std::string("\x00\x80\xFF", 3))),
         {-1.0f, 0.0f, 0.9921875f}, 8000},
        {"stereo frame averaged", riff(fmt(1, 2, 44100, 16) + chunk("data", pcm16({1000, 3000}))),
         {2000 / 32768.0f}, 44100},
        {"stereo with a half frame", riff(fmt(1, 2, 44100, 16) + chunk("data", pcm16({1000, 3000, 4096}))),
         {2000 / 32768.0f, 2048 / 32768.0f}, 44100},
        {"odd last byte ignored", riff(fmt(1, 1, 100, 16) + chunk("data", pcm16({16384}) + "\x07")), {0.5f}, 100},
        {"short fmt body: defaults", riff(chunk("fmt ", std::string(15, '\x09')) + chunk("data", pcm16({-16384}))),
         {-0.5f}, 44100},
        {"odd chunk padded", riff(chunk("junk", "abc") + fmt(1, 1, 100, 16) + chunk("data", pcm16({8192}))),
         {0.25f}, 100},
        {"rate 0 counts as 1", riff(fmt(1, 1, 0, 16) + chunk("data", pcm16({0}))), {0.0f}, 1},
        {"data cut by the file's end", riff(fmt(1, 1, 100, 16) + chunk("data", pcm16({8192, 8192}), 1000)),
         {0.25f, 0.25f}, 100},
        {"later chunks replace earlier ones",
         riff(fmt(1, 2, 100, 8) + chunk("data", "zz") + fmt(1, 1, 200, 16) + chunk("data", pcm16({-8192}))),
         {-0.25f}, 200},
        {"no channels: kept as they are", riff(fmt(1, 0, 100, 16) + chunk("data", pcm16({8192, -8192}))),
         {0.25f, -0.25f}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<audio::Pcm> pcm = audio::decode_wav(c.file, "x.wav");
        ASSERT_TRUE(pcm) << pcm.error();
        // Exact comparison works because each expected value is a small integer over a power of
        // two, which a float holds without rounding.
        EXPECT_EQ(*pcm->samples, c.samples);
        EXPECT_EQ(pcm->rate, c.rate);
    }
}

TEST(WavReader, RefusesWhatItCannotReadWithItsReason) {
    struct Case {
        const char* name;
        std::string file;
        std::string message;
    };
    const std::string twelve = riff("");
    // An unsupported tag is reported even when the data chunk is missing as well. In the huge-size
    // case the junk chunk swallows the data chunk behind it, so no data is found. Its body starts
    // at offset 20, and 20 + 0xFFFFFFF0 is 2^32 + 4: a 32-bit sum would wrap to offset 4 and walk
    // the file again.
    const Case cases[] = {
        {"eleven bytes", twelve.substr(0, 11), "geen wav"},
        {"not RIFF", "RIFX" + twelve.substr(4), "geen wav"},
        {"not WAVE", twelve.substr(0, 8) + "AVI " + std::string(20, '\0'), "geen wav"},
        {"header only", twelve, "wav zonder data"},
        {"nineteen bytes", twelve + "fmt ", "wav zonder data"},
        {"no data chunk", riff(fmt(1, 1, 100, 16)), "wav zonder data"},
        {"float samples", riff(fmt(3, 1, 100, 32) + chunk("data", "abcd")), "alleen pcm, niet formaat 3"},
        {"extensible", riff(fmt(65534, 2, 100, 16) + chunk("data", "abcd")), "alleen pcm, niet formaat 65534"},
        {"format before data", riff(fmt(3, 1, 100, 32)), "alleen pcm, niet formaat 3"},
        {"24 bits", riff(fmt(1, 1, 100, 24) + chunk("data", "abc")), "24 bits wordt niet gelezen"},
        {"chunk header past the end", riff(fmt(1, 1, 100, 16) + "dat"), "wav zonder data"},
        // A huge size field must not make the reader allocate or read past the file.
        {"huge chunk size", riff(chunk("junk", "", 0xFFFFFFF0u) + chunk("data", pcm16({1}))), "wav zonder data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<audio::Pcm> pcm = audio::decode_wav(c.file, "dir/x.wav");
        ASSERT_FALSE(pcm);
        // The path is put in front exactly as the caller passed it, folder included.
        EXPECT_EQ(pcm.error(), "dir/x.wav: " + c.message);
    }
}

TEST(WavReader, AMissingFileNamesItsPath) {
    TempDir dir;
    const std::string path = utf8(dir.path() / "none.wav");
    const Result<audio::Pcm> pcm = audio::load_wav(path);
    ASSERT_FALSE(pcm);
    EXPECT_EQ(pcm.error().rfind(path + ": ", 0), 0u) << pcm.error();
    // The reason's wording is left open; the test only asks that some text follows the path and ":
    // ".
    EXPECT_GT(pcm.error().size(), path.size() + 2);

    dir.write("ok.wav", riff(fmt(1, 1, 22050, 16) + chunk("data", pcm16({16384}))));
    const Result<audio::Pcm> ok = audio::load_wav(utf8(dir.path() / "ok.wav"));
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(*ok->samples, std::vector<float>{0.5f});
}

// ---------------------------------------------------------------------------------------------------
// Bank and the one warning

// A folder with all 22 files, each one sample holding its number / 100.
struct BankDir {
    TempDir dir;
    // File i holds the single sample (i + 1) * 327, at most 22 * 327 = 7194, well inside 16 bits.
    // Since 327 / 32768 is about 0.00998 and not 0.01, the tests compare with the exact fraction.
    // Each slot has its own value, so one sample is enough to tell which file was played.
    BankDir() {
        std::filesystem::create_directories(dir.path() / "audio");
        for (std::size_t i = 0; i < audio::BANK_FILES; ++i)
            test_support::write_plain(dir.path() / "audio" / audio::bank_file(i),
                                      riff(fmt(1, 1, 22050, 16) + chunk("data", pcm16({int(i + 1) * 327}))));
    }
    std::string root() const { return utf8(dir.path()); }
    std::filesystem::path file(std::string_view name) const { return dir.path() / "audio" / name; }
};

// A missing recording gives -9, which no decoded sample can equal, so the comparison fails with a
// readable value instead of dereferencing null.
float first(const audio::Pcm* p) { return p ? p->samples->at(0) : -9.0f; }

TEST(Bank, HoldsEveryFileInItsSlot) {
    BankDir d;
    const Result<audio::Bank> bank = audio::read_bank(d.root());
    ASSERT_TRUE(bank) << bank.error();
    using sfx::SoundKind;
    // Hit variants count from 1, with 0 as a second way to reach hit1, so thirteen files serve
    // variants 0 to 13 and variant 14 has none. Miss follows as the 14th file, in slot 13, and
    // Bottle is the 22nd and last.
    EXPECT_EQ(first(bank->recording({SoundKind::Hit, 0})), 327 / 32768.0f);  // variant 0 plays hit1
    EXPECT_EQ(first(bank->recording({SoundKind::Hit, 13})), 13 * 327 / 32768.0f);
    EXPECT_EQ(bank->recording({SoundKind::Hit, 14}), nullptr);
    EXPECT_EQ(first(bank->recording({SoundKind::Miss, 0})), 14 * 327 / 32768.0f);
    EXPECT_EQ(first(bank->recording({SoundKind::Bottle, 0})), 22 * 327 / 32768.0f);
    EXPECT_EQ(audio::bank_file(15), "click.wav");
}

// Two files are bad at once, hit13.wav in slot 12 and miss.wav in slot 13. The error has to name
// the one in the lower slot, so the order of reading is part of what is tested.
TEST(Bank, TheFirstBadFileSilencesTheGameWithOneWarning) {
    BankDir d;
    std::filesystem::remove(d.file("hit13.wav"));
    test_support::write_plain(d.file("miss.wav"), "broken");
    const std::string hit13 = utf8(d.file("hit13.wav"));

    const Result<audio::Bank> bank = audio::read_bank(d.root());
    ASSERT_FALSE(bank);
    EXPECT_EQ(bank.error().rfind("geluidsbestanden: " + hit13 + ": ", 0), 0u) << bank.error();

    // The flag is shared by the whole process, so a test that counts warnings has to clear it
    // first or an earlier test's warning would suppress its own.
    audio::WARNED = false;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(audio::load_bank(d.root()));
    audio::warn("something else");
    // The opener fails with "x", yet the output must read "niet geopend": without a bank the
    // engine does not report the opener's result. The load inside this call fails too, but its
    // warning is the third and stays unprinted.
    const audio::Engine e = audio::Engine::open(d.root(), [] { return Result<audio::Opened>(fail("x")); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "tavvik: geen geluid: " + bank.error() + "\n");
    EXPECT_FALSE(e.bank);
    EXPECT_EQ(std::get<std::string>(e.output), "niet geopend");
    EXPECT_TRUE(audio::WARNED);
}

// ---------------------------------------------------------------------------------------------------
// Play queue

Play play_of(float pitch) { return Play{std::make_shared<const std::vector<float>>(1, 0.5f), 1.0f, pitch, 1.0f, false}; }

// Nothing receives while the loop runs, so the 257th request is the first to find the queue full.
TEST(PlayQueue, HoldsTwoHundredFiftySixAndDropsTheNext) {
    audio::Channel ch = audio::channel();
    for (int i = 0; i < 256; ++i) {
        // try_send takes an lvalue and may empty it on success, so each round builds its own
        // request.
        Play p = play_of(float(i));
        ASSERT_EQ(ch.sender.try_send(p), audio::Sender::Sent::Queued) << i;
    }
    Play extra = play_of(999.0f);
    EXPECT_EQ(ch.sender.try_send(extra), audio::Sender::Sent::Full);
    EXPECT_TRUE(extra.samples) << "a refused request is handed back untouched";

    // Taken in arrival order; one taken makes room for one more.
    EXPECT_EQ(ch.receiver.try_receive()->pitch, 0.0f);
    // The refused request still has its samples, so the same object can be sent again once a slot
    // is free. It must then come out last, after 1 to 255.
    EXPECT_EQ(ch.sender.try_send(extra), audio::Sender::Sent::Queued);
    for (int i = 1; i < 256; ++i) ASSERT_EQ(ch.receiver.try_receive()->pitch, float(i));
    EXPECT_EQ(ch.receiver.try_receive()->pitch, 999.0f);
    EXPECT_FALSE(ch.receiver.try_receive());

    // The receiving end gone: the queue is broken.
    { audio::Receiver gone = std::move(ch.receiver); }
    // The receiver was moved into a block that has ended, so its destructor has run. Sending must
    // now answer Closed, not Full, because the session treats the two differently.
    Play late = play_of(1.0f);
    EXPECT_EQ(ch.sender.try_send(late), audio::Sender::Sent::Closed);
}

// With 200000 requests through 256 places, the queue fills and wraps hundreds of times while both
// ends run.
TEST(PlayQueue, PassesEveryRequestInOrderBetweenThreads) {
    audio::Channel ch = audio::channel();
    constexpr int N = 200000;
    std::thread consumer([&] {
        int expected = 0;
        while (expected < N) {
            if (std::optional<Play> p = ch.receiver.try_receive()) {
                // The pitch serves as a sequence number. Floats hold whole numbers exactly up to
                // 2^24, far above 200000, so a lost, repeated or swapped request shows as a
                // mismatch.
                ASSERT_EQ(p->pitch, float(expected));
                ASSERT_EQ(p->samples->at(0), 0.5f);
                ++expected;
            }
        }
    });
    // The counter moves only when the request was queued; a full queue makes the loop retry the
    // same number until the consumer has made room.
    for (int i = 0; i < N;) {
        Play p = play_of(float(i));
        if (ch.sender.try_send(p) == audio::Sender::Sent::Queued) ++i;
    }
    // Joining has to come before the end of the scope: the thread uses the channel by reference,
    // and destroying a joinable std::thread ends the program.
    consumer.join();
}

// ---------------------------------------------------------------------------------------------------
// Mixer

audio::Samples samples(std::vector<float> v) { return std::make_shared<const std::vector<float>>(std::move(v)); }

TEST(Mixer, AdmitsVoicesWithPitchFloorGainClampAndCoinLimit) {
    std::vector<audio::Voice> voices;
    // The step is pitch * recording rate / output rate, here 22050 / 48000 = 0.459375, and the
    // gain of 1.5 is cut to 1. The next voice has its pitch of 0.1 raised to the floor of 0.25 and
    // its gain of -2 raised to 0.
    ASSERT_TRUE(audio::push_voice(voices, Play{samples({0}), 22050, 1.0f, 1.5f, false}, 48000));
    EXPECT_FLOAT_EQ(voices[0].step, 0.459375f);
    EXPECT_EQ(voices[0].gain, 1.0f);
    EXPECT_EQ(voices[0].pos, 0.0f);
    ASSERT_TRUE(audio::push_voice(voices, Play{samples({0}), 22050, 0.1f, -2.0f, false}, 48000));
    EXPECT_FLOAT_EQ(voices[1].step, 0.25f * 0.459375f);
    EXPECT_EQ(voices[1].gain, 0.0f);

    voices.clear();
    // The last field marks a coin. Three marked voices may sound together and a fourth is refused,
    // while an unmarked one still gets in, so the limit is not on the total.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(audio::push_voice(voices, Play{samples({0}), 1, 1, 1, true}, 1));
    EXPECT_FALSE(audio::push_voice(voices, Play{samples({0}), 1, 1, 1, true}, 1));
    EXPECT_TRUE(audio::push_voice(voices, Play{samples({0}), 1, 1, 1, false}, 1));
    EXPECT_EQ(voices.size(), 4u);
}

TEST(Mixer, ConvertsToEverySampleFormatWithItsClamps) {
    struct Case {
        float v;
        std::int16_t i16;
        std::uint16_t u16;
        std::int32_t i32;
        std::uint8_t u8;
    };
    // Values are clamped to -1..1, scaled and truncated, and the unsigned formats add their
    // midpoint only after truncating. -0.00004 * 32768 is -1.31, which truncates to -1 and gives
    // 32767 for u16; adding 32768 first would give 32766. Full scale saturates, since 1.0 * 32768
    // does not fit in 16 signed bits.
    const Case cases[] = {
        {-1.0f, -32768, 0, INT32_MIN, 0},
        {0.0f, 0, 32768, 0, 128},
        {1.0f, 32767, 65535, INT32_MAX, 255},
        {2.0f, 32767, 65535, INT32_MAX, 255},     // clamped first
        {-3.0f, -32768, 0, INT32_MIN, 0},
        {0.5f, 16384, 49152, 1073741824, 192},
        {-0.00004f, -1, 32767, -85899, 128},      // truncated toward zero
        {0.99f, 32440, 65208, 2126008832, 254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(audio::to_i16(c.v), c.i16);
        EXPECT_EQ(audio::to_u16(c.v), c.u16);
        EXPECT_EQ(audio::to_i32(c.v), c.i32);
        EXPECT_EQ(audio::to_u8(c.v), c.u8);
    }
}

// A mixer fed by its own queue; `send` queues a request as the host would.
struct MixerRig {
    // The channel must be declared before the mixer: members are built in declaration order, and
    // the mixer takes its receiver out of the channel. The sender stays behind for send().
    audio::Channel ch = audio::channel();
    audio::Mixer m;
    MixerRig(std::uint32_t rate, std::uint16_t channels) : m(std::move(ch.receiver), rate, channels) {}
    void send(Play p) { ASSERT_EQ(ch.sender.try_send(p), audio::Sender::Sent::Queued); }
};

TEST(Mixer, InterpolatesLinearlyAndWritesEachFrameToEveryChannel) {
    MixerRig r(2, 2);  // step 0.5 for a recording at 1 sample per second
    r.send(Play{samples({0.0f, 0.5f, -0.5f}), 1, 1.0f, 0.5f, false});
    // The 9.0 filling makes a sample that the mixer fails to write stand out, including the half
    // frame at the end, which must become silence.
    std::vector<float> out(13, 9.0f);  // six whole frames and a half one
    audio::mix(r.m, std::span<float>(out));
    // positions 0, .5, 1, 1.5, 2, 2.5 (past the end: 0 added, since b = 0 after the last sample), 3 = end
    const float frames[] = {0.0f, 0.125f, 0.25f, 0.0f, -0.25f, -0.125f, 0.0f};
    // Two channels share a frame, so i / 2 picks the expected value. At position 2.5 the recording
    // goes from -0.5 towards 0, giving -0.25, and the gain of 0.5 makes it -0.125.
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], frames[i / 2]) << i;
    EXPECT_TRUE(r.m.voices.empty()) << "a voice at its end is removed after the buffer";

    // A device reporting 0 channels: every sample is a frame.
    MixerRig mono(1, 0);
    // At step 1 the two samples land on successive frames: 0.25 * 32768 = 8192 and 0.75 * 32768 =
    // 24576. The third frame is past the end and silent.
    mono.send(Play{samples({0.25f, 0.75f}), 1, 1.0f, 1.0f, false});
    std::vector<std::int16_t> s(3);
    audio::mix(mono.m, std::span<std::int16_t>(s));
    EXPECT_EQ(s, (std::vector<std::int16_t>{8192, 24576, 0}));
}

// The first frame of two full-scale voices in phase, as written in the format of T.
template <class T>
T two_full_voices() {
    // One output channel at 1 Hz keeps the step at 1, so the first frame adds both voices at full
    // scale to 2.0. That sum has to be clamped before conversion, also for float and double, which
    // could hold it.
    MixerRig r(1, 1);
    for (int i = 0; i < 2; ++i) r.send(Play{samples({1.0f, 1.0f}), 1, 1.0f, 1.0f, false});
    std::vector<T> out(1);
    audio::mix(r.m, std::span(out));
    return out[0];
}

TEST(Mixer, FullScaleVoicesInPhaseClipInEveryFormat) {
    EXPECT_EQ(two_full_voices<std::int16_t>(), 32767);
    EXPECT_EQ(two_full_voices<std::uint16_t>(), 65535);
    EXPECT_EQ(two_full_voices<std::int32_t>(), INT32_MAX);
    EXPECT_EQ(two_full_voices<std::uint8_t>(), 255);
    EXPECT_EQ(two_full_voices<float>(), 1.0f);
    EXPECT_EQ(two_full_voices<double>(), 1.0);
}

TEST(Mixer, AFinishedCoinVoiceMakesRoomForAnother) {
    MixerRig r(1, 1);
    const auto coin = [](std::size_t len) { return Play{samples(std::vector<float>(len, 0.1f)), 1, 1, 1, true}; };
    // All five requests are admitted before the first frame is mixed, and ended voices are removed
    // only after the buffer. The one-sample coin therefore still counts against the limit when the
    // fourth coin arrives, and the frame holds three coins and the hit: 4 * 0.1.
    r.send(coin(1));
    r.send(coin(10));
    r.send(coin(10));
    r.send(coin(10));  // the fourth: refused
    r.send(Play{samples({0.1f}), 1, 1, 1, false});
    std::vector<float> out(1);
    audio::mix(r.m, std::span(out));
    EXPECT_FLOAT_EQ(out[0], 0.4f);
    EXPECT_EQ(r.m.voices.size(), 2u);  // the short coin and the hit ended
    r.send(coin(10));  // takes the ended coin's place
    r.send(coin(10));  // a fourth again: refused
    audio::mix(r.m, std::span(out));
    EXPECT_FLOAT_EQ(out[0], 0.3f);
    EXPECT_EQ(r.m.voices.size(), 3u);
}

// The shipped recordings sound exactly as the plain rule plays them: a 32-bit position that moves by
// the step after every frame, interpolating between the two samples around it.
TEST(Mixer, TheShippedSoundsPlayByThePlainFloatPosition) {
    const std::string dir = std::string(TAVVIK_SOURCE_DIR) + "/assets/audio/";
    for (std::size_t k = 0; k < audio::BANK_FILES; ++k) {
        const Result<audio::Pcm> pcm = audio::load_wav(dir + audio::bank_file(k));
        ASSERT_TRUE(pcm) << pcm.error();
        const std::vector<float>& s = *pcm->samples;
        for (const std::uint32_t out_rate : {44100u, 48000u, 96000u}) {
            for (const float pitch : {0.9f, 1.0f, 1.13f}) {
                SCOPED_TRACE(audio::bank_file(k) + " at " + std::to_string(out_rate) + " Hz, pitch " +
                             std::to_string(pitch));
                MixerRig r(out_rate, 1);
                r.send(Play{pcm->samples, pcm->rate, pitch, 0.7f, false});
                // The order of operations matters: the rates are divided first and the pitch is
                // multiplied in afterwards. Another order can round differently, and the
                // comparison below is bit for bit.
                const float step = pitch * (pcm->rate / r.m.rate);
                std::vector<float> out(4096);
                std::vector<float> got;
                // The voice leaves only after the buffer in which it ends, so the loop collects
                // whole buffers, trailing silence included. The limit of about twice the expected
                // length stops the loop if the voice fails to end.
                do {
                    audio::mix(r.m, std::span<float>(out));
                    got.insert(got.end(), out.begin(), out.end());
                } while (!r.m.voices.empty() && got.size() < 2 * (s.size() / step + out.size()));
                ASSERT_TRUE(r.m.voices.empty());
                // The position is accumulated by repeated addition in 32 bits, rounding included;
                // computing f * step for each frame would drift away from it.
                float pos = 0.0f;
                std::size_t differ = 0;
                for (std::size_t f = 0; f < got.size(); ++f) {
                    float want = 0.0f;
                    const auto i = static_cast<std::size_t>(pos);
                    if (i < s.size()) {
                        const float b = i + 1 < s.size() ? s[i + 1] : 0.0f;
                        // Adding to 0.0f matches a mix that starts from silence, and turns a
                        // negative zero into a positive one, which memcmp would otherwise count as
                        // different.
                        want = std::clamp(0.0f + (s[i] + (b - s[i]) * (pos - static_cast<float>(i))) * 0.7f, -1.0f, 1.0f);
                        pos += step;
                    }
                    // The bits are compared, not the values within a margin. Differences are
                    // counted so that a wrong recording gives one failure and not thousands.
                    if (std::memcmp(&want, &got[f], sizeof want) != 0) ++differ;
                }
                EXPECT_EQ(differ, 0u);
            }
        }
    }
}

// 8-bit mono PCM of `n` samples of 0.5, built in memory.
std::string long_wav(std::uint32_t rate, std::uint32_t n) {
    // Byte 192 decodes to (192 - 128) / 128 = 0.5. It must not be silence, because the test
    // recognises sounding frames by their being non-zero.
    std::string body(n, static_cast<char>(192));
    return riff(fmt(1, 1, rate, 8) + chunk("data", body));
}

// A recording longer than 2^24 samples (over six minutes at 44.1 kHz), or one far slower than the
// output, keeps its speed to the end and ends on time: each frame moves it by its step, however far it
// has come and however small the step.
TEST(Mixer, LongAndSlowRecordingsEndOnTime) {
    struct Case {
        std::uint32_t rec_rate;
        std::uint32_t out_rate;
        std::uint32_t n;          // samples
        std::uint64_t tolerance;  // frames; a step that a float holds exactly keeps to the frame
    };
    // Beyond 2^24 a float cannot take a step of 1: 16777216 + 1 rounds back to 16777216, and a
    // plain float position would stand still. The extra 4097 samples lie in that region. The slow
    // case stalls much earlier: from 512 on, adding 1 / 48000 to a float changes nothing, well
    // before sample 600.
    constexpr std::uint32_t LONG = (1u << 24) + 4097;
    const Case cases[] = {
        {24000, 48000, LONG, 0},   // step 0.5
        {44100, 48000, LONG, 48},  // step 0.91875: within a millisecond
        {44100, 44100, LONG, 0},   // step 1
        {1, 48000, 600, 1},        // step 1/48000: ten minutes of 600 samples
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " samples at " + std::to_string(c.rec_rate) + " Hz on " +
                     std::to_string(c.out_rate) + " Hz");
        const std::uint32_t n = c.n;
        const Result<audio::Pcm> pcm = audio::decode_wav(long_wav(c.rec_rate, n), "lang.wav");
        ASSERT_TRUE(pcm) << pcm.error();
        ASSERT_EQ(pcm->samples->size(), n);
        MixerRig r(c.out_rate, 1);
        r.send(Play{pcm->samples, pcm->rate, 1.0f, 1.0f, false});
        // The rates are divided as floats and only then widened, so the expected length rests on
        // the rounded float step rather than the exact ratio.
        const double step = static_cast<double>(static_cast<float>(c.rec_rate) / static_cast<float>(c.out_rate));
        // Frames sound at positions 0, step, 2 * step and so on below n, which is n / step rounded
        // up. At step 0.5 the 16781313 samples take 33562626 frames.
        const auto expected = static_cast<std::uint64_t>(std::ceil(n / step));
        std::vector<float> out(8192);
        std::uint64_t sounding = 0;  // frames with the recording in them
        std::uint64_t mixed = 0;
        do {
            audio::mix(r.m, std::span<float>(out));
            mixed += out.size();
            // Even the last frame counts: there the sample fades towards 0, but the fraction stays
            // below 1, so something non-zero remains.
            for (float v : out) sounding += v != 0.0f ? 1 : 0;
        } while (!r.m.voices.empty() && mixed < expected + 4 * out.size());
        EXPECT_TRUE(r.m.voices.empty()) << "still sounding after " << mixed << " frames";
        // The larger value comes first because the counts are unsigned; a negative difference
        // would wrap to a huge number.
        const std::uint64_t off = sounding > expected ? sounding - expected : expected - sounding;
        EXPECT_LE(off, c.tolerance) << sounding << " frames sounded, " << expected << " expected";
    }
}

// ---------------------------------------------------------------------------------------------------
// Output and session, against stand-in devices

// A device whose answers a test sets; its stream hands the data callback to the test.
struct FakeDevice final : audio::Device {
    // The defaults describe a working device, so a test changes only the answer it is about.
    Result<std::string> desc = std::string("Luidspreker");
    Result<std::string> ident = std::string("{0.0.0}");
    Result<audio::StreamConfig> config = audio::StreamConfig{48000, 2, SampleFormat::F32};
    std::optional<std::string> build_error;
    std::optional<std::string> play_error;
    // While this is null the stream keeps the data callback, and with it the receiving end of the
    // queue. When set, the callback moves to the test, which then decides when to mix and when the
    // queue breaks.
    audio::DataCallback* data_out = nullptr;
    audio::ErrorCallback* error_out = nullptr;

    struct FakeStream final : audio::Stream {
        std::optional<std::string> play_error;
        audio::DataCallback data;  // kept, as a running stream keeps its mixer, unless the test took it
        Result<void> play() override { return play_error ? Result<void>(fail(*play_error)) : Result<void>(); }
    };

    Result<std::string> description() override { return desc; }
    Result<std::string> id() override { return ident; }
    Result<audio::StreamConfig> default_config() override { return config; }
    Result<std::unique_ptr<audio::Stream>> build(const audio::StreamConfig&, audio::DataCallback data,
                                                 audio::ErrorCallback error) override {
        if (build_error) return fail(*build_error);
        auto s = std::make_unique<FakeStream>();
        if (data_out)
            *data_out = std::move(data);
        else
            s->data = std::move(data);
        if (error_out) *error_out = std::move(error);
        // The start error travels with the stream, since building has to succeed before play() can
        // fail.
        s->play_error = play_error;
        return std::unique_ptr<audio::Stream>(std::move(s));
    }
};

TEST(Output, OpeningReportsEachFailureWithTheDevicesLabel) {
    struct Case {
        const char* name;
        // A plain function pointer, so the setups below must be lambdas without captures.
        void (*setup)(FakeDevice&);
        std::string message;
    };
    const std::string none = "geen uitvoerapparaat (" + std::string(audio::host_name()) + ")";
    // The label is the description, failing that the id, and failing that "onbekend apparaat". The
    // cases set a configuration error along with it so that the label appears in a message.
    const Case cases[] = {
        {"no default configuration",
         [](FakeDevice& d) { d.config = fail("E_NOTFOUND"); }, "Luidspreker: geen standaardformaat (E_NOTFOUND)"},
        {"label from the id",
         [](FakeDevice& d) { d.desc = fail("x"); d.config = fail("E"); }, "{0.0.0}: geen standaardformaat (E)"},
        {"no label at all",
         [](FakeDevice& d) { d.desc = d.ident = fail("x"); d.config = fail("E"); },
         "onbekend apparaat: geen standaardformaat (E)"},
        {"unsupported format",
         [](FakeDevice& d) { d.config = audio::StreamConfig{44100, 2, SampleFormat::I24}; },
         "Luidspreker: sampleformaat I24 wordt niet ondersteund"},
        {"build fails", [](FakeDevice& d) { d.build_error = "busy"; }, "Luidspreker: busy"},
        {"start fails", [](FakeDevice& d) { d.play_error = "denied"; }, "Luidspreker: starten mislukt (denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own device because open_stream takes ownership, so all setup has to
        // happen before the move.
        auto d = std::make_unique<FakeDevice>();
        c.setup(*d);
        const Result<audio::Opened> o = audio::open_stream(std::move(d));
        ASSERT_FALSE(o);
        EXPECT_EQ(o.error(), c.message);
    }
    // A null device stands for a system without output, which has no label to show; the message
    // names the host instead.
    const Result<audio::Opened> o = audio::open_stream(nullptr);
    ASSERT_FALSE(o);
    EXPECT_EQ(o.error(), none);
}

// An engine on a stand-in device, with the bank of BankDir, whose mixer the test runs by hand.
struct SessionRig {
    BankDir files;
    audio::DataCallback data;
    audio::ErrorCallback error;
    audio::Session session;
    SessionRig(audio::StreamConfig config = {1, 1, SampleFormat::F32})
        : session(audio::Engine::open(files.root(),
                                      [&] {
                                          auto d = std::make_unique<FakeDevice>();
                                          d->config = config;
                                          d->data_out = &data;
                                          d->error_out = &error;
                                          return audio::open_stream(std::move(d));
                                      }),
                  1) {}
    // One output buffer of n samples.
    std::vector<float> pull(std::size_t n) {
        // Mixing happens inside this call, on the test's own thread, so whatever was queued before
        // it is heard in this buffer.
        std::vector<float> out(n);
        data(out.data(), out.size());
        return out;
    }
};

TEST(Session, PlaysTheCuesRecordingAtItsGainAndDropsTheInaudible) {
    audio::WARNED = false;
    SessionRig r;
    ASSERT_TRUE(std::holds_alternative<audio::Output>(r.session.engine.output));
    const audio::Output& o = std::get<audio::Output>(r.session.engine.output);
    EXPECT_EQ(o.device, "Luidspreker");
    EXPECT_EQ(o.format, "F32");
    using sfx::SoundKind;
    struct Case {
        const char* name;
        sfx::Cue cue;
        float gain;
        float heard;
    };
    // The recordings have one sample each and the output runs at 1 Hz, so a sound is over after
    // one frame and a later case hears nothing of it. Hit 13 at gain 0.5 gives 0.5 * 4251 / 32768,
    // and Click is the 16th file. Gain 0.001 is still dropped while 0.002 gets through.
    const Case cases[] = {
        {"hit variant 0 is hit1", {1.0f, {SoundKind::Hit, 0}}, 1.0f, 327 / 32768.0f},
        {"hit 13", {1.0f, {SoundKind::Hit, 13}}, 0.5f, 0.5f * 13 * 327 / 32768.0f},
        {"hit 14 plays nothing", {1.0f, {SoundKind::Hit, 14}}, 1.0f, 0.0f},
        {"coin", {1.0f, {SoundKind::Coin, 0}}, 1.0f, 15 * 327 / 32768.0f},
        {"gain 0.001 is not queued", {1.0f, {SoundKind::Click, 0}}, 0.001f, 0.0f},
        {"gain just above", {1.0f, {SoundKind::Click, 0}}, 0.002f, 0.002f * 16 * 327 / 32768.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.session.play(c.cue, c.gain);
        EXPECT_FLOAT_EQ(r.pull(1)[0], c.heard);
    }
    // A variant without a recording and an inaudible cue are normal, so neither may use up the one
    // warning.
    EXPECT_FALSE(audio::WARNED);
}

TEST(Session, AFullQueueDropsSilentlyAndABrokenOneWarnsOnceAndGoesSilent) {
    audio::WARNED = false;
    SessionRig r;
    testing::internal::CaptureStderr();
    // Nothing is mixed meanwhile, so 256 requests are queued and the last 44 are dropped. A full
    // queue is passing, and the sender has to survive it.
    for (int i = 0; i < 300; ++i) r.session.play({1.0f, {sfx::SoundKind::Miss, 0}}, 1.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(audio::WARNED);
    r.pull(1);
    ASSERT_TRUE(r.session.engine.sender);

    // The stream's callback (and with it the mixer's end of the queue) is gone.
    r.data = nullptr;
    testing::internal::CaptureStderr();
    // The first call finds the queue closed, warns, and lets go of both sender and stream. The
    // second finds no sender and does nothing.
    r.session.play({1.0f, {sfx::SoundKind::Miss, 0}}, 1.0f);
    r.session.play({1.0f, {sfx::SoundKind::Miss, 0}}, 1.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tavvik: geen geluid: de geluidsstream is gestopt\n");
    EXPECT_FALSE(r.session.engine.sender);
    EXPECT_FALSE(r.session.engine.stream);
}

TEST(Session, AStreamErrorIsReportedOnceAndTheStreamKeepsPlaying) {
    audio::WARNED = false;
    SessionRig r;
    testing::internal::CaptureStderr();
    // Only the first message is printed, since both go through the same one-time warning. Unlike a
    // closed queue, a stream error leaves the sender in place, so the hit below is still heard.
    r.error("device lost");
    r.error("device lost again");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tavvik: geen geluid: stream: device lost\n");
    r.session.play({1.0f, {sfx::SoundKind::Hit, 1}}, 1.0f);
    EXPECT_FLOAT_EQ(r.pull(1)[0], 327 / 32768.0f);
}

TEST(Session, TheSeedComesFromTheClock) {
    using namespace std::chrono;
    // The cast is needed because the clock's tick differs by platform and may be coarser than a
    // nanosecond. The 5000 ns used below is still a whole number of 100 ns ticks.
    const auto at = [](auto d) { return system_clock::time_point(duration_cast<system_clock::duration>(d)); };
    // The seed is the time since the epoch in nanoseconds: 3 s and 5000 ns give 3000005000. A
    // count of zero is replaced by a fixed non-zero value, and a time before the epoch by another,
    // so a negative count is not turned into a seed.
    EXPECT_EQ(audio::clock_seed(at(seconds(3) + nanoseconds(5000))), 3000005000u);
    EXPECT_EQ(audio::clock_seed(at(seconds(0))), 0x9E3779B97F4A7C15u);
    EXPECT_EQ(audio::clock_seed(at(seconds(-1))), 0xA11D10u);
}

// ---------------------------------------------------------------------------------------------------
// The sound test

TEST(SoundTest, ReportsTheOutputAndPlaysFiveSounds) {
    audio::WARNED = false;
    BankDir files;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // This device has no data_out, so its stream holds on to the mixer without ever running it.
    // The five sounds stay queued, well below 256, and standard error must remain empty.
    const int rc = audio::run_test(
        files.root(), [] { return audio::open_stream(std::make_unique<FakeDevice>()); }, std::chrono::milliseconds(1));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "audio: " + std::string(audio::host_name()) +
                  " / Luidspreker \u2014 48000 Hz, 2 kanalen, F32\n"
                  "speelt attacks: hit\nspeelt attacks: block\nspeelt attacks: miss\nspeelt coins: munt\n"
                  "speelt ui: klik\nklaar\n");
}

TEST(SoundTest, WithoutFilesOrDeviceItSaysWhyAndFails) {
    audio::WARNED = false;
    BankDir files;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // With the bank complete, the missing device is the only reason to fail. It is told twice: as
    // the report on standard output and as the one-time warning on standard error.
    int rc = audio::run_test(files.root(), [] { return audio::open_stream(nullptr); }, std::chrono::milliseconds(1));
    const std::string none = "geen uitvoerapparaat (" + std::string(audio::host_name()) + ")";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tavvik: geen geluid: " + none + "\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "audio: geen apparaat: " + none + "\n");
    EXPECT_EQ(rc, 1);

    // Files and device are now both missing, and the report must name the audio folder, so the
    // files are judged first. Only standard output is captured, as the warning flag was already
    // set by the first run.
    std::filesystem::remove(files.file("click.wav"));
    testing::internal::CaptureStdout();
    rc = audio::run_test(files.root(), [] { return audio::open_stream(nullptr); }, std::chrono::milliseconds(1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "audio: geen geluidsbestanden in " + utf8(files.dir.path() / "audio") + "\n");
    EXPECT_EQ(rc, 1);
}

}  // namespace
