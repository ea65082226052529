"""Rows of the fitness and aggregation operators for bench/peers.py.

Single-column operators (ranking, scaling, expofit): N objective values
(N = 10 for the call cost, then 10^3 ... 10^5), random floats.  `ranking`
(linear, SP 2) beside an argsort ranking in NumPy (one stable argsort of
the negated values, the linear fitness per position scattered back, no tie
groups) and beside SciPy's `rankdata(method="min")`, which gives the same
tie floor.  The scalings beside their formulas written in NumPy.

Aggregations: N rows x 5 objectives (10 x 5 for the call cost), one weight
row per individual.  selfweigh and diceweigh beside their formulas in NumPy;
maxweigh (Chebyshev) and slantweigh (boundary intersection) beside NumPy and
pymoo's `Tchebicheff` and `PBI` decompositions.

Ranking at scale: one column of 10^4 ... 10^7 random floats beside
`numpy.argsort(col, kind="stable")` alone (10^4 and 10^5 with --quick), and
the peak memory growth of one ranking call of 10^6 values divided by the
input's bytes beside the same argsort (see peers.py).

    python bench/rows_fitness.py     # peak memory of one ranking call
"""

import statistics

import numpy as np

from peers import Row, peak, peer

M = 5


def sizes(quick):
    return [10, 1_000] if quick else [10, 1_000, 10_000, 100_000]


def linear_rfun(n, sp=2.0):
    return (2.0 - sp) + (2.0 * (sp - 1.0) * np.arange(n)) / (n - 1)


def numpy_ranking(x):
    """One stable argsort of the negated column, the linear fitness per
    position scattered back (ties are not grouped)."""
    n = len(x)
    order = np.argsort(-x.ravel(), kind="stable")
    fit = np.empty(n)
    fit[order] = linear_rfun(n)
    return fit.reshape(n, 1)


def scipy_ranking(x):
    from scipy.stats import rankdata

    n = len(x)
    return linear_rfun(n)[rankdata(-x.ravel(), method="min").astype(np.intp) - 1].reshape(n, 1)


def _scipy_ranking(x):
    def make():
        import scipy.stats  # noqa: F401

        return lambda: scipy_ranking(x)

    return peer(make)


def numpy_scaling(x, smul=2.0):
    f = x.max() - x
    favg, fmax, fmin = f.mean(), f.max(), f.min()
    if fmin >= (smul * favg - fmax) / (smul - 1.0):
        a = favg * (smul - 1.0) / (fmax - favg)
        b = favg * (fmax - smul * favg) / (fmax - favg)
    else:
        a = favg / (favg - fmin)
        b = -fmin * a
    return f * a + b


def numpy_expofit(x, k=1.0):
    w = x - x.max()
    w = w / -w.min()
    return np.power(-w, k)


def numpy_selfweigh(X):
    zp, zm = X.max(axis=0), X.min(axis=0)
    w = ((X - zm) / (zp - zm + 0.1)).sum(axis=0)
    return (w * X).sum(axis=1, keepdims=True)


def numpy_diceweigh(X):
    r = np.random.rand(X.shape[1])
    return ((r / r.sum()) * X).sum(axis=1, keepdims=True)


def numpy_maxweigh(X, W):
    z = X.min(axis=0)
    return (np.abs(X - z) * W).max(axis=1, keepdims=True)


def numpy_slantweigh(X, W, theta=5.0):
    z = X.min(axis=0)
    d = X - z
    nw = np.linalg.norm(W, axis=1)
    d1 = (d * W).sum(axis=1) / nw
    d2 = np.linalg.norm(d - d1[:, None] * W / nw[:, None], axis=1)
    return (d1 + theta * d2)[:, None]


def _pymoo_decomposition(name, X, W, **kwargs):
    def make():
        import pymoo.decomposition.pbi as pbi
        import pymoo.decomposition.tchebicheff as tch

        op = {"tchebicheff": tch.Tchebicheff, "pbi": pbi.PBI}[name](**kwargs)
        return lambda: op.do(X, W, ideal_point=X.min(axis=0))

    return peer(make)


