// The pair sweep's order and pairs, worked out from the previous step's order and with the parts
// that stay put paired only with those that move, against the same worked out afresh: the order
// std::sort gives the part numbers, and every pair of a plain sweep over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/sim/physics_sweep.h"

namespace {

using engine::physics_sweep::kInsertionOnly;
using engine::physics_sweep::sortByKey;
using engine::physics_sweep::sweepPairs;

constexpr float kSweepNaN = std::numeric_limits<float>::quiet_NaN();

std::vector<std::size_t> freshOrder(const std::vector<float>& keys) {
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return keys[x] < keys[y]; });
    return order;
}

std::vector<std::size_t> iota(std::size_t n) {
    std::vector<std::size_t> v(n);
    std::iota(v.begin(), v.end(), std::size_t{0});
    return v;
}

std::vector<std::size_t> reversed(std::size_t n) {
    std::vector<std::size_t> v = iota(n);
    std::reverse(v.begin(), v.end());
    return v;
}

// n keys from a few values, so that many are equal, in a scrambled order.
std::vector<float> manyTies(std::size_t n, int values) {
    std::vector<float> keys(n);
    for (std::size_t i = 0; i < n; ++i) keys[i] = static_cast<float>((i * 7 + 3) % static_cast<std::size_t>(values)) - 1.0f;
    return keys;
}

std::vector<float> distinctKeys(std::size_t n) {
    std::vector<float> keys(n);
    for (std::size_t i = 0; i < n; ++i) keys[i] = static_cast<float>((i * 11 + 5) % n) * 0.25f - 3.0f;
    return keys;
}

