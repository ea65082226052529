// The uniform crossover's routines.  The discrete crossover takes its
// first-children and global-mode routines from here unchanged.
#pragma once

#include <vector>

#include "crossover/weavecores.hpp"

namespace vemdar::weave {

struct Uniform {
    // One unit draw per gene: the gene is exchanged when pc > u.
    template <class K>
    static void exchange(crand::Stream& draws, const Genes& units, const K& kids, double pc, std::vector<char>&) {
        for (size_t j = 0; j < units.lind; ++j) {
            if (pc > draws.unit())
                kids.swap(j);
            else
                kids.keep(j);
        }
    }

    // Positions are visited in chromosome order; a position whose segment is
    // already exchanged draws nothing.  The first draw with pc > u exchanges
    // its whole segment, positions that drew before included; a position
    // whose draw fails keeps its parents' gene until then.
    template <class K>
    static void exchange(crand::Stream& draws, const Segments& units, const K& kids, double pc,
                         std::vector<char>& done) {
        done.assign(units.count(), 0);
        for (size_t j = 0; j < units.genes(); ++j) {
            const size_t k = units.unitOf(j);
            if (done[k]) continue;
            if (pc > draws.unit()) {
                swapUnit(units, kids, k);
                done[k] = 1;
            } else {
                kids.keep(j);
            }
        }
    }

    // Both children share the draws: child 2 mirrors child 1.
    template <bool Both, class T, class Units>
    static void pairs(const T* src, T* dst, const Job& job, const Units& units) {
        std::vector<char> done;
        forPairs<T, Both>(src, dst, job, [&](crand::Stream& draws, const auto& kids) {
            exchange(draws, units, kids, job.pc, done);
        });
    }

    // Every gene (every segment, at its first position) of an offspring comes
    // from row rand() % nind.
    template <class T>
    static void pick(crand::Stream& draws, const Genes& units, const T* src, size_t nind, T* row,
                     std::vector<char>&) {
        for (size_t j = 0; j < units.lind; ++j) row[j] = src[draws.below(nind) * units.lind + j];
    }

    template <class T>
    static void pick(crand::Stream& draws, const Segments& units, const T* src, size_t nind, T* row,
                     std::vector<char>& done) {
        const size_t lind = units.genes();
        done.assign(units.count(), 0);
        for (size_t j = 0; j < lind; ++j) {
            const size_t k = units.unitOf(j);
            if (done[k]) continue;
            const T* from = src + draws.below(nind) * lind;
            units.each(k, [&](size_t p) { row[p] = from[p]; });
            done[k] = 1;
        }
    }

    template <class T, class Units>
    static void global(const T* src, T* dst, const Job& job, const Units& units) {
        std::vector<char> done;
        forOffspring(dst, job, [&](crand::Stream& draws, T* row) { pick(draws, units, src, job.nind, row, done); });
    }
};

}  // namespace vemdar::weave
