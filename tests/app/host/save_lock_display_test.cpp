// One game per save folder, with the built executable on a real display (Xvfb natively, Wine's desktop
// on Windows): a second game started on the folder of a running one leaves at once with its message
// while the first plays and saves on; the editor in workshop mode and a developer command run beside
// it; and a game killed outright leaves nothing held, so the next one starts at once.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "sim/profile/profile.hpp"
#include "tests/support/env.hpp"
#include "tests/support/files.hpp"
#include "tests/support/game_process.hpp"
#include "tests/support/tavvik_exe.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::Game;
using test_support::wait_for;

// The fights a saved profile has seen; a game only ever adds to them.
std::optional<std::uint32_t> fights_in(const fs::path& save) {
    const std::optional<profile::Profile> p = profile::from_nota(test_support::read_all(save));
    if (!p) return std::nullopt;
    return p->wins + p->losses;
}

TEST(OneGamePerSaveFolder, ASecondGameIsRefusedAtOnceTheFirstSavesOnAndAKilledOneHoldsNothing) {
    test_support::TempDir data;
    const fs::path folder = data.path() / "tavvik";
    const fs::path save = folder / "save.nota";
    ASSERT_TRUE(fs::exists(test_support::tavvik_exe())) << test_support::tavvik_exe();
    // A fighter that wins its fights quickly, so that the first game saves every few seconds.
    profile::Profile start;
    start.ground_seed = 7919;
    start.upgrades.attack = 30;
    start.upgrades.hp = 30;
    start.options.lang = profile::Lang::En;
    fs::create_directories(folder);
    ASSERT_TRUE(profile::save(start, test_support::utf8(save)));

    Game first(data.path());
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(wait_for([&] { return first.window().has_value(); })) << "no game window";

    // The second game: the message and code 1, nothing on standard output.
    const test_support::Run second = test_support::run_tavvik({}, 30);
    EXPECT_EQ(second.code, 1);
    EXPECT_EQ(test_support::without_cr(second.err),
              "tavvik: het spel draait al met de opslag in " + test_support::utf8(folder) + "\n");
    EXPECT_EQ(second.out, "");
    // It leaves before it reads anything: even an asset folder that cannot load gets the same answer.
    {
        test_support::TempDir no_assets;
        test_support::EnvGuard env;
        env.set("TAVVIK_ASSETS", test_support::utf8(no_assets.path()));
        const test_support::Run third = test_support::run_tavvik({}, 30);
        EXPECT_EQ(third.code, 1);
        EXPECT_EQ(test_support::without_cr(third.err), test_support::without_cr(second.err));
    }

    // The first plays on: its save grows, and no sample of it ever goes back.
    const std::uint32_t at_refusal = fights_in(save).value_or(0);
    std::uint32_t seen = at_refusal;
    bool backwards = false;
    EXPECT_TRUE(wait_for([&] {
        std::this_thread::sleep_for(200ms);
        const std::optional<std::uint32_t> now = fights_in(save);
        if (!now) return false;
        backwards = backwards || *now < seen;
        seen = *now;
        return seen > at_refusal;
    }, 90s)) << "the first game's save did not grow";
    EXPECT_FALSE(backwards);

    // Beside it: the editor on the workshop, and a developer command that only reads the assets.
    {
        Game editor(data.path(), {"--editor", "--workshop"}, test_support::Shows::Editor);
        ASSERT_TRUE(editor.started());
        EXPECT_TRUE(wait_for([&] { return editor.window().has_value(); })) << "no editor window";
        editor.close();
        EXPECT_EQ(editor.wait_exit(20s), std::optional<int>(0));
    }
    test_support::TempDir out;
    const test_support::Run dump = test_support::run_tavvik({"--dump-items", test_support::utf8(out.path())}, 60);
    EXPECT_EQ(dump.code, 0) << dump.err;

    // Killed, the first game holds nothing: the next start plays at once (and ends after its first frame).
    first.kill();
    test_support::EnvGuard env;
    env.set("TAVVIK_FIRST_FRAME", "1");
    const test_support::Run next = test_support::run_tavvik({}, 60);
    EXPECT_EQ(next.code, 0) << next.err;
    EXPECT_NE(next.err.find("first frame presented"), std::string::npos) << next.err;
}

}  // namespace
