"""Rows of the field descriptors and population creators for bench/peers.py.

Creators: a population of N rows x 100 genes (10 x 5 for the call cost),
bounds [-10, 10]; the mixed creator has every other column discrete.
NumPy's plain way draws the same shape from a `Generator` (uniform reals,
`integers`, `permuted` rows, 0/1 integers); pymoo's samplings (`_do` on a
`Problem` of the same bounds) and DEAP's per-individual initialisers
(`initRepeat` / `initIterate` on lists, up to 10^4 rows) where they have one.
The decoding-matrix builder `rangesow` is timed on 5 and 10^3 ... 10^5
variables against stacking the same rows with NumPy: as given (every bound
settled already), with bounds that move (some borders excluded, fractional
discrete bounds) and with varTypes as a list (read entry by entry).

The first row times the seed draw every seeded operator makes,
numpy.random.randint(2, 2147483647), as the floor of the call cost.
"""

import random
from functools import partial

import numpy as np

from peers import Row, peer

GENES = 100
LB, UB = -10.0, 10.0
DEAP_MAX = 10_000


def sizes(quick):
    """(rows, genes) pairs: the call-cost case first."""
    big = [1_000] if quick else [1_000, 10_000, 100_000]
    return [(10, 5)] + [(n, GENES) for n in big]


def _label(n, lind):
    return f"{n} x {lind}"


def _pymoo(sampling, lind, xl, xu, n):
    def make():
        from pymoo.core.problem import Problem
        import pymoo.operators.sampling.rnd as rnd

        problem = Problem(n_var=lind, xl=xl, xu=xu)
        op = getattr(rnd, sampling)()
        rng = np.random.default_rng(1)
        return lambda: op._do(problem, n, random_state=rng)

    return peer(make)


def _deap(make_individual, n):
    """DEAP's initRepeat of `n` individuals, each built by make_individual."""

    def make():
        from deap import tools

        if n > DEAP_MAX:
            return None
        return lambda: tools.initRepeat(list, make_individual, n)

    return peer(make)


def _deap_uniform(lind, n, discrete=()):
    from deap import tools

    def individual():
        ind = tools.initRepeat(list, partial(random.uniform, LB, UB), lind)
        for j in discrete:
            ind[j] = round(ind[j])
        return ind

    return _deap(individual, n)


def seed_row():
    yield Row("field", "seed draw randint(2, 2^31-1)", "1",
              {"vemdar": lambda: np.random.randint(2, 2147483647)})


