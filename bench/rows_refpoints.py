"""Reference points and distances beside their peers: simplexpts against
pymoo's Das-Dennis reference directions (same lattice, same point count),
spanmeter against SciPy's cdist on the same matrices."""

import numpy as np

from peers import Row, peer
from vemdar.core.gridpts import gridpts
from vemdar.core.simplexpts import simplexpts
from vemdar.core.spanmeter import spanmeter


def _das_dennis(dim, div):
    from pymoo.util.ref_dirs import get_reference_directions

    return lambda: get_reference_directions("das-dennis", dim, n_partitions=div)


def _cdist(a, b, metric):
    from scipy.spatial.distance import cdist

    return lambda: cdist(a, b, metric)


def _meshgrid(dim, n):
    def grid():
        axes = np.meshgrid(*[np.linspace(0, 1, n)] * dim)
        return np.hstack([x.reshape(-1, 1) for x in axes])

    return grid


def rows(quick):
    lattices = [(3, 12), (5, 10)] if quick else [(3, 12), (3, 100), (5, 10), (8, 8), (10, 6)]
    for dim, div in lattices:
        yield Row("refpoints", "simplexpts", f"Dim {dim}, Div {div}", {
            "vemdar": lambda dim=dim, div=div: simplexpts(dim, Div=div),
            "pymoo": peer(lambda: _das_dennis(dim, div)),
        })
    for dim, n in [(3, 20)] if quick else [(3, 20), (6, 8)]:
        yield Row("refpoints", "gridpts", f"Dim {dim}, {n}^{dim} points", {
            "vemdar": lambda dim=dim, n=n: gridpts(dim, n**dim),
            "numpy": _meshgrid(dim, n),
        })

    rng = np.random.default_rng(1)
    sizes = [(500, 10)] if quick else [(2000, 10), (500, 50)]
    for n, col in sizes:
        a, b = rng.random((n, col)), rng.random((n, col))
        for metric in ("euclidean", "cityblock", "cosine"):
            yield Row("refpoints", "spanmeter", f"{n}x{n}x{col} {metric}", {
                "vemdar": lambda a=a, b=b, metric=metric: spanmeter(a, b, metric),
                "scipy": peer(lambda a=a, b=b, metric=metric: _cdist(a, b, metric)),
            })
        for metric in ("euclidean", "cityblock"):
            yield Row("refpoints", "spanmeter", f"{n}x{n}x{col} {metric}, A is B", {
                "vemdar": lambda a=a, metric=metric: spanmeter(a, a, metric),
                "scipy": peer(lambda a=a, metric=metric: _cdist(a, a, metric)),
            })
