"""Rows of the sorting family: the three sorts, the crowding distance and
constraint merging, on three data shapes.

Sizes: 10 x 5 and 182 x 3 (the everyday calls of a loop), then 1 000,
10 000 and 50 000 rows of 2, 3, 5 and 10 objectives.

Shapes: "uniform" (a cloud in the unit cube, many levels), "simplex" (every
row on the unit simplex: one level) and "correlated" ((x, ..., x, -x): one
level whose rows are ordered alike in every objective but the last).

Peers of the sorts: moocore's pareto_rank (C), pymoo's default
non-dominated sorting (which ranks through moocore), pygmo's
fast_non_dominated_sorting (C++) and DEAP's sortNondominated (Python).
pygmo keeps every domination list, O(N^2) memory, so it runs up to 10 000
rows; DEAP, pure Python, up to 1 000 (182 with --quick: about 0.3 s a call
at 1 000).  The treelayer rows carry every peer; seqlayer and purgelayer
are set beside the fastest (moocore).  moocore needs about 20 s per call on
50 000 x 10 correlated rows: there it is timed once, beside treelayer only.

Values in a narrow range, 10 objectives at 182, 1 000 and 10 000 rows
(1 000 with --quick): 1000 + U, 1e6 + 1e-3 U and -5 + 0.01 U, U uniform in
[0, 1), the three sorts beside moocore.

Chains, (x, ..., x) for distinct x in random order, one row per level: the
three sorts on 3 objectives beside the same sort on the first two columns,
at 182 to 100 000 rows (10 000 with --quick); packgap on their levels
beside its peers up to 10 000 rows, alone above; the peak memory of the
sorts at 3 and 10 objectives on 100 000 and 1 000 000 rows (a tenth with
--quick), beside moocore's up to 100 000 rows (10 000 with --quick: a
chain of 10^6 rows takes moocore minutes, of 10^5 rows about 30 s at 3
objectives and over 2 minutes at 10).  Levels of two members,
(k, k, k + 1/2) and (k, k + 1/2, k) for each k in random order: the same
peak memory at 3 objectives (moocore: 14 s at 10^5 rows).

packgap on tie-heavy levels (members sharing most of their values in each
objective): integers 0 to 9 at 182 x 10, 300 x 6 and 1 000 x 10, U(0, 1)
rounded to 0.1 at 182 x 10 and 100 x 15, beside its peers.

Fresh rows: every other row sorts one matrix over and over, and there the
processor learns a whole call's branches, as it cannot in a loop that sorts
a new population each time (an older build of the two-objective sort ran
twice as fast on one repeated matrix of 500 rows as on 64 in turn).  These
rows give each call the next of 16 matrices: the three sorts on NSGA-II's
merged populations of two objectives (200 and 1 000 uniform rows, needNum
half of them) and on levels of four members at three objectives (10 000
rows, each level dominating the next, in random order; 1 000 with --quick),
beside moocore; packgap on 1 200 rows of two objectives in 10 levels,
beside its peers.

The three sorts on 200 000 x 5 and 1 000 000 x 2 uniform rows (a tenth of
that with --quick) come last: the peak memory growth of one call divided by
the input's bytes (see peers.py), then the time, both beside moocore; then
the peak memory of the sorts of 200 000 x 5 uniform rows with a CV of three
normal columns (most rows infeasible: the punished rows form a chain),
beside the same sort without CV.
"""

import functools
import itertools

import numpy as np

from peers import Row, peak, peer

SCALE_CASES = ((200_000, 5), (1_000_000, 2))
CV_CASE = (200_000, 5)

NARROW_SIZES = (182, 1_000, 10_000)
NARROW = {
    "1000 + U": lambda U: 1000 + U,
    "1e6 + 1e-3 U": lambda U: 1e6 + 1e-3 * U,
    "-5 + 0.01 U": lambda U: -5 + 0.01 * U,
}
CHAIN_SIZES = (182, 1_000, 10_000, 100_000)
CHAIN_MEMORY = ((100_000, 3), (1_000_000, 3), (100_000, 10), (1_000_000, 10))
PAIR_MEMORY = (100_000, 1_000_000)
# The most rows whose peak memory is set beside moocore's (a tenth with
# --quick): on chains and two-member levels moocore needs seconds to minutes.
MOOCORE_MEMORY_MAX = 100_000
TIES = {
    "integers 0-9": ((182, 10), (300, 6), (1_000, 10)),
    "U rounded to 0.1": ((182, 10), (100, 15)),
}

