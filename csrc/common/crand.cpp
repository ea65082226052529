// The replica of the GNU C library's generator behind crand::Stream: its
// seeding, the hand-over with the library's own table, and the self-test
// that enables it.
#include "common/crand.hpp"

#if defined(__GLIBC__)

#include <link.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace vemdar::crand::detail {

namespace {
// The replica's table, reached through the pointer Engine::table: the
// seeding compiled over an array the compiler sees whole measured slower
// (CONTRIBUTING.md, "Random numbers").
uint32_t replicaTable[kDegree];
}  // namespace

Engine engine{replicaTable, 0, 0, Mode::kIdle};

namespace {

// A state buffer of the library is its position word (5 * rear + 3 for the
// 31-word generator, its type 3) followed by the table.  The library writes
// the position word only when it sets the buffer aside (setstate,
// initstate) and reads it only when it installs the buffer (setstate);
// while it holds the buffer the word keeps whatever was last written.
constexpr uint32_t kType = 3;
constexpr uint32_t kTypes = 5;
constexpr size_t kSeparation = 3;
constexpr uint64_t kModulus = 2147483647;  // of the sequence that fills the table
constexpr uint64_t kMultiplier = 16807;

// 16807^i modulo 2^31 - 1.
struct Powers {
    uint64_t of[kDegree];
    constexpr Powers() : of{} {
        of[0] = 1;
        for (size_t i = 1; i < kDegree; ++i) of[i] = of[i - 1] * kMultiplier % kModulus;
    }
};
constexpr Powers kPowers{};

// Words of the library's table are read and written with relaxed atomics:
// a thread outside the module may draw from it meanwhile.  Such a race
// garbles the sequence, as any two threads drawing at once do, but touches
// no memory beyond the table.
uint32_t load(const uint32_t* word) { return __atomic_load_n(word, __ATOMIC_RELAXED); }
void store(uint32_t* word, uint32_t value) { __atomic_store_n(word, value, __ATOMIC_RELAXED); }

// The rear position a position word records; false when the word does not
// describe the 31-word generator.
bool positionOf(uint32_t word, size_t& rear) {
    if (word % kTypes != kType || word / kTypes >= kDegree) return false;
    rear = word / kTypes;
    return true;
}

// The replica continues a table that stands at `rear` (a copy).
void adopt(const uint32_t* table, size_t rear) {
    for (size_t i = 0; i < kDegree; ++i) engine.table[i] = load(table + i);
    engine.rear = rear;
    engine.front = (rear + kSeparation) % kDegree;
}

// The replica's generator into `table`, which the library works from
// position `rear`: rotated so that the replica's rear word lands there.
// The front stays 3 words ahead of the rear in both.
void giveBack(uint32_t* table, size_t rear) {
    const size_t shift = (rear + kDegree - engine.rear) % kDegree;  // word i goes to i + shift, wrapping
    for (size_t i = 0; i < kDegree - shift; ++i) store(table + shift + i, engine.table[i]);
    for (size_t i = kDegree - shift; i < kDegree; ++i) store(table + i - (kDegree - shift), engine.table[i]);
}

// A position word that setstate refuses (a negative type): setstate on it
// writes the position word of the buffer the library holds, then fails and
// leaves the library as it was.  That write is how the Stream learns,
// through the library's lock, whether the library holds its own table and
// where it stands, without ever setting aside a buffer it holds.
const uint32_t kRefused[1] = {UINT32_MAX};

// setstate's argument (which the library only reads).
char* refused() { return reinterpret_cast<char*>(const_cast<uint32_t*>(kRefused)); }

// --------------------------------------------------- the C library's image

// Calls visit(begin, size, filed, writable) for every loaded segment of the
// C library (the object that holds srandom_r): `size` bytes from `begin`,
// the first `filed` of them initialised from the file (the rest is zeroed);
// false when there is no such object.
template <class Visit>
bool forLibrarySegments(Visit&& visit) {
    struct Search {
        uintptr_t anchor;
        Visit* visit;
        bool found;
    } search{reinterpret_cast<uintptr_t>(&srandom_r), &visit, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto& s = *static_cast<Search*>(data);
            auto segment = [info](int i, uintptr_t& begin) {
                begin = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
                return info->dlpi_phdr[i].p_type == PT_LOAD;
            };
            bool holds = false;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                uintptr_t begin;
                if (segment(i, begin) && s.anchor - begin < info->dlpi_phdr[i].p_memsz) holds = true;
            }
            if (!holds) return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                uintptr_t begin;
                const auto& header = info->dlpi_phdr[i];
                if (segment(i, begin))
                    (*s.visit)(begin, static_cast<size_t>(header.p_memsz), static_cast<size_t>(header.p_filesz),
                               (header.p_flags & PF_W) != 0);
            }
            s.found = true;
            return 1;
        },
        &search);
    return search.found;
}

