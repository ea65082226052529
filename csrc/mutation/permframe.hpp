// Frame of the rearranging mutations (segment move, swap, inversion) and the
// argument helpers that the bit-flip and value-replacing mutations share
// with them: encodings, the population's shape, the FieldDR checks, the
// probability arguments, and the one body that converts a population, runs
// an integer or a real-integer routine and applies the int32 result rule.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "common/crand.hpp"
#include "common/pyargs.hpp"
#include "mutation/realframe.hpp"

namespace vemdar::permjolt {

namespace msg {
inline constexpr const char* kEncoding = "Encoding must be RI, BG or P. (染色体编码必须是RI, BG 或P。)";
inline constexpr const char* kPmType = "The type of Pm must be int or float. (变异概率Pm必须是float或int类型。)";
inline constexpr const char* kPmRange = "Pm must be in [0, 1]. (变异概率Pm必须在[0, 1]之间。)";
}  // namespace msg

// The texts of the three FieldDR checks.
struct FieldMessages {
    const char* type;
    const char* rows;
    const char* cols;
};

namespace msg {
inline constexpr FieldMessages kFieldDR{
    "FieldDR must be an array. (译码矩阵FieldDR必须是Numpy ndarray类型矩阵。)",
    "FieldDR must be a matrix with 3 rows. (译码矩阵必须有3行。)",
    "FieldDR and OldChrom disagree. (译码矩阵的列数必须等于种群的列数。)",
};
}  // namespace msg

enum class Encoding { RI, BG, P };

// "RI", then "BG", then "P", each by Python's equality; anything else (a
// value that is not a string included) raises `msg`.
Encoding encodingArg(py::handle v, const Err& fail, const char* msg);

// How the shape of FieldDR is read: unpacked into two entries (ValueError
// unless it has exactly two), or its entries 0 and 1 read (IndexError for
// one entry).  Both are read before either is tested.
enum class FieldShape { Unpack, Index };

// FieldDR must be an ndarray (subclasses included) of 3 rows and `lind`
// columns.
void checkFieldDR(py::handle FieldDR, int32_t lind, const Err& fail, const FieldMessages& m, FieldShape how);

// A Python int already found positive, as a count of at most `top`: a
// larger value, beyond 64 bits included, gives `top`.
size_t countAtMost(py::handle v, size_t top);

// A probability argument: None gives `whenNone`; not a number raises
// `typeMsg`; a number outside [0, 1] raises `rangeMsg`; NaN passes.
double probabilityArg(py::handle v, double whenNone, const Err& fail, const char* typeMsg, const char* rangeMsg);

// The population as a C-contiguous matrix of exactly T, converted as NumPy's
// cast does (floats truncate toward zero); its shape is checked against
// `d`, so an object whose `shape` misstates its data raises ValueError.
ReadBuf<int32_t> intPopulation(py::handle OldChrom, ChromDims d);
ReadBuf<double> realPopulation(py::handle OldChrom, ChromDims d);

// The first steps of a rearranging mutation, in their order: Parallel,
// Encoding, the population's shape, then FieldDR unless "BG".  A population
// of fewer than two genes stops the call after its shape is read (no
// value: the operator returns OldChrom itself).
struct RearrangeTexts {
    const char* parallel;
    const char* encoding;
    const FieldMessages& field;
    FieldShape fieldShape;
};
struct Rearrange {
    bool parallel;
    Encoding enc;
    ChromDims dims;
};
std::optional<Rearrange> rearrangeArgs(py::handle encoding, py::handle OldChrom, py::handle FieldDR,
                                       py::handle Parallel, const Err& fail, const RearrangeTexts& texts);

// The converting body shared by the rearranging mutations, after their
// checks and seed draw.  "RI": ints is skipped, reals(src, dst, lb, ub,
// varTypes) writes every element of a new float64 matrix, and the int32
// result rule applies (mutation::real::typedResult).  "BG" and "P":
// ints(src, dst) writes every element of a new int32 matrix.
template <class Ints, class Reals>
py::object rearrange(py::handle OldChrom, py::handle FieldDR, const Rearrange& call, Ints&& ints, Reals&& reals) {
    const ChromDims d = call.dims;
    if (call.enc == Encoding::RI) {
        ReadBuf<double> src = realPopulation(OldChrom, d);
        py::array NewChrom = empty2<double>(py::int_(d.nind), py::int_(d.lind));
        mutation::real::Bounds b = mutation::real::fieldRows(FieldDR, static_cast<size_t>(d.lind));
        reals(src.data, out<double>(NewChrom), b.lbs.data, b.ubs.data, b.varTypes.data);
        return mutation::real::typedResult(NewChrom, b.varTypes.data, b.varTypes.size);
    }
    ReadBuf<int32_t> src = intPopulation(OldChrom, d);
    py::array NewChrom = empty2<int32_t>(py::int_(d.nind), py::int_(d.lind));
    ints(src.data, out<int32_t>(NewChrom));
    return std::move(NewChrom);
}

// The rest of the swap and the inversion mutation, after their Pm: the
// seed, then inPlace(chrom, nind, lind, seed, perRow, pm) on a copy of the
// population ("BG", "P") or reals(src, nind, lind, lb, ub, varTypes, pm,
// dst, seed, perRow) ("RI").
template <class InPlace, class Reals>
py::object rearrangeRows(py::handle OldChrom, py::handle FieldDR, const Rearrange& call, double pm, InPlace&& inPlace,
                         Reals&& reals) {
    const int32_t seed = drawSeed();
    const size_t nind = static_cast<size_t>(call.dims.nind), lind = static_cast<size_t>(call.dims.lind);
    return rearrange(
        OldChrom, FieldDR, call,
        [&](const int32_t* src, int32_t* dst) {
            std::copy_n(src, nind * lind, dst);
            inPlace(dst, nind, lind, seed, call.parallel, pm);
        },
        [&](const double* src, double* dst, double* lb, double* ub, const int32_t* varTypes) {
            reals(src, nind, lind, lb, ub, varTypes, pm, dst, seed, call.parallel);
        });
}

// The in-place routine of "BG" and "P" for the swap and the inversion: a
// row draws u, a mutated row (pm > u) its two distinct positions, and
// change(row, positions) rearranges it.
template <class Change>
void mutateRows(int32_t* chrom, size_t nind, size_t lind, int32_t seed, bool perRow, double pm, Change&& change) {
    crand::forEachSeeded(nind, seed, perRow, [&](crand::Stream& draws, size_t i) {
        if (!(pm > draws.unit())) return;
        change(chrom + i * lind, crand::distinctPair(draws, lind));
    });
}

}  // namespace vemdar::permjolt
