"""Island-model genetic algorithm: four sub-populations on the 10-dimensional
Rastrigin function, with migration around a ring.

Every generation one multi-population selection picks the parents of all four
islands at once: fitness is ranked over all islands together, so a better
island breeds more offspring, while every island keeps at least a tenth of its
size as parents. Each island then crosses (simulated binary crossover) and
mutates (polynomial mutation) its own parents and keeps its best individuals
of parents and offspring. Every `interval` generations the best fifth of each
island migrates to the next island around the ring, replacing the emigrants.

    python3 examples/islands.py
"""

import time

import numpy as np

from vemdar.core.copypick import copypick
from vemdar.core.curvejolt import curvejolt
from vemdar.core.herdpick import herdpick
from vemdar.core.migrate import migrate
from vemdar.core.popsow import popsow
from vemdar.core.rangesow import rangesow
from vemdar.core.ranking import ranking
from vemdar.core.spreadblend import spreadblend

from problems import rastrigin

DIM = 10
ISLANDS = 4


def main(generations=200, population=100, seed=1, every=20, interval=10):
    """Runs the island GA, `population` individuals split over the islands,
    for `generations` generations with a migration every `interval`, printing
    a progress line every `every` generations; returns the best chromosome,
    its objective value and, per migration, (generation, each island's best
    before, each island's best after)."""
    np.random.seed(seed)  # every operator draws its seed from NumPy's generator
    start = time.perf_counter()
    size = population // ISLANDS
    FieldDR = rangesow("RI", np.zeros(DIM), np.array([[-5.12] * DIM, [5.12] * DIM]))
    Chroms = [popsow("RI", size, FieldDR) for _ in range(ISLANDS)]
    ObjVs = [rastrigin(Chrom) for Chrom in Chroms]
    evaluations = size * ISLANDS
    migrations = []  # (generation, each island's best before, each island's best after)

    for gen in range(1, generations + 1):
        # One selection for all islands, by fitness ranked over all of them.
        FitnVs = np.split(ranking(np.vstack(ObjVs)), ISLANDS)
        picks = herdpick("tour", FitnVs, MSel=0.1)
        for i, parents in enumerate(picks):
            offspring = spreadblend(Chroms[i][parents], XOVR=0.9, n=20)
            offspring = curvejolt("RI", offspring, FieldDR, Pm=1 / DIM, DisI=20)
            offObjV = rastrigin(offspring)
            evaluations += len(offspring)
            Chrom = np.vstack([Chroms[i], offspring])
            ObjV = np.vstack([ObjVs[i], offObjV])
            keep = copypick(ranking(ObjV), size)  # the island's best `size` survive
            Chroms[i], ObjVs[i] = Chrom[keep], ObjV[keep]

        if gen % interval == 0:
            before = [float(ObjV.min()) for ObjV in ObjVs]
            # Ring (Structure 2); the fittest emigrate (Select 1) and leave (Replacement 0).
            natives, foreigners, sources = migrate(
                [size] * ISLANDS, MIGR=0.2, Structure=2, Select=1, Replacement=0,
                FitnVs=[ranking(ObjV) for ObjV in ObjVs])
            Chroms, ObjVs = (
                [np.vstack([Chroms[s][foreigners[i]], Chroms[i][natives[i]]])
                 for i, s in enumerate(sources)],
                [np.vstack([ObjVs[s][foreigners[i]], ObjVs[i][natives[i]]])
                 for i, s in enumerate(sources)],
            )
            migrations.append((gen, before, [float(ObjV.min()) for ObjV in ObjVs]))

        if gen % every == 0 or gen == generations:
            bests = "  ".join(f"{ObjV.min():8.4f}" for ObjV in ObjVs)
            print(f"gen {gen:4d}  evals {evaluations:6d}  island bests {bests}  "
                  f"time {time.perf_counter() - start:6.2f}s")

    island = min(range(ISLANDS), key=lambda i: ObjVs[i].min())
    best = int(np.argmin(ObjVs[island]))
    return Chroms[island][best], float(ObjVs[island][best, 0]), migrations


if __name__ == "__main__":
    x, f, _ = main()
    print(f"best {f:.6g} at", np.round(x, 4))
