"""Binary genetic algorithm with Gray coding on the 10-dimensional Rastrigin function.

Every variable is a 17-bit Gray-coded substring; each generation decodes the
chromosomes, ranks them, picks parents by tournament, applies two-point
crossover and bit-flip mutation, and keeps the best `population` individuals
of parents and offspring together.

    python3 examples/ga_binary.py
"""

import time

import numpy as np

from vemdar.core.copypick import copypick
from vemdar.core.duoweave import duoweave
from vemdar.core.flipjolt import flipjolt
from vemdar.core.popsow import popsow
from vemdar.core.rangesow import rangesow
from vemdar.core.ranking import ranking
from vemdar.core.tour import tour
from vemdar.core.unbitmix import unbitmix

from problems import rastrigin

DIM = 10


def main(generations=300, population=100, seed=1, every=30):
    """Runs the GA with `population` individuals for `generations` generations,
    printing a progress line every `every` generations; returns the decoded
    variables of the best individual and its objective value."""
    np.random.seed(seed)  # every operator draws its seed from NumPy's generator
    start = time.perf_counter()
    # Continuous variables in [-5.12, 5.12] to 4 decimal places (17 bits each), Gray code.
    FieldD = rangesow("BG", np.zeros(DIM), np.array([[-5.12] * DIM, [5.12] * DIM]),
                      precisions=[4] * DIM, codes=[1] * DIM)
    Chrom = popsow("BG", population, FieldD)
    ObjV = rastrigin(unbitmix(Chrom, FieldD))
    evaluations = population
    pm = 3 / Chrom.shape[1]  # about three flipped bits per chromosome

    for gen in range(1, generations + 1):
        FitnV = ranking(ObjV)
        parents = Chrom[tour(FitnV, population, Tour=2)]
        offspring = duoweave(parents, XOVR=0.9)
        offspring = flipjolt("BG", offspring, Pm=pm)
        offObjV = rastrigin(unbitmix(offspring, FieldD))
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
    return unbitmix(Chrom[best:best + 1], FieldD)[0], float(ObjV[best, 0])


if __name__ == "__main__":
    x, f = main()
    print("best x:", np.round(x, 4))