# The sizes an evolutionary loop calls most: a small population, and the
# 2 x 91 rows of three objectives that the NSGA-III example sorts.
SMALL_CASES = ((10, 5), (182, 3))
SIZES = (1_000, 10_000, 50_000)
OBJECTIVES = (2, 3, 5, 10)


def shapes(n, m, seed=1):
    rng = np.random.default_rng(seed)
    uniform = rng.random((n, m))
    simplex = rng.random((n, m))
    simplex /= simplex.sum(axis=1, keepdims=True)
    x = rng.random((n, 1))
    correlated = np.hstack([np.repeat(x, m - 1, axis=1), -x])
    return {"uniform": uniform, "simplex": simplex, "correlated": correlated}


def _moocore(F):
    import moocore

    return lambda: moocore.pareto_rank(F)


def _pymoo(F):
    from pymoo.util.nds.non_dominated_sorting import NonDominatedSorting

    nds = NonDominatedSorting()
    return lambda: nds.do(F, return_rank=True)


def _pygmo(F):
    import pygmo

    return lambda: pygmo.fast_non_dominated_sorting(F)


def _deap(F):
    from deap import base, creator, tools

    m = F.shape[1]
    name = f"_VemdarFitness{m}"
    if not hasattr(creator, name):
        creator.create(name, base.Fitness, weights=(-1.0,) * m)
        creator.create(f"_VemdarIndividual{m}", list, fitness=getattr(creator, name))
    make = getattr(creator, f"_VemdarIndividual{m}")
    population = []
    for row in F.tolist():
        ind = make(row)
        ind.fitness.values = tuple(row)
        population.append(ind)
    return lambda: tools.sortNondominated(population, len(population))


def _fronts(levels):
    order = np.argsort(levels, kind="stable")
    cuts = np.flatnonzero(np.diff(levels[order])) + 1
    return np.split(order, cuts)


def _pymoo_crowding(F, levels):
    from pymoo.operators.survival.rank_and_crowding.metrics import calc_crowding_distance

    fronts = _fronts(levels)

    def run():
        dis = np.empty(len(F))
        for front in fronts:
            dis[front] = calc_crowding_distance(F[front]) if len(front) > 2 else np.inf
        return dis

    return run


def _pygmo_crowding(F, levels):
    import pygmo

    fronts = _fronts(levels)

    def run():
        dis = np.empty(len(F))
        for front in fronts:
            dis[front] = pygmo.crowding_distance(F[front]) if len(front) > 1 else np.inf
        return dis

    return run


def _numpy_merge(CV):
    def run():
        v = np.where(CV > 0, CV, 0.0).sum(axis=1, keepdims=True)
        return v, int(np.count_nonzero(v <= 0))

    return run


def _dataset(n, m, shape, F, quick):
    from vemdar.core.foldviol import foldviol
    from vemdar.core.packgap import packgap
    from vemdar.core.purgelayer import purgelayer
    from vemdar.core.seqlayer import seqlayer
    from vemdar.core.treelayer import treelayer

    size = f"{n} x {m} {shape}"
    slow = shape == "correlated" and m == 10 and n == 50_000
    everyone = {"moocore": peer(lambda: _moocore(F))}
    if not slow:
        everyone["pymoo"] = peer(lambda: _pymoo(F))
    if n <= 10_000:
        everyone["pygmo"] = peer(lambda: _pygmo(F))
    if n <= (182 if quick else 1_000):
        everyone["deap"] = peer(lambda: _deap(F))
    yield Row("sorting", "treelayer", size, {"vemdar": lambda: treelayer(F), **everyone},
              once=("moocore",) if slow else ())
    fastest = {} if slow else {"moocore": everyone["moocore"]}
    yield Row("sorting", "seqlayer", size, {"vemdar": lambda: seqlayer(F), **fastest})
    yield Row("sorting", "purgelayer", size, {"vemdar": lambda: purgelayer(F), **fastest})

    levels = treelayer(F)[0]
    yield Row("sorting", "packgap", size, {
        "vemdar": lambda: packgap(F, levels),
        "pymoo": peer(lambda: _pymoo_crowding(F, levels)),
        "pygmo": peer(lambda: _pygmo_crowding(F, levels)),
    })

    if shape == "uniform":
        CV = np.random.default_rng(2).normal(size=(n, m))
        yield Row("sorting", "foldviol", f"{n} x {m}", {
            "vemdar": lambda: foldviol(CV, None, True),
            "numpy": _numpy_merge(CV),
        })


