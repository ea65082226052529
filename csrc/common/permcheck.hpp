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

// Whether a range of `range` values is checked or tabled sparsely for rows
// of `lind` genes: a table per value would be far larger than the rows.
inline bool isWide(uint64_t range, size_t lind) { return range > 4 * static_cast<uint64_t>(lind) + 65536; }

// One counter per value of lb .. ub.  The Python-facing layer allocates it
// before the seed draw, so a range too large for memory raises MemoryError
// before anything else happens.
class ValueTable {
public:
    ValueTable(int32_t lb, int32_t ub) : lb_(lb), ub_(ub), seen_(static_cast<size_t>(rangeSize(lb, ub)), 0) {}

    // The same check for rows of `lind` genes: a range much wider than a row
    // (isWide) is checked by sorting a copy of each row instead, so the
    // scratch follows the row length, not the range (the int32 extremes
    // need no 4 GiB table).
    ValueTable(int32_t lb, int32_t ub, size_t lind) : lb_(lb), ub_(ub), sparse_(isWide(rangeSize(lb, ub), lind)) {
        if (sparse_)
            row_.resize(lind);
        else
            seen_.assign(static_cast<size_t>(rangeSize(lb, ub)), 0);
    }

    // True when no row of the row-major nind x lind matrix holds a value
    // twice and every value lies in lb .. ub.
    bool distinctRows(const int32_t* chrom, size_t nind, size_t lind) {
        return sparse_ ? sortedRows(chrom, nind, lind) : tabledRows(chrom, nind, lind);
    }

private:
    // Rows are told apart by a stamp (1 .. 255) written into the slots they
    // touch, and the table is swept once every 255 rows; a range much wider
    // than 255 rows' genes instead clears the slots each row touched, so it
    // costs memory but not time.
    bool tabledRows(const int32_t* chrom, size_t nind, size_t lind) {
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

    void sweep() {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 0;
    }

    // Needs the scratch of the three-argument constructor (row_ of lind).
    bool sortedRows(const int32_t* chrom, size_t nind, size_t lind) {
        for (size_t i = 0; i < nind; ++i) {
            const int32_t* row = chrom + i * lind;
            for (size_t j = 0; j < lind; ++j) {
                if (row[j] < lb_ || row[j] > ub_) return false;
                row_[j] = row[j];
            }
            std::sort(row_.begin(), row_.begin() + static_cast<std::ptrdiff_t>(lind));
            if (std::adjacent_find(row_.begin(), row_.begin() + static_cast<std::ptrdiff_t>(lind)) !=
                row_.begin() + static_cast<std::ptrdiff_t>(lind))
                return false;
        }
        return true;
    }

    int64_t lb_;
    int64_t ub_;
    bool sparse_ = false;
    std::vector<uint8_t> seen_;
    uint8_t stamp_ = 0;  // the last stamp written; 0: the table is clear
    std::vector<int32_t> row_;
};

}  // namespace vemdar::perm
