// The permutation check shared by the permutation mutation and the
// permutation crossovers: does every row hold distinct values?
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vemdar::perm {

// Number of values in lb .. ub, in 64 bits (the whole int32 range included).
inline uint64_t rangeSize(int32_t lb, int32_t ub) {
    return ub < lb ? 0 : static_cast<uint64_t>(static_cast<int64_t>(ub) - lb) + 1;
}

// One counter per value of lb .. ub.  The Python-facing layer allocates it
// before the seed draw, so a range too large for memory raises MemoryError
// before anything else happens.
class ValueTable {
public:
    ValueTable(int32_t lb, int32_t ub) : lb_(lb), seen_(static_cast<size_t>(rangeSize(lb, ub)), 0) {}

    // True when no row of the row-major nind x lind matrix holds a value
    // twice and every value lies in lb .. ub.  Only the slots a row touched
    // are cleared after it, so a wide range costs memory but not time.
    bool distinctRows(const int32_t* chrom, size_t nind, size_t lind) {
        bool ok = true;
        for (size_t i = 0; i < nind && ok; ++i) {
            const int32_t* row = chrom + i * lind;
            size_t j = 0;
            for (; j < lind; ++j) {
                const int64_t k = static_cast<int64_t>(row[j]) - lb_;
                if (k < 0 || static_cast<uint64_t>(k) >= seen_.size() || seen_[static_cast<size_t>(k)]) {
                    ok = false;
                    break;
                }
                seen_[static_cast<size_t>(k)] = 1;
            }
            for (size_t t = 0; t < j; ++t) seen_[static_cast<size_t>(static_cast<int64_t>(row[t]) - lb_)] = 0;
        }
        return ok;
    }

private:
    int64_t lb_;
    std::vector<uint8_t> seen_;
};

}  // namespace vemdar::perm
