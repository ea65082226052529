// Numeric pieces shared by the paired and the differential-evolution
// crossovers: the job a routine is handed, crossing units (single genes or
// gene segments), the children of a pair, the pairing and global-mode
// drivers with their seeding, the global-mode parent draw and the shuffle.
//
// A family writes one struct with two member templates,
//     template <bool Both, class T, class Units>
//     static void pairs(const T* src, T* dst, const Job&, const Units&);
//     template <class T, class Units>
//     static void global(const T* src, T* dst, const Job&, const Units&);
// and `run<Family, T>` instantiates its routines for genes and for gene
// segments, with both children (Both) or first children only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/crand.hpp"

namespace vemdar::weave {

// What one routine call is asked to do.  The source has nind rows of lind
// genes; the destination has nind rows (pairing, both children), nind / 2
// (first children only) or num (global mode).
struct Job {
    size_t nind;
    size_t lind;
    size_t num;              // offspring of the global mode (num <= nind, nind >= 2 when num >= 1)
    bool global;
    bool half;               // pairing mode: first children only
    int32_t seed;
    bool perUnit;            // reseed before every pair or offspring
    double pc;               // crossover probability, in [0, 1] or NaN
    const int32_t* geneId;   // nullptr, or at least lind segment identifiers
};

// ------------------------------------------------------------ crossing units

// Single genes: unit k is position k.
struct Genes {
    size_t lind;
    size_t count() const { return lind; }
    size_t genes() const { return lind; }
    size_t unitOf(size_t j) const { return j; }
    template <class F>
    void each(size_t k, F&& f) const {
        f(k);
    }
};

// Gene segments: the positions that share one identifier form a unit.  Units
// are numbered by ascending identifier (compared as signed 32-bit values) and
// a unit's positions ascend, exactly as a stable sort of the identifiers
// orders them; a segment's positions need not be adjacent.
class Segments {
public:
    Segments(const int32_t* geneId, size_t lind);
    // Number of distinct identifiers among the first lind (0 when lind is 0).
    size_t count() const { return start_.size() - 1; }
    size_t genes() const { return order_.size(); }
    size_t unitOf(size_t j) const { return unit_[j]; }
    template <class F>
    void each(size_t k, F&& f) const {
        for (size_t p = start_[k]; p < start_[k + 1]; ++p) f(order_[p]);
    }

private:
    std::vector<size_t> order_;  // positions by ascending identifier
    std::vector<size_t> start_;  // unit k is order_[start_[k] .. start_[k+1])
    std::vector<size_t> unit_;   // unit of each position
};

// Whether a segment routine of the sort-based families has a single unit and
// so copies rows without seeding or drawing.  Genes are never such a case.
inline bool singleUnit(const Genes&) { return false; }
inline bool singleUnit(const Segments& s) { return s.count() <= 1; }

// ----------------------------------------------------------------- children

// The children of one pair: child 1 is built on parent a, child 2 (only when
// Both) on parent b.  In the global mode the single offspring is child 1 of
// the base row a and the donor row b.
template <class T, bool Both>
struct Kids {
    const T* a;
    const T* b;
    T* c1;
    T* c2;
    size_t n;  // genes per row

