"""Mutation rows: the real-integer mutations beside pymoo's vectorised
operators and DEAP's per-individual ones (10^2 ... 10^5 rows x 100 genes,
each gene mutated with probability 1/100), and the differential mutation
beside a vectorised NumPy DE/rand/1 mutation and pymoo's differential (10^2
... 10^5 rows x 30 genes)."""

import numpy as np

from peers import Row, peer

SIZES = [10**2, 10**3, 10**4, 10**5]


def _sizes(quick):
    return SIZES[:2] if quick else SIZES


# ------------------------------------------------ real-integer mutations


def _deap_rows(X, op, *args):
    """DEAP mutates individuals (lists) in place, one call per individual."""
    pop = [list(row) for row in X]

    def run():
        for ind in pop:
            op(ind, *args)

    return run


def _real_rows(quick):
    from vemdar.core.belljolt import belljolt
    from vemdar.core.curvejolt import curvejolt

    lind = 100
    pm = 1.0 / lind
    xl, xu = np.zeros(lind), np.ones(lind)
    field = np.vstack([xl, xu, np.zeros(lind)])
    for n in _sizes(quick):
        X = np.random.RandomState(n).rand(n, lind)
        size = f"{n} x {lind}"

        def pymoo_pm():
            from pymoo.operators.mutation.pm import mut_pm

            eta, prob = np.full(n, 20.0), np.full(n, pm)
            return lambda: mut_pm(X, xl, xu, eta, prob, at_least_once=False)

        def deap_pm():
            from deap.tools import mutPolynomialBounded

            return _deap_rows(X, mutPolynomialBounded, 20.0, 0.0, 1.0, pm)

        yield Row(
            "mutation",
            "polynomial (curvejolt)",
            size,
            {
                "vemdar": lambda: curvejolt("RI", X, field, pm, 20),
                "pymoo": peer(pymoo_pm),
                "deap": peer(deap_pm),
            },
        )

        # sigma 0.1 of the range: three deviations are 0.3
        def pymoo_gauss():
            from pymoo.operators.mutation.gauss import mut_gauss

            sigma, prob = np.full(n, 0.1), np.full(n, pm)
            return lambda: mut_gauss(X, xl, xu, sigma, prob)

        def deap_gauss():
            from deap.tools import mutGaussian

            return _deap_rows(X, mutGaussian, 0.0, 0.1, pm)

        def numpy_gauss():
            rng = np.random.default_rng(0)

            def run():
                mut = rng.random(X.shape) < pm
                return np.clip(np.where(mut, X + rng.normal(0.0, 0.1, X.shape), X), xl, xu)

            return run

        yield Row(
            "mutation",
            "Gaussian (belljolt)",
            size,
            {
                "vemdar": lambda: belljolt("RI", X, field, pm, 0.3),
                "numpy": numpy_gauss(),
                "pymoo": peer(pymoo_gauss),
                "deap": peer(deap_gauss),
            },
        )


# ---------------------------------------------- differential mutation


def _distinct_donors(n, rng):
    """Three donor indices per row, distinct from each other and from the
    row, by vectorised redrawing of the collisions."""
    i = np.arange(n)
    r = rng.integers(0, n, (3, n))
    for k in range(3):
        while True:
            bad = r[k] == i
            for m in range(k):
                bad |= r[k] == r[m]
            if not bad.any():
                break
            r[k, bad] = rng.integers(0, n, int(bad.sum()))
    return r


def _de_rows(quick):
    from vemdar.core.diffjolt import diffjolt

    lind = 30
    xl, xu = np.full(lind, -5.0), np.full(lind, 5.0)
    field = np.vstack([xl, xu, np.zeros(lind)])
    for n in _sizes(quick):
        X = np.random.RandomState(n).uniform(-5.0, 5.0, (n, lind))
        rng = np.random.default_rng(n)

        def numpy_de():
            r = _distinct_donors(n, rng)
            return np.clip(X[r[0]] + 0.5 * (X[r[1]] - X[r[2]]), xl, xu)

        def pymoo_de():
            from pymoo.operators.crossover.dex import de_differential

            def run():
                r = _distinct_donors(n, rng)
                return np.clip(de_differential(X[r], 0.5, jitter=False), xl, xu)

            return run

        yield Row(
            "mutation",
            "DE/rand/1 mutation (diffjolt)",
            f"{n} x {lind}",
            {
                "vemdar": lambda: diffjolt("RI", X, field, None, 0.5, 1),
                "numpy": numpy_de,
                "pymoo": peer(pymoo_de),
            },
        )


def rows(quick):
    yield from _real_rows(quick)
    yield from _de_rows(quick)
