"""Permutation genetic algorithm on a 50-city travelling-salesman instance.

The cities are 50 random points in the unit square, fixed by `instance_seed`.
A chromosome is a visiting order (a permutation of 0..49); each generation
ranks the tours, picks parents by tournament, applies order crossover and
inversion mutation, and keeps the best `population` tours of parents and
offspring together.

    python3 examples/tsp.py
"""

import time

import numpy as np

from vemdar.core.copypick import copypick
from vemdar.core.orderweave import orderweave
from vemdar.core.popsow import popsow
from vemdar.core.rangesow import rangesow
from vemdar.core.ranking import ranking
from vemdar.core.tour import tour
from vemdar.core.turnjolt import turnjolt

CITIES = 50


def cities(instance_seed=2024):
    """The instance: CITIES points in the unit square."""
    return np.random.default_rng(instance_seed).random((CITIES, 2))


def tour_lengths(Chrom, xy):
    """Objective column (minimised): length of each closed tour."""
    points = xy[Chrom]                                # (Nind, CITIES, 2)
    legs = points - np.roll(points, -1, axis=1)
    return np.sqrt((legs**2).sum(axis=2)).sum(axis=1, keepdims=True)


def main(generations=500, population=100, seed=1, every=50, instance_seed=2024):
    """Runs the GA on the instance of `instance_seed` with `population`
    individuals for `generations` generations, printing a progress line every
    `every` generations; returns the shortest tour found (a visiting order)
    and its length."""
    xy = cities(instance_seed)
    np.random.seed(seed)  # every operator draws its seed from NumPy's generator
    start = time.perf_counter()
    FieldDR = rangesow("P", np.ones(CITIES), np.array([[0] * CITIES, [CITIES - 1] * CITIES]))
    Chrom = popsow("P", population, FieldDR)
    ObjV = tour_lengths(Chrom, xy)
    evaluations = population

    for gen in range(1, generations + 1):
        FitnV = ranking(ObjV)
        parents = Chrom[tour(FitnV, population, Tour=2)]
        offspring = orderweave(parents, XOVR=0.9)
        offspring = turnjolt("P", offspring, FieldDR, Pm=0.5)  # reverse a random segment
        offObjV = tour_lengths(offspring, xy)
        evaluations += population

        # Elitism: the best `population` of parents and offspring survive.
        Chrom = np.vstack([Chrom, offspring])
        ObjV = np.vstack([ObjV, offObjV])
        keep = copypick(ranking(ObjV), population)
        Chrom, ObjV = Chrom[keep], ObjV[keep]

        if gen % every == 0 or gen == generations:
            print(f"gen {gen:4d}  evals {evaluations:6d}  shortest {ObjV.min():8.4f}  "
                  f"time {time.perf_counter() - start:6.2f}s")

    best = int(np.argmin(ObjV))
    return Chrom[best], float(ObjV[best, 0])


if __name__ == "__main__":
    order, length = main()
    print("best tour:", order.tolist())
