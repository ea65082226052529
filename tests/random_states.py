"""NumPy generators whose methods record how they are called, shared by the
migration tests and the fresh interpreters they start."""

import numpy as np


class ChoicesMade(np.random.RandomState):
    """A subclass with a choice of its own that records its calls."""

    def __init__(self, seed):
        super().__init__(seed)
        self.asked = []

    def choice(self, *args, **kwargs):
        self.asked.append((args, kwargs, [type(a) for a in args]))
        return super().choice(*args, **kwargs)
