"""Migration between sub-populations: migrate, replayed against a NumPy
reference that makes the same draws from NumPy's global generator."""


import os
import pickle
import types

import numpy as np
import pytest

from conftest import needs_address_limit, raises_error, run_isolated, same, snapshot
from random_states import ChoicesMade
from vemdar.core.migrate import migrate

TESTS = os.path.dirname(os.path.abspath(__file__))

MSG = {
    "list": "The type of PopSizes must list. (输入参数PopSizes必须是list类型。)",
    "size": "The size of every population must be bigger than 0. (种群规模必须大于0。)",
    "count": "The number of populations must be bigger than 1. (种群数目必须大于1。)",
    "MIGR": "Migration rate must be in (0, 1]. (子种群间的迁移概率MIGR必须在(0, 1]之间。)",
    "Structure": "Structure must be 0, 1 or 2. (迁移种群的结构Structure必须是0, 1或2。)",
    "Select": "Select must be 0 or 1. (输入参数Select必须是0或1。)",
    "Replacement": "Replacement must be 0, 1 or 2. (输入参数Replacement必须是0，1或2。)",
    "FitnVs": "FitnVs must not be None when Select=1 or Replacement=2 . (当Select=1或Replacement=2时，必须传入FitnVs参数。)",
    "Separate": "Separate must be True or False. (输入参数Separate必须是True或False。)",
}


def raises(key):
    return raises_error("migrate", MSG[key])


def ref_migrate(PopSizes, MIGR=0.2, Structure=0, Select=0, Replacement=0, FitnVs=None, Separate=True):
    """The plan in NumPy, drawing from the global generator in the same order."""
    migr = np.float32(MIGR)
    sizes = np.array(PopSizes).astype(np.int32)
    n = len(PopSizes)
    Structure, Select, Replacement = int(Structure), int(Select), int(Replacement)
    if Select == 1 or Replacement == 2:
        rank = [np.argsort(-FitnVs[i].T[0]).astype(np.int32) for i in range(n)]
    if Structure == 0:
        from_places = (np.arange(n) + np.random.randint(n)).astype(np.int32) % n
    elif Structure == 1:
        from_places = (np.arange(n) + np.random.choice([-1, 1], size=n)).astype(np.int32) % n
    else:
        from_places = (np.arange(n) - 1).astype(np.int32) % n
    everyone = None if Separate else np.arange(np.sum(sizes)).astype(np.int32)
    emigrants, natives, offset = [], [], 0
    for i in range(n):
        popsize = int(sizes[i])
        mig_num = max(1, int(np.float32(popsize) * migr))
        if Separate:
            index = np.arange(popsize).astype(np.int32)
        else:
            index = everyone[offset : offset + popsize]
            offset += popsize
        if Select == 0:
            positions = np.random.choice(popsize, mig_num, replace=False).astype(np.int32)
        else:
            positions = rank[i][:mig_num]
        emigrants.append(index[positions])
        if Replacement == 0:
            natives.append(np.delete(index, positions))
        elif Replacement == 1:
            natives.append(index[np.random.choice(popsize - mig_num + 1, popsize - mig_num, replace=False)])
        else:
            natives.append(index[rank[i][mig_num:]])
    if Separate:
        lists = [list(e) for e in emigrants]
        return [x.tolist() for x in natives], [lists[f] for f in from_places], from_places
    return [np.hstack([emigrants[f], natives[i]]).astype(np.int32).tolist() for i, f in enumerate(from_places)]


def fitness(sizes, seed):
    rng = np.random.default_rng(seed)
    # repeated values, so that the ranking has ties to order
    return [np.round(rng.random((s, 1)) * 4) for s in sizes]


def assert_replays(seed, *args):
    """The operator and the reference give the same plan (the same result
    types included) from the same generator state, and leave the generator
    in the same state: the draws are part of the contract."""
    np.random.seed(seed)
    expected = ref_migrate(*args)
    after_ref = np.random.get_state()
    np.random.seed(seed)
    got = migrate(*args)
    after_op = np.random.get_state()
    assert same(got, expected)
    assert after_op[2] == after_ref[2] and np.array_equal(after_op[1], after_ref[1])
    return got


SIZES = [[2, 2, 2], [5, 8, 3, 10], [10, 10], [1, 7, 4, 4, 9, 2]]
RULES = [(s, sel, rep) for s in (0, 1, 2) for sel in (0, 1) for rep in (0, 1, 2)]


