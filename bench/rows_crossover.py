"""Rows of the paired and differential-evolution crossovers for bench/peers.py.

Paired crossovers: a population of N rows x 100 float64 genes, N / 2 pairs
(row i with row N/2 + i), every pair crossed (rate 1; uniform 0.5 per gene),
both children returned.  Peers: pymoo's vectorised operators on the same
pairs (their `_do`, parents shaped (2, N/2, 100)), DEAP's per-pair functions
on lists of Python lists.

Differential-evolution crossovers: N target rows x 30 genes and N mutant
rows; the trial vectors take each gene from the mutant with probability CR
and one forced gene (binomial), or a run of genes (exponential).  vemdar
crosses the stacked matrix with first children only.  Peers: vectorised
NumPy, and pymoo's masks (`mut_binomial`, `mut_exp`) where installed.  The
whole DE/rand/1/bin step (mutation + binomial crossover) is timed too when
the differential mutation `diffjolt` is built.
"""

import numpy as np

from peers import Row, peer

GENES = 100
DE_GENES = 30
CR = 0.9


def sizes(quick):
    return [100] if quick else [100, 1_000, 10_000, 100_000]


def _pymoo_pairs(name, pop):
    def make():
        from pymoo.operators.crossover.pntx import SinglePointCrossover, TwoPointCrossover
        from pymoo.operators.crossover.ux import UniformCrossover

        op = {"two": TwoPointCrossover, "one": SinglePointCrossover, "uniform": UniformCrossover}[name]()
        h = len(pop) // 2
        X = np.stack([pop[:h], pop[h:]])
        rng = np.random.default_rng(1)
        return lambda: op._do(None, X, random_state=rng)

    return peer(make)


def _deap_pairs(name, pop):
    def make():
        from deap import tools

        cx = {
            "two": tools.cxTwoPoint,
            "one": tools.cxOnePoint,
            "uniform": lambda a, b: tools.cxUniform(a, b, 0.5),
        }[name]
        h = len(pop) // 2
        lists = pop.tolist()
        first, second = lists[:h], lists[h:]
        return lambda: [cx(a, b) for a, b in zip(first, second)]

    return peer(make)


def _paired_rows(quick):
    from vemdar.core.duoweave import duoweave
    from vemdar.core.flatweave import flatweave
    from vemdar.core.monoweave import monoweave

    ops = (("duoweave", duoweave, 1.0, "two"), ("monoweave", monoweave, 1.0, "one"),
           ("flatweave", flatweave, 0.5, "uniform"))
    for n in sizes(quick):
        pop = np.random.default_rng(0).random((n, GENES))
        for label, op, rate, peer_name in ops:
            yield Row(
                "crossover",
                label,
                f"{n} x {GENES}",
                {
                    "vemdar": lambda op=op, rate=rate: op(pop, rate, False),
                    "pymoo": _pymoo_pairs(peer_name, pop),
                    "deap": _deap_pairs(peer_name, pop),
                },
            )


def numpy_binomial(pop, mutants, rng):
    n, d = pop.shape
    take = rng.random((n, d)) < CR
    take[np.arange(n), rng.integers(0, d, n)] = True
    return np.where(take, mutants, pop)


def numpy_exponential(pop, mutants, rng):
    n, d = pop.shape
    start = rng.integers(0, d, n)
    length = np.minimum(rng.geometric(1 - CR, n), d)
    take = (np.arange(d)[None, :] - start[:, None]) % d < length[:, None]
    return np.where(take, mutants, pop)


def numpy_de_rand_1_bin(pop, lb, ub, rng, F=0.5):
    n, _ = pop.shape
    r = rng.integers(0, n, (3, n))
    mutants = np.clip(pop[r[0]] + F * (pop[r[1]] - pop[r[2]]), lb, ub)
    return numpy_binomial(pop, mutants, rng)


def _pymoo_mask(kind, pop, mutants):
    def make():
        from pymoo.operators.crossover.binx import mut_binomial
        from pymoo.operators.crossover.expx import mut_exp

        mask = {"bin": mut_binomial, "exp": mut_exp}[kind]
        rng = np.random.default_rng(1)

        def cross():
            M = mask(len(pop), pop.shape[1], CR, at_least_once=True, random_state=rng)
            X = pop.copy()
            X[M] = mutants[M]
            return X

        return cross

    return peer(make)


def _vemdar_generation(pop, field):
    def make():
        from vemdar.core.coinweave import coinweave
        from vemdar.core.diffjolt import diffjolt

        return lambda: coinweave(np.vstack([pop, diffjolt("RI", pop, field)]), CR, True)

    return peer(make)


def _de_rows(quick):
    from vemdar.core.coinweave import coinweave
    from vemdar.core.runweave import runweave

    for n in sizes(quick):
        rng = np.random.default_rng(0)
        pop, mutants = rng.random((n, DE_GENES)), rng.random((n, DE_GENES))
        size = f"{n} x {DE_GENES}"
        yield Row("crossover", "coinweave (DE binomial)", size, {
            "vemdar": lambda pop=pop, mutants=mutants: coinweave(np.vstack([pop, mutants]), CR, True),
            "numpy": lambda pop=pop, mutants=mutants: numpy_binomial(pop, mutants, rng),
            "pymoo": _pymoo_mask("bin", pop, mutants),
        })
        yield Row("crossover", "runweave (DE exponential)", size, {
            "vemdar": lambda pop=pop, mutants=mutants: runweave(np.vstack([pop, mutants]), CR, True),
            "numpy": lambda pop=pop, mutants=mutants: numpy_exponential(pop, mutants, rng),
            "pymoo": _pymoo_mask("exp", pop, mutants) if n <= 10_000 else None,  # a Python loop per gene
        })
        field = np.array([[0.0] * DE_GENES, [1.0] * DE_GENES, [0.0] * DE_GENES])
        yield Row("crossover", "DE/rand/1/bin step", size, {
            "vemdar": _vemdar_generation(pop, field),
            "numpy": lambda pop=pop: numpy_de_rand_1_bin(pop, field[0], field[1], rng),
        })


def rows(quick):
    yield from _paired_rows(quick)
    yield from _de_rows(quick)
