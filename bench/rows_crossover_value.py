"""Benchmark rows of the real-valued and permutation crossovers (not a
test): python bench/peers.py crossover_value

Every pair crosses (probability 1) and both children are kept, so each
candidate makes Nind children of 100 genes from Nind // 2 pairs: row j with
row j + Nind // 2.  The peers that cross one pair per call loop over the
pairs in Python, on list copies of the parents, as their users do.
"""

import numpy as np

from peers import Row, peer

GENES = 100


def _sizes(quick):
    return [100] if quick else [100, 1_000, 10_000, 100_000]


def _real(nind):
    return np.random.default_rng(1).uniform(0.0, 1.0, (nind, GENES))


def _perm(nind):
    rng = np.random.default_rng(2)
    return np.argsort(rng.random((nind, GENES)), axis=1).astype(np.int32)


def _deap_pairs(cx, chrom, *args):
    """cx on list copies of every pair."""
    from deap import tools

    fn = getattr(tools, cx)
    rows = chrom.tolist()
    h = len(rows) // 2

    def run():
        for j in range(h):
            fn(rows[j][:], rows[j + h][:], *args)

    return run


def _pymoo_matings(chrom):
    h = chrom.shape[0] // 2
    return np.stack([chrom[:h], chrom[h : 2 * h]])


def _pymoo_sbx(chrom):
    from pymoo.operators.crossover.sbx import SimulatedBinaryCrossover

    class Box:
        xl = np.zeros(GENES)
        xu = np.ones(GENES)

    op, X, rng = SimulatedBinaryCrossover(eta=20), _pymoo_matings(chrom), np.random.default_rng(3)
    return lambda: op._do(Box, X, random_state=rng)


def _pymoo_ox(chrom):
    from pymoo.operators.crossover.ox import OrderCrossover

    op, X, rng = OrderCrossover(), _pymoo_matings(chrom), np.random.default_rng(4)
    return lambda: op._do(None, X, random_state=rng)


def rows(quick):
    from vemdar.core.matchweave import matchweave
    from vemdar.core.midblend import midblend
    from vemdar.core.normblend import normblend
    from vemdar.core.orderweave import orderweave
    from vemdar.core.spreadblend import spreadblend
    from vemdar.core.trackblend import trackblend

    for nind in _sizes(quick):
        size = f"{nind} x {GENES}"
        x, p = _real(nind), _perm(nind)
        yield Row("crossover", "spreadblend (SBX)", size, {
            "vemdar": lambda: spreadblend(x, 1.0, False, 20),
            "pymoo SBX": peer(lambda: _pymoo_sbx(x)),
            "deap cxSimulatedBinaryBounded": peer(lambda: _deap_pairs("cxSimulatedBinaryBounded", x, 20.0, 0.0, 1.0)),
        })
        yield Row("crossover", "midblend (intermediate)", size, {
            "vemdar": lambda: midblend(x, 1.0),
            "deap cxBlend": peer(lambda: _deap_pairs("cxBlend", x, 0.25)),
        })
        yield Row("crossover", "trackblend (line)", size, {"vemdar": lambda: trackblend(x, 1.0)})
        yield Row("crossover", "normblend (normal)", size, {"vemdar": lambda: normblend(x, 1.0)})
        yield Row("crossover", "matchweave (PMX)", size, {
            "vemdar": lambda: matchweave(p, 1.0),
            "deap cxPartialyMatched": peer(lambda: _deap_pairs("cxPartialyMatched", p)),
        })
        yield Row("crossover", "orderweave (OX)", size, {
            "vemdar": lambda: orderweave(p, 1.0),
            "pymoo OrderCrossover": peer(lambda: _pymoo_ox(p)),
            "deap cxOrdered": peer(lambda: _deap_pairs("cxOrdered", p)),
        })