def _sorts():
    from vemdar.core.purgelayer import purgelayer
    from vemdar.core.seqlayer import seqlayer
    from vemdar.core.treelayer import treelayer

    return {"treelayer": treelayer, "seqlayer": seqlayer, "purgelayer": purgelayer}


def _sort_peak(setup, name, args=""):
    """The peak measure of sort `name` on X (after `setup`), with `args`
    after X in the call (", None, None, CV": with CV)."""
    return peak(setup + f"from vemdar.core.{name} import {name} as sort\n", f"sort(X{args})",
                f"sort(X[:50]{args.replace('CV', 'CV[:50]')})", "X.nbytes")


def _moocore_peak(setup):
    """moocore's peak measure on X (after `setup`), measured once."""
    return peer(lambda: functools.lru_cache(None)(
        peak(setup + "import moocore\n", "moocore.pareto_rank(X)", "moocore.pareto_rank(X[:50])", "X.nbytes",
             needs=("moocore",))))


def _scale_rows(quick):
    for n, m in SCALE_CASES:
        n = n // 10 if quick else n
        size = f"{n} x {m} uniform"
        setup = f"import numpy as np\nX = np.random.default_rng(1).random(({n}, {m}))\n"
        theirs = _moocore_peak(setup)
        for name in _sorts():
            yield Row("sorting", name, size, {"vemdar": _sort_peak(setup, name), "moocore": theirs}, measure="memory")
        F = np.random.default_rng(1).random((n, m))
        for name, sort in _sorts().items():
            yield Row("sorting", name, size, {"vemdar": lambda: sort(F), "moocore": peer(lambda: _moocore(F))})


def _narrow_rows(quick):
    for n in NARROW_SIZES[1:2] if quick else NARROW_SIZES:
        U = np.random.default_rng(3).random((n, 10))
        for shape, make in NARROW.items():
            F = make(U)
            theirs = peer(lambda: _moocore(F))
            for name, sort in _sorts().items():
                yield Row("sorting", name, f"{n} x 10 {shape}", {"vemdar": lambda sort=sort, F=F: sort(F),
                                                                  "moocore": theirs})


def chain(n, m, seed=4):
    """(x, ..., x) for the distinct x = 0 .. n - 1 in random order."""
    x = np.random.default_rng(seed).permutation(n).astype(float)
    return np.repeat(x[:, None], m, axis=1)


def _moocore_memory_max(quick):
    return MOOCORE_MEMORY_MAX // 10 if quick else MOOCORE_MEMORY_MAX


def _chain_rows(quick):
    from vemdar.core.packgap import packgap

    for n in [s for s in CHAIN_SIZES if not quick or s <= 10_000]:
        X3 = chain(n, 3)
        X2 = np.ascontiguousarray(X3[:, :2])
        for name, sort in _sorts().items():
            yield Row("sorting", name, f"{n} x 3 chain", {
                "vemdar": lambda sort=sort, X=X3: sort(X),
                "same sort, first 2 columns": lambda sort=sort, X=X2: sort(X),
            })
        levels = X3[:, 0] + 1
        peers = {} if n > 10_000 else {
            "pymoo": peer(lambda: _pymoo_crowding(X3, levels)),
            "pygmo": peer(lambda: _pygmo_crowding(X3, levels)),
        }
        yield Row("sorting", "packgap", f"{n} x 3 chain", {"vemdar": lambda X=X3, lv=levels: packgap(X, lv), **peers})
    most = _moocore_memory_max(quick)
    for n, m in CHAIN_MEMORY:
        n = n // 10 if quick else n
        setup = (f"import numpy as np\nx = np.random.default_rng(4).permutation({n}).astype(float)\n"
                 f"X = np.repeat(x[:, None], {m}, axis=1)\n")
        theirs = {} if n > most else {"moocore": _moocore_peak(setup)}
        for name in _sorts():
            yield Row("sorting", name, f"{n} x {m} chain", {"vemdar": _sort_peak(setup, name), **theirs},
                      measure="memory")


def _pair_rows(quick):
    most = _moocore_memory_max(quick)
    for n in PAIR_MEMORY:
        n = n // 10 if quick else n
        setup = (f"import numpy as np\nk = np.arange({n // 2}, dtype=float)\n"
                 "X = np.vstack([np.column_stack([k, k, k + 0.5]), np.column_stack([k, k + 0.5, k])])\n"
                 "np.random.default_rng(4).shuffle(X)\n")
        theirs = {} if n > most else {"moocore": _moocore_peak(setup)}
        for name in _sorts():
            yield Row("sorting", name, f"{n} x 3 two-member levels", {"vemdar": _sort_peak(setup, name), **theirs},
                      measure="memory")


