"""NSGA-III on DTLZ2 with 3 objectives; saves the final front as an SVG figure.

Parents are paired at random; offspring come from simulated binary crossover
and polynomial mutation. Parents and offspring together are sorted into
non-dominated levels; the levels before the critical one survive whole, and
the critical level is thinned by niche selection around uniformly spread
reference points, which keeps the front spread along all of them.

    python3 examples/nsga3.py            # prints progress, writes ./NSGA-III.svg
    python3 examples/nsga3.py out        # writes out/NSGA-III.svg
"""

import os
import sys
import time

import numpy as np

# Without Matplotlib, frontdraw's ImportError names the extra that brings it;
# the script ends with that message alone.
try:
    from vemdar.core.frontdraw import frontdraw
except ImportError as missing:
    sys.exit(str(missing))
import matplotlib

matplotlib.use("Agg")  # draw into files; no window is needed
import matplotlib.pyplot as plt

from vemdar.core.curvejolt import curvejolt
from vemdar.core.nichepick import nichepick
from vemdar.core.permpick import permpick
from vemdar.core.popsow import popsow
from vemdar.core.rangesow import rangesow
from vemdar.core.simplexpts import simplexpts
from vemdar.core.spreadblend import spreadblend
from vemdar.core.treelayer import treelayer

from problems import dtlz2, igd

M = 3           # objectives
DIM = M + 9     # decision variables (k = 10)


def main(generations=300, population=91, seed=1, every=30, save_path=""):
    """Runs NSGA-III for `generations` generations, printing a progress line
    every `every` generations, saves the final front as save_path +
    "NSGA-III.svg" (save_path "" or e.g. "out/") and returns its chromosomes
    and objectives. The population is as large as the largest uniform set of
    reference points not above `population` (91 for 3 objectives)."""
    np.random.seed(seed)  # every operator draws its seed from NumPy's generator
    start = time.perf_counter()
    refPoint, N = simplexpts(M, population)  # uniform reference points on the simplex
    front = refPoint / np.linalg.norm(refPoint, axis=1, keepdims=True)  # true front, for the IGD
    FieldDR = rangesow("RI", np.zeros(DIM), np.array([[0.0] * DIM, [1.0] * DIM]))
    Chrom = popsow("RI", N, FieldDR)
    ObjV = dtlz2(Chrom, M)
    evaluations = N

    for gen in range(1, generations + 1):
        parents = Chrom[permpick(N)]  # random pairs: first half with second half
        offspring = spreadblend(parents, XOVR=1.0, n=20)
        offspring = curvejolt("RI", offspring, FieldDR, Pm=1 / DIM, DisI=20)
        Chrom = np.vstack([Chrom, offspring])
        ObjV = np.vstack([ObjV, dtlz2(offspring, M)])
        evaluations += len(offspring)

        # Sort only as far as the level that completes N survivors, then fill
        # up from that critical level by niche selection.
        levels, criLevel = treelayer(ObjV, N)
        chosen = nichepick(ObjV, levels, criLevel, N, refPoint)
        Chrom, ObjV = Chrom[chosen], ObjV[chosen]

        if gen % every == 0 or gen == generations:
            print(f"gen {gen:4d}  evals {evaluations:6d}  IGD {igd(ObjV, front):.4f}  "
                  f"time {time.perf_counter() - start:6.2f}s")

    levels, _ = treelayer(ObjV)
    Chrom, ObjV = Chrom[levels == 1], ObjV[levels == 1]  # the final non-dominated front
    # The label names the legend and the file: save_path + "NSGA-III.svg".
    ax = frontdraw(ObjV, "NSGA-III", saveFlag=True, gen=generations, save_path=save_path)
    plt.close(ax.figure)
    print(f"saved {save_path}NSGA-III.svg: {len(ObjV)} points, mean distance to the "
          f"unit sphere {np.abs(np.linalg.norm(ObjV, axis=1) - 1).mean():.4f}")
    return Chrom, ObjV


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else ""
    if folder:
        os.makedirs(folder, exist_ok=True)
    main(save_path=os.path.join(folder, ""))