@pytest.mark.parametrize("separate", [True, False])
@pytest.mark.parametrize("rule", RULES, ids=[f"S{s}-sel{a}-rep{b}" for s, a, b in RULES])
@pytest.mark.parametrize("sizes", SIZES, ids=["x".join(map(str, s)) for s in SIZES])
def test_migrate_replays_numpy_draws(sizes, rule, separate):
    structure, select, replacement = rule
    for seed, migr in [(1, 0.2), (2, 0.5), (3, 1.0), (4, 0.35)]:
        assert_replays(seed, list(sizes), migr, structure, select, replacement, fitness(sizes, seed), separate)


def outcome(call):
    """What a call gives: ("result", value, its nested types) or ("error",
    type, text)."""
    try:
        value = call()
    except Exception as e:  # noqa: BLE001 - the error is the outcome
        return ("error", type(e), str(e))
    return ("result", value, kinds(value))


def kinds(x):
    """The nested types of a result: lists and tuples by their items."""
    if isinstance(x, (list, tuple)):
        return type(x), [kinds(v) for v in x]
    return type(x)


def assert_same_outcome(seed, args):
    """As assert_replays, for calls that may fail: the same result with the
    same element types, or the same error, and the same generator state."""
    np.random.seed(seed)
    expected = outcome(lambda: ref_migrate(*args))
    after_ref = np.random.get_state()
    np.random.seed(seed)
    got = outcome(lambda: migrate(*args))
    after_op = np.random.get_state()
    assert got[0] == expected[0] and same(got[1], expected[1]) and got[2] == expected[2]
    assert after_op[2] == after_ref[2] and np.array_equal(after_op[1], after_ref[1])
    return got


class Sub(np.ndarray):
    pass


# Fitness columns are not validated: positions from their ranking are taken
# as NumPy takes them from the index vector (past it: IndexError; fewer
# rows: fewer emigrants or natives; more dimensions: nested lists).
FITNESS_FORMS = {
    "a row more": lambda f: [np.vstack([x, [[9.0]]]) for x in f],
    "a row fewer": lambda f: [x[:-1] for x in f],
    "three dimensions": lambda f: [np.repeat(x[:, :, None], 2, axis=2) for x in f],
    "a subclass": lambda f: [x.view(Sub) for x in f],
}


@pytest.mark.parametrize("separate", [True, False])
@pytest.mark.parametrize("rule", [(0, 1, 0), (1, 1, 2), (2, 0, 2)], ids=["sel1-rep0", "sel1-rep2", "sel0-rep2"])
@pytest.mark.parametrize("form", FITNESS_FORMS.values(), ids=FITNESS_FORMS)
def test_migrate_takes_ranking_positions_as_numpy_does(form, rule, separate):
    sizes = [4, 6, 3]
    assert_same_outcome(5, (sizes, 0.5, *rule, form(fitness(sizes, 5)), separate))


# Whatever numpy.random.choice gives is taken as NumPy indexing takes it:
# negative positions wrap, positions past int32 wrap where they are
# converted to int32 and fail where they are not, a second dimension shapes
# the lists.
CHOICE_FORMS = {
    "as drawn": lambda p: p,
    "negative": lambda p: -p - 1,
    "int32": lambda p: p.astype(np.int32),
    "past int32": lambda p: p + 2**32,
    "two dimensions": lambda p: p[None],
}


@pytest.mark.parametrize("separate", [True, False])
@pytest.mark.parametrize("form", CHOICE_FORMS.values(), ids=CHOICE_FORMS)
def test_migrate_makes_its_draws_through_numpy_random(monkeypatch, form, separate):
    calls = []
    choice = np.random.choice

    def recorded(*args, **kwargs):
        calls.append((args, kwargs, [type(a) for a in args]))
        drawn = choice(*args, **kwargs)
        return form(drawn) if isinstance(args[0], int) else drawn

    monkeypatch.setattr(np.random, "choice", recorded)
    for seed, rule in enumerate([(0, 0, 0), (1, 0, 1), (2, 0, 0), (0, 0, 1)]):
        args = ([4, 6, 3], 0.5, *rule, None, separate)
        np.random.seed(seed)
        calls.clear()
        outcome(lambda: ref_migrate(*args))
        expected_calls = list(calls)
        calls.clear()
        assert_same_outcome(seed, args)  # the reference's calls again, then the operator's
        assert calls == expected_calls * 2


