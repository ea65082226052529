/*
 * Prepares a population for the permutation crossovers. `bounds` finds the smallest and largest
 * value. `permChrom` converts the matrix to int32. When the value range exceeds two slots per gene
 * plus 65536, it replaces every gene with its rank among the matrix's distinct values. It then
 * checks each row for a repeated value using a table sized to the range the routines will read.
 * `unrank` maps the ranks a routine wrote back to the original values, using the `distinct` list
 * of the same `PermChrom`.
 */
#include "crossover/blendperm.hpp"

#include <algorithm>
#include <utility>

#include "common/permcheck.hpp"

namespace vemdar::blend {

namespace {
// A range wider than this many slots per gene (plus a fixed allowance) is
// ranked instead of tabled.
constexpr uint64_t kSlotsPerGene = 2;
// Example: 100 genes give a threshold of 2 * 100 + 65536 = 65736, so a range of 100000 values is
// ranked, while one of 60000 is tabled.
constexpr uint64_t kSlotAllowance = 65536;
// The smallest and largest value as numpy.min and numpy.max give them,
// found in one pass when the matrix is already a non-empty C-contiguous
// int32 array.
std::pair<int32_t, int32_t> bounds(py::handle chrom) {
    // The single-pass scan applies only to exact int32 arrays with elements; every other input
    // goes through NumPy, which also raises its own errors for empty or NaN input.
    if (isExact<int32_t>(chrom)) {
        auto a = py::reinterpret_borrow<py::array>(chrom);
        if (a.size() > 0) {
            const int32_t* x = static_cast<const int32_t*>(a.data());
            const size_t n = static_cast<size_t>(a.size());
            int32_t lo = x[0], hi = x[0];
            for (size_t i = 1; i < n; ++i) {
                lo = std::min(lo, x[i]);
                hi = std::max(hi, x[i]);
            }
            return {lo, hi};
        }
    }
    // Min is taken before max, so an error from numpy.min surfaces first.
    const int32_t lb = int32Arg(numpy().attr("min")(chrom));
    const int32_t ub = int32Arg(numpy().attr("max")(chrom));
    return {lb, ub};
}
}  // namespace

PermChrom permChrom(py::handle chrom, const ChromDims& s, const Err& fail) {
    const auto [lb, ub] = bounds(chrom);
    PermChrom c;
    c.genes = source<int32_t>(chrom, s);
    c.converted = c.genes.keep;
    c.values = c.genes.data;
    c.lb = lb;
    c.range = static_cast<size_t>(perm::rangeSize(lb, ub));
    const size_t count = c.genes.size;
    // Comparing in uint64 keeps the product and sum from overflowing for large gene counts.
    if (perm::rangeSize(lb, ub) > kSlotsPerGene * count + kSlotAllowance) {
        c.distinct.assign(c.genes.data, c.genes.data + count);
        std::sort(c.distinct.begin(), c.distinct.end());
        // Sorted and deduplicated, so the ranks are dense, from 0 to distinct.size() - 1.
        c.distinct.erase(std::unique(c.distinct.begin(), c.distinct.end()), c.distinct.end());
        c.ranks.resize(count);
        // Every gene is in distinct, so lower_bound finds it exactly; a row of 7 and 2147483647
        // gets ranks 0 and 1.
        for (size_t i = 0; i < count; ++i)
            c.ranks[i] = static_cast<int32_t>(
                std::lower_bound(c.distinct.begin(), c.distinct.end(), c.genes.data[i]) - c.distinct.begin());
        // From here the routines read ranks starting at 0, over a range equal to the number of
        // distinct values.
        c.values = c.ranks.data();
        c.lb = 0;
        c.range = c.distinct.size();
    }
    // The upper bound is computed in 64 bits so that lb + range - 1 cannot overflow near the ends
    // of int32.
    perm::ValueTable seen(c.lb, static_cast<int32_t>(static_cast<int64_t>(c.lb) + static_cast<int64_t>(c.range) - 1));
    if (!seen.distinctRows(c.values, static_cast<size_t>(s.nind), static_cast<size_t>(s.lind))) fail(msg::kChromosome);
    return c;
}

void unrank(const PermChrom& c, int32_t* dst, size_t n) {
    // An empty ranks vector means the tabled form, where dst already holds values.
    if (c.ranks.empty()) return;
    for (size_t i = 0; i < n; ++i) dst[i] = c.distinct[static_cast<size_t>(dst[i])];
}

}  // namespace vemdar::blend
