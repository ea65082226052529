// The frame of the three non-dominated sorts (treelayer, seqlayer,
// purgelayer): their argument handling, the working matrix, the stop rule
// of needNum and needLevel, and the shaping of (levels, criLevel).
//
// A sort whose working matrix holds no NaN gets its levels from one
// sort-based sweep (sorting/levels.hpp): the levels of such rows are the
// same whatever the algorithm.  With NaN the dominance test is no longer
// transitive, and each module runs its own level-by-level core (the tree
// and sequential sorts on the grouping that numpy.unique gives).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/objprep.hpp"
#include "common/pyargs.hpp"

namespace vemdar::sorting {

enum class Sort {
    tree,        // treelayer
    sequential,  // seqlayer
    elimination  // purgelayer: no grouping, its own order of the limits
};

// The working matrix of a call and its limits.
struct Frame {
    ReadBuf<double> work;  // nind x m, C-contiguous float64; only read
    // CV as converted (nind rows) where the NaN-free sort ranks the
    // punished rows itself (Punishment::sort): `work` is then ObjV as
    // converted, NaN-free, unpunished.
    std::optional<ReadBuf<double>> cv;
    size_t nind = 0, m = 0;
    int32_t needNum = 0;  // already at most nind
    int32_t needLevel = 0;
};

// The frame's steps, in their order: ObjV made C-contiguous float64; with
// `maxormins` its check (obj::msg::kMaxormins) and the sign adjustment;
// the defaults of needNum and needLevel and the clamp of needNum; with CV
// its checks (obj::msg::kCVndim, kCVrows) and the punishment: in place on
// the sign adjustment; without maxormins, left to the NaN-free sort where
// it can rank the punished rows itself (Frame::cv), else on a float64 copy
// of ObjV (none where no row is infeasible); needLevel's conversion.
// Then ObjV's dimensions: fewer than two raise IndexError (its second
// dimension is read), more than two ValueError; the tree-based sort refuses
// both with ValueError.
Frame frame(py::handle ObjV, py::handle needNum, py::handle needLevel, py::handle CV, py::handle maxormins,
            const Err& fail, Sort sort);

// Where the stop rule ends a sort: levels 1 to `last` are kept, `criLevel`
// is returned.  perLevel[L - 1] is the number of individuals on level L.
struct Stop {
    int64_t last = 0;
    int64_t criLevel = 0;
};
Stop stopRule(const std::vector<size_t>& perLevel, int64_t needNum, int64_t needLevel, Sort sort);

// Whether the working matrix, punished, holds no NaN (known already where
// the sort ranks the punished rows itself).
bool withoutNaN(const Frame& f);

// The whole sort of a NaN-free working matrix: the levels of its rows by
// one sweep (rowLevels; punishedLevels where Frame::cv is set), written into
// the result and trimmed by the stop rule, and the result tuple.
py::tuple sortWithoutNaN(const Frame& f, Sort sort);

// numpy.unique of the working matrix along axis 0 with its inverse indices
// and counts: the grouping on which the level-by-level cores run.
struct Unique {
    ReadBuf<double> rows;        // u x m
    std::vector<size_t> of;      // nind
    std::vector<size_t> counts;  // u
    size_t u = 0;
};
Unique numpyUnique(const Frame& f);

// (levels, criLevel): the float64 vector of every row's level, from the
// level of its group (0, no level, becomes +inf), and criLevel as a Python
// integer.
py::tuple result(const std::vector<int64_t>& groupLevel, const std::vector<size_t>& of, int64_t criLevel);

}  // namespace vemdar::sorting
