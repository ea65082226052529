"""The test problems that the examples optimise, and the IGD measure of
the multi-objective ones.  Every objective is minimised; a population is a
matrix with one individual per row."""

import numpy as np

from vemdar.core.spanmeter import spanmeter


def rastrigin(X):
    """Objective column; global minimum 0 at the origin, separable and
    highly multimodal."""
    return 10 * X.shape[1] + np.sum(X**2 - 10 * np.cos(2 * np.pi * X), axis=1, keepdims=True)


def rosenbrock(X):
    """Objective column; global minimum 0 at (1, ..., 1), at the end of a
    long curved valley."""
    return np.sum(100 * (X[:, 1:] - X[:, :-1] ** 2) ** 2 + (1 - X[:, :-1]) ** 2,
                  axis=1, keepdims=True)


def dtlz2(X, M):
    """Objective matrix of M columns; the Pareto front is the unit sphere's
    positive octant (decision variables M - 1 on at 0.5)."""
    g = np.sum((X[:, M - 1:] - 0.5) ** 2, axis=1, keepdims=True)
    angles = X[:, :M - 1] * np.pi / 2
    F = np.tile(1 + g, (1, M))
    for m in range(M):
        F[:, m] *= np.prod(np.cos(angles[:, :M - 1 - m]), axis=1)
        if m > 0:
            F[:, m] *= np.sin(angles[:, M - 1 - m])
    return F


def zdt1(X):
    """Objective matrix of 2 columns for X in [0, 1]; the Pareto front is
    f2 = 1 - sqrt(f1) for f1 in [0, 1] (decision variables 2 on at 0)."""
    f1 = X[:, :1]
    g = 1 + 9 * np.mean(X[:, 1:], axis=1, keepdims=True)
    return np.hstack([f1, g * (1 - np.sqrt(f1 / g))])


def zdt1_front(points=1000):
    """`points` points of ZDT1's Pareto front, evenly spaced in f1."""
    f1 = np.linspace(0, 1, points)
    return np.column_stack([f1, 1 - np.sqrt(f1)])


def igd(ObjV, front):
    """Inverted generational distance: mean distance from each point of the true front to ObjV."""
    return float(spanmeter(front, ObjV).min(axis=1).mean())