def generator_states(*generators):
    return [(g.get_state()[1].tobytes(), g.get_state()[2:]) for g in generators]


# The draw sizes at their limits: every individual emigrates (Replacement 1
# then draws 0 positions out of 1), one emigrant of one individual, all but
# one; a cached Gaussian in the generator's state.
LIMITS = [([1, 1], 1.0), ([1, 2, 1], 0.5), ([2, 2], 1.0), ([7, 9], 0.99), ([7, 9], 0.01), ([30, 12, 1], 1.0)]


@pytest.mark.parametrize("separate", [True, False])
@pytest.mark.parametrize("replacement", [0, 1])
@pytest.mark.parametrize("sizes, migr", LIMITS, ids=[f"{s}-{m}" for s, m in LIMITS])
def test_migrate_draws_at_their_limits_replay_numpy(sizes, migr, replacement, separate):
    for seed in range(25):
        np.random.seed(seed)
        np.random.standard_normal()
        start = np.random.get_state()
        expected = ref_migrate(sizes, migr, 0, 0, replacement, None, separate)
        after_ref = generator_states(np.random)
        np.random.set_state(start)
        got = migrate(sizes, migr, 0, 0, replacement, None, separate)
        assert same(got, expected) and kinds(got) == kinds(expected)
        assert generator_states(np.random) == after_ref


@pytest.mark.parametrize("separate", [True, False])
@pytest.mark.parametrize("rule", [(0, 0, 0), (1, 0, 1), (2, 0, 1)], ids=["S0-rep0", "S1-rep1", "S2-rep1"])
def test_migrate_draws_from_the_generator_its_choice_is_bound_to(monkeypatch, rule, separate):
    # numpy.random.choice replaced by another RandomState's own choice: the
    # positions come from that generator, the shift from the global one.
    args = ([4, 6, 3, 1], 0.5, *rule, None, separate)
    for seed in range(10):
        own = np.random.RandomState(seed)
        monkeypatch.setattr(np.random, "choice", own.choice)
        np.random.seed(seed + 100)
        expected = outcome(lambda: ref_migrate(*args))
        after_ref = generator_states(np.random, own)
        own.seed(seed)
        np.random.seed(seed + 100)
        got = outcome(lambda: migrate(*args))
        assert got[0] == "result" and same(got[1], expected[1]) and got[2] == expected[2]
        assert generator_states(np.random, own) == after_ref


@pytest.mark.parametrize("separate", [True, False])
@pytest.mark.parametrize("rule", [(0, 0, 0), (2, 0, 1)], ids=["S0-rep0", "S2-rep1"])
def test_migrate_calls_another_method_bound_to_the_global_generator(monkeypatch, rule, separate):
    # numpy.random.choice replaced by a function of the test's bound to the
    # global RandomState itself (a method of a plain RandomState that is not
    # its choice): called with migrate's arguments, its positions used, the
    # generator left as it leaves it.
    calls = []

    def last_positions(self, n, k, replace=True):
        calls.append(((n, k), {"replace": replace}, [type(n), type(k)]))
        self.randint(1000, size=k + 1)  # draws of its own, unlike choice's
        return np.arange(n - 1, n - 1 - k, -1)  # the last k positions, from the end

    global_generator = np.random.mtrand._rand
    monkeypatch.setattr(np.random, "choice", types.MethodType(last_positions, global_generator))
    sizes = [4, 6, 3]
    args = (sizes, 0.5, *rule, None, separate)
    np.random.seed(7)
    expected = ref_migrate(*args)
    expected_calls, after_ref = list(calls), generator_states(np.random)
    calls.clear()
    np.random.seed(7)
    got = migrate(*args)
    assert same(got, expected) and kinds(got) == kinds(expected)
    assert generator_states(np.random) == after_ref
    drawn = list(zip(sizes, (2, 3, 1)))  # emigrant counts: int(size * 0.5), at least 1
    if rule[2] == 1:  # the natives' draw after each sub-population's emigrants
        drawn = [d for n, k in drawn for d in ((n, k), (n - k + 1, n - k))]
    assert calls == expected_calls == [((n, k), {"replace": False}, [int, int]) for n, k in drawn]
    if separate:  # every destination receives its source's last positions, from the end
        for foreigners, source in zip(got[1], got[2]):
            n, k = sizes[source], (2, 3, 1)[source]
            assert foreigners == list(range(n - 1, n - 1 - k, -1))