// Whether srand, rand and setstate, as the Streams call them, are the C
// library's own (not another library's, nor a program's own definitions).
bool libraryOwnsItsFunctions() {
    const uintptr_t functions[] = {reinterpret_cast<uintptr_t>(&srand), reinterpret_cast<uintptr_t>(&rand),
                                   reinterpret_cast<uintptr_t>(&setstate)};
    bool inside[3] = {};
    const bool found = forLibrarySegments([&](uintptr_t begin, size_t size, size_t, bool) {
        for (size_t k = 0; k < 3; ++k)
            if (functions[k] - begin < size) inside[k] = true;
    });
    return found && inside[0] && inside[1] && inside[2];
}

// The library's own table (its position word first): the one block of its
// initialised writable data that holds the table of srand(1), its start-up
// state.  Null when there is not exactly one.  It reseeds the replica (with
// 1, the pattern it looks for), so it runs only before the replica takes
// the generator.
uint32_t* findOwnTable() {
    seed(1);
    uint32_t pattern[kDegree];
    std::memcpy(pattern, engine.table, sizeof pattern);
    uint32_t* found = nullptr;
    size_t matches = 0;
    forLibrarySegments([&](uintptr_t begin, size_t, size_t filed, bool writable) {
        const uintptr_t first = (begin + 3) & ~uintptr_t{3};
        if (!writable || filed < first - begin) return;
        uint32_t* words = reinterpret_cast<uint32_t*>(first);
        const size_t n = (filed - (first - begin)) / sizeof(uint32_t);
        for (size_t i = 1; i + kDegree <= n; ++i) {
            if (load(words + i) != pattern[0]) continue;
            size_t j = 1;
            while (j < kDegree && load(words + i + j) == pattern[j]) ++j;
            if (j == kDegree) {
                found = words + i - 1;
                ++matches;
            }
        }
    });
    return matches == 1 ? found : nullptr;
}

// ----------------------------------------------------- the library's table

// The module's globals here and below (`own`, `libraryRear`,
// `searchedStartUp`, `verdict`, like `engine`) are read and written without
// a lock: they rely on the GIL.  Every Stream of an extension module lives
// within one of its calls, which hold the GIL throughout (no module
// releases it), so no two of them run at once.

uint32_t* own = nullptr;  // the library's own table, once found
size_t libraryRear = 0;   // where the library stands in it while the replica works

// Whether the library holds its own table, and at which rear position.
// The position word changes under the refused setstate only when the
// library holds the table.  The same word before and after leaves it open
// (the word already recorded that position); before a seeding a rand() is
// free (the seeding overwrites it) and moves a held generator on.
bool holdsOwnTable(bool seeded, size_t& rear) {
    const uint32_t before = load(own);
    setstate(refused());
    uint32_t after = load(own);
    if (after == before) {
        if (!seeded) return false;
        rand();
        setstate(refused());
        const uint32_t moved = load(own);
        if (moved == after) return false;
        after = moved;
    }
    return positionOf(after, rear);
}

// The generator into the replica when the library holds its own table:
// copied unless it is seeded next.  Until the table is found: it shows
// while it is still in its start-up state (looked for at the first take
// only), and before a seeding the library may be seeded with 1 first, which
// shows it whenever the library holds it.
bool searchedStartUp = false;

bool take(bool seeded) {
    if (own == nullptr) {
        if (!searchedStartUp) {
            searchedStartUp = true;
            own = findOwnTable();
        }
        if (own == nullptr && seeded) {
            srand(1);
            own = findOwnTable();
        }
        if (own == nullptr) return false;
    }
    size_t rear;
    if (!holdsOwnTable(seeded, rear)) return false;
    libraryRear = rear;
    if (!seeded) adopt(own + 1, rear);
    return true;
}

