"""The C generator stream behind every random operator: each operator's draws,
and the C library's generator after the call, equal what srand/rand give,
across modules, around the caller's own srand/rand calls, and whichever
generator the C library runs.  The modules work the C library's own table
only; a buffer a caller installed is left to srand/rand, also while another
thread installs, sets aside and frees buffers of its own.

Operators only seed before they draw.  Unseeded draws, nested streams, the
refusal of a C library whose srand differs and the other thread are
exercised through tests/crand_probe.cpp, built like an extension module (its
own copy of the stream code) when a C++ compiler is at hand."""

import contextlib
import ctypes
import json
import os
import pathlib
import platform
import shutil
import subprocess

import numpy as np
import pytest

import weave_reference
from conftest import CRand, next_seed, run_isolated, same
from test_field import ref_perm, ref_uniform
from test_mutation_perm import ref_flip, ref_trade
from test_selection import ref_tour, ref_wheel
from vemdar.core.duoweave import duoweave
from vemdar.core.flatweave import flatweave
from vemdar.core.flipjolt import flipjolt
from vemdar.core.mixsow import mixsow
from vemdar.core.permsow import permsow
from vemdar.core.realsow import realsow
from vemdar.core.tour import tour
from vemdar.core.tradejolt import tradejolt
from vemdar.core.wheelpick import wheelpick

HERE = pathlib.Path(__file__).resolve().parent
CSRC = HERE.parent / "csrc"

_libc = ctypes.CDLL(None)
_libc.initstate.argtypes = [ctypes.c_uint, ctypes.c_void_p, ctypes.c_size_t]
_libc.initstate.restype = ctypes.c_void_p
_libc.setstate.argtypes = [ctypes.c_void_p]
_libc.setstate.restype = ctypes.c_void_p

TAIL = 5  # rand() values compared after every call
MARK = -1  # never a position word
REPLICA = platform.system() == "Linux" and platform.libc_ver()[0] == "glibc"


def rands(n):
    return [CRand.rand() for _ in range(n)]