@needs_address_limit
def test_migrate_leaves_an_oversized_draw_to_choice():
    # 2^31 - 1 in single precision is 2^31: one emigrant more than the
    # sub-population holds, which choice refuses before it draws or
    # allocates anything (the limit turns an allocation into a failure).
    proc = run_isolated(
        """
        import resource
        import numpy as np
        from vemdar.core.migrate import migrate
        np.random.seed(1)
        start = np.random.get_state()
        soft, hard = resource.getrlimit(resource.RLIMIT_AS)
        used = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
        resource.setrlimit(resource.RLIMIT_AS, (used + 256 * 2**20, hard))
        try:
            migrate([2**31 - 1, 3], 1.0, 2)
        except Exception as e:
            print(type(e).__name__, e)
        after = np.random.get_state()
        print(np.array_equal(start[1], after[1]) and start[2:] == after[2:])
        """
    )
    assert proc.returncode == 0, proc.stderr
    assert proc.stdout.splitlines() == [
        "ValueError Cannot take a larger sample than population when 'replace=False'", "True"]


class PermutationsAsked(np.random.RandomState):
    """RandomState's own choice, on a subclass that records the
    permutations that choice asks for."""

    def __init__(self, seed):
        super().__init__(seed)
        self.asked = []

    def permutation(self, x):
        self.asked.append(x)
        return super().permutation(x)


SUBCLASS_CALLS = {
    PermutationsAsked: [4, 3, 6, 4, 3, 3],
    ChoicesMade: [((n, k), {"replace": False}, [int, int]) for n, k in [(4, 2), (3, 2), (6, 3), (4, 3), (3, 1), (3, 2)]],
}


@pytest.mark.parametrize("separate", [True, False])
@pytest.mark.parametrize("cls", SUBCLASS_CALLS, ids=lambda c: c.__name__)
def test_migrate_calls_the_choice_of_a_random_state_subclass(monkeypatch, cls, separate):
    # A subclass may draw otherwise than RandomState: its choice is called
    # as it stands, whether it is RandomState's own or an override.
    args = ([4, 6, 3], 0.5, 2, 0, 1, None, separate)
    for seed in range(5):
        reference, operator = cls(seed), cls(seed)
        monkeypatch.setattr(np.random, "choice", reference.choice)
        expected = ref_migrate(*args)
        monkeypatch.setattr(np.random, "choice", operator.choice)
        got = migrate(*args)
        assert same(got, expected) and kinds(got) == kinds(expected)
        assert operator.asked == reference.asked == SUBCLASS_CALLS[cls]
        assert generator_states(operator) == generator_states(reference)


@pytest.mark.parametrize("separate", [True, False])
def test_migrate_calls_the_choice_of_a_subclass_bound_to_the_random_state_name(monkeypatch, separate):
    # Before the first call in the process (so in a fresh interpreter), the
    # caller binds numpy.random.mtrand.RandomState to a subclass whose choice
    # is their own, and numpy.random.choice to an instance's choice: that
    # choice is called, as any subclass's is.
    args = ([4, 6, 3], 0.5, 2, 0, 1, None, separate)
    proc = run_isolated(
        f"""
        import pickle, sys
        import numpy as np
        sys.path.insert(0, {TESTS!r})
        from random_states import ChoicesMade as Own

        np.random.mtrand.RandomState = Own
        generator = Own(3)
        np.random.choice = generator.choice
        from vemdar.core.migrate import migrate
        got = migrate(*{args!r})
        sys.stdout.write(pickle.dumps((got, generator.asked, generator.get_state())).hex())
        """
    )
    assert proc.returncode == 0, proc.stderr
    got, asked, state = pickle.loads(bytes.fromhex(proc.stdout))
    reference = ChoicesMade(3)
    monkeypatch.setattr(np.random, "choice", reference.choice)
    expected = ref_migrate(*args)
    assert same(got, expected) and kinds(got) == kinds(expected)
    assert asked == reference.asked == SUBCLASS_CALLS[ChoicesMade]
    assert (state[1].tobytes(), state[2:]) == generator_states(reference)[0]


