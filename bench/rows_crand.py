"""Rows of the C generator stream for bench/peers.py: seeded operators whose
time is mostly their draws, beside NumPy doing the same work.

- `realsow` N x 100 (one draw per gene), seeded once and per row, against
  NumPy's `uniform`;
- `flatweave` N x 100 (uniform crossover, one draw per gene of a pair)
  against a NumPy mask;
- `tour` N picks of N (two draws per pick), seeded once and per pick,
  against NumPy's `integers` and a comparison.

Two rows isolate the generator itself (no large output, data in cache):
`tour` of size 10^4 over 10^4 rows (10^7 draws for 1000 picks) gives the
cost of one draw, and `tour` of size 1 with per-pick against single seeding
(10^5 picks, one draw each) the cost of one reseed.  Run this file directly
for those two figures in ns:

    python bench/rows_crand.py
"""

import numpy as np

from peers import Row, time_row

GENES = 100
DRAW_ROWS, DRAW_PICKS = 10_000, 1_000  # tour of size DRAW_ROWS: 10^7 draws
RESEEDS = 100_000


def sizes(quick):
    return [1_000] if quick else [1_000, 10_000, 100_000]


def _numpy_tour(fitnv, nsel, rng):
    f = fitnv.ravel()
    idx = rng.integers(0, len(f), (nsel, 2))
    return np.where(f[idx[:, 1]] > f[idx[:, 0]], idx[:, 1], idx[:, 0]).astype(np.int32)


def _numpy_uniform_crossover(pop, rng):
    h = len(pop) // 2
    a, b = pop[:h], pop[h:2 * h]
    take = rng.random(a.shape) < 0.5
    return np.vstack([np.where(take, b, a), np.where(take, a, b)])


def draw_rows():
    """The two rows that isolate one draw and one reseed."""
    from vemdar.core.tour import tour

    fitnv = np.random.default_rng(2).random((DRAW_ROWS, 1))
    yield Row("crand", "tour (draws)", f"{DRAW_PICKS} picks of size {DRAW_ROWS}", {
        "vemdar": lambda: tour(fitnv, DRAW_PICKS, DRAW_ROWS),
    })
    small = np.random.default_rng(3).random((10, 1))
    yield Row("crand", "tour size 1, reseed per pick", f"{RESEEDS} picks", {
        "vemdar": lambda: tour(small, RESEEDS, 1, True),
        "seeded once": lambda: tour(small, RESEEDS, 1, False),
    })


def rows(quick):
    from vemdar.core.flatweave import flatweave
    from vemdar.core.realsow import realsow
    from vemdar.core.tour import tour

    rng = np.random.default_rng(1)
    lb, ub = -np.arange(1.0, GENES + 1), np.arange(1.0, GENES + 1)
    field = np.vstack([lb, ub, np.zeros(GENES)])
    for n in sizes(quick):
        size = f"{n} x {GENES}"
        for parallel in (False, True):
            yield Row("crand", "realsow" + (" per row" if parallel else ""), size, {
                "vemdar": lambda n=n, parallel=parallel: realsow(n, field, parallel),
                "numpy": lambda n=n: rng.uniform(lb, ub, (n, GENES)),
            })
        pop = rng.random((n, GENES))
        yield Row("crand", "flatweave", size, {
            "vemdar": lambda pop=pop: flatweave(pop, 0.5),
            "numpy": lambda pop=pop: _numpy_uniform_crossover(pop, rng),
        })
        fitnv = rng.random((n, 1))
        for parallel in (False, True):
            yield Row("crand", "tour" + (" per pick" if parallel else ""), f"{n} of {n}", {
                "vemdar": lambda fitnv=fitnv, n=n, parallel=parallel: tour(fitnv, n, 2, parallel),
                "numpy": lambda fitnv=fitnv, n=n: _numpy_tour(fitnv, n, rng),
            })
    yield from draw_rows()


def main():
    draws, reseeds = draw_rows()
    per_draw = time_row(draws, 7)["vemdar"] / (DRAW_PICKS * DRAW_ROWS)
    t = time_row(reseeds, 7)
    per_reseed = (t["vemdar"] - t["seeded once"]) / RESEEDS
    print(f"per draw:   {per_draw * 1e9:7.2f} ns")
    print(f"per reseed: {per_reseed * 1e9:7.1f} ns")


if __name__ == "__main__":
    main()
