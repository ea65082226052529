// The exponential run of the differential-evolution crossovers: a run of
// units taken from the other parent from a random start, whose length
// follows a geometric law of the crossover probability.  The exponential
// crossover lays the run over the units in their own order, the shuffled
// exponential crossover over a fresh random order of them.
#pragma once

#include <cmath>
#include <vector>

#include "crossover/weavecores.hpp"

namespace vemdar::weave {

// The crossover probability with its logarithm, taken once per call.
struct RunRate {
    double pc;
    double logPc;
    explicit RunRate(double p) : pc(p), logPc(std::log(p)) {}
};

// Run length over m >= 1 units: m when pc is 1, 1 when pc is 0 (no draw);
// otherwise one unit draw u and q = ceil(ln u / ln pc), capped at m (u = 0
// gives an infinite q).  A NaN rate gives a NaN q, which has no length: it
// runs over the start unit alone, with its draw taken as for any rate.
inline size_t runLength(crand::Stream& draws, const RunRate& rate, size_t m) {
    if (rate.pc == 1) return m;
    if (rate.pc == 0) return 1;
    const double q = std::ceil(std::log(draws.unit()) / rate.logPc);
    if (q > static_cast<double>(m)) return m;
    if (std::isnan(q)) return 1;
    return static_cast<size_t>(q);
}

// Units at places s .. s + len - 1 (modulo m) from the other parent, the
// rest from the child's own; places index `order`, or the units themselves
// when order is null.
template <class K>
void crossCyclic(const Genes& units, const K& kids, size_t s, size_t len, const size_t* order) {
    const size_t m = units.count();
    if (order == nullptr) {
        if (s + len <= m) return crossRun(units, kids, s, s + len);
        const size_t wrapped = s + len - m;  // places 0 .. wrapped - 1 run on from the end
        kids.swap(0, wrapped);
        kids.keep(wrapped, s);
        kids.swap(s, m);
        return;
    }
    kids.keepAll();
    for (size_t t = 0; t < len; ++t) kids.swap(order[(s + t) % m]);
}

template <class K>
void crossCyclic(const Segments& units, const K& kids, size_t s, size_t len, const size_t* order) {
    const size_t m = units.count();
    kids.keepAll();
    for (size_t t = 0; t < len; ++t) {
        const size_t place = (s + t) % m;
        swapUnit(units, kids, order == nullptr ? place : order[place]);
    }
}

// One exponential crossing over m >= 1 units: the start draw r, the run
// length, and the run from place r % m.
template <class Units, class K>
void exponentialRun(crand::Stream& draws, const Units& units, const K& kids, const RunRate& rate,
                    const size_t* order) {
    const size_t m = units.count();
    const size_t r = static_cast<size_t>(draws.next());
    const size_t len = runLength(draws, rate, m);
    crossCyclic(units, kids, r % m, len, order);
}

// The drivers of the exponential crossovers: every pair (every offspring,
// after its parents) crosses one exponential run.  The shuffled form first
// shuffles the units (one draw per unit, before any other draw of its own,
// the global parents included) and lays the run over that order.  A single
// segment is no special case: its draws are taken and it is exchanged
// whole.  With no unit there is nothing to write and nothing is drawn (the
// frame never hands over a matrix without genes and two or more rows).
template <bool Shuffled>
struct ExponentialRuns {
    template <class Units>
    static const size_t* order(crand::Stream& draws, std::vector<size_t>& scratch, const Units& units) {
        if (!Shuffled) return nullptr;
        shuffleUnits(draws, scratch, units.count());
        return scratch.data();
    }

    template <bool Both, class T, class Units>
    static void pairs(const T* src, T* dst, const Job& job, const Units& units) {
        const RunRate rate(job.pc);
        std::vector<size_t> scratch;
        forPairs<T, Both>(src, dst, job, [&](crand::Stream& draws, const auto& kids) {
            if (units.count() == 0) return;
            const size_t* places = order(draws, scratch, units);
            exponentialRun(draws, units, kids, rate, places);
        });
    }

    template <class T, class Units>
    static void global(const T* src, T* dst, const Job& job, const Units& units) {
        const RunRate rate(job.pc);
        std::vector<size_t> scratch;
        forOffspring(dst, job, [&](crand::Stream& draws, T* row) {
            if (units.count() == 0) return;
            const size_t* places = order(draws, scratch, units);
            const auto kids = drawParents(draws, src, job, row);
            exponentialRun(draws, units, kids, rate, places);
        });
    }
};

}  // namespace vemdar::weave