struct OrderCase {
    std::string name;
    std::vector<float> keys;
    std::vector<std::size_t> previous;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class SweepOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(SweepOrder, IsTheOrderStdSortGivesThePartNumbers) {
    const OrderCase& c = GetParam();
    std::vector<std::size_t> order = c.previous;
    sortByKey(c.keys, order);
    EXPECT_EQ(order, freshOrder(c.keys));
    // Asked again with its own answer (the next step of a match where nothing moved).
    sortByKey(c.keys, order);
    EXPECT_EQ(order, freshOrder(c.keys));
}

std::vector<OrderCase> orderCases() {
    const std::vector<float> small{0.5f, -1.0f, 2.0f, 0.25f, -3.0f, 1.5f, 0.0f, 4.0f, -0.5f};
    std::vector<OrderCase> cases{
        {"nothing", {}, {}},
        {"one part", {1.0f}, {0}},
        {"one part, nothing before", {1.0f}, {}},
        {"as the step before", small, freshOrder(small)},
        {"first step", small, {}},
        {"every part moved past every other", small, reversed(small.size())},
        {"a part left since", small, iota(small.size() + 1)},
        {"a part joined since", small, iota(small.size() - 1)},
        {"not an order of these parts", small, {0, 1, 2, 3, 3, 5, 6, 7, 8}},
        {"numbers out of range", small, {0, 1, 2, 3, 40, 5, 6, 7, 8}},
        {"equal keys, scrambled before", manyTies(kInsertionOnly, 3), reversed(kInsertionOnly)},
        {"all keys equal", std::vector<float>(12, 2.0f), reversed(12)},
        {"zero and minus zero are equal", {0.0f, -0.0f, 0.0f, -0.0f, -1.0f}, reversed(5)},
        {"a key that is not a number", {1.0f, kSweepNaN, 0.5f, -2.0f, kSweepNaN, 3.0f}, reversed(6)},
        {"long, distinct keys", distinctKeys(40), reversed(40)},
        {"long, distinct keys, as before", distinctKeys(40), freshOrder(distinctKeys(40))},
        {"long, equal keys", manyTies(40, 4), reversed(40)},
        {"long, equal keys, as before", manyTies(40, 4), freshOrder(manyTies(40, 4))},
        {"one past the insertion length, equal keys", manyTies(kInsertionOnly + 1, 2), reversed(kInsertionOnly + 1)},
        {"long, a key that is not a number", [] {
             std::vector<float> k = distinctKeys(30);
             k[7] = kSweepNaN;
             return k;
         }(),
         reversed(30)},
    };
    // Each key of the small list moved, one at a time, to just past its neighbours and onto them.
    for (std::size_t i = 0; i < small.size(); ++i) {
        for (const float to : {small[(i + 1) % small.size()], small[(i + 1) % small.size()] + 0.01f, -10.0f}) {
            std::vector<float> moved = small;
            moved[i] = to;
            cases.push_back({"part " + std::to_string(i) + " moved to " + std::to_string(to), moved, freshOrder(small)});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, SweepOrder, testing::ValuesIn(orderCases()));

// ---------------------------------------------------------------- pairs

struct Layout {
    const char* name;
    std::vector<float> low, high;
    std::vector<bool> moves;
};
void PrintTo(const Layout& c, std::ostream* os) { *os << c.name; }

// The plain sweep: every later place up to the stop, pairs of two parts that stay put left out.
std::vector<std::pair<std::size_t, std::size_t>> plainSweep(const Layout& l, const std::vector<std::size_t>& order) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (std::size_t j = i + 1; j < order.size(); ++j) {
            if (l.low[order[j]] > l.high[order[i]]) break;
            if (!l.moves[order[i]] && !l.moves[order[j]]) continue;
            out.emplace_back(order[i], order[j]);
        }
    }
    return out;
}

class SweepPairs : public testing::TestWithParam<Layout> {};

TEST_P(SweepPairs, AreThePlainSweepsInItsOrder) {
    const Layout& l = GetParam();
    const std::vector<std::size_t> order = freshOrder(l.low);
    std::vector<std::pair<std::size_t, std::size_t>> seen;
    std::vector<std::size_t> movers{5};  // left from the step before: not a mover of this one
    sweepPairs(
        order, [&](std::size_t x) { return l.low[x]; }, [&](std::size_t x) { return l.high[x]; },
        [&](std::size_t x) { return static_cast<bool>(l.moves[x]); },
        [&](std::size_t x, std::size_t y) { seen.emplace_back(x, y); }, movers);
    EXPECT_EQ(seen, plainSweep(l, order));
}

// A ring: the mat wide under everything, four ropes, posts, and fighters at some places.
Layout ringLayout(const char* name, std::vector<float> fighterX) {
    Layout l{name, {-3.5f, -3.2f, 3.0f, -3.2f, -3.2f, -3.3f, 3.1f}, {3.5f, 3.2f, 3.2f, -3.0f, 3.2f, -3.1f, 3.3f}, {}};
    l.moves.assign(l.low.size(), false);
    for (const float x : fighterX) {
        l.low.push_back(x - 0.3f);
        l.high.push_back(x + 0.3f);
        l.moves.push_back(true);
    }
    return l;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepPairs,
    testing::Values(
        Layout{"nothing", {}, {}, {}}, ringLayout("the ring alone", {}), ringLayout("two fighters apart", {-1.0f, 1.0f}),
        ringLayout("two fighters clinched", {0.1f, 0.3f}), ringLayout("a fighter at the ropes", {2.8f}),
        ringLayout("a fighter past the posts", {3.6f}), ringLayout("a fighter left of everything", {-4.5f}),
        ringLayout("four fighters", {-2.0f, -1.9f, 1.0f, 2.9f}),
        Layout{"everything moves", {0.0f, 0.5f, 1.0f, 1.5f}, {1.0f, 1.2f, 2.0f, 1.6f}, {true, true, true, true}},
        Layout{"nothing moves", {0.0f, 0.5f, 1.0f}, {2.0f, 2.0f, 2.0f}, {false, false, false}},
        Layout{"equal low sides", {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.5f, 1.0f, 2.0f}, {false, true, false, true}},
        Layout{"a mover ends just where a static part starts", {0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 3.0f}, {true, false, true}},
        Layout{"a low side that is not a number", {0.0f, kSweepNaN, 0.5f, -1.0f, 2.0f}, {3.0f, 0.2f, 0.6f, 0.0f, 2.5f},
               {false, true, false, true, true}},
        // Sorted with a low side that is not a number, a lower one may come after a higher one: the
        // plain sweep stops at the higher one and never meets the mover after it.
        Layout{"a lower side after a higher one", {-1.0f, 2.0f, kSweepNaN, 0.5f}, {1.0f, 3.0f, 0.0f, 0.6f},
               {false, false, false, true}},
        Layout{"a high side that is not a number", {0.0f, 0.5f, 1.0f, 3.0f}, {kSweepNaN, 0.6f, 1.2f, 4.0f},
               {false, false, true, true}},
        Layout{"static parts far out, movers between", {-9.0f, -1.0f, 0.0f, 0.5f, 8.0f}, {-8.0f, 0.2f, 9.0f, 0.6f, 9.0f},
               {false, true, false, true, false}}));

}  // namespace
