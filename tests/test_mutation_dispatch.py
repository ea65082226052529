"""The mutation dispatcher: the shape test, name lookup among the ten
mutation operators, and the eight positions passed on unchanged."""

import numpy as np
import pytest

from conftest import operator, same
from vemdar.core import mutate as mutate_module
from vemdar.core.mutate import mutate

OPERATORS = [
    "breedjolt", "flipjolt", "diffjolt", "belljolt", "turnjolt",
    "slidejolt", "curvejolt", "orderjolt", "tradejolt", "flatjolt",
]

FIELD_RI = np.array([[0.0, -2.0, 1.0], [5.0, 3.0, 4.0], [0.0, 1.0, 0.0]])
FIELD_P = np.array([[1, 1, 1, 1], [6, 6, 6, 6], [1, 1, 1, 1]])


def ri_chrom():
    return np.array([[0.5, -1.0, 2.0], [4.0, 2.5, 1.0], [1.0, 0.0, 3.0], [3.0, 1.0, 1.0]])


def perm_chrom():
    return np.array([[1, 2, 3, 4], [6, 4, 5, 1], [2, 3, 6, 5]], dtype=np.int32)


def bg_chrom():
    return np.array([[0, 1, 1, 0, 1], [1, 0, 1, 1, 0], [0, 0, 0, 1, 1]], dtype=np.int32)


# name -> (encoding, population, the six further positions)
CASES = {
    "breedjolt": ("RI", ri_chrom, [FIELD_RI, 0.6, 0.5, 10, 3, True]),
    "flipjolt": ("BG", bg_chrom, [None, 0.4, False, None, None, None]),
    "diffjolt": ("RI", ri_chrom, [FIELD_RI, None, 0.7, 2, None, True]),
    "belljolt": ("RI", ri_chrom, [FIELD_RI, 0.8, 1.0, True, 4, False]),
    "turnjolt": ("P", perm_chrom, [FIELD_P, 0.9, True, None, None, None]),
    "slidejolt": ("P", perm_chrom, [FIELD_P, 0.7, None, 0.5, False, None]),
    "curvejolt": ("RI", ri_chrom, [FIELD_RI, 0.9, 15, 2, True, None]),
    "orderjolt": ("P", perm_chrom, [FIELD_P, 0.8, 2, False, None, None]),
    "tradejolt": ("P", perm_chrom, [FIELD_P, 1.0, True, None, None, None]),
    "flatjolt": ("RI", ri_chrom, [FIELD_RI, 0.5, 1.0, True, 1, False]),
}


@pytest.mark.parametrize("name", OPERATORS)
def test_each_name_reaches_its_operator_with_eight_positions(monkeypatch, name):
    calls = []
    monkeypatch.setattr(mutate_module, name, lambda *a, **k: calls.append((a, k)) or name)
    chrom = np.zeros((2, 3))
    extra = [object() for _ in range(6)]
    assert mutate(name, "RI", chrom, *extra) == name
    assert calls == [(("RI", chrom, *extra), {})]
    calls.clear()
    mutate(name, "P", chrom)
    assert calls == [(("P", chrom, None, None, None, None, None, None), {})]


@pytest.mark.parametrize("name", OPERATORS)
def test_results_equal_direct_calls(name):
    encoding, make, rest = CASES[name]
    np.random.seed(21)
    got = mutate(name, encoding, make(), *rest)
    after_dispatch = np.random.randint(2**31)
    np.random.seed(21)
    want = operator(name)(encoding, make(), *rest)
    assert same(got, want)
    assert after_dispatch == np.random.randint(2**31)  # the dispatcher draws nothing of its own


def test_defaults_met_through_the_dispatcher():
    chrom = bg_chrom()
    np.random.seed(3)
    got = mutate("tradejolt", "BG", chrom)
    np.random.seed(3)
    assert same(got, operator("tradejolt")("BG", chrom, None, None, None))
    np.random.seed(3)
    got = mutate("flipjolt", "BG", chrom)
    np.random.seed(3)
    assert same(got, operator("flipjolt")("BG", chrom))
    with pytest.raises(RuntimeError, match="^error in orderjolt: MutN must be"):
        mutate("orderjolt", "P", perm_chrom(), FIELD_P)
    assert mutate("orderjolt", "P", perm_chrom(), FIELD_P, None, 1).shape == (3, 4)


def test_operator_results_and_errors_pass_through_unchanged():
    one_gene = np.array([[1], [2]], dtype=np.int32)
    assert mutate("tradejolt", "P", one_gene, np.array([[1], [2], [1]])) is one_gene
    with pytest.raises(RuntimeError, match="^error in belljolt: "):
        mutate("belljolt", "BG", ri_chrom(), FIELD_RI)


@pytest.mark.parametrize(
    "chrom, name, error",
    [
        (np.zeros(3), "belljolt", ValueError),
        (np.zeros(3), "nope", ValueError),
        (np.zeros((2, 2, 2)), "belljolt", ValueError),
        ([np.zeros((2, 2))], "belljolt", AttributeError),
        (None, "nope", AttributeError),
        (np.zeros((2, 3)), "nope", AttributeError),
        (np.zeros((2, 3)), "np", AttributeError),
        (np.zeros((2, 3)), "sys", AttributeError),
        (np.zeros((2, 3)), "mutate", AttributeError),
        (np.zeros((2, 3)), "__doc__", AttributeError),
        (np.zeros((2, 3)), 5, TypeError),
        (np.zeros((2, 3)), b"belljolt", TypeError),
    ],
    ids=str,
)
def test_shape_then_name_failures(chrom, name, error):
    state = np.random.get_state()
    with pytest.raises(error):
        mutate(name, "RI", chrom, FIELD_RI)
    after = np.random.randint(2**31)
    np.random.set_state(state)
    assert after == np.random.randint(2**31)


def test_rebinding_a_name_changes_what_is_called(monkeypatch):
    monkeypatch.setattr(mutate_module, "flatjolt", lambda *a: "replaced")
    assert mutate("flatjolt", "RI", ri_chrom()) == "replaced"