def _tie_rows(quick):
    from vemdar.core.packgap import packgap
    from vemdar.core.treelayer import treelayer

    rng = np.random.default_rng(6)
    for shape, sizes in TIES.items():
        for n, m in sizes[:1] if quick else sizes:
            F = rng.integers(0, 10, (n, m)).astype(float) if shape == "integers 0-9" else rng.random((n, m)).round(1)
            levels = treelayer(F)[0]
            yield Row("sorting", "packgap", f"{n} x {m} {shape}", {
                "vemdar": lambda F=F, lv=levels: packgap(F, lv),
                "pymoo": peer(lambda: _pymoo_crowding(F, levels)),
                "pygmo": peer(lambda: _pygmo_crowding(F, levels)),
            })


FRESH_MERGED = (200, 1_000)
FRESH_INPUTS = 16


def few_member_levels(members, levels, m, rng):
    """`levels` levels of `members` mutually non-dominated rows each (their
    values k + an offset on a plane, summing to 1/2), each level dominating
    the next, in random order."""
    offsets = rng.random((levels, members, m))
    offsets *= 0.5 / offsets.sum(axis=2, keepdims=True)
    X = (np.arange(levels)[:, None, None] + offsets).reshape(-1, m)
    return X[rng.permutation(len(X))]


def _turns(make, inputs):
    """A candidate that calls make(input) on the next of `inputs` each time."""
    cycle = itertools.cycle(inputs)
    return lambda: make(next(cycle))


def _fresh_rows(quick):
    from vemdar.core.packgap import packgap
    from vemdar.core.treelayer import treelayer

    rng = np.random.default_rng(7)
    few = 1_000 if quick else 10_000
    shapes = [(f"{n} x 2 uniform, needNum {n // 2}", [rng.random((n, 2)) for _ in range(FRESH_INPUTS)], n // 2)
              for n in FRESH_MERGED]
    shapes.append((f"{few} x 3 levels of 4 members",
                   [few_member_levels(4, few // 4, 3, rng) for _ in range(FRESH_INPUTS)], None))
    for size, inputs, need in shapes:
        theirs = peer(lambda inputs=inputs: _turns(lambda run: run(), [_moocore(F) for F in inputs]))
        for name, sort in _sorts().items():
            yield Row("sorting", name, f"{size}, {FRESH_INPUTS} inputs in turn",
                      {"vemdar": _turns(lambda F, sort=sort, need=need: sort(F, need), inputs), "moocore": theirs})
    pairs = [(F, treelayer(F)[0]) for F in (few_member_levels(120, 10, 2, rng) for _ in range(FRESH_INPUTS))]
    yield Row("sorting", "packgap", f"1200 x 2 in 10 levels, {FRESH_INPUTS} inputs in turn", {
        "vemdar": _turns(lambda p: packgap(*p), pairs),
        "pymoo": peer(lambda: _turns(lambda run: run(), [_pymoo_crowding(*p) for p in pairs])),
        "pygmo": peer(lambda: _turns(lambda run: run(), [_pygmo_crowding(*p) for p in pairs])),
    })


def _cv_rows(quick):
    n, m = CV_CASE
    n = n // 10 if quick else n
    setup = (f"import numpy as np\nrng = np.random.default_rng(1)\nX = rng.random(({n}, {m}))\n"
             f"CV = rng.normal(size=({n}, 3))\n")
    for name in _sorts():
        yield Row("sorting", name, f"{n} x {m} uniform, CV", {
            "vemdar": _sort_peak(setup, name, ", None, None, CV"),
            "same sort without CV": _sort_peak(setup, name),
        }, measure="memory")


def rows(quick):
    for n, m in SMALL_CASES:
        for shape, F in shapes(n, m).items():
            yield from _dataset(n, m, shape, F, quick)
    for n in SIZES[:1] if quick else SIZES:
        for m in OBJECTIVES:
            for shape, F in shapes(n, m).items():
                yield from _dataset(n, m, shape, F, quick)
    yield from _narrow_rows(quick)
    yield from _chain_rows(quick)
    yield from _pair_rows(quick)
    yield from _tie_rows(quick)
    yield from _fresh_rows(quick)
    yield from _scale_rows(quick)
    yield from _cv_rows(quick)
