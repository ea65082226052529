// Grouping of positions by 64-bit keys: the runs of positions whose keys
// are equal, in ascending order of the keys, the order within a run left
// open.  Serves the rank-based fitness (tie groups of a column), the
// non-dominated sorts (rows in order of their first objective) and the
// crowding distance (its stable orders).
//
// The work is done on 8-byte items, 32 bits of the key (the highest in which
// the keys differ, or those below a bucket's) beside a 32-bit position.  Up
// to a cache's worth of positions (kInCache) the items are one bucket,
// sorted a byte at a time, least significant first (lsdSort), from a few
// hundred on, and most significant digit first (msdSort) below that.  Past
// that the work is laid out for large inputs: one pass scatters the items
// into buckets by the highest bits in which the keys differ, and msdSort
// then sorts every bucket while it sits in the cache.  Besides the items (8
// bytes per position) only a bucket-sized scratch and a group's positions
// are held; buckets too large for the cache are split in place.  When the 32 bits an item keeps do not decide, a run
// of equal items is made again from the low 32 bits of its whole keys and
// sorted the same way.
//
// key(i) is evaluated a few times per position and must give the same
// value every time.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace vemdar::keysort {

// An unsigned integer that orders like NumPy sorts doubles: -0.0 and 0.0
// alike, every NaN after every number and all NaN alike.
inline uint64_t orderBits(double v) {
    if (std::isnan(v)) return UINT64_MAX;
    v += 0.0;
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return (b >> 63) != 0 ? ~b : b | (uint64_t{1} << 63);
}

