// The part of the pairing frame that only the permutation crossovers
// (matchweave, orderweave) share: the bounds of the matrix, its int32 form,
// the permutation check and the value tables of their gene rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/pyargs.hpp"
#include "crossover/blendframe.hpp"

namespace vemdar::blend {

// A permutation population as the routines read it.  The gene rules only
// ask whether two genes are equal and where a value stands, so when the
// values spread over a range much wider than the matrix the routines work
// on ranks among the matrix's distinct values instead, and `unrank` turns
// the result back: tables then follow the size of the matrix, not of the
// range (a row of 0 and 2^31 - 1 needs two slots, not 2^31).
struct PermChrom {
    py::object converted;   // OldChrom as C-contiguous int32: what an early return gives back
    ReadBuf<int32_t> genes;  // its buffer
    const int32_t* values;   // what the routines read: the genes or their ranks
    int32_t lb;              // the smallest value the routines see
    size_t range;            // values lie in lb .. lb + range - 1
    std::vector<int32_t> ranks;     // ranked form only
    std::vector<int32_t> distinct;  // ranked form only: rank -> value
};

// Lb = int(numpy.min(OldChrom)), then Ub = int(numpy.max(OldChrom)), each a
// 32-bit int (NumPy's error for an empty matrix, ValueError for NaN,
// OverflowError beyond 32 bits); the conversion to C-contiguous int32
// (floats cut toward zero); the permutation check, raising
// msg::kChromosome when a row holds a value twice.  Everything is
// allocated here, before any seed is drawn.
PermChrom permChrom(py::handle chrom, const ChromDims& s, const Err& fail);

// The values for the ranks that a routine wrote into dst[0 .. n-1] (nothing
// to do unless the population was ranked).
void unrank(const PermChrom& c, int32_t* dst, size_t n);

// Slot of value v in a value table of a population whose smallest value is
// lb: v - lb, exact over the whole int32 range.
inline size_t slot(int32_t v, int32_t lb) {
    return static_cast<size_t>(static_cast<uint32_t>(v) - static_cast<uint32_t>(lb));
}

// A value table: for each value of the range, the position that holds it,
// or -1.  Allocated whole before the seed draw (MemoryError then), reused
// by every pair: a rule clears the slots it used.
using PositionTable = std::vector<int32_t>;
inline PositionTable positionTable(const PermChrom& c) { return PositionTable(c.range, -1); }

// The early return of both crossovers: one row, or fewer than two genes
// with both children kept.
inline bool keepsPopulation(const ChromDims& s, const HalfN& half) {
    return s.nind < 2 || (s.lind < 2 && half.mode == Mode::Both);
}

// The call of a permutation member from the sizes on: the sizes, the
// matrix in its int32 form, Half_N and the early return; `probability()`
// then checks the crossover probability and gives it as a double; the
// member's scratch (allocated before the seed), the seed, NewChrom, one
// routine, and the values back for the ranks it wrote:
//   paired(values, nind, lind, lb, scratch, dst, both, pc, seed, perPair), or
//   global(values, nind, lind, lb, scratch, dst, num, seed, perOffspring).
template <class Scratch, class Probability, class Paired, class Global>
py::object crossPermutation(py::handle OldChrom, py::handle Half_N, bool parallel, const Err& fail,
                            Probability&& probability, Paired&& paired, Global&& global) {
    const ChromDims s = chromDims(OldChrom);
    PermChrom chrom = permChrom(OldChrom, s, fail);
    const HalfN half = halfNArg(Half_N, fail);
    if (keepsPopulation(s, half)) return chrom.converted;
    const double pc = probability();
    const size_t nind = static_cast<size_t>(s.nind), lind = static_cast<size_t>(s.lind);
    Scratch scratch(chrom, lind);
    const int32_t seed = drawSeed();
    py::array result = newChrom<int32_t>(half, s);
    int32_t* dst = out<int32_t>(result);
    const size_t rows = resultRows(half, s.nind);
    if (half.mode == Mode::Global)
        global(chrom.values, nind, lind, chrom.lb, scratch, dst, rows, seed, parallel);
    else
        paired(chrom.values, nind, lind, chrom.lb, scratch, dst, half.mode == Mode::Both, pc, seed, parallel);
    unrank(chrom, dst, rows * lind);
    return result;
}

}  // namespace vemdar::blend
