"""Environmental selection: nichepick against pymoo's NSGA-III survival step
and guidepick against pymoo's RVEA (APD) survival step, on the same
objectives and the same reference points.

Both NSGA-III candidates start from the same levels: pymoo's survival runs
with its non-dominated sort replaced by those fronts, so neither side sorts.
The reference points are the uniformly spread points of the unit simplex
(H = 12, 6 and 3 divisions for 3, 5 and 10 objectives: 91, 210 and 220
points).  guidepick receives the Gamma of an earlier call, as pymoo's
survival keeps its own gamma from set-up.
"""

import itertools

import numpy as np

from peers import Row, peer
from vemdar.core.guidepick import guidepick
from vemdar.core.nichepick import nichepick

DIVISIONS = {3: 12, 5: 6, 10: 3}


def simplex(m, h):
    pts = [np.diff(np.r_[-1, cut, h + m - 1]) - 1 for cut in itertools.combinations(range(h + m - 1), m - 1)]
    return np.array(pts, dtype=float) / h


def data(n, m, seed=0):
    """Objectives on a noisy concave front; levels 1 to 5 at random, the
    critical level 3, and half the individuals to survive."""
    rng = np.random.default_rng(seed)
    direction = rng.random((n, m)) + 1e-3
    objv = direction / np.linalg.norm(direction, axis=1, keepdims=True) * (1 + 0.2 * rng.random((n, 1)))
    levels = rng.integers(1, 6, size=n).astype(float)
    return objv, levels, 3, n // 2


def pymoo_nsga3(objv, levels, cri, need, ref):
    from pymoo.algorithms.moo import nsga3
    from pymoo.core.population import Population

    fronts = [np.where(levels == k)[0] for k in range(1, cri + 1)]
    rank = np.where(levels <= cri, levels - 1, np.inf)

    class GivenFronts:
        def do(self, F, return_rank=False, n_stop_if_ranked=None):
            return [f.copy() for f in fronts], rank

    nsga3.NonDominatedSorting = GivenFronts
    survival = nsga3.ReferenceDirectionSurvival(ref)
    pop = Population.new("F", objv)
    rng = np.random.default_rng(1)
    return lambda: survival._do(None, pop, need, random_state=rng)


def pymoo_rvea(objv, ref):
    from pymoo.algorithms.moo.rvea import APDSurvival
    from pymoo.core.population import Population

    m = objv.shape[1]

    class Problem:
        n_obj = m

    survival = APDSurvival(ref, alpha=2.0)
    pop = Population.new("F", objv)
    return lambda: survival._do(Problem(), pop, len(objv), n_gen=1, n_max_gen=2)


def rows(quick):
    sizes = [1000] if quick else [1000, 10000, 100000]
    for m in (3, 5, 10):
        ref = simplex(m, DIVISIONS[m])
        for n in sizes:
            objv, levels, cri, need = data(n, m)
            size = f"{n} x {m}, {len(ref)} points"
            yield Row(
                "envselect",
                "nichepick",
                size,
                {
                    "vemdar": lambda o=objv, lv=levels, c=cri, k=need, r=ref: nichepick(o, lv, c, k, r),
                    "pymoo": peer(lambda: pymoo_nsga3(objv, levels, cri, need, ref)),
                },
            )
            gamma = guidepick(objv, ref, m * 0.25)[1]
            yield Row(
                "envselect",
                "guidepick",
                size,
                {
                    "vemdar": lambda o=objv, r=ref, g=gamma, p=m * 0.25: guidepick(o, r, p, None, g),
                    "pymoo": peer(lambda: pymoo_rvea(objv, ref)),
                },
            )
