"""Differential-evolution crossovers (exponential, shuffled exponential,
binomial) on the paired crossovers' frame.  The frame's checks, messages,
lists and short chromosomes are tested with the paired crossovers, for all
eight operators (test_crossover_paired.py)."""

import numpy as np
import pytest

from conftest import same
from test_crossover_paired import GENE_IDS, MODES, RATES, origins, population
from vemdar.core.coinweave import coinweave
from vemdar.core.deckrunweave import deckrunweave
from vemdar.core.runweave import runweave
from weave_reference import check_replay

DE = {f.__name__: f for f in (runweave, deckrunweave, coinweave)}
NAN = float("nan")


@pytest.mark.parametrize("parallel", [False, True], ids=["seeded once", "per pair"])
@pytest.mark.parametrize("gene_id", GENE_IDS, ids=list(GENE_IDS))
@pytest.mark.parametrize("half_n", MODES.values(), ids=list(MODES))
@pytest.mark.parametrize("name", DE)
def test_replays(name, half_n, gene_id, parallel):
    for dtype in (np.float64, np.int64):
        for pc in RATES + (0.999,):
            check_replay(DE[name], population(7, 6, dtype), pc, half_n, GENE_IDS[gene_id], parallel)


def first_children_exchanges(name, pc, gene_id=None):
    pop = population(40, 8)
    kids = origins(DE[name](pop, pc, True, gene_id))
    return [np.flatnonzero(row >= 20) for row in kids]


@pytest.mark.parametrize("name", DE)
def test_nan_rate_exchanges_one_unit(name):
    """A NaN rate gave a run length from a NaN converted to an integer; it
    now runs over the start unit alone (as the binomial crossover keeps only
    its forced unit), with the draws of any rate between 0 and 1."""
    assert all(len(cols) == 1 for cols in first_children_exchanges(name, NAN))
    segments = np.array([0, 1, 0, 1, 2, 2, 3, 3])
    for cols in first_children_exchanges(name, NAN, segments):
        assert len(np.unique(segments[cols])) == 1 and len(cols) == 2
    for pc in (0, NAN):
        assert all(len(cols) == 1 for cols in first_children_exchanges(name, pc))


@pytest.mark.parametrize("name", DE)
def test_rate_one_exchanges_everything(name):
    pop = population(9, 5)
    got = DE[name](pop, 1.0, False, np.array([2, 1, 2, 1, 0]))
    assert same(got, np.vstack([pop[4:8], pop[:4], pop[8:]]))
    offspring = DE[name](pop, 1.0, 30)
    assert all(any((row == p).all() for p in pop) for row in offspring)  # a copy of its second parent


@pytest.mark.parametrize("name", ["runweave", "deckrunweave"])
def test_distinct_identifiers_cross_like_genes(name):
    pop = population(9, 6)
    for half_n in (False, True, 4):
        for parallel in (False, True):
            np.random.seed(12)
            a = DE[name](pop, 0.6, half_n, np.arange(6), parallel)
            np.random.seed(12)
            assert same(DE[name](pop, 0.6, half_n, None, parallel), a)


def test_binomial_seeds_differ_by_element_type_only_when_pairing():
    pop = population(12, 7, np.int32)
    for half_n, equal in ((False, False), (True, False), (5, True)):
        np.random.seed(3)
        whole = coinweave(pop, 0.5, half_n, None, True)
        np.random.seed(3)
        real = coinweave(pop.astype(float), 0.5, half_n, None, True)
        assert same(whole.astype(float), real) == equal
    np.random.seed(3)
    whole = coinweave(pop, 0.5, False, None, False)
    np.random.seed(3)
    assert same(whole.astype(float), coinweave(pop.astype(float), 0.5, False, None, False))


def test_binomial_identifiers_draw_differently_from_genes():
    """Distinct identifiers draw one unit per segment in gene order; genes
    draw from the one after the forced gene on, skipping it."""
    pop = population(9, 6)
    segments = check_replay(coinweave, pop, 0.6, False, np.arange(6), False, np_seed=12)
    genes = check_replay(coinweave, pop, 0.6, False, None, False, np_seed=12)
    assert not same(genes, segments)


def test_trial_vectors_of_a_generation():
    """The usual call of a DE generation: population over mutants, first
    children only; every trial vector takes at least one gene of its mutant
    and keeps the rest of its own row or takes it from the mutant."""
    rng = np.random.RandomState(0)
    pop, mutants = rng.rand(50, 30), rng.rand(50, 30) + 10
    trial = coinweave(np.vstack([pop, mutants]), 0.3, True)
    from_mutant = trial >= 10
    assert from_mutant.any(axis=1).all()
    assert same(np.where(from_mutant, mutants, pop), trial)
