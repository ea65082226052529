"""Speed of the population creators (not a test): python bench/bench_field.py"""

import timeit

import numpy as np

from vemdar.core.mixsow import mixsow
from vemdar.core.permsow import permsow
from vemdar.core.rangesow import rangesow


def report(label, stmt, number):
    best = min(timeit.repeat(stmt, number=number, repeat=5)) / number
    print(f"{label:<44s} {best * 1e3:9.3f} ms")


def main():
    field = rangesow("RI", [0, 1] * 50, np.tile([[-10.0], [10.0]], 100))
    report("mixsow 1000 x 100", lambda: mixsow(1000, field), 20)
    report("mixsow 1000 x 100, per-row seeding", lambda: mixsow(1000, field, True), 20)
    perm = np.array([[1] * 100, [100] * 100, [1] * 100])
    report("permsow 1000 x 100 (dense pool)", lambda: permsow(1000, perm), 20)
    wide = np.array([[0] * 100, [2**31 - 1] * 100, [1] * 100])
    report("permsow 1000 x 100 of 2^31 values (sparse)", lambda: permsow(1000, wide), 5)


if __name__ == "__main__":
    main()
