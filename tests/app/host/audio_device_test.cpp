// The console sound test on the system's default output: natively ALSA, in the Windows build WASAPI
// (under Wine, WASAPI on top of ALSA). The test scripts run it with a null ALSA device
// (TAVVIK_AUDIO_EXPECT=device) and again with no ALSA device at all (TAVVIK_AUDIO_EXPECT=none); run by
// hand without the variable, either outcome passes as long as it is reported properly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/host/audio.hpp"

namespace {

TEST(SoundTestOnTheDefaultDevice, ReportsWhatItOpenedAndPlaysOrSaysWhyNot) {
    const char* expect_env = std::getenv("TAVVIK_AUDIO_EXPECT");
    const std::string expect = expect_env ? expect_env : "";
    const std::string assets = std::string(TAVVIK_SOURCE_DIR) + "/assets";
    const std::string host(audio::host_name());

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int rc = audio::run_test(assets);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();

    if (rc == 0) {
        EXPECT_NE(expect, "none") << out;
        const std::string head = "audio: " + host + " / ";
        ASSERT_EQ(out.rfind(head, 0), 0u) << out;
        const std::string first = out.substr(0, out.find('\n'));
        EXPECT_NE(first.find(" Hz, "), std::string::npos) << first;
        EXPECT_NE(first.find(" kanalen, "), std::string::npos) << first;
        EXPECT_EQ(out.substr(first.size() + 1),
                  "speelt attacks: hit\nspeelt attacks: block\nspeelt attacks: miss\nspeelt coins: munt\n"
                  "speelt ui: klik\nklaar\n");
        EXPECT_EQ(err, "");
    } else {
        EXPECT_NE(expect, "device") << out << err;
        EXPECT_EQ(rc, 1);
        const std::string reason = "geen uitvoerapparaat (" + host + ")";
        EXPECT_EQ(out, "audio: geen apparaat: " + reason + "\n");
        EXPECT_EQ(err, "tavvik: geen geluid: " + reason + "\n");
    }
}

}  // namespace
