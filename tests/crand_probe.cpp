// A client of crand::Stream for tests/test_crand.py, built as a shared
// library the way an extension module is (its own copy of the stream code,
// hidden symbols), so that the tests can draw unseeded, nest Streams and
// load several copies side by side; and a thread that uses the C library's
// generator the way other code of the process may, meanwhile.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "common/crand.hpp"

using vemdar::crand::Stream;

#define PROBE extern "C" __attribute__((visibility("default")))

// srand(seed), then n draws.
PROBE void probe_seeded(uint32_t seed, int32_t* out, size_t n) {
    Stream draws(seed);
    for (size_t i = 0; i < n; ++i) out[i] = draws.next();
}

// n draws continuing the generator.
PROBE void probe_unseeded(int32_t* out, size_t n) {
    Stream draws;
    for (size_t i = 0; i < n; ++i) out[i] = draws.next();
}

// A Stream that neither seeds nor draws.
PROBE void probe_idle() {
    Stream idle;
}

// 4n draws out of nested Streams sharing the generator: n from the outer
// one seeded with `seed`, n from an unseeded inner one, n more from the
// inner one reseeded with seed + 1, then n from the outer one again.
PROBE void probe_nested(uint32_t seed, int32_t* out, size_t n) {
    Stream outer(seed);
    for (size_t i = 0; i < n; ++i) *out++ = outer.next();
    {
        Stream inner;
        for (size_t i = 0; i < n; ++i) *out++ = inner.next();
        inner.reseed(seed + 1);
        for (size_t i = 0; i < n; ++i) *out++ = inner.next();
    }
    for (size_t i = 0; i < n; ++i) *out++ = outer.next();
}

// Whether a Stream works the module's replica (1) or calls srand/rand (0)
// at its first draw: seeded with `seed`, or continuing the generator.
PROBE int probe_seeded_replica(uint32_t seed) {
    Stream draws(seed);
    draws.next();
    return vemdar::crand::detail::engine.mode == vemdar::crand::detail::Mode::kReplica;
}

PROBE int probe_unseeded_replica() {
    Stream draws;
    draws.next();
    return vemdar::crand::detail::engine.mode == vemdar::crand::detail::Mode::kReplica;
}

// Another thread of the process using the C library's private-generator
// idiom in a loop: initstate on a buffer of its own (a 128-byte one, or one
// of a size that selects another generator), a few rand(), setstate back to
// the previous generator, free the buffer.
namespace {
std::atomic<bool> churning{false};
std::atomic<uint64_t> churnRounds{0};
std::thread churner;
}  // namespace

PROBE void probe_churn_start() {
    churning = true;
    churnRounds = 0;
    churner = std::thread([] {
        const size_t sizes[] = {128, 128, 256, 32};
        for (uint64_t i = 0; churning.load(std::memory_order_relaxed); ++i) {
            const size_t size = sizes[i % 4];
            char* mine = static_cast<char*>(std::malloc(size));
            char* previous = initstate(static_cast<unsigned>(i), mine, size);
            for (int k = 0; k < 3; ++k) rand();
            setstate(previous);
            std::free(mine);
            churnRounds.fetch_add(1, std::memory_order_relaxed);
        }
    });
}

// Stops the thread; returns the number of rounds it ran.
PROBE uint64_t probe_churn_stop() {
    churning = false;
    churner.join();
    return churnRounds.load();
}