def test_migrate_worked_example():
    # fitness that makes the emigrants local individuals 0, 1 and 0
    fit = [np.array([[5.0], [1.0]]), np.array([[1.0], [5.0]]), np.array([[5.0], [1.0]])]
    aborigines, foreigners, from_places = migrate([2, 2, 2], 0.5, 2, 1, 0, fit)
    assert aborigines == [[1], [0], [1]] and foreigners == [[0], [0], [1]]
    assert same(from_places, np.array([2, 0, 1], dtype=np.int32))
    assert migrate([2, 2, 2], 0.5, 2, 1, 0, fit, False) == [[4, 1], [0, 2], [3, 5]]


@pytest.mark.parametrize(
    "popsize, migr, count",
    [(100, 0.29, 29), (3, 0.2, 1), (10, 1.0, 10), (7, 0.5, 3), (1, 0.01, 1), (100, 1.00000005, 100)],
)
def test_migrate_emigrant_count_in_single_precision(popsize, migr, count):
    aborigines, foreigners, _ = migrate([popsize, popsize], migr, 2)
    assert [len(f) for f in foreigners] == [count, count]
    assert [len(a) for a in aborigines] == [popsize - count] * 2


def test_migrate_rate_one_keeps_no_native_and_still_draws():
    np.random.seed(3)
    assert migrate([4, 3], 1, 2, 0, 1)[0] == [[], []]
    assert_replays(3, [4, 3], 1, 2, 0, 1)


def test_migrate_result_element_types():
    aborigines, foreigners, from_places = migrate([4, 5, 6], 0.5, 0, 0, 0)
    assert all(type(x) is int for a in aborigines for x in a)
    assert all(type(x) is np.int32 for f in foreigners for x in f)
    assert from_places.dtype == np.int32 and from_places.ndim == 1
    indices = migrate([4, 5, 6], 0.5, 0, 0, 0, None, False)
    assert all(type(x) is int for a in indices for x in a)
    assert sorted(len(a) for a in aborigines) == [2, 3, 3]


def test_migrate_shared_source_shares_one_list():
    shared = 0
    for seed in range(20):
        np.random.seed(seed)
        _, foreigners, from_places = migrate([3, 4, 5, 6], 0.5, 1)
        for i in range(4):
            for j in range(4):
                assert (foreigners[i] is foreigners[j]) == (from_places[i] == from_places[j])
        shared += len(set(from_places.tolist())) < 4
    assert shared > 0


def test_migrate_two_subpopulations_swap_under_structure_1():
    for seed in range(5):
        got = assert_replays(seed, [3, 3], 0.5, 1)
        assert got[2].tolist() == [1, 0]


def test_migrate_zero_shift_keeps_every_source_at_home():
    for seed in range(40):
        np.random.seed(seed)
        if np.random.randint(3) == 0:
            np.random.seed(seed)
            assert migrate([3, 3, 3], 0.5, 0)[2].tolist() == [0, 1, 2]
            return
    pytest.fail("no seed drew a zero shift")


def test_migrate_fittest_emigrate_and_the_rest_stay_in_ranking_order():
    fit = [np.array([[3.0], [9.0], [1.0], [7.0], [5.0]]), np.array([[2.0], [8.0], [4.0]])]
    aborigines, foreigners, _ = migrate([5, 3], 0.4, 2, 1, 2, fit)
    assert foreigners == [[1], [1, 3]]
    assert aborigines == [[4, 0, 2], [2, 0]]
    # random emigrants: the fittest still leave the natives under rule 2
    for seed in range(5):
        np.random.seed(seed)
        assert migrate([5, 3], 0.4, 2, 0, 2, fit)[0] == [[4, 0, 2], [2, 0]]


def test_migrate_replacement_1_never_keeps_the_last_indices():
    seen = set()
    for seed in range(60):
        np.random.seed(seed)
        aborigines, _, _ = migrate([10, 10], 0.2, 2, 0, 1)
        assert all(len(a) == 8 and len(set(a)) == 8 for a in aborigines)
        seen.update(aborigines[0] + aborigines[1])
    assert seen == set(range(9))


def test_migrate_fitness_not_needed_is_never_read():
    np.random.seed(1)
    expected = migrate([4, 4], 0.5, 0, 0, 1)
    np.random.seed(1)
    assert same(migrate([4, 4], 0.5, 0, 0, 1, "not a fitness list"), expected)


