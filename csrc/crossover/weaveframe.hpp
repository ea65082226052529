// The Python-facing frame of the paired and differential-evolution
// crossovers: argument checks, pairing and global modes, the chromosome
// matrix and chromosome list paths, gene-segment identifiers, and the
// messages, parameterised by each module's name, texts and routines.
#pragma once

#include <cstdint>

#include "common/pyargs.hpp"
#include "crossover/messages.hpp"
#include "crossover/weavecores.hpp"

namespace vemdar::weave {

namespace msg {
using crossover::msg::kHalfN;
using crossover::msg::kRecOpt;
using crossover::msg::kXOVR;
inline constexpr const char* kEmptyList =
    "There must be one or more Chroms in OldChroms list. (OldChroms所包含的染色体矩阵个数不能为0。)";
inline constexpr const char* kGeneID =
    "GeneID must be a vector whose length is equal to the length of chromosome. "
    "(基因段标识GeneID必须是长度与染色体长度相等的向量。)";
}  // namespace msg

template <class T>
using Routine = void (*)(const T* src, T* dst, const Job& job);

// One crossover module: its reporter, default rate, the two texts that vary
// between modules, the order of its first two checks, and its routines.
struct Operator {
    Err fail;
    double defaultRate;
    const char* rateMessage;      // msg::kXOVR or msg::kRecOpt
    const char* parallelMessage;  // vemdar::kParallelSpaced or vemdar::kParallelMessage
    bool parallelFirst;           // Parallel checked before the rate
    // A matrix without genes but with two or more rows is returned as its
    // empty result without running a routine (the run-based operators,
    // whose routines draw gene positions modulo the gene count).
    bool skipGeneless;
    Routine<double> real;
    Routine<int32_t> whole;
};

// A whole call: checks, the seed, then the chromosome list or the matrix.
py::object cross(const Operator& op, py::handle OldChrom, py::handle rate, py::handle Half_N, py::handle GeneID,
                 py::handle Parallel);

}  // namespace vemdar::weave