def creator_rows(quick):
    from vemdar.core.bitsow import bitsow
    from vemdar.core.intsow import intsow
    from vemdar.core.mixsow import mixsow
    from vemdar.core.permsow import permsow
    from vemdar.core.popsow import popsow
    from vemdar.core.realsow import realsow

    rng = np.random.default_rng(0)
    for n, lind in sizes(quick):
        size = _label(n, lind)
        lb, ub = np.full(lind, LB), np.full(lind, UB)
        discrete = np.arange(lind) % 2 == 1
        real_field = np.vstack([lb, ub, np.zeros(lind)])
        mixed_field = np.vstack([lb, ub, discrete.astype(float)])
        perm_field = np.vstack([np.ones(lind), np.full(lind, float(lind)), np.ones(lind)])

        yield Row("field", "realsow", size, {
            "vemdar": lambda: realsow(n, real_field),
            "numpy": lambda: LB + rng.random((n, lind)) * (UB - LB),
            "pymoo": _pymoo("FloatRandomSampling", lind, LB, UB, n),
            "deap": peer(lambda: _deap_uniform(lind, n)),
        })
        yield Row("field", "realsow per row", size, {
            "vemdar": lambda: realsow(n, real_field, True),
            "numpy": lambda: LB + rng.random((n, lind)) * (UB - LB),
        })
        yield Row("field", "intsow", size, {
            "vemdar": lambda: intsow(n, real_field),
            "numpy": lambda: rng.integers(int(LB), int(UB) + 1, size=(n, lind), dtype=np.int32),
            "pymoo": _pymoo("IntegerRandomSampling", lind, LB, UB, n),
            "deap": peer(lambda: _deap(lambda: [random.randint(int(LB), int(UB)) for _ in range(lind)], n)),
        })

        def numpy_mixed():
            x = LB + rng.random((n, lind)) * (UB - LB)
            x[:, discrete] = np.round(x[:, discrete])
            return x

        yield Row("field", "mixsow", size, {
            "vemdar": lambda: mixsow(n, mixed_field),
            "numpy": numpy_mixed,
            "deap": peer(lambda: _deap_uniform(lind, n, np.flatnonzero(discrete))),
        })
        yield Row("field", "mixsow per row", size, {
            "vemdar": lambda: mixsow(n, mixed_field, True),
            "numpy": numpy_mixed,
        })
        yield Row("field", "popsow RI", size, {
            "vemdar": lambda: popsow("RI", n, mixed_field),
            "numpy": numpy_mixed,
        })
        yield Row("field", "bitsow", size, {
            "vemdar": lambda: bitsow(n, lind),
            "numpy": lambda: rng.integers(0, 2, size=(n, lind)),
            "pymoo": _pymoo("BinaryRandomSampling", lind, 0, 1, n),
            "deap": peer(lambda: _deap(lambda: [random.randint(0, 1) for _ in range(lind)], n)),
        })
        base = np.tile(np.arange(1, lind + 1, dtype=np.int32), (n, 1))
        yield Row("field", "permsow", size, {
            "vemdar": lambda: permsow(n, perm_field),
            "numpy": lambda: rng.permuted(base, axis=1),
            "pymoo": _pymoo("PermutationRandomSampling", lind, 0, lind - 1, n),
            "deap": peer(lambda: _deap(lambda: random.sample(range(1, lind + 1), lind), n)),
        })
        yield Row("field", "popsow P", size, {
            "vemdar": lambda: popsow("P", n, perm_field),
            "numpy": lambda: rng.permuted(base, axis=1),
        })
        # Rows drawn from a dense pool far wider than them: each row starts
        # from a full pool.
        narrow = np.vstack([np.ones(lind), np.full(lind, 60000.0), np.ones(lind)])
        yield Row("field", "permsow of 60000 values", size, {
            "vemdar": lambda: permsow(n, narrow),
            "numpy": lambda: np.stack([rng.choice(60000, lind, replace=False) + 1 for _ in range(n)]),
        })
        # A short row drawn from a range far wider than it (sparse pool).
        wide = np.vstack([np.zeros(lind), np.full(lind, 2.0**31 - 1), np.ones(lind)])
        yield Row("field", "permsow of 2^31 values", size, {
            "vemdar": lambda: permsow(n, wide),
            "numpy": lambda: np.stack([rng.choice(2**31, lind, replace=False) for _ in range(n)]),
        })


def rangesow_rows(quick):
    from vemdar.core.rangesow import rangesow

    for nvar in [5] + ([1_000] if quick else [1_000, 10_000, 100_000]):
        types = np.arange(nvar) % 2
        ranges = np.vstack([np.full(nvar, -10.0), np.full(nvar, 10.0)])
        borders = np.ones((2, nvar))
        prec = [4] * nvar
        types_list = types.tolist()
        size = f"{nvar} vars"
        yield Row("field", "rangesow RI", size, {
            "vemdar": lambda: rangesow("RI", types, ranges, borders),
            "numpy": lambda: np.vstack([ranges[0], ranges[1], types]),
        })
        # Every tenth border excluded and fractional discrete bounds: bounds
        # that move, column by column.
        moved = ranges + np.where(np.arange(nvar) % 4 == 1, 0.5, 0.0)
        open_borders = np.where(np.arange(nvar) % 10 == 0, 0.0, borders)
        yield Row("field", "rangesow RI, bounds that move", size, {
            "vemdar": lambda: rangesow("RI", types, moved, open_borders),
            "numpy": lambda: np.vstack([moved[0], moved[1], types]),
        })
        yield Row("field", "rangesow RI, list varTypes", size, {
            "vemdar": lambda: rangesow("RI", types_list, ranges, borders),
            "numpy": lambda: np.vstack([ranges[0], ranges[1], types_list]),
        })

        def numpy_bg():
            lens = np.ceil(np.log2((ranges[1] - ranges[0]) * 10.0 ** np.asarray(prec) + 1))
            z = np.zeros(nvar)
            return np.vstack([lens, ranges[0], ranges[1], z, z, borders[0], borders[1], types])

        yield Row("field", "rangesow BG", size, {
            "vemdar": lambda: rangesow("BG", types, ranges, borders, prec),
            "numpy": numpy_bg,
        })


def rows(quick):
    yield from seed_row()
    yield from creator_rows(quick)
    yield from rangesow_rows(quick)
