"""The crossover dispatcher: name lookup among the fourteen crossovers, the
five positions passed on unchanged, and results equal to direct calls."""

import numpy as np
import pytest

from conftest import operator, raises_error, same
from vemdar.core import blendhub as blendhub_module
from vemdar.core.blendhub import blendhub

OPERATORS = [
    "pickblend", "midblend", "trackblend", "normblend", "spreadblend", "coinweave", "duoweave",
    "runweave", "orderweave", "matchweave", "deckrunweave", "deckweave", "monoweave", "flatweave",
]


def real_chrom():
    return np.arange(24.0).reshape(6, 4) / 7.0


def perm_chrom():
    rng = np.random.default_rng(3)
    return np.array([rng.permutation(5) for _ in range(6)], dtype=np.int32)


@pytest.mark.parametrize("name", OPERATORS)
def test_each_name_reaches_its_operator_with_five_positions(monkeypatch, name):
    calls = []
    monkeypatch.setattr(blendhub_module, name, lambda *a, **k: calls.append((a, k)) or name)
    chrom, p2, p3, p4 = object(), object(), object(), object()
    assert blendhub(name, chrom, 0.3, p2, p3, p4) == name
    assert calls == [((chrom, 0.3, p2, p3, p4), {})]
    calls.clear()
    blendhub(name, chrom)
    assert calls == [((chrom, 0.7, None, None, None), {})]


CASES = {
    "pickblend": (real_chrom, [0.6, False, np.array([0, 0, 1, 1]), True]),
    "midblend": (real_chrom, [0.9, 2, None, False]),
    "trackblend": (real_chrom, [0.7, True, None, True]),
    "normblend": (real_chrom, [0.8, False, 1.2, False]),
    "spreadblend": (real_chrom, [0.7, 3, 15, True]),
    "coinweave": (real_chrom, [0.5, False, None, True]),
    "duoweave": (real_chrom, [1.0, True, None, False]),
    "runweave": (real_chrom, [0.4, False, np.array([1, 1, 2, 2]), False]),
    "orderweave": (perm_chrom, [0.9, False, True, "ignored"]),
    "matchweave": (perm_chrom, [0.9, 2, 2, False]),
    "deckrunweave": (real_chrom, [0.6, False, None, True]),
    "deckweave": (real_chrom, [0.8, 4, None, False]),
    "monoweave": (real_chrom, [0.8, False, None, True]),
    "flatweave": (real_chrom, [0.5, True, None, False]),
}


@pytest.mark.parametrize("name", OPERATORS)
def test_results_equal_direct_calls(name):
    make, rest = CASES[name]
    np.random.seed(11)
    got = blendhub(name, make(), *rest)
    after_dispatch = np.random.randint(2**31)
    np.random.seed(11)
    want = operator(name)(make(), *rest)
    assert same(got, want)
    assert after_dispatch == np.random.randint(2**31)  # the dispatcher draws nothing of its own


@pytest.mark.parametrize("name", ["flatweave", "pickblend"])
def test_dispatcher_default_rate_is_0_7_but_none_gives_the_operators_own(name):
    chrom = real_chrom()
    for rate_given, direct_rate in ((None, 0.5), (0.7, 0.7)):
        np.random.seed(5)
        got = blendhub(name, chrom) if rate_given == 0.7 else blendhub(name, chrom, None)
        np.random.seed(5)
        assert same(got, operator(name)(chrom, direct_rate))


def test_chromosome_list_goes_through_and_comes_back_a_list():
    chroms = [real_chrom(), np.arange(12, dtype=np.int32).reshape(6, 2)]
    np.random.seed(8)
    got = blendhub("duoweave", chroms, 1.0)
    np.random.seed(8)
    assert isinstance(got, list) and same(got, operator("duoweave")(chroms, 1.0))
    with pytest.raises(AttributeError):
        blendhub("trackblend", chroms)


def test_operator_results_and_errors_pass_through_unchanged():
    one_row = np.array([[0, 1, 2]], dtype=np.int32)
    assert blendhub("orderweave", one_row) is one_row
    assert blendhub("flatweave", real_chrom().astype(np.float32)) is None
    with raises_error("orderweave", "XOVR must be in [0,1]. (交叉概率XOVR必须在[0, 1]之间。)"):
        blendhub("orderweave", perm_chrom(), 2.0)


@pytest.mark.parametrize(
    "name, error",
    [
        ("nope", AttributeError),
        ("np", AttributeError),
        ("sys", AttributeError),
        ("blendhub", AttributeError),
        ("__name__", AttributeError),
        ("Duoweave", AttributeError),
        (5, TypeError),
        (None, TypeError),
        (b"duoweave", TypeError),
    ],
    ids=str,
)
def test_only_the_operators_resolve(name, error):
    state = np.random.get_state()
    chrom = real_chrom()
    with pytest.raises(error):
        blendhub(name, chrom)
    assert same(chrom, real_chrom())
    after = np.random.randint(2**31)
    np.random.set_state(state)
    assert after == np.random.randint(2**31)


def test_rebinding_a_name_changes_what_is_called(monkeypatch):
    monkeypatch.setattr(blendhub_module, "monoweave", lambda *a: "replaced")
    assert blendhub("monoweave", real_chrom()) == "replaced"
