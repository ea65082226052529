// The frame shared by the selection operators: reading `FitnV_N` (a fitness
// column or a count of equally fit individuals), the `Nsel` and `Parallel`
// checks, the share-or-count rule of the dispatchers, and the small numeric
// pieces that several selection routines repeat.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "common/crand.hpp"
#include "common/pyargs.hpp"

namespace vemdar::pick {

// ------------------------------------------------------------ numeric part

// The first position whose running sum reaches x.  A value that no sum
// reaches (NaN, infinities, a negative total, rounding at the end of the
// wheel) takes the last position, so no pick is ever left unset.  n >= 1.
inline size_t firstReaching(const double* cum, size_t n, double x) {
    for (size_t j = 0; j < n; ++j)
        if (cum[j] >= x) return j;
    return n - 1;
}

// Whether every running sum is finite and none is below the one before it.
// Then "cum[j] >= x" is false up to some position and true from there on,
// for any x, so a bisection or a forward walk finds what firstReaching finds.
bool isMonotone(const double* cum, size_t n);

// firstReaching over monotone sums (isMonotone), by bisection.
inline size_t firstReachingSorted(const double* cum, size_t n, double x) {
    if (std::isnan(x)) return n - 1;  // reaches nothing, as in the scan
    // Branch-free lower bound: the answer stays in [base, base + len].
    const double* base = cum;
    for (size_t len = n; len > 1;) {
        const size_t half = len / 2;
        base = base[half - 1] < x ? base + half : base;
        len -= half;
    }
    const size_t j = static_cast<size_t>(base - cum) + (*base < x ? 1 : 0);
    return j == n ? n - 1 : j;
}

// firstReachingSorted for count <= kBatch values at once: the bisections run
// side by side, so the reads of one step overlap in memory.
inline constexpr size_t kBatch = 32;
void firstReachingBatch(const double* cum, size_t n, const double* x, size_t count, int32_t* result);

// Positions reached by the pointers of a comb, over monotone sums: one
// forward walk shared by all of them.  Each call continues from where the
// previous one stopped; a value below the previous one (a comb over a
// negative total steps down) starts over by bisection.
class ForwardReach {
public:
    ForwardReach(const double* cum, size_t n) : cum_(cum), n_(n) {}

    size_t operator()(double x) {
        if (std::isnan(x)) return n_ - 1;
        if (x < last_) {
            const size_t k = firstReachingSorted(cum_, n_, x);
            j_ = cum_[k] < x ? n_ : k;
        }
        last_ = x;
        while (j_ < n_ && cum_[j_] < x) ++j_;
        return j_ == n_ ? n_ - 1 : j_;
    }

private:
    const double* cum_;
    size_t n_;
    size_t j_ = 0;
    double last_ = -HUGE_VAL;
};

// ------------------------------------------------------------- Python part

// The texts that the selection operators raise under their own module names
// (the usual Parallel text comes first where an operator checks Parallel).
namespace msg {
// `FitnV_N`: an integer of 0 or less, an array that is not n x 1, anything
// else (the operators that word this one their own way pass their own).
inline constexpr const char* kFitnVNonPositive =
    "When FitnV_N is not a Numpy ndarray, it must be an integer that bigger than 0. "
    "(当输入参数FitnV_N不为n行1列的Numpy ndarray类型矩阵时，它必须是一个正整数。)";
inline constexpr const char* kFitnVShape =
    "FitnV_N must be a n*1 Numpy ndarray when it is not an integer. "
    "(当输入参数FitnV_N不为正整数时，它必须是n行1列的Numpy ndarray类型矩阵。)";
inline constexpr const char* kFitnVKind =
    "FitnV_N must be a n*1 Numpy ndarray or an integer that bigger than 0. "
    "(输入参数FitnV_N必须是n行1列的Numpy ndarray类型矩阵或者是一个正整数。)";
// A column without rows, for the operators that need at least one individual.
inline constexpr const char* kNoRows =
    "FitnV_N must be a n*1 (n > 0) Numpy ndarray when it is not an integer. "
    "(当输入参数FitnV_N不为正整数时，它必须是n行1列的Numpy ndarray类型矩阵，n必须大于0。)";
inline constexpr const char* kNsel =
    "Nsel must be an integer and be or bigger than 1. (要选择的个体数Nsel必须是int类型而且要不小于1。)";
// The share-or-count rule of the dispatchers.
inline constexpr const char* kNSelShare = "NSel must be bigger than 0. (待选择的个体数NSel必须不小于0。)";
}  // namespace msg

// The three `FitnV_N` texts that individualsArg raises, in its check order:
// an integer of 0 or less, an array that is not n x 1, anything else.
struct FitnVMessages {
    const char* nonPositive;
    const char* shape;
    const char* kind;
};
inline constexpr FitnVMessages kFitnV{msg::kFitnVNonPositive, msg::kFitnVShape, msg::kFitnVKind};

enum class Rows { any, atLeastOne };

// `FitnV_N` read as a count: `array` is the caller's n x 1 array (None for
// an integer) and `n` the number of individuals as an exact Python int
// (True becomes 1).  With Rows::atLeastOne an array without rows raises
// msg::kNoRows.
struct Individuals {
    py::object array;
    py::int_ n;
};
Individuals individualsArg(py::handle FitnV_N, const Err& fail, Rows rows, const FitnVMessages& texts = kFitnV);

// `FitnV_N` as a fitness column: the caller's array itself, or a new float64
// column of ones for an integer.
py::object fitnessArg(py::handle FitnV_N, const Err& fail, Rows rows);

// `Nsel` must be an int (bool included) of at least 1 (else msg::kNsel);
// returns it as an exact Python int.
py::int_ nselArg(py::handle Nsel, const Err& fail);

// An integer-like object as an exact Python int (True becomes 1), as NumPy's
// size arguments need.
py::int_ exactInt(py::handle v);

// A new uninitialised one-dimensional int32 vector of n entries.
py::array indexVector(py::handle n);

// What the operators with the whole frame have read once their checks
// (Parallel, FitnV_N, Nsel) have passed; a column without rows is refused.
struct Frame {
    bool parallel;
    py::object fitnV;
    py::int_ nind;
    py::int_ nsel;
};
Frame frame(py::handle FitnV_N, py::handle Nsel, py::handle Parallel, const Err& fail);

// A routine over running sums: (cum, result, Nind, Nsel, seed, perPick).
using CumulativeRoutine = void (*)(const double* cum, int32_t* result, size_t nind, size_t nsel, int32_t seed,
                                   bool perPick);

// A whole call of an operator that picks from the running sums of the
// fitness column: frame, cumsum, seed, float64 buffer, int32 result, routine.
py::object cumulativePick(py::handle FitnV_N, py::handle Nsel, py::handle Parallel, const Err& fail,
                          CumulativeRoutine routine);

// int(numpy.ceil(x)), an integer of any size exact whatever NumPy's version.
py::int_ ceilInt(py::handle x);

// The operators of the selection dispatchers, in the order they import them.
inline const std::initializer_list<const char*> kOperators = {
    "copypick", "crownpick", "keepbout", "duelpick", "shiftpick",
    "permpick", "wheelpick", "combpick", "tour",     "blindpick",
};

// The share-or-count rule: None means `nind`; a value of 0 or less raises
// msg::kNSelShare; a value of 1 or more is a count, rounded up; anything else
// a share of `nind`, rounded up.  Returns a Python int.
py::int_ shareOrCountArg(py::handle NSel, py::handle nind, const Err& fail);

}  // namespace vemdar::pick