namespace detail {

// The number of bits that v needs (0 for 0).
inline unsigned bitWidth(uint64_t v) {
    unsigned w = 0;
    for (unsigned s = 32; s > 0; s >>= 1) {
        if ((v >> s) != 0) {
            v >>= s;
            w += s;
        }
    }
    return w + static_cast<unsigned>(v);
}

constexpr size_t kLeaf = 16;                    // insertion sort up to this many items
constexpr unsigned kDigit = 8;                  // widest digit within a bucket (1 KiB of counts)
constexpr size_t kInCache = size_t{1} << 15;    // items sorted through the scratch
constexpr uint64_t kPosition = 0xFFFFFFFFu;     // the position half of an item

inline void insertionSort(uint64_t* a, size_t n) {
    for (size_t i = 1; i < n; ++i) {
        const uint64_t e = a[i];
        size_t j = i;
        for (; j > 0 && a[j - 1] > e; --j) a[j] = a[j - 1];
        a[j] = e;
    }
}

// Sorts a[0, n) by the high halves of the items (equal halves in any
// order), most significant digit first, down to insertion-sorted leaves.
// `tmp` holds min(n, kInCache) items.  Each step splits by the highest
// digit in which the halves differ, its width fitted to n: through tmp
// while n fits the cache, in place (cycles of swaps) above that.
inline void msdSort(uint64_t* a, size_t n, uint64_t* tmp) {
    if (n <= kLeaf) {
        insertionSort(a, n);
        return;
    }
    uint64_t diff = 0;
    for (size_t i = 1; i < n; ++i) diff |= a[i] ^ a[0];
    const unsigned top = bitWidth(diff >> 32);
    if (top == 0) return;
    // The digit is fitted to n: bitWidth(n) - 2 bits leave two to four
    // items per bin, so clearing and summing the counts costs no more than
    // moving the items, and almost every bin comes out at most kLeaf items
    // long, finished by insertion sort.  At least 3 bits (n is above kLeaf
    // here), at most kDigit.
    const unsigned fit = std::max(3u, bitWidth(n) - 2);
    const unsigned w = std::min({kDigit, fit, top});
    const unsigned shift = 32 + top - w;
    const size_t bins = size_t{1} << w;
    const uint64_t mask = bins - 1;
    auto digit = [shift, mask](uint64_t e) { return static_cast<size_t>((e >> shift) & mask); };

    if (n <= kInCache) {
        // end[d]: counts, then starts, then (after the scatter) ends.
        uint32_t end[(size_t{1} << kDigit) + 1];
        std::fill(end, end + bins, 0u);
        for (size_t i = 0; i < n; ++i) ++end[digit(a[i])];
        uint32_t sum = 0;
        for (size_t d = 0; d < bins; ++d) {
            const uint32_t c = end[d];
            end[d] = sum;
            sum += c;
        }
        for (size_t i = 0; i < n; ++i) tmp[end[digit(a[i])]++] = a[i];
        std::copy(tmp, tmp + n, a);
        size_t start = 0;
        for (size_t d = 0; d < bins; ++d) {
            msdSort(a + start, end[d] - start, tmp);
            start = end[d];
        }
        return;
    }
    std::vector<size_t> head(bins + 1, 0), tail(bins);
    for (size_t i = 0; i < n; ++i) ++head[digit(a[i]) + 1];
    for (size_t d = 0; d < bins; ++d) {
        head[d + 1] += head[d];
        tail[d] = head[d + 1];
    }
    const std::vector<size_t> start(head);
    for (size_t d = 0; d < bins; ++d) {
        while (head[d] < tail[d]) {
            uint64_t e = a[head[d]];
            for (size_t k = digit(e); k != d; k = digit(e)) std::swap(e, a[head[k]++]);
            a[head[d]++] = e;
        }
    }
    for (size_t d = 0; d < bins; ++d) msdSort(a + start[d], start[d + 1] - start[d], tmp);
}

// How many of a radix sort's items hold each value of each of the four
// bytes of their high halves.
struct ByteCounts {
    uint32_t count[4][256] = {};
    void add(uint64_t e) {
        ++count[0][(e >> 32) & 255];
        ++count[1][(e >> 40) & 255];
        ++count[2][(e >> 48) & 255];
        ++count[3][e >> 56];
    }
};

// Sorts a[0, n) by the high halves of the items, stably, through tmp (n
// items): least significant digit first, a byte at a time, scattering each
// byte in which the halves differ (`differ`, the bits in which they do) by
// its counts.  No comparison decides anything, so no branch depends on the
// data; the fixed cost of the counts pays off from a few hundred items on.
inline void lsdSort(uint64_t* a, size_t n, uint64_t* tmp, ByteCounts& counts, uint32_t differ) {
    uint64_t* from = a;
    uint64_t* to = tmp;
    for (unsigned b = 0; b < 4; ++b) {
        if (((differ >> (8 * b)) & 255) == 0) continue;
        const unsigned shift = 32 + 8 * b;
        uint32_t* start = counts.count[b];
        uint32_t sum = 0;
        for (size_t d = 0; d < 256; ++d) {
            const uint32_t c = start[d];
            start[d] = sum;
            sum += c;
        }
        for (size_t i = 0; i < n; ++i) {
            const uint64_t e = from[i];
            to[start[(e >> shift) & 255]++] = e;
        }
        std::swap(from, to);
    }
    if (from != a) std::copy(from, from + n, a);
}

constexpr size_t kLsdFrom = 256;  // items of one bucket: lsdSort rather than msdSort

// Positions beyond 32 bits: whole keys beside whole positions, one
// comparison sort.
template <class Key, class Run>
void wideRuns(size_t n, Key& key, Run& run) {
    std::vector<std::pair<uint64_t, size_t>> keyed(n);
    for (size_t i = 0; i < n; ++i) keyed[i] = {key(i), i};
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<size_t> at;
    for (size_t a = 0; a < n;) {
        size_t b = a + 1;
        while (b < n && keyed[b].first == keyed[a].first) ++b;
        at.clear();
        for (size_t t = a; t < b; ++t) at.push_back(keyed[t].second);
        run(at.data(), at.size());
        a = b;
    }
}

// Visits the groups of the sorted items a[0, count) (`place` the first's
// place in the order): the runs of equal high halves, which are groups of
// equal keys when `exact`.  Otherwise the keys of a run agree in every bit
// from the lowest one its items keep, bit 32 or lower, upwards: a run of
// more than one item whose whole keys differ is made again from the low 32
// bits of its keys, sorted, and visited as exact.
template <class Key, class Visit>
void visitRuns(uint64_t* a, size_t count, size_t place, bool exact, Key& key, Visit& visit, uint64_t* tmp) {
    for (size_t r = 0; r < count;) {
        size_t s = r + 1;
        while (s < count && (a[s] >> 32) == (a[r] >> 32)) ++s;
        bool same = exact || s - r == 1;
        if (!same) {
            const uint64_t first = key(a[r] & kPosition);
            same = true;
            for (size_t t = r + 1; t < s && same; ++t) same = key(a[t] & kPosition) == first;
        }
        if (same) {
            visit(a + r, s - r, place + r);
        } else {
            for (size_t t = r; t < s; ++t) {
                const uint64_t i = a[t] & kPosition;
                a[t] = ((key(i) & kPosition) << 32) | i;
            }
            msdSort(a + r, s - r, tmp);
            visitRuns(a + r, s - r, place + r, true, key, visit, tmp);
        }
        r = s;
    }
}

// The positions 0 .. n-1 (n at most kPosition) in ascending order of their
// keys: visit(const uint64_t* run, size_t count, size_t place) for every
// group of equal keys in that order, `run` the group's items (their low
// halves its positions), `place` the group's first place in the order.
template <class Key, class Visit>
void sortedRuns(size_t n, Key& key, Visit& visit) {
    if (n <= kInCache) {
        // One bucket: each key is asked for once (the first twice), kept
        // in its item until the highest bits in which the keys differ are
        // known, then replaced by the 32 of them that the item keeps;
        // visitRuns asks again for the keys of a run that those bits do
        // not decide.
        std::vector<uint64_t> items(n);
        const uint64_t first = key(0);
        uint64_t diff = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint64_t k = key(i);
            items[i] = k;
            diff |= k ^ first;
        }
        const unsigned top = bitWidth(diff);
        const unsigned low = top > 32 ? top - 32 : 0;
        std::vector<uint64_t> tmp(n);
        if (n >= kLsdFrom) {
            // The bytes are counted as the items are made.
            ByteCounts counts;
            for (size_t i = 0; i < n; ++i) {
                const uint64_t e = (((items[i] >> low) & kPosition) << 32) | i;
                items[i] = e;
                counts.add(e);
            }
            lsdSort(items.data(), n, tmp.data(), counts, static_cast<uint32_t>((diff >> low) & kPosition));
        } else {
            for (size_t i = 0; i < n; ++i) items[i] = (((items[i] >> low) & kPosition) << 32) | i;
            msdSort(items.data(), n, tmp.data());
        }
        const uint64_t lowBits = (uint64_t{1} << low) - 1;
        visitRuns(items.data(), n, 0, (diff & lowBits) == 0, key, visit, tmp.data());
        return;
    }
    const uint64_t first = key(0);
    uint64_t diff = 0;
    for (size_t i = 1; i < n; ++i) diff |= key(i) ^ first;
    // Buckets by the digit of bits [shift, top), the highest bits in which
    // the keys differ (one bucket where they are all equal); every item
    // keeps the 32 key bits [low, low + 32) below that digit.  Those decide
    // within a bucket whose keys agree in every bit below `low`.
    //
    // The digit's width: bitWidth(n) - 7 bits leave 64 to 128 items per
    // bucket of evenly spread keys, which one in-cache pass of msdSort
    // mostly finishes.  At least 11 bits, so that keys crowded under a few
    // top values still spread over many buckets.  At most 14 (16 384
    // buckets, their three count arrays 384 KiB): on tens of millions of
    // keys wider digits were no faster, narrower ones slower
    // (CONTRIBUTING.md, keysort.hpp).
    const unsigned top = bitWidth(diff);
    const unsigned wide = std::min(14u, std::max(11u, bitWidth(n) - 7));
    const unsigned w = std::min(wide, top);
    const unsigned below = top - w;
    const unsigned low = below > 32 ? below - 32 : 0;
    const uint64_t lowBits = (uint64_t{1} << low) - 1;
    const unsigned shift = w == 0 ? 0 : below;  // one bucket: mask 0, no shift by 64
    const size_t bins = size_t{1} << w;
    const uint64_t mask = bins - 1;

