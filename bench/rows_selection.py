"""Rows of the selection operators and dispatchers for bench/peers.py.

A fitness column of N random positive values and N picks (10 individuals
and 5 picks for the call cost, then 10^3 ... 10^5 of each); the one-to-one
survivor selection takes N/2 picks of two sub-populations.  NumPy's plain
ways: running sums with `searchsorted` (roulette wheel, stochastic universal
sampling), tournaments of two by `integers` and `argmax`, `argsort` for the
duplication, `permutation`, `roll`, `integers`.  DEAP's selections on lists
of individuals (up to 10^4; its roulette wheel and stochastic universal
sampling, a linear scan per pick, up to 10^3) and pymoo's roulette wheel (an N x picks matrix, up to 10^3),
tournament and random selection where they have one.  The dispatchers beside
a direct call of the operator they dispatch to (herdpick over four equal
sub-populations beside the same operator on the stacked column).
"""

import numpy as np

from peers import Row, peer

DEAP_MAX = 10_000
QUADRATIC_MAX = 1_000


def sizes(quick):
    """(individuals, picks)."""
    big = [1_000] if quick else [1_000, 10_000, 100_000]
    return [(10, 5)] + [(n, n) for n in big]


def _deap_population(F, limit):
    from deap import base, creator

    if len(F) > limit:
        return None
    if not hasattr(creator, "BenchFitness"):
        creator.create("BenchFitness", base.Fitness, weights=(1.0,))
        creator.create("BenchIndividual", list, fitness=creator.BenchFitness)
    pop = []
    for i, f in enumerate(F.ravel()):
        ind = creator.BenchIndividual([i])
        ind.fitness.values = (float(f),)
        pop.append(ind)
    return pop


def _deap(select, F, nsel, limit=DEAP_MAX, **kwargs):
    def make():
        from deap import tools

        pop = _deap_population(F, limit)
        if pop is None:
            return None
        op = getattr(tools, select)
        return lambda: op(pop, nsel, **kwargs)

    return peer(make)


def _pymoo_roulette(F, nsel):
    def make():
        from pymoo.util.roulette import RouletteWheelSelection

        if len(F) > QUADRATIC_MAX:
            return None
        rng = np.random.default_rng(1)
        return lambda: RouletteWheelSelection(F.ravel()).next(nsel, random_state=rng)

    return peer(make)


def _pymoo_tournament(F, nsel):
    def make():
        from pymoo.operators.selection.tournament import TournamentSelection

        fit = F.ravel()

        def better(pop, P, **kwargs):
            return P[np.arange(len(P)), np.argmax(fit[P], axis=1)]

        op = TournamentSelection(func_comp=better, pressure=2)
        rng = np.random.default_rng(1)
        return lambda: op._do(None, fit, nsel, 1, random_state=rng)

    return peer(make)


def _pymoo_random(F, nsel):
    def make():
        from pymoo.operators.selection.rnd import RandomSelection

        rng = np.random.default_rng(1)
        return lambda: RandomSelection()._do(None, F, nsel, 1, random_state=rng)

    return peer(make)


