/*
 * Pins down how a fixed-size particle pool hands out slots and retires them. The tests write the
 * slots' public fields directly to stage a situation, then ask findFree for a slot number or
 * isAlive for a verdict. The two calls meet in the `free` flag: isAlive sets it on an expired
 * particle, and findFree can then offer that slot again.
 */
#include "toolkit/particles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ParticlePool, FreshPool) {
    ParticlePool pool(7);
    EXPECT_EQ(pool.capacity, 7);
    ASSERT_EQ(pool.slots.size(), 8u);  // the extra last slot exists but is never handed out
    for (const Particle& p : pool.slots) {
        EXPECT_TRUE(p.free);
        EXPECT_EQ(p.age, 0.0);
        EXPECT_EQ(p.lifetime, 0.0);
        EXPECT_EQ(p.tag, 0);
        for (const Vec3& v : p.vectors) {
            EXPECT_EQ(v.x, 0.0);
            EXPECT_EQ(v.y, 0.0);
            EXPECT_EQ(v.z, 0.0);
            EXPECT_EQ(v.kind, 1);
        }
    }
}

struct SearchCase {
    const char* name;
    int capacity;
    std::vector<int> freeSlots;  // every other slot is in use
    int expected;
};

class FindFree : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FindFree, FrontAndBackAlternately) {
    const SearchCase& c = GetParam();
    ParticlePool pool(c.capacity);
    // Marks the extra last slot as used too, so the slots listed in the case are the sole
    // candidates.
    for (Particle& p : pool.slots) p.free = false;
    for (int s : c.freeSlots) pool.slots[s].free = true;
    EXPECT_EQ(pool.findFree(), c.expected) << c.name;
}

// With capacity 10 the search goes 0, 9, 1, 8, 2 and so on inwards. Slot 1 therefore beats 8, but
// 8 beats 2, being one step from the back while 2 is two steps from the front. Slot 10 is the
// extra one, so having just that free gives -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindFree,
    ::testing::Values(SearchCase{"first_and_last_free_first_wins", 10, {0, 9}, 0},
                      SearchCase{"only_last_free", 10, {9}, 9},
                      SearchCase{"second_before_second_last", 10, {1, 8}, 1},
                      SearchCase{"second_last_before_third", 10, {2, 8}, 8},
                      SearchCase{"middle_of_odd_pool", 9, {4}, 4},
                      SearchCase{"middle_pair_of_even_pool", 10, {5}, 5},
                      SearchCase{"all_in_use", 10, {}, -1},
                      SearchCase{"extra_slot_is_never_given", 10, {10}, -1},
                      SearchCase{"single_slot", 1, {0}, 0}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST(ParticlePool, IsAliveClampsTheIndexAndWritesItBack) {
    ParticlePool pool(5);
    // Both end slots hold live particles and slot 2 stays free, so the verdict shows which slot
    // was looked at after clamping.
    pool.slots[0].free = false;
    pool.slots[0].lifetime = 1.0;
    pool.slots[4].free = false;
    pool.slots[4].lifetime = 1.0;
    struct Case {
        int index;
        int clamped;
        bool alive;
    };
    for (const Case& c : {Case{-5, 0, true}, Case{8, 4, true}, Case{5, 4, true}, Case{2, 2, false}}) {
        // isAlive changes its argument, so it gets a copy and the case keeps the original index
        // for the messages. Index 5 names the extra slot and comes back as 4.
        int index = c.index;
        EXPECT_EQ(pool.isAlive(index), c.alive) << c.index;
        EXPECT_EQ(index, c.clamped) << c.index;
    }
}

TEST(ParticlePool, AnEmptyPoolHandsOutNothing) {
    ParticlePool pool;  // as a scene member before its load
    EXPECT_EQ(pool.capacity, 0);
    EXPECT_EQ(pool.findFree(), -1);
    // With no slots to clamp to, the index still comes back as 0, not as capacity - 1 = -1.
    int index = 3;
    EXPECT_FALSE(pool.isAlive(index));
    EXPECT_EQ(index, 0);
    pool = ParticlePool(4);
    EXPECT_EQ(pool.findFree(), 0);
}

TEST(ParticlePool, ExpiryIsLazyAndStrict) {
    ParticlePool pool(3);
    int index = pool.findFree();
    ASSERT_EQ(index, 0);
    Particle& p = pool.slots[index];
    p.free = false;
    p.age = 0.0;
    p.lifetime = 2.0;
    p.age += 2.0;  // exactly the lifetime: still alive
    EXPECT_TRUE(pool.isAlive(index));
    EXPECT_FALSE(p.free);
    // Near 2.0 doubles lie about 4e-16 apart, so adding 1e-9 really takes the age past the
    // lifetime.
    p.age += 1e-9;
    EXPECT_FALSE(p.free);  // nothing happens until the slot is checked
    EXPECT_FALSE(pool.isAlive(index));
    EXPECT_TRUE(p.free);
    EXPECT_EQ(pool.findFree(), 0);
}

}  // namespace
