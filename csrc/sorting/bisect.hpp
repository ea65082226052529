// The branch-free binary search of the two-objective levels
// (sorting/least.hpp) and the staircases (sorting/staircases.hpp).
#pragma once

#include <cstddef>

namespace vemdar::sorting::detail {

// The last of the n entries from v (n at least 1), in ascending key(), whose
// key is not above y, where v[0] is the floor: taken as not above any y, and
// never read.  Each caller gives the search a floor: an entry of its own
// before the values searched, or a first value known not to be above y.
// Which way each halving goes is a conditional move, not a branch, so the
// search costs no misprediction however the keys fall.
template <class T, class Key>
const T* lastNotAbove(const T* v, size_t n, double y, Key key) {
    while (n > 1) {
        const size_t half = n / 2;
        v = key(v[half]) <= y ? v + half : v;
        n -= half;
    }
    return v;
}

}  // namespace vemdar::sorting::detail
