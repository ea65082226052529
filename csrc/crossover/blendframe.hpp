// The pairing frame of the real-valued and permutation crossovers
// (trackblend, midblend, normblend, spreadblend, matchweave, orderweave):
// the argument steps the members share and the skeleton of their numeric
// routines -- the pair loop of the pairing modes, the offspring loop of the
// global mode, their seeding.  A member supplies its gene rule only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/crand.hpp"
#include "common/pyargs.hpp"
#include "crossover/messages.hpp"

namespace vemdar::blend {

// Texts several members share.
namespace msg {
using crossover::msg::kHalfN;
using crossover::msg::kRecOpt;
using crossover::msg::kXOVR;
inline constexpr const char* kChromosome = "Chromosome error. (染色体不满足排列编码规则。)";
}  // namespace msg

// Pairing mode with both children, with the first children only, or the
// global mode.
enum class Mode { Both, Half, Global };

// ------------------------------------------------------------ numeric part

template <class T>
inline void copyRow(const T* from, T* to, size_t lind) {
    std::copy(from, from + lind, to);
}

// The line through two parent genes: a * (x2 - x1) + x1, in this order.
inline double lineGene(double a, double x1, double x2) { return a * (x2 - x1) + x1; }

// Every pair j = 0 .. nind/2 - 1, in order: P1 = row j, P2 = row j + nind/2.
// Seeded once when the loop starts (also with no pair), or with seed + j
// before pair j.  body(draws, j, p1, p2, c1, c2) writes child 1 to row j of
// dst and, with both children, child 2 to row j + nind/2; c2 is null when
// only first children are kept.  With both children an odd last row is
// copied after the pairs, without a draw.
template <class T, class Body>
void everyPair(const T* src, size_t nind, size_t lind, T* dst, bool both, int32_t seed, bool perPair, Body&& body) {
    const size_t h = nind / 2;
    crand::forEachSeeded(h, seed, perPair, [&](crand::Stream& draws, size_t j) {
        body(draws, j, src + j * lind, src + (j + h) * lind, dst + j * lind, both ? dst + (j + h) * lind : nullptr);
    });
    if (both && nind % 2 == 1) copyRow(src + (nind - 1) * lind, dst + (nind - 1) * lind, lind);
}

// The pair loop with its crossing test: a pair's first draw is a unit u,
// and the pair crosses when pc > u (so a NaN probability never crosses);
// cross(draws, j, p1, p2, c1, c2) then writes the children.  A pair that
// does not cross is copied and draws nothing more.
template <class T, class Cross>
void pairs(const T* src, size_t nind, size_t lind, T* dst, bool both, double pc, int32_t seed, bool perPair,
           Cross&& cross) {
    everyPair(src, nind, lind, dst, both, seed, perPair,
              [&](crand::Stream& draws, size_t j, const T* p1, const T* p2, T* c1, T* c2) {
                  if (pc > draws.unit()) {
                      cross(draws, j, p1, p2, c1, c2);
                  } else {
                      copyRow(p1, c1, lind);
                      if (c2 != nullptr) copyRow(p2, c2, lind);
                  }
              });
}

// Draws that some global routines take right after seeding and never use.
enum class Discard {
    None,
    AfterFirstSeed,  // once, after the single seeding (nothing per offspring)
    AfterEverySeed,  // after the single seeding, or after every per-offspring one
};

// The offspring loop of the global mode: make(draws, i) for i = 0 .. num-1,
// seeded once (also when num is 0) or with seed + i before offspring i.
template <class Make>
void offspring(size_t num, int32_t seed, bool perOffspring, Discard discard, Make&& make) {
    if (!perOffspring) {
        crand::Stream draws(static_cast<uint32_t>(seed));
        if (discard != Discard::None) draws.next();
        for (size_t i = 0; i < num; ++i) make(draws, i);
        return;
    }
    crand::Stream draws;
    for (size_t i = 0; i < num; ++i) {
        draws.reseed(crand::unitSeed(seed, i));
        if (discard == Discard::AfterEverySeed) draws.next();
        make(draws, i);
    }
}

// Cut positions of a two-point rule (lind >= 2): c1 = rand() % lind, c2 its
// distinct second pick; lo < hi.
struct Cuts {
    size_t lo, hi;
};
inline Cuts drawCuts(crand::Stream& draws, size_t lind) {
    const crand::Pair c = crand::distinctPair(draws, lind);
    return {std::min(c.a, c.b), std::max(c.a, c.b)};
}

// ------------------------------------------------------------- Python part

// The sizes of OldChrom are `ChromDims` (pyargs): `chromDims`, or
// `unpackedSizes`, the shape unpacked into exactly two sizes (ValueError
// otherwise).
ChromDims unpackedSizes(py::handle chrom);

// The crossover probability: None is 0.7; a value below 0, else above 1
// (compared with the integers 0 and 1), raises `text`.  A NaN passes.  The
// value is returned as it is; `toDouble` converts it later.
py::object probabilityArg(py::handle v, const Err& fail, const char* text);

// float(v) as a C double (errors pass through).
double toDouble(py::handle v);

// `Half_N`: None or a bool selects a pairing mode (True: first children
// only); a Python int (not a bool) above 0 the global mode with `count`
// offspring before the cut to Nind; anything else raises msg::kHalfN.
struct HalfN {
    Mode mode;
    py::object count;
};
HalfN halfNArg(py::handle v, const Err& fail);

// Rows of NewChrom: Nind, Nind // 2, or min(count, Nind).
size_t resultRows(const HalfN& half, int32_t nind);

// numpy.empty((rows, Lind), T) for the mode.
template <class T>
py::array newChrom(const HalfN& half, const ChromDims& s) {
    return empty2<T>(py::int_(resultRows(half, s.nind)), py::int_(s.lind));
}

// OldChrom as the routines read it: C-contiguous, of element type T, and
// exactly nind x lind (ValueError otherwise, for an object whose `shape`
// does not describe what NumPy makes of it).
template <class T>
ReadBuf<T> source(py::handle chrom, const ChromDims& s) {
    return readMatrix<T>(chrom, static_cast<size_t>(s.nind), static_cast<size_t>(s.lind));
}

// A non-negative value per gene (the scale `A` of normblend, the
// distribution index `n` of spreadblend): None is `dflt` for every gene; a
// Python float or int (subclasses and bools included) must not be below 0
// and is repeated for every gene; a NumPy array must be one-dimensional of
// Lind entries and, as C-contiguous float64, have none below 0 (NaN passes);
// any other value raises `type`.
struct GeneValueTexts {
    const char* number;   // a number below 0
    const char* ndim;     // an array of other than one dimension
    const char* length;   // an array of other than Lind entries
    const char* element;  // an entry below 0
    const char* type;     // neither number nor array
};
struct GeneValues {
    std::vector<double> own;
    ReadBuf<double> array;
    const double* data;
};
GeneValues geneValuesArg(py::handle v, double dflt, const ChromDims& s, const Err& fail, const GeneValueTexts& texts);

// The blend factors `Alpha` of the line and intermediate crossovers: None
// (drawn), a number in the closed [-0.25, 1.25] (Python float or int,
// subclasses and bools included; NaN passes), or a NumPy array of the given
// shape (one row of `rows` entries when cols < 0, else rows x cols) whose
// entries, as C-contiguous float64, lie in the half-open [-0.25, 1.25).
struct AlphaTexts {
    const char* value;     // a number outside [-0.25, 1.25]
    const char* illegal;   // an array of the wrong shape, or another type
    const char* elements;  // an array entry outside [-0.25, 1.25)
};
enum class AlphaForm { Drawn, Number, Array };
struct Alpha {
    AlphaForm form;
    double value;
    ReadBuf<double> array;
};
Alpha alphaArg(py::handle v, int32_t rows, int32_t cols, const Err& fail, const AlphaTexts& texts);

// The blend factor drawn at random: rand() * 1.5 * 2^-31 - 0.25, in
// [-0.25, 1.25).
inline double factorDraw(crand::Stream& draws) { return draws.uniform(-0.25, 1.5); }

// What the routines read of an operator-specific argument: the per-gene
// values as a pointer, the blend factors as they are.
inline const double* routineView(const GeneValues& g) { return g.data; }
inline const Alpha& routineView(const Alpha& a) { return a; }

// How a real-valued member returns early for a small population.
enum class Small {
    OneRowCopy,     // one row: OldChrom.copy(), right after the sizes
    OneRowItself,   // one row: the OldChrom argument itself, right after the sizes
    FewRowsItself,  // fewer than two rows: the argument itself, before the
                    // sizes are read (then unpacked from the shape)
};

// A real-valued member: its reporter, its Parallel and probability texts,
// and its early return.
struct RealMember {
    Err fail;
    const char* parallelText;  // vemdar::kParallelSpaced or vemdar::kParallelMessage
    const char* probText;      // msg::kXOVR or msg::kRecOpt
    Small small;
};

// The whole call of a real-valued member: Parallel, the sizes with the
// member's early return, the probability, Half_N, the member's argument
// (`arg(sizes)` checks and converts it), the probability as a double, the
// seed, OldChrom as float64, NewChrom, then one routine:
//   paired(src, nind, lind, dst, both, value, seed, pc, perPair), or
//   global(src, nind, lind, dst, num, value, seed, perOffspring),
// with `value` the routine view of the converted argument.
template <class Arg, class Paired, class Global>
py::object crossReal(const RealMember& m, py::handle OldChrom, py::handle prob, py::handle Half_N,
                     py::handle Parallel, Arg&& arg, Paired&& paired, Global&& global) {
    const bool parallel = parallelArg(Parallel, m.fail, m.parallelText);
    auto argument = [&] { return py::reinterpret_borrow<py::object>(OldChrom); };
    if (m.small == Small::FewRowsItself && truth(compare(shapeAt(OldChrom, 0), py::int_(2), Py_LT)))
        return argument();
    const ChromDims s = m.small == Small::FewRowsItself ? unpackedSizes(OldChrom) : chromDims(OldChrom);
    if (s.nind == 1) return m.small == Small::OneRowCopy ? OldChrom.attr("copy")() : argument();
    py::object p = probabilityArg(prob, m.fail, m.probText);
    const HalfN half = halfNArg(Half_N, m.fail);
    const auto value = arg(s);
    const double pc = toDouble(p);
    const int32_t seed = drawSeed();
    auto src = source<double>(OldChrom, s);
    py::array chrom = newChrom<double>(half, s);
    const size_t nind = static_cast<size_t>(s.nind), lind = static_cast<size_t>(s.lind);
    if (half.mode == Mode::Global)
        global(src.data, nind, lind, out<double>(chrom), resultRows(half, s.nind), routineView(value), seed, parallel);
    else
        paired(src.data, nind, lind, out<double>(chrom), half.mode == Mode::Both, routineView(value), seed, pc,
               parallel);
    return chrom;
}

}  // namespace vemdar::blend