    // end[d]: the bucket's count, then its start, then (after the scatter)
    // its end; spread[d]: the low bits in which its keys differ.
    std::vector<size_t> end(bins, 0);
    std::vector<uint64_t> firstLow(bins), spread(bins, 0);
    for (size_t i = 0; i < n; ++i) {
        const uint64_t k = key(i);
        const size_t d = (k >> shift) & mask;
        if (end[d]++ == 0) firstLow[d] = k & lowBits;
        spread[d] |= (k & lowBits) ^ firstLow[d];
    }
    firstLow = std::vector<uint64_t>();
    size_t sum = 0, largest = 0;
    for (size_t d = 0; d < bins; ++d) {
        const size_t c = end[d];
        end[d] = sum;
        sum += c;
        largest = std::max(largest, c);
    }
    std::vector<uint64_t> items(n);
    for (size_t i = 0; i < n; ++i) {
        const uint64_t k = key(i);
        items[end[(k >> shift) & mask]++] = (((k >> low) & kPosition) << 32) | i;
    }
    std::vector<uint64_t> tmp(std::min(largest, kInCache));
    size_t start = 0;
    for (size_t d = 0; d < bins; ++d) {
        uint64_t* a = items.data() + start;
        const size_t count = end[d] - start;
        msdSort(a, count, tmp.data());
        visitRuns(a, count, start, spread[d] == 0, key, visit, tmp.data());
        start = end[d];
    }
}

}  // namespace detail

