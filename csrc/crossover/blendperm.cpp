#include "crossover/blendperm.hpp"

#include <algorithm>

#include "common/permcheck.hpp"

namespace vemdar::blend {

namespace {
// A range wider than this many slots per gene (plus a fixed allowance) is
// ranked instead of tabled.
constexpr uint64_t kSlotsPerGene = 2;
constexpr uint64_t kSlotAllowance = 65536;
}  // namespace

PermChrom permChrom(py::handle chrom, const Sizes& s, const Err& fail) {
    const int32_t lb = int32Arg(numpy().attr("min")(chrom));
    const int32_t ub = int32Arg(numpy().attr("max")(chrom));
    PermChrom c;
    c.genes = source<int32_t>(chrom, s);
    c.converted = c.genes.keep;
    c.values = c.genes.data;
    c.lb = lb;
    c.range = static_cast<size_t>(perm::rangeSize(lb, ub));
    const size_t count = c.genes.size;
    if (perm::rangeSize(lb, ub) > kSlotsPerGene * count + kSlotAllowance) {
        c.distinct.assign(c.genes.data, c.genes.data + count);
        std::sort(c.distinct.begin(), c.distinct.end());
        c.distinct.erase(std::unique(c.distinct.begin(), c.distinct.end()), c.distinct.end());
        c.ranks.resize(count);
        for (size_t i = 0; i < count; ++i)
            c.ranks[i] = static_cast<int32_t>(
                std::lower_bound(c.distinct.begin(), c.distinct.end(), c.genes.data[i]) - c.distinct.begin());
        c.values = c.ranks.data();
        c.lb = 0;
        c.range = c.distinct.size();
    }
    perm::ValueTable seen(c.lb, static_cast<int32_t>(static_cast<int64_t>(c.lb) + static_cast<int64_t>(c.range) - 1));
    if (!seen.distinctRows(c.values, static_cast<size_t>(s.nind), static_cast<size_t>(s.lind))) fail(msg::kChromosome);
    return c;
}

void unrank(const PermChrom& c, int32_t* dst, size_t n) {
    if (c.ranks.empty()) return;
    for (size_t i = 0; i < n; ++i) dst[i] = c.distinct[static_cast<size_t>(dst[i])];
}

}  // namespace vemdar::blend