@contextlib.contextmanager
def c_library_state(size, seed=1):
    """The C library's generator in a buffer of `size` bytes of the caller's
    (initstate: 128 bytes keep the 31-word generator, other sizes select
    another one), restored after."""
    buffer = (ctypes.c_int32 * (size // 4))()
    old = _libc.initstate(seed, ctypes.addressof(buffer), size)
    try:
        yield buffer
    finally:
        _libc.setstate(old)


def swapped(buffer):
    """Whether setstate has set the generator aside since mark(buffer): it
    writes the position word (word 0) of the buffer it leaves, which
    srand/rand never touch."""
    return buffer[0] != MARK


def mark(buffer):
    buffer[0] = MARK


def held_buffer():
    """The address of the state buffer the C library holds (it is
    reinstalled at once)."""
    spare = (ctypes.c_int32 * 32)(3)
    held = _libc.setstate(ctypes.addressof(spare))
    _libc.setstate(held)
    return held


def continues(setup, action, n):
    """action() after setup() gives the n rand() values that follow setup(),
    and leaves the C generator after them."""
    setup()
    want = rands(n + TAIL)
    setup()
    assert action() == want[:n]
    assert rands(TAIL) == want[n:]


# ------------------------------------------------------------------ operators

rng = np.random.default_rng(5)
FITNV = rng.random((9, 1))
FIELD_R = np.array([[-1.0, 0, 2.5, -100], [1, 10, 7.5, 100], [0, 0, 0, 0]])
FIELD_M = np.array([[0.0, -5, 1.5, 0], [1, 5, 2.5, 0], [0, 1, 0, 1]])
FIELD_P = np.array([[3] * 9, [11] * 9, [1] * 9])
POP = rng.random((7, 5))
PERMS = np.array([rng.permutation(9) + 3 for _ in range(6)])
BITS = rng.integers(0, 2, (6, 8))


def weave(name, op, pc, half_n):
    def call(parallel):
        return op(POP, pc, half_n, None, parallel)

    def reference(seed, parallel):
        return weave_reference.replay(name, POP, pc, half_n, None, parallel, seed)

    return call, reference


# name -> (call(parallel), reference(seed, parallel)); each reference makes
# exactly the srand/rand calls of the operator's routine.
OPERATORS = {
    "wheelpick": (
        lambda parallel: wheelpick(FITNV, 12, None, parallel),
        lambda seed, parallel: ref_wheel(FITNV, 12, seed, parallel),
    ),
    "tour": (
        lambda parallel: tour(FITNV, 12, 3, parallel),
        lambda seed, parallel: ref_tour(FITNV, 12, 3, seed, parallel),
    ),
    "realsow": (
        lambda parallel: realsow(6, FIELD_R, parallel),
        lambda seed, parallel: ref_uniform(6, FIELD_R, [False] * 4, seed, parallel, [False] * 4),
    ),
    "mixsow": (
        lambda parallel: mixsow(6, FIELD_M, parallel),
        lambda seed, parallel: ref_uniform(6, FIELD_M, FIELD_M[2] == 1, seed, parallel, FIELD_M[2] == 1),
    ),
    "permsow": (
        lambda parallel: permsow(5, FIELD_P, parallel),
        lambda seed, parallel: ref_perm(5, 9, 3, 11, seed, parallel),
    ),
    "flatweave": weave("flatweave", flatweave, 0.5, False),
    "flatweave global": weave("flatweave", flatweave, 0.5, 4),
    "duoweave": weave("duoweave", duoweave, 0.9, False),
    "tradejolt": (
        lambda parallel: tradejolt("P", PERMS, FIELD_P, 0.7, parallel),
        lambda seed, parallel: ref_trade(PERMS, FIELD_P, "P", seed, 0.7, parallel),
    ),
    "flipjolt": (
        lambda parallel: flipjolt("BG", BITS, None, 0.3, parallel),
        lambda seed, parallel: ref_flip(BITS, [0.3] * 8, seed, parallel),
    ),
}


def replay_and_tail(name, parallel, before):
    """Calls the operator after `before()` has set up the C generator, then
    replays it on the C generator from the same start: the results and the
    next TAIL rand() values after each must agree."""
    call, reference = OPERATORS[name]
    np.random.seed(17)
    seed = next_seed()
    before()
    got = call(parallel)
    tail = rands(TAIL)
    before()
    want = reference(seed, parallel)
    assert same(got, want)
    assert tail == rands(TAIL), "the C generator is not where srand/rand leave it"


# Where the C library's generator lives: its own table, or a caller's buffer
# (initstate with that many bytes).
WHERE = {"the C library's own table": None, "a caller's 128-byte buffer": 128}


def generator_in(where):
    size = WHERE[where]
    return c_library_state(size) if size else contextlib.nullcontext()


@contextlib.contextmanager
def watching(address):
    """Yields touched(): whether anything wrote the position word of the state
    buffer at `address` since (the library writes it when it sets the buffer
    aside; the streams probe it).  The word is restored if untouched, so that
    a buffer set aside stays valid for setstate."""
    word = ctypes.c_int32.from_address(address)
    saved, word.value = word.value, MARK
    try:
        yield lambda: word.value != MARK
    finally:
        if word.value == MARK:
            word.value = saved


@pytest.mark.parametrize("parallel", [False, True], ids=["seeded once", "seeded per unit"])
@pytest.mark.parametrize("name", OPERATORS)
@pytest.mark.parametrize("where", WHERE)
def test_operators_replay_and_leave_the_generator_as_srand_rand(name, parallel, where):
    """The operator works the C library's own table (it reads its position),
    and never a caller's: with one installed, the library's own table, set
    aside, stays untouched and the caller's buffer stays installed."""
    own = held_buffer()
    with generator_in(where) as buffer, watching(own) as touched:
        replay_and_tail(name, parallel, lambda: CRand.seed(4321))
        assert touched() == (REPLICA and buffer is None)
        assert held_buffer() == (own if buffer is None else ctypes.addressof(buffer))


def test_a_generator_set_aside_by_the_caller_is_found_as_left():
    """A caller that sets its generator aside (initstate, setstate) and runs
    operators on another one finds it, once reinstalled, where it stood."""
    setup = lambda: (np.random.seed(1), OPERATORS["tour"][0](False), CRand.seed(61), rands(2))
    setup()
    want = rands(TAIL)
    setup()
    with c_library_state(128):
        for name in ("tour", "realsow", "flatweave", "tour"):
            OPERATORS[name][0](True)
            OPERATORS[name][0](False)
    assert rands(TAIL) == want


# A script step: (the call, its replay on the C generator through ctypes).
def caller_draws(n):
    return (lambda: rands(n),) * 2


def caller_seeds(s):
    return (lambda: CRand.seed(s),) * 2


def operator(name, parallel):
    call, reference = OPERATORS[name]

    def replay():
        seed = next_seed()
        np.random.randint(2, 2147483647)
        return reference(seed, parallel)

    return lambda: call(parallel), replay


def run_script(steps, replaying):
    np.random.seed(3)
    CRand.seed(2024)
    return [step[replaying]() for step in steps] + [rands(TAIL)]


def test_calls_of_different_modules_between_caller_calls():
    steps = [caller_draws(2), operator("wheelpick", False), operator("realsow", True), caller_draws(1),
             operator("tour", False), operator("flatweave", True), caller_seeds(99), operator("tradejolt", False),
             caller_draws(2), operator("mixsow", False), operator("tour", True)]
    assert same(run_script(steps, False), run_script(steps, True))


# ------------------------------------------------------------------- probes


def _compiler():
    if not REPLICA:
        return None
    return shutil.which(os.environ.get("CXX", "c++")) or shutil.which("g++")


def _build(cxx, out, sources):
    # tools/sanitize.sh builds the probe with the sanitizers of its modules.
    extra = os.environ.get("VEMDAR_PROBE_FLAGS", "").split()
    flags = ["-std=c++17", "-O2", "-fPIC", "-shared", "-pthread", "-fvisibility=hidden", *extra, "-I", str(CSRC)]
    subprocess.run([cxx, *flags, *map(str, sources), "-o", str(out)], check=True, capture_output=True)
    return out


@pytest.fixture(scope="module")
def probe_paths(tmp_path_factory):
    """Three builds of the probe: `a` and `b`, two modules with the replica;
    `refusing`, one whose srand differs from the C library's (a C library the
    self-test must refuse)."""
    cxx = _compiler()
    if cxx is None or not (CSRC / "common" / "crand.cpp").exists():
        pytest.skip("needs the sources, a C++ compiler and the GNU C library")
    tmp = tmp_path_factory.mktemp("probes")
    sources = [HERE / "crand_probe.cpp", CSRC / "common" / "crand.cpp"]
    other_srand = tmp / "other_srand.cpp"
    other_srand.write_text(
        "#include <cstdlib>\n"
        "// srand of another C library: the same rand(), other seeding.\n"
        'extern "C" void srand(unsigned int seed) noexcept { srandom(~seed); }\n'
    )
    return {
        "a": _build(cxx, tmp / "probe_a.so", sources),
        "b": _build(cxx, tmp / "probe_b.so", sources),
        "refusing": _build(cxx, tmp / "probe_refusing.so", sources + [other_srand]),
    }


class Probe:
    def __init__(self, path):
        self.lib = ctypes.CDLL(str(path))
        self.lib.probe_seeded.argtypes = [ctypes.c_uint32, ctypes.POINTER(ctypes.c_int32), ctypes.c_size_t]
        self.lib.probe_unseeded.argtypes = [ctypes.POINTER(ctypes.c_int32), ctypes.c_size_t]
        self.lib.probe_nested.argtypes = self.lib.probe_seeded.argtypes
        self.lib.probe_seeded_replica.argtypes = [ctypes.c_uint32]

    def seeded(self, seed, n):
        out = (ctypes.c_int32 * n)()
        self.lib.probe_seeded(seed, out, n)
        return list(out)

    def unseeded(self, n):
        out = (ctypes.c_int32 * n)()
        self.lib.probe_unseeded(out, n)
        return list(out)

    def nested(self, seed, n):
        out = (ctypes.c_int32 * (4 * n))()
        self.lib.probe_nested(seed, out, n)
        return list(out)

    def idle(self):
        self.lib.probe_idle()

    def modes(self, seed):
        """Whether a stream seeded with `seed`, then one continuing the
        generator, run the replica (1) or srand/rand (0)."""
        return [self.lib.probe_seeded_replica(seed), self.lib.probe_unseeded_replica()]


@pytest.fixture(scope="module")
def probes(probe_paths):
    return Probe(probe_paths["a"]), Probe(probe_paths["b"])


# Where the C generator stands when an unseeded stream starts:
# name -> (the C library's buffer, setup(probes)).
START = {
    "caller's srand and rand": (None, lambda probes: (CRand.seed(777), rands(3))),
    "after an operator": (None, lambda probes: (np.random.seed(8), tour(FITNV, 5, 2, True), rands(1))),
    "after another module's stream": (None, lambda probes: probes[1].seeded(31, 4)),
    "after its own stream and caller draws": (None, lambda probes: (probes[0].seeded(32, 3), rands(2))),
    "caller's 128-byte buffer": (128, lambda probes: (CRand.seed(12), rands(2))),
}


@pytest.mark.parametrize("start", START)
def test_unseeded_stream_continues_the_callers_generator(probes, start):
    size, setup = START[start]
    with c_library_state(size) if size else contextlib.nullcontext():
        continues(lambda: setup(probes), lambda: probes[0].unseeded(45), 45)


@pytest.mark.parametrize("where", WHERE)
def test_probes_run_the_replica_on_the_c_librarys_own_table_only(probes, where):
    """Seeded, then unseeded (continuing the generator): the replica with the
    C library's own table, srand/rand with a caller's buffer."""
    with generator_in(where) as buffer:
        assert probes[1].modes(6) == [int(buffer is None)] * 2


def test_a_seeded_stream_runs_the_replica_after_any_number_of_caller_draws(probes):
    """A stream that ends leaves the C library's position word recording
    another position than the library's; the caller's draws move the library
    on, and after some count of them (below one turn of 31) the word records
    the very position the library stands at, so that the refused setstate
    writes the word unchanged.  A seeded stream then draws once and probes
    again: after every count it runs the replica, and leaves the generator
    as srand and one rand() do."""
    a = probes[0]
    for k in range(31):
        a.seeded(100 + k, 3)
        rands(k)
        assert a.lib.probe_seeded_replica(200 + k) == 1, f"after {k} draws of the caller's"
        tail = rands(TAIL)
        CRand.seed(200 + k)
        assert rands(1 + TAIL)[1:] == tail, f"after {k} draws of the caller's"


def test_a_module_that_first_drew_on_a_callers_buffer_takes_the_replica_later(probe_paths, tmp_path):
    """A module whose first draws find a caller's buffer installed (after the
    library's own table has left its start-up state) runs the replica once
    the library holds its own table again."""
    path = tmp_path / "late_probe.so"
    shutil.copy(probe_paths["a"], path)
    late = Probe(path)
    CRand.seed(3)
    rands(2)
    with c_library_state(128):
        assert late.modes(9) == [0, 0]
    assert late.modes(9) == [1, 1]


def test_unseeded_stream_continues_the_c_librarys_own_table(probe_paths):
    """At start-up the C library's table is that of srand(1)."""
    proc = run_isolated(f"""
        import ctypes
        probe = ctypes.CDLL({str(probe_paths['a'])!r})
        libc = ctypes.CDLL(None)
        out = (ctypes.c_int32 * 40)()
        probe.probe_unseeded(out, ctypes.c_size_t(40))
        got = list(out) + [libc.rand() for _ in range(5)]
        libc.srand(1)
        print(got == [libc.rand() for _ in range(45)])
    """)
    assert proc.stdout.strip() == "True", proc.stderr


def unseeded(probe, n):
    return lambda: probe.unseeded(n), lambda: rands(n)


def seeded(probe, s, n):
    return lambda: probe.seeded(s, n), lambda: (CRand.seed(s), rands(n))[1]


def test_streams_of_modules_hand_the_generator_to_each_other(probes):
    a, b = probes
    steps = [unseeded(a, 4), operator("realsow", True), unseeded(b, 6), caller_draws(2), seeded(a, 1000, 3),
             unseeded(b, 33), operator("tour", False), unseeded(a, 2), caller_seeds(5), unseeded(b, 5),
             unseeded(a, 7), seeded(b, 0, 2), unseeded(a, 3)]
    assert same(run_script(steps, False), run_script(steps, True))


def test_nested_streams_share_the_generator(probes):
    got = probes[0].nested(90, 12) + rands(TAIL)
    CRand.seed(90)
    want = rands(24)
    CRand.seed(91)
    assert got == want + rands(24 + TAIL)


@pytest.mark.parametrize(
    "action",
    [lambda probes: probes[0].idle(), lambda probes: flatweave(POP[:1], 0.5, False, None, True)],
    ids=["idle stream", "operator with no unit seeded per unit"],
)
def test_a_stream_that_never_draws_leaves_the_c_library_alone(probes, action):
    """No setstate call, and the position is unchanged."""
    with c_library_state(128, 8) as buffer:
        CRand.seed(44)
        want = rands(2 + TAIL)[2:]
        CRand.seed(44)
        rands(2)
        mark(buffer)
        action(probes)
        assert not swapped(buffer)
        assert rands(TAIL) == want


@pytest.mark.parametrize("size", [8, 32, 64, 256], ids=["TYPE_0", "TYPE_1", "TYPE_2", "TYPE_4"])
def test_other_c_library_generators_are_left_to_the_c_library(probes, size):
    """initstate with another size than 128 bytes selects a generator that the
    replica does not reproduce: the streams call srand/rand on it."""
    with c_library_state(size) as buffer:
        for name in ("tour", "realsow", "flatweave"):
            for parallel in (False, True):
                replay_and_tail(name, parallel, lambda: (CRand.seed(11), rands(1)))
        continues(lambda: (CRand.seed(12), rands(3)), lambda: probes[0].unseeded(40), 40)
        got = probes[1].seeded(7, 40) + rands(TAIL)
        CRand.seed(7)
        assert got == rands(40 + TAIL)
        assert held_buffer() == ctypes.addressof(buffer)


def test_a_refused_self_test_leaves_srand_rand_in_charge(probe_paths):
    """A module whose srand differs from the replica's seeding refuses the
    replica at its first draw: it restores the caller's generator, continues
    it with rand(), and seeds with its own srand."""
    refusing = Probe(probe_paths["refusing"])
    with c_library_state(128) as buffer:
        continues(lambda: (CRand.seed(515), rands(3)), lambda: refusing.unseeded(40), 40)
        mark(buffer)
        got = refusing.seeded(77, 40) + rands(TAIL)
        CRand.seed(~77 & 0xFFFFFFFF)  # the other library's srand(77)
        assert got == rands(40 + TAIL)
        assert not swapped(buffer)
        assert held_buffer() == ctypes.addressof(buffer)


def test_other_threads_private_generators_meanwhile(probe_paths, tmp_path):
    """While another thread of the process loops on initstate with a buffer of
    its own, a few rand(), setstate back and free, the operators and streams
    run seeded and unseeded, and modules take their first draw.  Nothing
    touches a freed buffer (the sanitizer build reports any access), and
    afterwards the C library holds its own table again, srand/rand give its
    sequence, and the modules that started meanwhile run their replica."""
    fresh = []
    for i in range(4):
        fresh.append(tmp_path / f"fresh_{i}.so")
        shutil.copy(probe_paths["a"], fresh[-1])
    proc = run_isolated(f"""
        import ctypes, json, time
        import numpy as np
        from vemdar.core.edgemend import edgemend
        from vemdar.core.flatweave import flatweave
        from vemdar.core.realsow import realsow
        from vemdar.core.tour import tour

        libc = ctypes.CDLL(None)
        libc.setstate.argtypes = [ctypes.c_void_p]
        libc.setstate.restype = ctypes.c_void_p

        def held():
            spare = (ctypes.c_int32 * 32)(3)
            h = libc.setstate(ctypes.addressof(spare))
            libc.setstate(h)
            return h

        class RandomData(ctypes.Structure):
            _fields_ = [("fptr", ctypes.c_void_p), ("rptr", ctypes.c_void_p), ("state", ctypes.c_void_p),
                        ("rand_type", ctypes.c_int), ("rand_deg", ctypes.c_int), ("rand_sep", ctypes.c_int),
                        ("end_ptr", ctypes.c_void_p)]

        def private_sequence(seed, n):
            table, data, out = (ctypes.c_int32 * 32)(), RandomData(), ctypes.c_int32()
            libc.initstate_r(1, table, 128, ctypes.byref(data))
            libc.srandom_r(seed, ctypes.byref(data))
            values = []
            for _ in range(n):
                libc.random_r(ctypes.byref(data), ctypes.byref(out))
                values.append(out.value)
            return values

        def load(path):
            lib = ctypes.CDLL(path)
            lib.probe_seeded.argtypes = [ctypes.c_uint32, ctypes.POINTER(ctypes.c_int32), ctypes.c_size_t]
            lib.probe_unseeded.argtypes = [ctypes.POINTER(ctypes.c_int32), ctypes.c_size_t]
            lib.probe_seeded_replica.argtypes = [ctypes.c_uint32]
            lib.probe_churn_stop.restype = ctypes.c_uint64
            return lib

        own = held()
        probe = load({str(probe_paths["a"])!r})
        fresh = [load(p) for p in {[str(p) for p in fresh]!r}]
        rng = np.random.default_rng(0)
        field = np.array([[-1.0, 0, 2.5], [1, 10, 7.5], [0, 1, 0]])
        chrom = rng.uniform(-20, 20, (30, 3))
        pop, fitnv = rng.random((20, 6)), rng.random((40, 1))
        out = (ctypes.c_int32 * 50)()

        probe.probe_churn_start()
        try:
            for lib in fresh:  # first draws: each module's self-test runs now
                lib.probe_seeded(5, out, 50)
            end = time.monotonic() + 2.0
            while time.monotonic() < end:
                realsow(8, field, True)
                realsow(8, field, False)
                tour(fitnv, 40, 2, True)
                flatweave(pop, 0.7, False)
                edgemend("RI", chrom, field, 4)  # continues the generator unseeded
                probe.probe_seeded(9, out, 50)
                probe.probe_unseeded(out, 50)
        finally:
            rounds = probe.probe_churn_stop()

        after = held()
        libc.srand(20240)
        sequence = [libc.rand() for _ in range(40)]
        print(json.dumps({{
            "rounds": rounds,
            "own table held": after == own,
            "library sequence": sequence == private_sequence(20240, 40),
            "replica after": [lib.probe_seeded_replica(3) for lib in fresh],
        }}))
    """)
    assert proc.returncode == 0, proc.stderr[-3000:]
    result = json.loads(proc.stdout)
    assert result["rounds"] > 0
    assert result["own table held"]
    assert result["library sequence"]
    assert result["replica after"] == [1] * len(fresh)
