"""Rows of the permutation and bit-flip mutations: vemdar beside NumPy,
pymoo and DEAP, on populations of 10^2 .. 10^5 rows by 100 genes."""

import random

import numpy as np

from peers import Row, peer

GENES = 100


def _sizes(quick):
    return [10**2] if quick else [10**2, 10**3, 10**4, 10**5]


def _permutations(n, rng):
    return np.argsort(rng.random((n, GENES)), axis=1).astype(np.int32)


def _pymoo_inversion(X):
    from pymoo.operators.mutation.inversion import InversionMutation

    op, rng = InversionMutation(prob=1.0), np.random.default_rng(1)
    return lambda: op._do(None, X, random_state=rng)


def _pymoo_bitflip(X, p):
    from pymoo.operators.mutation.bitflip import BitflipMutation

    op, rng, B = BitflipMutation(prob_var=p), np.random.default_rng(1), X.astype(bool)
    return lambda: op._do(None, B, random_state=rng)


def _deap(name, X, **kwargs):
    from deap import tools

    fn, pop = getattr(tools, name), X.tolist()

    def run():
        for ind in pop:
            fn(ind, **kwargs)
        return pop

    return run


def _numpy_swap(X, rng):
    r = np.arange(len(X))

    def run():
        Y = X.copy()
        a = rng.integers(0, GENES, len(X))
        b = (a + rng.integers(1, GENES, len(X))) % GENES
        Y[r, a], Y[r, b] = X[r, b], X[r, a]
        return Y

    return run


def _numpy_flip(X, p, rng):
    return lambda: X ^ (rng.random(X.shape) < p)


def rows(quick):
    from vemdar.core.flipjolt import flipjolt
    from vemdar.core.orderjolt import orderjolt
    from vemdar.core.slidejolt import slidejolt
    from vemdar.core.tradejolt import tradejolt
    from vemdar.core.turnjolt import turnjolt

    random.seed(1)
    rng = np.random.default_rng(1)
    field = np.array([[0] * GENES, [GENES - 1] * GENES, [1] * GENES], dtype=float)
    p = 1.0 / GENES
    for n in _sizes(quick):
        size = f"{n}x{GENES}"
        X = _permutations(n, rng)
        B = rng.integers(0, 2, (n, GENES)).astype(np.int32)
        yield Row("mutation", "turnjolt P", size, {
            "vemdar": lambda X=X: turnjolt("P", X, field, 1.0),
            "pymoo inversion": peer(lambda: _pymoo_inversion(X)),
            "DEAP mutInversion": peer(lambda: _deap("mutInversion", X)),
        })
        yield Row("mutation", "tradejolt P", size, {
            "vemdar": lambda X=X: tradejolt("P", X, field, 1.0),
            "numpy swap": _numpy_swap(X, rng),
            "DEAP mutShuffleIndexes": peer(lambda: _deap("mutShuffleIndexes", X, indpb=p)),
        })
        yield Row("mutation", "slidejolt P", size, {
            "vemdar": lambda X=X: slidejolt("P", X, field, 1.0, None, 0.5),
            "pymoo inversion": peer(lambda: _pymoo_inversion(X)),
        })
        yield Row("mutation", "orderjolt P", size, {
            "vemdar": lambda X=X: orderjolt("P", X, field, 1.0, 1),
            "DEAP mutShuffleIndexes": peer(lambda: _deap("mutShuffleIndexes", X, indpb=p)),
        })
        yield Row("mutation", "flipjolt BG", size, {
            "vemdar": lambda B=B: flipjolt("BG", B, None, p),
            "numpy flip": _numpy_flip(B, p, rng),
            "pymoo bitflip": peer(lambda: _pymoo_bitflip(B, p)),
            "DEAP mutFlipBit": peer(lambda: _deap("mutFlipBit", B, indpb=p)),
        })
