#pragma once
// The order in which the pair sweep visits a step's parts: by the low x of their boxes. The order
// feeds the order of the pairs, and so the solver's pushes, so it must be the very order that
// std::sort gives the part numbers 0..n-1 by that key.
//
// The order is worked out from the previous step's, which nearly always is the same or close to
// it: an insertion sort by (key, part number) is then a single pass. That is the order std::sort
// gives wherever its answer is unique or its tie order is known:
//   - up to 16 parts std::sort is a plain insertion sort from 0..n-1, which keeps equal keys in
//     the order of their numbers;
//   - beyond that its ties fall where its partitions leave them, so when two keys are equal the
//     order is made afresh with std::sort, as before;
//   - a key that is not a number makes the comparison no order at all: afresh as well.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

namespace engine::physics_sweep {

// The longest list that std::sort orders by insertion alone.
inline constexpr std::size_t kInsertionOnly = 16;

// `order` holds the previous order (any permutation of 0..n-1 where n = keys.size(), or anything
// else, which is thrown away); on return it is what std::sort gives 0..n-1 under
// keys[x] < keys[y]. Returns whether the previous order could be used.
inline bool sortByKey(const std::vector<float>& keys, std::vector<std::size_t>& order) {
    const std::size_t n = keys.size();
    const auto afresh = [&] {
        order.resize(n);
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return keys[x] < keys[y]; });
        return false;
    };
    if (order.size() != n) return afresh();
    // Every number is checked before its key is read: the one in front was checked as it was
    // taken, the first one here.
    if (n > 0 && order[0] >= n) return afresh();
    for (std::size_t i = 1; i < n; ++i) {
        const std::size_t v = order[i];
        if (v >= n) return afresh();
        const float key = keys[v];
        std::size_t j = i;
        // Before the one in front: a lower key, or the same key and a lower number.
        while (j > 0) {
            const std::size_t u = order[j - 1];
            const float front = keys[u];
            if (!(key < front) && (front < key || !(v < u))) break;
            order[j] = u;
            --j;
        }
        order[j] = v;
    }
    // An order that was not one (a number twice) shows as two equal neighbours once sorted;
    // checked with the ties and the keys that are not numbers in one pass.
    const bool ties = n > kInsertionOnly;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isnan(keys[order[i]])) return afresh();
        if (i > 0 && (order[i - 1] == order[i] || (ties && !(keys[order[i - 1]] < keys[order[i]])))) return afresh();
    }
    return true;
}

// Visits the pairs a plain sweep over `order` meets, in its order: for each place i, each later
// place j up to the first whose low x lies beyond i's high x, leaving out pairs of two parts that
// both stay put (`moves` false). `visit(x, y)` gets the parts at places i and j.
//
// Most parts stay put, so a part that does is only paired with the later ones that move
// (`movers` keeps their places): while the low x along the order never falls, the first mover past
// the plain sweep's stop is past it too, so the same pairs come in the same order. Where a low x
// is not a number the order may fall, and every later place is looked at as in the plain sweep.
template <class Low, class High, class Moves, class Visit>
void sweepPairs(const std::vector<std::size_t>& order, const Low& low, const High& high, const Moves& moves,
                const Visit& visit, std::vector<std::size_t>& movers) {
    const std::size_t n = order.size();
    bool rising = true;
    movers.clear();
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isnan(low(order[i]))) rising = false;
        if (moves(order[i])) movers.push_back(i);
    }
    std::size_t nextMover = 0;  // the first of `movers` past place i
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t x = order[i];
        const float reach = high(x);
        const bool xMoves = moves(x);
        while (nextMover < movers.size() && movers[nextMover] <= i) ++nextMover;
        if (xMoves || !rising) {
            for (std::size_t j = i + 1; j < n; ++j) {
                const std::size_t y = order[j];
                if (low(y) > reach) break;
                if (xMoves || moves(y)) visit(x, y);
            }
            continue;
        }
        for (std::size_t m = nextMover; m < movers.size(); ++m) {
            const std::size_t y = order[movers[m]];
            if (low(y) > reach) break;
            visit(x, y);
        }
    }
}

}  // namespace engine::physics_sweep
