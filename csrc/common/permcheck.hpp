// The permutation check shared by the permutation mutation and the
// permutation crossovers: does every row hold distinct values?
#pragma once

#include <algorithm>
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
    // twice and every value lies in lb .. ub.  Rows are told apart by a
    // stamp (1 .. 255) written into the slots they touch, and the table is
    // swept once every 255 rows; a range much wider than 255 rows' genes
    // instead clears the slots each row touched, so it costs memory but not
    // time.
    bool distinctRows(const int32_t* chrom, size_t nind, size_t lind) {
        // Locals, not members: a byte store may alias a member, which would
        // make every load of one wait for the store before it.
        uint8_t* seen = seen_.data();
        const uint64_t size = seen_.size();
        const int64_t lb = lb_;
        const bool stamped = size <= 255 * static_cast<uint64_t>(lind);
        if (!stamped && stamp_ != 0) sweep();
        for (size_t i = 0; i < nind; ++i) {
            const int32_t* row = chrom + i * lind;
            uint8_t stamp = 1;
            if (stamped) {
                if (stamp_ == 255) sweep();
                stamp = ++stamp_;
            }
            size_t j = 0;
            for (; j < lind; ++j) {
                // A value below lb wraps to a slot beyond the table.
                const uint64_t k = static_cast<uint64_t>(static_cast<int64_t>(row[j]) - lb);
                if (k >= size || seen[k] == stamp) break;
                seen[k] = stamp;
            }
            if (!stamped)
                for (size_t t = 0; t < j; ++t) seen[static_cast<int64_t>(row[t]) - lb] = 0;
            if (j < lind) return false;
        }
        return true;
    }

private:
    void sweep() {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 0;
    }

    int64_t lb_;
    std::vector<uint8_t> seen_;
    uint8_t stamp_ = 0;  // the last stamp written; 0: the table is clear
};

}  // namespace vemdar::perm
