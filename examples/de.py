"""Differential evolution, DE/rand/1/bin, on the 10-dimensional Rastrigin and
Rosenbrock functions.

Each generation builds one mutant per target vector from three distinct random
other members (Xr0 + F * (Xr1 - Xr2), out-of-range genes reflected back into
the box), crosses every target with its mutant by binomial crossover, and lets
each trial vector replace its target when it is at least as good.

    python3 examples/de.py
"""

import time

import numpy as np

from vemdar.core.coinweave import coinweave
from vemdar.core.diffjolt import diffjolt
from vemdar.core.duelpick import duelpick
from vemdar.core.popsow import popsow
from vemdar.core.rangesow import rangesow
from vemdar.core.ranking import ranking

from problems import rastrigin, rosenbrock

DIM = 10

# name: (objective, lower bound, upper bound, F, CR)
PROBLEMS = {
    "rastrigin": (rastrigin, -5.12, 5.12, 0.5, 0.1),   # separable: low CR
    "rosenbrock": (rosenbrock, -5.0, 10.0, 0.7, 0.9),  # coupled variables: high CR
}


def evolve(name, generations, population, every):
    objective, lb, ub, F, CR = PROBLEMS[name]
    start = time.perf_counter()
    FieldDR = rangesow("RI", np.zeros(DIM), np.array([[lb] * DIM, [ub] * DIM]))
    Chrom = popsow("RI", population, FieldDR)
    ObjV = objective(Chrom)
    evaluations = population

    for gen in range(1, generations + 1):
        # DE/rand/1 with reflection (FixType 3) at the bounds.
        mutants = diffjolt("RI", Chrom, FieldDR, XrList=[], F=F, FixType=3)
        # Binomial crossover: target i pairs with mutant i (first half with
        # second half); Half_N=True keeps only the child built on the target.
        trials = coinweave(np.vstack([Chrom, mutants]), XOVR=CR, Half_N=True)
        trialObjV = objective(trials)
        evaluations += population

        # One-to-one survivor selection: trial i competes with target i; on a
        # tie the lower index, the trial, survives.
        both = np.vstack([trials, Chrom])
        bothObjV = np.vstack([trialObjV, ObjV])
        keep = duelpick(ranking(bothObjV), population)
        Chrom, ObjV = both[keep], bothObjV[keep]

        if gen % every == 0 or gen == generations:
            print(f"{name:10s} gen {gen:4d}  evals {evaluations:6d}  best {ObjV.min():12.6g}  "
                  f"time {time.perf_counter() - start:6.2f}s")

    best = int(np.argmin(ObjV))
    return Chrom[best], float(ObjV[best, 0])


def main(generations=1000, population=50, seed=1, every=100):
    """Runs DE on each problem with `population` individuals for `generations`
    generations, printing a progress line every `every` generations; returns
    {problem name: (best vector, its objective value)}."""
    np.random.seed(seed)  # every operator draws its seed from NumPy's generator
    return {name: evolve(name, generations, population, every) for name in PROBLEMS}


if __name__ == "__main__":
    for name, (x, f) in main().items():
        print(f"{name}: best {f:.6g} at", np.round(x, 4))