def rows(quick):
    from vemdar.core.blindpick import blindpick
    from vemdar.core.combpick import combpick
    from vemdar.core.copypick import copypick
    from vemdar.core.crownpick import crownpick
    from vemdar.core.duelpick import duelpick
    from vemdar.core.herdpick import herdpick
    from vemdar.core.keepbout import keepbout
    from vemdar.core.permpick import permpick
    from vemdar.core.selecting import selecting
    from vemdar.core.shiftpick import shiftpick
    from vemdar.core.tour import tour
    from vemdar.core.wheelpick import wheelpick

    rng = np.random.default_rng(0)
    for n, nsel in sizes(quick):
        F = rng.random((n, 1)) + 0.01
        f = F.ravel()
        size = f"{n} / {nsel}"

        def numpy_wheel():
            cum = np.cumsum(f)
            return np.searchsorted(cum, rng.random(nsel) * cum[-1])

        def numpy_sus():
            cum = np.cumsum(f)
            step = cum[-1] / nsel
            return np.searchsorted(cum, rng.random() * step + np.arange(nsel) * step)

        def numpy_tour():
            idx = rng.integers(0, n, size=(nsel, 2))
            return idx[np.arange(nsel), np.argmax(f[idx], axis=1)]

        def numpy_keepbout():
            picks = numpy_tour()
            best = np.argmax(f)
            if not (picks == best).any():
                picks[np.argmax(f[picks])] = best
            return picks

        def numpy_copy():
            order = np.argsort(-f, kind="stable")
            return rng.permutation(np.resize(order, nsel))

        yield Row("selection", "wheelpick", size, {
            "vemdar": lambda: wheelpick(F, nsel),
            "numpy": numpy_wheel,
            "deap": _deap("selRoulette", F, nsel, limit=QUADRATIC_MAX),
            "pymoo": _pymoo_roulette(F, nsel),
        })
        yield Row("selection", "wheelpick per pick", size, {
            "vemdar": lambda: wheelpick(F, nsel, None, True),
            "numpy": numpy_wheel,
        })
        yield Row("selection", "combpick", size, {
            "vemdar": lambda: combpick(F, nsel),
            "numpy": numpy_sus,
            "deap": _deap("selStochasticUniversalSampling", F, nsel, limit=QUADRATIC_MAX),
        })
        yield Row("selection", "tour", size, {
            "vemdar": lambda: tour(F, nsel),
            "numpy": numpy_tour,
            "deap": _deap("selTournament", F, nsel, tournsize=2),
            "pymoo": _pymoo_tournament(F, nsel),
        })
        yield Row("selection", "tour per pick", size, {
            "vemdar": lambda: tour(F, nsel, 2, True),
            "numpy": numpy_tour,
        })
        yield Row("selection", "keepbout", size, {
            "vemdar": lambda: keepbout(F, nsel),
            "numpy": numpy_keepbout,
        })
        half = max(n // 2, 1)

        def numpy_duel():
            pair = f[: 2 * half].reshape(half, 2, order="F")
            return rng.permutation(np.arange(half) + np.argmax(pair, axis=1) * half)

        yield Row("selection", "duelpick", f"{n} / {half}", {
            "vemdar": lambda: duelpick(F[: 2 * half], half),
            "numpy": numpy_duel,
        })
        yield Row("selection", "copypick", size, {
            "vemdar": lambda: copypick(F, nsel),
            "numpy": numpy_copy,
            "deap": _deap("selBest", F, nsel),
        })
        yield Row("selection", "crownpick", size, {
            "vemdar": lambda: crownpick(F, nsel),
            "numpy": lambda: np.full(nsel, np.argmax(f)),
        })
        yield Row("selection", "permpick", size, {
            "vemdar": lambda: permpick(n, nsel),
            "numpy": lambda: rng.permutation(n)[:nsel],
        })
        yield Row("selection", "shiftpick", f"{n}", {
            "vemdar": lambda: shiftpick(n),
            "numpy": lambda: np.roll(np.arange(n), int(rng.integers(1, n))),
        })
        yield Row("selection", "blindpick", size, {
            "vemdar": lambda: blindpick(n, nsel),
            "numpy": lambda: rng.integers(0, n, size=nsel),
            "deap": _deap("selRandom", F, nsel),
            "pymoo": _pymoo_random(F, nsel),
        })
        yield Row("selection", "selecting tour", size, {
            "vemdar": lambda: selecting("tour", F, nsel),
            "direct call": lambda: tour(F, nsel),
        })
        subs = np.array_split(F, 4) if n >= 4 else [F]
        count = max(nsel, len(subs))
        for name in ("tour", "wheelpick", "crownpick"):
            yield Row("selection", f"herdpick {name} (4 subpops)", size, {
                "vemdar": lambda: herdpick(name, subs, count),
                "direct call": (lambda op: lambda: op(F, count))(
                    {"tour": tour, "wheelpick": wheelpick, "crownpick": crownpick}[name]),
            })
