"""Rows of the migration planner for bench/peers.py.

`migrate` draws from NumPy's global generator and nothing else, so its
cost is set against the seed draw every seeded operator makes,
numpy.random.randint(2, 2147483647), and against the NumPy calls it is
bound to make itself: the source shift (`randint`) and, per
sub-population, the emigrants (`choice` without replacement), plus the
natives' `choice` under Replacement 1.  What lies above that floor is the
planner's own work.
"""

import numpy as np

from peers import Row


def _seed_draw():
    return np.random.randint(2, 2147483647)


def _own_draws(sizes, migr=0.2, replacement=0):
    """The numpy.random calls a default-rule plan makes, alone."""
    counts = [max(1, int(np.float32(s) * np.float32(migr))) for s in sizes]

    def draws():
        np.random.randint(len(sizes))
        for s, n in zip(sizes, counts):
            np.random.choice(s, n, replace=False)
            if replacement == 1:
                np.random.choice(s - n + 1, s - n, replace=False)

    return draws


def rows(quick):
    from vemdar.core.migrate import migrate

    # First, the seed draw alone (and the first row of a run warms up).
    yield Row("migration", "seed draw randint(2, 2^31-1)", "1", {"vemdar": _seed_draw})
    cases = [([5, 5], {}, "2 x 5"), ([5, 5], {"Separate": False}, "2 x 5, joined")]
    if not quick:
        cases += [([5, 5], {"Replacement": 1}, "2 x 5, Replacement 1"),
                  ([100] * 10, {}, "10 x 100"),
                  ([100] * 10, {"Separate": False}, "10 x 100, joined")]
    for sizes, kwargs, label in cases:
        yield Row("migration", "migrate", label, {
            "vemdar": lambda sizes=sizes, kwargs=kwargs: migrate(sizes, **kwargs),
            "seed draw": _seed_draw,
            "its numpy.random calls": _own_draws(sizes, replacement=kwargs.get("Replacement", 0)),
        })
    fit = [np.random.default_rng(i).random((100, 1)) for i in range(10)]
    yield Row("migration", "migrate", "10 x 100, fittest, Replacement 2", {
        "vemdar": lambda: migrate([100] * 10, 0.2, 0, 1, 2, fit),
        "seed draw": _seed_draw,
    })
