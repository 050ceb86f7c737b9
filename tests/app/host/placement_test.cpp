/*
 * Drives a placement guard through clicks and flushes and checks when the position reaches its
 * file. One click on a new position leaves nothing to write; a second click on the same position
 * does, and the next flush takes it out whether or not the write succeeds. The clicks carry rising
 * times, and a temporary folder per test keeps the tests apart.
 */
#include "app/host/placement.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/files.hpp"

using device::Duration;
using device::Position;
using test_support::TempDir;
using test_support::utf8;

namespace {

Position moved_to_top_left() {
    Position p;
    p.corner = profile::Corner::TopLeft;
    return p;
}

}  // namespace

TEST(PlacementFlush, WritesTheConfirmedPositionOnceAfterItChanged) {
    TempDir dir;
    // The folder "tavvik" does not exist yet, so the flush that writes has to make it as well.
    const auto file = dir.path() / "tavvik" / "position.nota";
    placement::Placement p{utf8(file), device::make_guard(Position{})};

    placement::flush(p);  // nothing confirmed yet
    EXPECT_FALSE(std::filesystem::exists(file));

    device::ui_click(p.guard, Duration::seconds(1), moved_to_top_left());  // goes live on probation
    placement::flush(p);
    EXPECT_FALSE(std::filesystem::exists(file));

    device::ui_click(p.guard, Duration::seconds(2), moved_to_top_left());  // a second click confirms it
    placement::flush(p);
    EXPECT_EQ(device::load(utf8(file)), moved_to_top_left());

    // With the file gone, a flush that wrote again would show by bringing it back.
    std::filesystem::remove(file);
    placement::flush(p);  // unchanged since: not written again
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(PlacementFlush, AFailedWriteIsDroppedAndNotRetriedUntilTheNextChange) {
    TempDir dir;
    // The position file's folder is a plain file: every write fails.
    test_support::write_plain(dir.path() / "blocked", "x");
    const auto file = dir.path() / "blocked" / "position.nota";
    placement::Placement p{utf8(file), device::make_guard(Position{})};
    device::ui_click(p.guard, Duration::seconds(1), moved_to_top_left());
    device::ui_click(p.guard, Duration::seconds(2), moved_to_top_left());
    placement::flush(p);
    EXPECT_FALSE(p.guard.unsaved);
    EXPECT_EQ(p.guard.confirmed, moved_to_top_left());
    EXPECT_EQ(device::take_unsaved(p.guard), std::nullopt);
}