@pytest.mark.parametrize(
    "args, kwargs, key",
    [
        (((3, 3),), {}, "list"),
        ((np.array([3, 3]),), {}, "list"),
        (([3, 0],), {}, "size"),
        (([3, -1.5],), {}, "size"),
        (([5],), {}, "count"),
        (([],), {}, "count"),
        (([3, 3], 0), {}, "MIGR"),
        (([3, 3], -0.2), {}, "MIGR"),
        (([3, 3], float("nan")), {}, "MIGR"),
        (([3, 3], 1.0000001), {}, "MIGR"),
        (([3, 3], 1e-50), {}, "MIGR"),
        (([3, 3], 1e300), {}, "MIGR"),
        (([3, 3], 0.5, -1), {}, "Structure"),
        (([3, 3], 0.5, 3), {}, "Structure"),
        (([3, 3], 0.5, 0, 2), {}, "Select"),
        (([3, 3], 0.5, 0, 0, 3), {}, "Replacement"),
        (([3, 3], 0.5, 0, 1, 0), {}, "FitnVs"),
        (([3, 3], 0.5, 0, 0, 2), {}, "FitnVs"),
        (([3, 3], 0.5, 0, 0, 0, None, None), {}, "Separate"),
        (([3, 3], 0.5, 0, 0, 0, None, 1), {}, "Separate"),
        (([3, 3], 0.5, 0, 0, 0, None, np.bool_(True)), {}, "Separate"),
        (([3, 0], 2.0, 7, 5, 9), {}, "size"),
        (([3, 3], 2.0, 7, 5, 9), {}, "MIGR"),
    ],
    ids=["tuple", "array", "size 0", "negative size", "one", "none", "rate 0", "negative rate", "nan rate",
         "rate above 1", "rate underflows", "rate overflows float", "Structure -1", "Structure 3", "Select 2",
         "Replacement 3", "FitnVs for Select", "FitnVs for Replacement", "Separate None", "Separate 1",
         "Separate np.bool_", "sizes first", "rate before rules"],
)
def test_migrate_messages_leave_generator_and_arguments_alone(args, kwargs, key):
    before = snapshot(args)
    state = np.random.get_state()
    with raises(key):
        migrate(*args, **kwargs)
    after = np.random.get_state()
    assert np.array_equal(state[1], after[1]) and state[2] == after[2]
    assert all(same(a, b) for a, b in zip(args, before))


@pytest.mark.parametrize(
    "args, exc",
    [
        (([3, 3], None), TypeError),
        (([3, 3], "0.5"), TypeError),
        (([3, 3], 0.5, None), TypeError),
        (([3, 3], 0.5, 0, None), TypeError),
        (([3, 3], 0.5, 0, 0, None), TypeError),
        (([3, 3], 0.5, float("nan")), ValueError),
        (([3, 3], 0.5, 2**40), OverflowError),
        (([3, 3], 0.5, 0, 1, 0, [np.ones((3, 1))], 1), IndexError),
        (([[1, 2], [3, 4]],), ValueError),
        (([3, 0.5],), ValueError),
        (([2**31, 3],), OverflowError),
        (([2**32 + 5, 3],), OverflowError),
    ],
    ids=["MIGR None", "MIGR str", "Structure None", "Select None", "Replacement None", "Structure nan",
         "Structure huge", "FitnVs short before Separate", "nested sizes", "size below 1", "size 2^31",
         "size wrapping to 5"],
)
def test_migrate_interpreter_errors(args, exc):
    with pytest.raises(exc):
        migrate(*args)


def test_migrate_rules_convert_through_int():
    for seed in range(3):
        np.random.seed(seed)
        expected = migrate([4, 5, 6], 0.5, 2, 1, 2, fitness([4, 5, 6], seed))
        np.random.seed(seed)
        assert same(migrate([4, 5, 6], 0.5, 2.7, True, 2.9, fitness([4, 5, 6], seed)), expected)


def test_migrate_list_subclass_and_fractional_sizes():
    class Sizes(list):
        pass

    np.random.seed(4)
    expected = migrate([4, 5], 0.5)
    np.random.seed(4)
    assert same(migrate(Sizes([4.7, 5.2]), 0.5), expected)


def test_migrate_keywords_and_help():
    np.random.seed(2)
    expected = migrate([3, 4], 0.5, 1, 0, 0, None, False)
    np.random.seed(2)
    assert migrate(PopSizes=[3, 4], MIGR=0.5, Structure=1, Separate=False) == expected
    assert migrate.__doc__.startswith("\nmigrate : funtcion - 种群间个体迁移(Migrate operator)\n")
