"""Replay of the Gaussian numbers that the Gaussian mutation and the
normal-distribution crossover draw from the C generator (Box-Muller pairs),
shared by their tests."""

import math

from conftest import UNIT, CRand


class Gauss:
    """Box-Muller pairs, with a zero U draw taken as 2^-31: each call gives
    the next number; the first of a pair draws U and V."""

    def __init__(self):
        self.phase, self.U, self.V = 0, 0.0, 0.0

    def __call__(self):
        if self.phase == 0:
            self.U, self.V = CRand.rand() * UNIT, CRand.rand() * UNIT
            if self.U == 0.0:
                self.U = UNIT
            x = math.sqrt(math.log(self.U) * -2.0) * math.sin(self.V * 6.28318531)
        else:
            x = math.sqrt(math.log(self.U) * -2.0) * math.cos(self.V * 6.28318531)
        self.phase = 1 - self.phase
        return x
