// The rest pool: draws indices 0 .. N-1 without repetition, refilling itself
// once every index has been drawn.
//
// The pool is a virtual arrangement of the indices: an entry of -1 stands for
// its own slot index, so a fresh pool is "all -1" and needs no index fill.
// Slots 0 .. restNum-1 are live and hold exactly the indices not drawn since
// the last fill.  A draw takes slot rand() % restNum and moves the last live
// slot's index into it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "common/crand.hpp"

namespace vemdar::pool {

// All N entries in memory; a fill is one pass over them.
class DensePool {
public:
    explicit DensePool(uint64_t n) : slots_(static_cast<size_t>(n), -1) {}
    int64_t get(uint64_t k) const { return slots_[static_cast<size_t>(k)]; }
    void set(uint64_t k, int64_t v) { slots_[static_cast<size_t>(k)] = v; }
    void refill() { std::fill(slots_.begin(), slots_.end(), -1); }

private:
    std::vector<int64_t> slots_;
};

// A DensePool for far fewer draws between fills than entries: a fill resets
// only the slots written since the last one, as long as there were at most
// `track` of them (room reserved up front, so drawing never allocates);
// after more, it is one pass over all.  It draws exactly what a DensePool
// draws.
class TouchedPool {
public:
    TouchedPool(uint64_t n, size_t track) : slots_(static_cast<size_t>(n), -1) { touched_.reserve(track); }
    int64_t get(uint64_t k) const { return slots_[static_cast<size_t>(k)]; }
    void set(uint64_t k, int64_t v) {
        int64_t& slot = slots_[static_cast<size_t>(k)];
        if (slot == -1) {  // written values are indices, never -1
            if (touched_.size() < touched_.capacity()) {
                touched_.push_back(static_cast<size_t>(k));
            } else {
                spilled_ = true;
            }
        }
        slot = v;
    }
    void refill() {
        if (spilled_) {
            std::fill(slots_.begin(), slots_.end(), -1);
        } else {
            for (size_t k : touched_) slots_[k] = -1;
        }
        touched_.clear();
        spilled_ = false;
    }

private:
    std::vector<int64_t> slots_;
    std::vector<size_t> touched_;
    bool spilled_ = false;
};

// Only the slots written since the last fill are stored, so a pool over a
// range far larger than the number of draws costs memory per draw, not per
// index.  It draws exactly what a DensePool of the same size draws.
class SparsePool {
public:
    explicit SparsePool(size_t expectedDraws) { slots_.reserve(expectedDraws); }
    int64_t get(uint64_t k) const {
        auto it = slots_.find(k);
        return it == slots_.end() ? -1 : it->second;
    }
    void set(uint64_t k, int64_t v) { slots_[k] = v; }
    void refill() { slots_.clear(); }

private:
    std::unordered_map<uint64_t, int64_t> slots_;
};

// One draw from a pool with restNum >= 1 live slots; takes one rand().
template <class Pool>
uint64_t randomChoice(crand::Stream& draws, Pool& pool, uint64_t restNum) {
    const uint64_t k = static_cast<uint64_t>(draws.next()) % restNum;
    const int64_t drawn = pool.get(k);
    const int64_t last = pool.get(restNum - 1);
    pool.set(k, last == -1 ? static_cast<int64_t>(restNum - 1) : last);
    return drawn == -1 ? k : static_cast<uint64_t>(drawn);
}

// The live-slot count after a draw: one less, or a full pool of n again once
// the last live slot has been drawn.
template <class Pool>
uint64_t update_restNum(Pool& pool, uint64_t n, uint64_t restNum) {
    if (restNum - 1 != 0) return restNum - 1;
    pool.refill();
    return n;
}

// count <= n distinct indices below n from a full pool, one draw each:
// put(i, index) for i = 0 .. count-1.  With count <= n the pool can run dry
// only at the last draw, whose count update (and the refill it would start,
// which nothing would read) is skipped.
template <class Pool, class Put>
void drawDistinct(crand::Stream& draws, Pool& pool, uint64_t n, size_t count, Put&& put) {
    uint64_t restNum = n;
    for (size_t i = 0; i < count; ++i) {
        put(i, randomChoice(draws, pool, restNum));
        if (i + 1 < count) restNum = update_restNum(pool, n, restNum);
    }
}

}  // namespace vemdar::pool
