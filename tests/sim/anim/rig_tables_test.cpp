// The lazily built tables on their first use, alone in this executable so that no other test builds
// them before.
#include "sim/anim/rig.hpp"

#include <gtest/gtest.h>

#include "tests/support/latch.hpp"
#include <thread>
#include <vector>

namespace {

// What one thread got: addresses, to tell a shared table from a second build, and the move records
// by value.
struct Seen {
    const rig::Rig* rig = nullptr;
    const rig::FistRef* refs = nullptr;
    const rig::PunchExtent* table = nullptr;
    std::vector<moves::MoveDef> defs;
};

TEST(Tables, ConcurrentFirstUsersShareOneBuild) {
    constexpr int THREADS = 8;
    // Sized before the threads start, so each writes its own element and the vector never
    // reallocates under them.
    std::vector<Seen> seen(THREADS);
    test_support::Latch start(THREADS);
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i) {
        // `i` is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, i] {
            Seen& s = seen[i];
            start.arrive_and_wait();
            // Each thread reaches the tables by another door first.
            switch (i % 4) {
                case 0: s.defs.push_back(rig::move_def(moves::MoveId::MachPunch)); break;
                case 1: s.refs = rig::fist_refs().data(); break;
                case 2: s.table = rig::punch_extent_table().data(); break;
                default: s.rig = &rig::rig(); break;
            }
            s.rig = &rig::rig();
            s.refs = rig::fist_refs().data();
            s.table = rig::punch_extent_table().data();
            // Drops the record that case 0 pushed, so that each list holds every move once.
            s.defs.clear();
            for (moves::MoveId m : moves::ALL) s.defs.push_back(rig::move_def(m));
        });
    }
    // The results may be read only after every thread has ended.
    for (std::thread& t : threads) t.join();

    for (int i = 1; i < THREADS; ++i) {
        SCOPED_TRACE(i);
        // Equal addresses mean that all threads were handed the same object.
        EXPECT_EQ(seen[i].rig, seen[0].rig);
        EXPECT_EQ(seen[i].refs, seen[0].refs);
        EXPECT_EQ(seen[i].table, seen[0].table);
        EXPECT_EQ(seen[i].defs, seen[0].defs);
    }
    EXPECT_EQ(seen[0].rig, &rig::rig());
    EXPECT_EQ(seen[0].defs.size(), moves::MOVE_COUNT);
}

}  // namespace
