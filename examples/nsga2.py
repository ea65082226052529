"""NSGA-II on ZDT1: 30 variables in [0, 1], two objectives.

Parents are picked by binary tournament on the crowded comparison (lower
non-dominated level first, then larger crowding distance); offspring come
from simulated binary crossover and polynomial mutation. Parents and
offspring together are sorted into non-dominated levels, and the best
`population` of them by level, then by crowding distance, survive.

    python3 examples/nsga2.py
"""

import time

import numpy as np

from vemdar.core.curvejolt import curvejolt
from vemdar.core.packgap import packgap
from vemdar.core.popsow import popsow
from vemdar.core.rangesow import rangesow
from vemdar.core.spreadblend import spreadblend
from vemdar.core.tour import tour
from vemdar.core.treelayer import treelayer

from problems import igd, zdt1, zdt1_front

DIM = 30  # decision variables


def crowded(levels, distances):
    """The crowded comparison as a fitness column for tour (larger is
    better): a lower level wins; within a level, a larger crowding distance.
    arctan maps the distances, Inf included, into [0, pi/2], so that
    arctan / pi stays below the step of 1 between levels."""
    return (np.arctan(distances) / np.pi - levels)[:, None]


def main(generations=100, population=100, seed=1, every=10):
    """Runs NSGA-II with `population` individuals for `generations`
    generations, printing a progress line every `every` generations; returns
    the final population's chromosomes and objectives."""
    np.random.seed(seed)  # every operator draws its seed from NumPy's generator
    start = time.perf_counter()
    front = zdt1_front()  # 1000 points of the true front, for the IGD
    FieldDR = rangesow("RI", np.zeros(DIM), np.array([[0.0] * DIM, [1.0] * DIM]))
    Chrom = popsow("RI", population, FieldDR)
    ObjV = zdt1(Chrom)
    evaluations = population
    levels, _ = treelayer(ObjV)
    distances = packgap(ObjV, levels)

    for gen in range(1, generations + 1):
        parents = Chrom[tour(crowded(levels, distances), population, Tour=2)]
        # XOVR is the probability that a pair (row i with row population // 2 + i)
        # crosses; a crossing pair recombines each gene with probability 0.5.
        offspring = spreadblend(parents, XOVR=0.9, n=15)
        # Pm defaults to 1 / DIM, the probability per gene; genes that the
        # crossover moved out of [0, 1] are truncated to it first.
        offspring = curvejolt("RI", offspring, FieldDR, DisI=20)
        Chrom = np.vstack([Chrom, offspring])
        ObjV = np.vstack([ObjV, zdt1(offspring)])
        evaluations += len(offspring)

        # Sort only as far as the critical level, the one that completes
        # `population` survivors: the rows past it get the level Inf, and
        # packgap gives them the crowding distance 0 (and Inf to the two ends
        # of each level in each objective).
        levels, _ = treelayer(ObjV, population)
        distances = packgap(ObjV, levels)
        keep = np.lexsort((-distances, levels))[:population]  # by level, then crowding
        Chrom, ObjV = Chrom[keep], ObjV[keep]
        levels, distances = levels[keep], distances[keep]

        if gen % every == 0 or gen == generations:
            print(f"gen {gen:4d}  evals {evaluations:6d}  IGD {igd(ObjV, front):.4f}  "
                  f"time {time.perf_counter() - start:6.2f}s")

    return Chrom, ObjV


if __name__ == "__main__":
    Chrom, ObjV = main()
    levels, _ = treelayer(ObjV)
    print(f"final front: {int(np.sum(levels == 1))} non-dominated points of {len(ObjV)}")
