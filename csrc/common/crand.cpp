// The replica of the GNU C library's generator behind crand::Stream: its
// seeding, the hand-over of the state through setstate, and the self-test
// that enables it.
#include "common/crand.hpp"

#if defined(__GLIBC__)

#include <cstring>
#include <initializer_list>

namespace vemdar::crand::detail {

Engine engine{};

namespace {

// The library's position word of a 31-word state is 5 * rear + 3 (its
// type 3); setstate writes it into the buffer it gives up and reads it from
// the buffer it installs.
constexpr uint32_t kType = 3;
constexpr uint32_t kTypes = 5;
constexpr size_t kSeparation = 3;
constexpr uint64_t kModulus = 2147483647;  // of the sequence that fills the table
constexpr uint64_t kMultiplier = 16807;

// The placeholder the library holds while the replica works its buffer:
// a valid state for setstate (position 0), given a seeded table after the
// self-test, so that a thread outside Python calling rand() meanwhile still
// draws from a working generator.
uint32_t spare[kDegree + 1] = {kType};

enum class Verdict { kUntested, kPassed, kFailed };
Verdict verdict = Verdict::kUntested;

// setstate(words): the library takes `words` and returns the buffer it
// held, whose position word it has just written.  A buffer is never given
// to the library while it holds it: setstate would overwrite the position
// word before reading it.
uint32_t* install(uint32_t* words) {
    return reinterpret_cast<uint32_t*>(setstate(reinterpret_cast<char*>(words)));
}

// The generator from the library into the replica, which works the buffer
// the library held (read at its position unless `seeded`).  False, and the
// library left as it was, when that buffer does not hold the 31-word
// generator (initstate with another size chooses another one), or when it
// is the placeholder itself (the generator never given back), which could
// not be given back without losing its position.
bool take(bool seeded) {
    uint32_t* held = install(spare);
    if (held == nullptr || held == spare) return false;
    const uint32_t position = held[0];
    if (position % kTypes != kType || position / kTypes >= kDegree) {
        install(held);
        return false;
    }
    engine.words = held;
    if (!seeded) {
        engine.rear = position / kTypes;
        engine.front = (engine.rear + kSeparation) % kDegree;
    }
    engine.mode = Mode::kReplica;
    return true;
}

// 16807^i modulo 2^31 - 1.
struct Powers {
    uint64_t of[kDegree];
    constexpr Powers() : of{} {
        of[0] = 1;
        for (size_t i = 1; i < kDegree; ++i) of[i] = of[i - 1] * kMultiplier % kModulus;
    }
};
constexpr Powers kPowers{};

// ------------------------------------------------------------- self-test

constexpr size_t kCheckDraws = 40;  // more than one turn of the table
constexpr size_t kSkip = 5;

// The replica's next n draws, leaving it where it stands.
void lookAhead(int32_t* out, size_t n) {
    uint32_t table[kDegree];
    std::memcpy(table, engine.words + 1, sizeof table);
    const Engine saved = engine;
    for (size_t i = 0; i < n; ++i) out[i] = draw();
    engine = saved;
    std::memcpy(engine.words + 1, table, sizeof table);
}

bool drawsMatch(const int32_t* expected, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (draw() != expected[i]) return false;
    return true;
}

bool libraryMatches(const int32_t* expected, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (rand() != expected[i]) return false;
    return true;
}

// One seed through both ways of taking the generator, against the
// library's own srand/rand on the self-test's buffer, which it holds.
bool agrees(uint32_t s) {
    int32_t expected[kCheckDraws];
    int32_t ahead[kCheckDraws];
    srand(s);
    for (int32_t& v : expected) v = rand();

    // Seeded: the same draws; given back, the library continues them.
    if (!take(true)) return false;
    seed(s);
    if (!drawsMatch(expected, kCheckDraws)) return false;
    lookAhead(ahead, kCheckDraws);
    release();
    if (!libraryMatches(ahead, kCheckDraws)) return false;

    // Unseeded, taken part-way through the library's draws.
    srand(s);
    for (size_t i = 0; i < kSkip; ++i) rand();
    if (!take(false) || !drawsMatch(expected + kSkip, kCheckDraws - kSkip)) return false;
    lookAhead(ahead, kCheckDraws);
    release();
    return libraryMatches(ahead, kCheckDraws);
}

// The replica against the library on seeds at the edges of the seeding
// arithmetic (0 seeds as 1; from 2^31 - 1 on, the library's own steps), in
// a buffer of the test's own; the library's generator is set aside
// meanwhile and restored after.
bool selfTest() {
    uint32_t probe[kDegree + 1] = {kType};
    uint32_t* callers = install(probe);
    if (callers == nullptr) return false;
    bool ok = true;
    for (uint32_t s : {0u, 1u, 2u, 12345u, 2147483646u, 2147483647u, 2147483648u, 4294967295u})
        if (!agrees(s)) {
            ok = false;
            break;
        }
    install(callers);
    std::memcpy(spare + 1, probe + 1, kDegree * sizeof(uint32_t));
    engine = Engine{};
    return ok;
}

}  // namespace

bool replicaHolds(bool seeded) {
    if (engine.mode == Mode::kIdle) {
        if (verdict == Verdict::kUntested) verdict = selfTest() ? Verdict::kPassed : Verdict::kFailed;
        if (verdict == Verdict::kFailed || !take(seeded)) engine.mode = Mode::kLibrary;
    }
    return engine.mode == Mode::kReplica;
}

void seed(uint32_t s) {
    uint32_t* t = engine.words + 1;
    if (s == 0) s = 1;
    t[0] = s;
    if (s < kModulus) {
        // The library fills the table with word[i] = 16807 * word[i - 1]
        // modulo 2^31 - 1 (Schrage's form, exact for these seeds): the words
        // are seed * 16807^i modulo 2^31 - 1, free of one another.
        for (size_t i = 1; i < kDegree; ++i) t[i] = static_cast<uint32_t>(s * kPowers.of[i] % kModulus);
    } else {
        // The library's own steps: the seed is an int32 (negative from 2^31
        // on) and the product wraps to 32 bits.
        int32_t word = static_cast<int32_t>(s);
        for (size_t i = 1; i < kDegree; ++i) {
            const int64_t hi = word / 127773;
            const int64_t lo = word % 127773;
            word = static_cast<int32_t>(static_cast<uint32_t>(16807 * lo - 2836 * hi));
            if (word < 0) word += 2147483647;
            t[i] = static_cast<uint32_t>(word);
        }
    }
    // The library discards 310 draws (ten turns of the table).  In a turn
    // the front runs over words 3 .. 30, then 0 .. 2, each word taking the
    // sum with the word 3 places back, written just before: a, b, c carry
    // the last three sums.
    uint32_t a = t[0], b = t[1], c = t[2];
    for (int turn = 0; turn < 10; ++turn) {
        for (size_t f = 3; f < 30; f += 3) {
            t[f] = a += t[f];
            t[f + 1] = b += t[f + 1];
            t[f + 2] = c += t[f + 2];
        }
        t[30] = a += t[30];
        t[0] = b += t[0];
        t[1] = c += t[1];
        t[2] = a += t[2];
        const uint32_t last = a;
        a = b;
        b = c;
        c = last;
    }
    engine.front = kSeparation;
    engine.rear = 0;
}

void release() {
    if (engine.mode == Mode::kReplica) {
        engine.words[0] = static_cast<uint32_t>(kTypes * engine.rear + kType);
        install(engine.words);
    }
    engine.mode = Mode::kIdle;
}

}  // namespace vemdar::crand::detail

#endif