def _scale_rows(quick):
    from vemdar.core.ranking import ranking

    rng = np.random.default_rng(3)
    for n in [10_000, 100_000] if quick else [10_000, 100_000, 1_000_000, 10_000_000]:
        x = rng.random((n, 1))
        col = x.ravel()
        yield Row("fitness", "ranking, one column", f"{n} x 1", {
            "vemdar": lambda: ranking(x),
            "numpy argsort stable": lambda: np.argsort(col, kind="stable"),
        })
    if not quick:
        setup = "import numpy as np\nx = np.random.default_rng(3).random((1_000_000, 1))\n"
        yield Row("fitness", "ranking, one column", "1000000 x 1", {
            "vemdar": peak(setup + "from vemdar.core.ranking import ranking\n", "ranking(x)", "ranking(x[:10])",
                           "x.nbytes"),
            "numpy argsort stable": peak(setup, 'np.argsort(x.ravel(), kind="stable")',
                                         'np.argsort(x[:10].ravel(), kind="stable")', "x.nbytes"),
        }, measure="memory")


def rows(quick):
    from vemdar.core.diceweigh import diceweigh
    from vemdar.core.expofit import expofit
    from vemdar.core.maxweigh import maxweigh
    from vemdar.core.ranking import ranking
    from vemdar.core.scaling import scaling
    from vemdar.core.selfweigh import selfweigh
    from vemdar.core.slantweigh import slantweigh

    rng = np.random.default_rng(0)
    for n in sizes(quick):
        x = rng.random((n, 1))
        size = f"{n} x 1"
        yield Row("fitness", "ranking", size, {
            "vemdar": lambda: ranking(x),
            "numpy argsort": lambda: numpy_ranking(x),
            "scipy rankdata": _scipy_ranking(x),
        })
        ties = np.floor(x * max(n // 10, 1))
        yield Row("fitness", "ranking, ~10 ties each", size, {
            "vemdar": lambda: ranking(ties),
            "numpy argsort": lambda: numpy_ranking(ties),
        })
        yield Row("fitness", "ranking with maxormins, CV", size, {
            "vemdar": lambda: ranking(x, x - 0.9, np.array([-1])),
            "numpy argsort": lambda: numpy_ranking(x),
        })
        yield Row("fitness", "scaling", size, {
            "vemdar": lambda: scaling(x),
            "numpy": lambda: numpy_scaling(x),
        })
        yield Row("fitness", "expofit", size, {
            "vemdar": lambda: expofit(x),
            "numpy": lambda: numpy_expofit(x),
        })

        X = rng.random((n, M))
        W = rng.random((n, M))
        W /= W.sum(axis=1, keepdims=True)
        size = f"{n} x {M}"
        yield Row("fitness", "selfweigh", size, {
            "vemdar": lambda: selfweigh(X),
            "numpy": lambda: numpy_selfweigh(X),
        })
        yield Row("fitness", "diceweigh", size, {
            "vemdar": lambda: diceweigh(X),
            "numpy": lambda: numpy_diceweigh(X),
        })
        yield Row("fitness", "maxweigh", size, {
            "vemdar": lambda: maxweigh(X, W),
            "numpy": lambda: numpy_maxweigh(X, W),
            "pymoo": _pymoo_decomposition("tchebicheff", X, W),
        })
        yield Row("fitness", "slantweigh", size, {
            "vemdar": lambda: slantweigh(X, W),
            "numpy": lambda: numpy_slantweigh(X, W),
            "pymoo": _pymoo_decomposition("pbi", X, W, theta=5.0),
        })
    yield from _scale_rows(quick)


def peak_memory(n=100_000):
    """Growth of the process's peak resident size during one ranking call of
    n values, divided by the input's bytes (fresh interpreters; see
    peers.peak).  Includes memory that the C++ side allocates, which
    tracemalloc would not see."""
    setup = ("import numpy as np\nfrom vemdar.core.ranking import ranking\n"
             f"x = np.random.default_rng(0).random(({n}, 1))\n")
    ratios = peak(setup, "ranking(x)", "ranking(x[:10])", "x.nbytes")()
    print(f"ranking of {n} values: peak growth / input bytes {statistics.median(ratios):.2f}, "
          f"median of {len(ratios)} ({min(ratios):.2f} to {max(ratios):.2f})")


if __name__ == "__main__":
    peak_memory()
