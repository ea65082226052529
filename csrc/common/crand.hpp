// The C library generator as every random numeric routine uses it: seeded
// with srand, drawn with rand (whose maximum is 2^31 - 1).
//
// A routine draws only through a `Stream`: one per call of the routine,
// created where the routine starts drawing and destroyed when it is done.
// The process-wide generator is left exactly as srand/rand would leave it,
// so an unseeded draw after the call (or a caller's own rand()) continues
// the same sequence.
//
// With the GNU C library, srand/rand take a lock on every call.  There a
// Stream replicates them without the lock (seeding included) in a table of
// the module's own, when the library runs its generator in its own static
// table (the one it starts with, which lives as long as the process): at
// its first seeding or draw it learns, through the library's locked calls,
// whether the library holds that table and at which position (and, for an
// unseeded Stream, copies it); when it ends it writes its table back into
// the library's, rotated to the position the library stands at, so that the
// library continues exactly where srand/rand would have left it.  It never
// installs a buffer in the library, and never reads or writes one that a
// caller installed with initstate/setstate: another thread may free such a
// buffer at any moment (after setting it aside), so with one installed the
// Stream calls srand/rand.  A Stream that neither draws nor seeds leaves
// the library alone; Streams of one module alive at once share the
// generator.  Between a Stream's first draw and its end, the routine makes
// no rand() call and runs no Python code.
//
// The lock is most of what rand() costs, which is why the replica exists:
// in loops of 10^8 draws on x86-64 (glibc 2.36), rand() took about 24 ns
// per draw, the library's unlocked random_r about 6 ns and the replica
// about 2.5 ns, some ten times less than rand() (`python
// bench/rows_crand.py` gives the cost of a draw through an operator).
//
// The replica is used only after it has reproduced the library's own
// srandom_r/random_r/setstate_r on a private generator at the module's first
// draw (no other thread can disturb that test), and only where srand, rand
// and setstate are the library's own; otherwise, and with any other C
// library, the Stream calls srand/rand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace vemdar::crand {

// 2^-31: rand() * kUnit lies in [0, 1).
constexpr double kUnit = 4.656612873077393e-10;

#if defined(__GLIBC__)
namespace detail {

// The library's generator of 31 words: each draw adds the rear word to the
// front word (modulo 2^32), returns the sum without its lowest bit and moves
// both positions on by one, the front staying 3 words ahead of the rear.
inline constexpr size_t kDegree = 31;

enum class Mode : unsigned char {
    kIdle,     // the library holds the generator
    kReplica,  // the module's replica holds it
    kLibrary,  // the module's Streams call srand/rand
};

// One per extension module (every module links its own copy).
struct Engine {
    uint32_t* table;  // the replica's generator: kDegree words of the module's own
    size_t front;
    size_t rear;
    Mode mode;
};
extern Engine engine;

// True when the replica holds the generator, which it takes from the
// library first if nobody holds it (`seeded`: it is seeded next, and the
// library's table need not be read).
bool replicaHolds(bool seeded);
// srand(seed) on the replica.
void seed(uint32_t seed);
// The generator back to the library.
void release();

// rand() on the replica.
inline int32_t draw() {
    uint32_t* table = engine.table;
    const uint32_t sum = table[engine.front] += table[engine.rear];
    engine.front = engine.front + 1 == kDegree ? 0 : engine.front + 1;
    engine.rear = engine.rear + 1 == kDegree ? 0 : engine.rear + 1;
    return static_cast<int32_t>(sum >> 1);
}

}  // namespace detail
#endif

class Stream {
public:
    // Continues the generator from where it stands, without seeding it.
    Stream() = default;
    // Seeds the generator with `seed` (srand).
    explicit Stream(uint32_t seed) : Stream() { reseed(seed); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    ~Stream() {
#if defined(__GLIBC__)
        if (detail::engine.mode != detail::Mode::kIdle) detail::release();
#endif
    }

    // srand(seed): per-unit seeding within one call.
    void reseed(uint32_t seed) {
#if defined(__GLIBC__)
        if (detail::engine.mode == detail::Mode::kReplica || detail::replicaHolds(true)) {
            detail::seed(seed);
            return;
        }
#endif
        srand(seed);
    }

    // rand(): an integer in [0, 2^31 - 1].
    int32_t next() {
#if defined(__GLIBC__)
        if (detail::engine.mode == detail::Mode::kReplica || detail::replicaHolds(false)) return detail::draw();
#endif
        return static_cast<int32_t>(rand());
    }

    // A uniform number in [0, 1).
    double unit() { return next() * kUnit; }

    // lb + u * span, evaluated as (rand() * span) * 2^-31 + lb.
    double uniform(double lb, double span) { return (next() * span) * kUnit + lb; }

    // An index below n (n > 0): rand() % n, divided in 32 bits when n
    // allows (the same remainder, a much cheaper division).
    size_t below(size_t n) {
        const auto r = static_cast<uint32_t>(next());
        return n <= UINT32_MAX ? r % static_cast<uint32_t>(n) : r % n;
    }
};

// Two distinct indices below n (n >= 2): a = rand() % n, then the second
// b = (a + rand() % (n - 1) + 1) % n, which never equals a.
struct Pair {
    size_t a, b;
};

// The second index of a pair from its draw r = rand() (taken where the
// routine takes it) and the first index a.
inline size_t distinctSecond(int32_t r, size_t a, size_t n) {
    const auto u = static_cast<uint32_t>(r);
    const size_t step = n - 1 <= UINT32_MAX ? u % static_cast<uint32_t>(n - 1) : u % (n - 1);
    return (a + step + 1) % n;
}

// The second index of a pair, drawn now.
inline size_t distinctSecond(Stream& draws, size_t a, size_t n) { return distinctSecond(draws.next(), a, n); }

// Both indices of a pair, drawn now (a first).
inline Pair distinctPair(Stream& draws, size_t n) {
    const size_t a = draws.below(n);
    return {a, distinctSecond(draws, a, n)};
}

// Seed of unit `i` under per-unit seeding: seed + i, wrapping modulo 2^32.
inline uint32_t unitSeed(int32_t seed, size_t i) {
    return static_cast<uint32_t>(seed) + static_cast<uint32_t>(i);
}

// In-place forward Fisher-Yates shuffle of a[0 .. n-1]: slot i swaps with
// i + rand() % (n - i).  n draws; the last can only pick its own slot and is
// still taken.
template <class T>
void shuffle(Stream& draws, T* a, size_t n) {
    for (size_t i = 0; i < n; ++i) std::swap(a[i], a[i + draws.below(n - i)]);
}

// Runs body(stream, i) for i = 0 .. n-1.  perUnit false: seeded once with
// `seed`, even when n is 0.  perUnit true: reseeded with seed + i before each
// unit (nothing is seeded when n is 0).
template <class Body>
void forEachSeeded(size_t n, int32_t seed, bool perUnit, Body&& body) {
    if (!perUnit) {
        Stream s(static_cast<uint32_t>(seed));
        for (size_t i = 0; i < n; ++i) body(s, i);
        return;
    }
    Stream s;
    for (size_t i = 0; i < n; ++i) {
        s.reseed(unitSeed(seed, i));
        body(s, i);
    }
}

}  // namespace vemdar::crand
