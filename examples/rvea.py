"""RVEA, the reference-vector guided evolutionary algorithm, on DTLZ2 with 3 objectives.

Parents are drawn at random; offspring come from simulated binary crossover
and polynomial mutation. Parents and offspring together are then thinned by
reference-vector guided selection: every reference vector keeps the one
individual of least angle-penalised distance among those closest to it in
angle. The penalty grows with the generation, from convergence first to
diversity later, and the reference vectors are rescaled to the spread of the
population every tenth of the run.

    python3 examples/rvea.py
"""

import time

import numpy as np

from vemdar.core.blindpick import blindpick
from vemdar.core.curvejolt import curvejolt
from vemdar.core.guidepick import guidepick
from vemdar.core.popsow import popsow
from vemdar.core.rangesow import rangesow
from vemdar.core.simplexpts import simplexpts
from vemdar.core.spreadblend import spreadblend

from problems import dtlz2, igd

M = 3           # objectives
DIM = M + 9     # decision variables (k = 10)
ALPHA = 2.0     # rate of change of the angle penalty
ADAPT = 0.1     # fraction of the run between reference-vector adaptations


def main(generations=300, population=91, seed=1, every=30):
    """Runs RVEA for `generations` generations, printing a progress line every
    `every` generations; returns the final population's chromosomes and
    objectives. The population is as large as the largest uniform set of
    reference vectors not above `population` (91 for 3 objectives)."""
    np.random.seed(seed)  # every operator draws its seed from NumPy's generator
    start = time.perf_counter()
    V0, _ = simplexpts(M, population)        # uniform reference vectors on the simplex
    V = V0
    front = V0 / np.linalg.norm(V0, axis=1, keepdims=True)  # true front, for the IGD
    FieldDR = rangesow("RI", np.zeros(DIM), np.array([[0.0] * DIM, [1.0] * DIM]))
    Chrom = popsow("RI", len(V0), FieldDR)
    ObjV = dtlz2(Chrom, M)
    evaluations = len(Chrom)
    Gamma = None

    for gen in range(1, generations + 1):
        parents = Chrom[blindpick(len(Chrom), len(V0))]
        offspring = spreadblend(parents, XOVR=1.0, n=20)
        offspring = curvejolt("RI", offspring, FieldDR, Pm=1 / DIM, DisI=20)
        Chrom = np.vstack([Chrom, offspring])
        ObjV = np.vstack([ObjV, dtlz2(offspring, M)])
        evaluations += len(offspring)

        P_theta = M * (gen / generations) ** ALPHA
        # Gamma (each vector's least angle to another) is computed on the first
        # call and passed back until the vectors change.
        chosen, Gamma = guidepick(ObjV, V, P_theta, Gamma=Gamma)
        Chrom, ObjV = Chrom[chosen], ObjV[chosen]

        if gen % max(1, int(ADAPT * generations)) == 0:
            V = V0 * (ObjV.max(axis=0) - ObjV.min(axis=0))  # rescale to the population's spread
            Gamma = None

        if gen % every == 0 or gen == generations:
            print(f"gen {gen:4d}  evals {evaluations:6d}  size {len(ObjV):3d}  "
                  f"IGD {igd(ObjV, front):.4f}  time {time.perf_counter() - start:6.2f}s")

    return Chrom, ObjV


if __name__ == "__main__":
    Chrom, ObjV = main()
    print(f"final front: {len(ObjV)} points, mean distance to the unit sphere "
          f"{np.abs(np.linalg.norm(ObjV, axis=1) - 1).mean():.4f}")