    void keep(size_t j) const {
        c1[j] = a[j];
        if constexpr (Both) c2[j] = b[j];
    }
    void swap(size_t j) const {
        c1[j] = b[j];
        if constexpr (Both) c2[j] = a[j];
    }
    // Positions lo .. hi-1.
    void keep(size_t lo, size_t hi) const {
        std::copy(a + lo, a + hi, c1 + lo);
        if constexpr (Both) std::copy(b + lo, b + hi, c2 + lo);
    }
    void swap(size_t lo, size_t hi) const {
        std::copy(b + lo, b + hi, c1 + lo);
        if constexpr (Both) std::copy(a + lo, a + hi, c2 + lo);
    }
    void keepAll() const { keep(0, n); }
};

// Every position of unit k from the other parent.
template <class Units, class K>
void swapUnit(const Units& units, const K& kids, size_t k) {
    units.each(k, [&](size_t p) { kids.swap(p); });
}

// Units lo .. hi-1 from the other parent, every other unit from the child's
// own parent.
template <class K>
void crossRun(const Genes&, const K& kids, size_t lo, size_t hi) {
    kids.keep(0, lo);
    kids.swap(lo, hi);
    kids.keep(hi, kids.n);
}

template <class K>
void crossRun(const Segments& units, const K& kids, size_t lo, size_t hi) {
    kids.keepAll();
    for (size_t k = lo; k < hi; ++k) swapUnit(units, kids, k);
}

// ------------------------------------------------------------------ seeding

// Seed of pair or offspring i under per-unit seeding: seed + i, modulo 2^32.
struct SeedPlusIndex {
    int32_t seed;
    uint32_t operator()(size_t i) const { return crand::unitSeed(seed, i); }
};

// ------------------------------------------------------------------ drivers

// The first `rows` rows of src into dst, unchanged.
template <class T>
void copyRows(const T* src, T* dst, size_t rows, size_t lind) {
    std::copy_n(src, rows * lind, dst);
}

// Pairing mode: pair i joins rows i and h + i (h = nind / 2); body(draws,
// kids) fills its children, child 1 into row i and child 2 into row h + i.
// The generator is seeded once at entry (also with no pair), or with
// seeds(i) before pair i.  With both children an odd last row is copied
// unchanged after the pairs, without a draw.
template <class T, bool Both, class Seeds, class Body>
void forPairs(const T* src, T* dst, const Job& job, Seeds seeds, Body&& body) {
    const size_t h = job.nind / 2;
    const size_t lind = job.lind;
    crand::Stream draws;
    if (!job.perUnit) draws.reseed(static_cast<uint32_t>(job.seed));
    for (size_t i = 0; i < h; ++i) {
        if (job.perUnit) draws.reseed(seeds(i));
        const Kids<T, Both> kids{src + i * lind, src + (h + i) * lind, dst + i * lind,
                                 Both ? dst + (h + i) * lind : nullptr, lind};
        body(draws, kids);
    }
    if (Both && job.nind % 2 == 1) copyRows(src + (job.nind - 1) * lind, dst + (job.nind - 1) * lind, 1, lind);
}

template <class T, bool Both, class Body>
void forPairs(const T* src, T* dst, const Job& job, Body&& body) {
    forPairs<T, Both>(src, dst, job, SeedPlusIndex{job.seed}, std::forward<Body>(body));
}

// Global mode: body(draws, row) fills offspring i in row i of dst; seeding
// as forPairs, with seed + i before offspring i.
template <class T, class Body>
void forOffspring(T* dst, const Job& job, Body&& body) {
    crand::forEachSeeded(job.num, job.seed, job.perUnit,
                         [&](crand::Stream& draws, size_t i) { body(draws, dst + i * job.lind); });
}

// The two parents of a global-mode offspring: P = rand() % nind, then
// Q = (P + rand() % (nind - 1) + 1) % nind, which always differs from P.
// The offspring is built on P (parent a) with genes from Q (parent b).
template <class T>
Kids<T, false> drawParents(crand::Stream& draws, const T* src, const Job& job, T* row) {
    const crand::Pair p = crand::distinctPair(draws, job.nind);
    return {src + p.a * job.lind, src + p.b * job.lind, row, nullptr, job.lind};
}

// A random order of n units: order[k] = k, then crand::shuffle (n draws).
inline void shuffleUnits(crand::Stream& draws, std::vector<size_t>& order, size_t n) {
    order.resize(n);
    for (size_t k = 0; k < n; ++k) order[k] = k;
    crand::shuffle(draws, order.data(), n);
}

// The drivers of a family whose rule crosses a pair at most once.  A single
// gene segment copies every row without a draw.  A pair takes the crossing
// draw first and, when it crosses, Rule::cross(draws, units, kids, order),
// else is copied; a global offspring draws its parents and crosses.
// `order` is scratch a rule may use (a shuffle order), kept for the call.
template <class Rule>
struct CrossOnce {
    template <bool Both, class T, class Units>
    static void pairs(const T* src, T* dst, const Job& job, const Units& units) {
        if (singleUnit(units)) return copyRows(src, dst, Both ? job.nind : job.nind / 2, job.lind);
        std::vector<size_t> order;
        forPairs<T, Both>(src, dst, job, [&](crand::Stream& draws, const auto& kids) {
            if (job.pc > draws.unit())
                Rule::cross(draws, units, kids, order);
            else
                kids.keepAll();
        });
    }

    template <class T, class Units>
    static void global(const T* src, T* dst, const Job& job, const Units& units) {
        if (singleUnit(units)) return copyRows(src, dst, job.num, job.lind);
        std::vector<size_t> order;
        forOffspring(dst, job, [&](crand::Stream& draws, T* row) {
            Rule::cross(draws, units, drawParents(draws, src, job, row), order);
        });
    }
};

// ------------------------------------------------------------------ routine

// The routine of a family for one element type: genes or gene segments,
// then the kind (both children, first children, global).
template <class Family, class T, class Units>
void runKind(const T* src, T* dst, const Job& job, const Units& units) {
    if (job.global)
        Family::template global<T>(src, dst, job, units);
    else if (job.half)
        Family::template pairs<false, T>(src, dst, job, units);
    else
        Family::template pairs<true, T>(src, dst, job, units);
}

template <class Family, class T>
void run(const T* src, T* dst, const Job& job) {
    if (job.geneId != nullptr)
        runKind<Family>(src, dst, job, Segments(job.geneId, job.lind));
    else
        runKind<Family>(src, dst, job, Genes{job.lind});
}

}  // namespace vemdar::weave