// A hint that the memory at p will soon be read or written.
inline void prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// A short delay line for work on positions that arrive in key order, so
// scattered over memory: every item waits kAhead pushes before `process`
// gets it, while what it will touch (prefetched by the caller at the push)
// is fetched.
template <class T, size_t kAhead = 32>
class Delay {
public:
    template <class Process>
    void push(const T& item, Process&& process) {
        T& slot = line_[pushed_++ % kAhead];
        if (pushed_ > kAhead) process(slot);
        slot = item;
    }

    // Processes the items still waiting, in their order.
    template <class Process>
    void flush(Process&& process) {
        for (size_t q = pushed_ > kAhead ? pushed_ - kAhead : 0; q < pushed_; ++q) process(line_[q % kAhead]);
        pushed_ = 0;
    }

private:
    T line_[kAhead];
    size_t pushed_ = 0;
};

// Calls run(Index* at, size_t count) once for every group of the positions
// 0 .. n-1 that have equal keys, the groups in ascending order of their
// keys; `at` (writable, the caller may reorder it) holds the group's
// positions in no particular order.  Index is uint32_t, or size_t when n
// does not fit 32 bits.
template <class Key, class Run>
void equalRuns(size_t n, Key&& key, Run&& run) {
    using namespace detail;
    if (n == 0) return;
    if (n > kPosition) {
        wideRuns(n, key, run);
        return;
    }
    std::vector<uint32_t> at;
    auto visit = [&](const uint64_t* e, size_t count, size_t) {
        if (count == 1) {
            uint32_t one = static_cast<uint32_t>(e[0] & kPosition);
            run(&one, size_t{1});
            return;
        }
        if (at.size() < count) at.resize(count);
        for (size_t t = 0; t < count; ++t) at[t] = static_cast<uint32_t>(e[t] & kPosition);
        run(at.data(), count);
    };
    sortedRuns(n, key, visit);
}

// out[i] = value(start) for every position i, start being the first place
// of i's group of equal keys in ascending key order (the number of keys
// below i's).  T is an 8-byte type.  The groups come in key order and their
// positions lie anywhere in `out`: past one block of positions, (start,
// position) items are first dealt to blocks of consecutive positions, in
// out's own storage, and each block is then written while it sits in the
// cache.  value(start) is asked once for every run of equal starts within a
// block.
template <class T, class Key, class Value>
void groupStarts(size_t n, Key&& key, T* out, Value&& value) {
    using namespace detail;
    static_assert(sizeof(T) == sizeof(uint64_t), "8-byte results: the blocks are dealt in their storage");
    if (n == 0) return;
    if (n > kPosition) {
        size_t place = 0;
        auto run = [&](const size_t* at, size_t count) {
            const T v = value(place);
            for (size_t t = 0; t < count; ++t) out[at[t]] = v;
            place += count;
        };
        wideRuns(n, key, run);
        return;
    }
    constexpr unsigned kBlockBits = 17;  // 1 MiB of items, a block of the cache
    constexpr size_t kBlock = size_t{1} << kBlockBits;
    if (n <= kBlock) {
        // One block: the groups are written as they come, in the cache.
        auto write = [&](const uint64_t* e, size_t count, size_t place) {
            const T v = value(place);
            for (size_t t = 0; t < count; ++t) out[e[t] & kPosition] = v;
        };
        sortedRuns(n, key, write);
        return;
    }
    // (start, position) items dealt to the blocks of their positions as the
    // groups come.
    std::vector<size_t> head((n + kBlock - 1) >> kBlockBits);
    for (size_t b = 0; b < head.size(); ++b) head[b] = b << kBlockBits;
    unsigned char* storage = reinterpret_cast<unsigned char*>(out);
    auto deal = [&](const uint64_t* e, size_t count, size_t place) {
        for (size_t t = 0; t < count; ++t) {
            const uint64_t item = (static_cast<uint64_t>(place) << 32) | (e[t] & kPosition);
            std::memcpy(storage + sizeof item * head[(e[t] & kPosition) >> kBlockBits]++, &item, sizeof item);
        }
    };
    sortedRuns(n, key, deal);
    std::vector<uint64_t> block(kBlock);
    size_t last = SIZE_MAX;
    T v{};
    for (size_t lo = 0; lo < n; lo += kBlock) {
        const size_t count = std::min(kBlock, n - lo);
        std::memcpy(block.data(), storage + sizeof(uint64_t) * lo, count * sizeof(uint64_t));
        for (size_t t = 0; t < count; ++t) {
            const size_t start = static_cast<size_t>(block[t] >> 32);
            if (start != last) v = value(last = start);
            out[block[t] & kPosition] = v;
        }
    }
}

}  // namespace vemdar::keysort