// ------------------------------------------------------------- self-test

constexpr size_t kCheckDraws = 40;  // more than one turn of the table
constexpr size_t kSkip = 5;

// The replica's next n draws, leaving it where it stands.
void lookAhead(int32_t* out, size_t n) {
    uint32_t table[kDegree];
    std::memcpy(table, engine.table, sizeof table);
    const Engine saved = engine;
    for (size_t i = 0; i < n; ++i) out[i] = draw();
    engine = saved;
    std::memcpy(engine.table, table, sizeof table);
}

bool drawsMatch(const int32_t* expected, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (draw() != expected[i]) return false;
    return true;
}

// A private generator of the library's: its reentrant functions on a state
// of the test's own, which no other thread touches.
struct Private {
    uint32_t words[kDegree + 1];
    random_data data;

    Private() : words{}, data{} { initstate_r(1, reinterpret_cast<char*>(words), sizeof words, &data); }
    int32_t next() {
        int32_t r = 0;
        random_r(&data, &r);
        return r;
    }
    bool matches(const int32_t* expected, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (next() != expected[i]) return false;
        return true;
    }
    // The refused setstate: the position word written, the state kept.
    bool probe(size_t& rear) {
        return setstate_r(refused(), &data) != 0 && positionOf(load(words), rear);
    }
};

// One seed through the replica against the library's private generator:
// the seeding and draws; the probe's position word; the replica given back
// into a table that stands elsewhere, which the library then continues; and
// an unseeded take from that table.
bool agrees(uint32_t s) {
    Private lib;
    int32_t expected[kCheckDraws];
    int32_t ahead[kCheckDraws];
    srandom_r(s, &lib.data);
    for (int32_t& v : expected) v = lib.next();

    seed(s);
    if (!drawsMatch(expected, kCheckDraws)) return false;

    srandom_r(s ^ 0x9e3779b9u, &lib.data);
    for (size_t i = 0; i < kSkip; ++i) lib.next();
    size_t rear;
    if (!lib.probe(rear) || rear != kSkip) return false;
    giveBack(lib.words + 1, rear);
    lookAhead(ahead, kCheckDraws);
    if (!lib.matches(ahead, kCheckDraws)) return false;

    if (!lib.probe(rear)) return false;
    adopt(lib.words + 1, rear);
    for (int32_t& v : expected) v = lib.next();
    return drawsMatch(expected, kCheckDraws);
}

// The replica against the library on seeds at the edges of the seeding
// arithmetic (0 seeds as 1; from 2^31 - 1 on, the library's own steps).
bool selfTest() {
    bool ok = libraryOwnsItsFunctions();
    for (uint32_t s : {0u, 1u, 2u, 12345u, 2147483646u, 2147483647u, 2147483648u, 4294967295u})
        if (ok && !agrees(s)) ok = false;
    engine.mode = Mode::kIdle;
    return ok;
}

enum class Verdict { kUntested, kPassed, kFailed };
Verdict verdict = Verdict::kUntested;  // set once, under the GIL as `own`

}  // namespace

bool replicaHolds(bool seeded) {
    if (engine.mode == Mode::kIdle) {
        const int callersErrno = errno;  // the refused setstate sets it
        if (verdict == Verdict::kUntested) verdict = selfTest() ? Verdict::kPassed : Verdict::kFailed;
        engine.mode = verdict == Verdict::kPassed && take(seeded) ? Mode::kReplica : Mode::kLibrary;
        errno = callersErrno;
    }
    return engine.mode == Mode::kReplica;
}

void seed(uint32_t s) {
    uint32_t* t = engine.table;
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
        giveBack(own + 1, libraryRear);
        // While the library holds its table it neither reads nor writes the
        // position word: another position there makes the next Stream's
        // probe show that it still holds it.  A valid one, so that a
        // setstate of the table (set aside meanwhile by another thread)
        // still installs a working generator.
        store(own, static_cast<uint32_t>(kTypes * ((libraryRear + kDegree / 2) % kDegree) + kType));
    }
    engine.mode = Mode::kIdle;
}

}  // namespace vemdar::crand::detail

#endif
