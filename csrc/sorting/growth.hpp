// How the level sweep's per-level arrays grow (sorting/levels.cpp and the
// structures it searches, sorting/staircases.hpp and sorting/kdlevels.hpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vemdar::sorting::detail {

// Room for one more entry in v, which never holds more than `most`: the
// usual doubling while v is short, past a few thousand entries room for
// `most` at once (set aside, and taken from the system only as used), so
// that a long vector (a level's entry where every row opens a level) moves
// no more.  A short sort allocates little, and little past its other
// memory, which later allocations would have to be placed beyond.
template <class T>
void roomForOne(std::vector<T>& v, size_t most) {
    if (v.size() < v.capacity()) return;
    v.reserve(v.size() < 4096 ? 2 * v.size() + 1 : std::max(most, v.size() + 1));
}

}  // namespace vemdar::sorting::detail
