// A client of crand::Stream for tests/test_crand.py, built as a shared
// library the way an extension module is (its own copy of the stream code,
// hidden symbols), so that the tests can draw unseeded, nest Streams and
// load several copies side by side.
#include <cstddef>
#include <cstdint>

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
