// Tournament selection with replacement, shared by the plain and the elitist
// tournament operators: one pick routine and the Python-facing body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/crand.hpp"
#include "common/pyargs.hpp"

namespace vemdar::tournament {

// ------------------------------------------------------------ numeric part

// One tournament of `tour` draws below nind; a challenger wins only when it
// is strictly fitter, so ties keep the earlier draw and a NaN neither wins
// nor gets displaced.  A size below 2 is a single draw.
inline size_t pickOne(crand::Stream& draws, const double* fitnV, size_t nind, int32_t tour) {
    size_t winner = draws.below(nind);
    for (int32_t t = 1; t < tour; ++t) {
        const size_t challenger = draws.below(nind);
        if (fitnV[challenger] > fitnV[winner]) winner = challenger;
    }
    return winner;
}

// Picks 0 .. nsel-1 into result, seeded once or with seed + i per pick.
inline void picks(const double* fitnV, int32_t* result, size_t nind, size_t nsel, int32_t tour, int32_t seed,
                  bool perPick) {
    crand::forEachSeeded(nsel, seed, perPick, [&](crand::Stream& draws, size_t i) {
        result[i] = static_cast<int32_t>(pickOne(draws, fitnV, nind, tour));
    });
}

// ------------------------------------------------------------- Python part

using Routine = void (*)(const double* fitnV, int32_t* result, size_t nind, size_t nsel, int32_t tour, int32_t seed,
                         bool perPick);

// A whole call: the selection frame (a column without rows refused), the
// tournament size (None is 2, int() of it, above Nind becomes 2), the int32
// result allocated before the seed draw, the float64 column, the routine.
py::object call(py::handle FitnV_N, py::handle Nsel, py::handle Tour, py::handle Parallel, const Err& fail,
                Routine routine);

// The help text: `head` (title, 描述 and 语法, ending with a newline), then
// the arguments and the result that both tournament operators share.
std::string helpText(const char* head);

}  // namespace vemdar::tournament
