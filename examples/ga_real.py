"""Real-coded genetic algorithm on the 10-dimensional Rastrigin function.

Each generation ranks the population, picks parents by tournament, crosses
them with simulated binary crossover, applies polynomial mutation, and keeps
the best `population` individuals of parents and offspring together
(elitism: the best individual found so far is never lost).

    python3 examples/ga_real.py
"""

import time

import numpy as np

from vemdar.core.copypick import copypick
from vemdar.core.curvejolt import curvejolt
from vemdar.core.popsow import popsow
from vemdar.core.rangesow import rangesow
from vemdar.core.ranking import ranking
from vemdar.core.spreadblend import spreadblend
from vemdar.core.tour import tour

from problems import rastrigin

DIM = 10


def main(generations=300, population=100, seed=1, every=30):
    """Runs the GA with `population` individuals for `generations` generations,
    printing a progress line every `every` generations; returns the best
    chromosome and its objective value."""
    np.random.seed(seed)  # every operator draws its seed from NumPy's generator
    start = time.perf_counter()
    FieldDR = rangesow("RI", np.zeros(DIM), np.array([[-5.12] * DIM, [5.12] * DIM]))
    Chrom = popsow("RI", population, FieldDR)
    ObjV = rastrigin(Chrom)
    evaluations = population

    for gen in range(1, generations + 1):
        FitnV = ranking(ObjV)
        parents = Chrom[tour(FitnV, population, Tour=2)]
        offspring = spreadblend(parents, XOVR=0.9, n=20)
        offspring = curvejolt("RI", offspring, FieldDR, Pm=1 / DIM, DisI=20)
        offObjV = rastrigin(offspring)
        evaluations += population

        # Elitism: the best `population` of parents and offspring survive.
        Chrom = np.vstack([Chrom, offspring])
        ObjV = np.vstack([ObjV, offObjV])
        keep = copypick(ranking(ObjV), population)
        Chrom, ObjV = Chrom[keep], ObjV[keep]

        if gen % every == 0 or gen == generations:
            print(f"gen {gen:4d}  evals {evaluations:6d}  best {ObjV.min():10.4f}  "
                  f"time {time.perf_counter() - start:6.2f}s")

    best = int(np.argmin(ObjV))
    return Chrom[best], float(ObjV[best, 0])


if __name__ == "__main__":
    x, f = main()
    print("best x:", np.round(x, 4))
