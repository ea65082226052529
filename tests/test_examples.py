"""End-to-end runs of the scripts in examples/: every algorithm with a fixed
seed and a budget of its own, set in its test, asserting the quality that a
correct run reaches and that a broken operator does not.  Each bound comes
from correct runs over many seeds with a margin over the worst of them; the
comments give, over the seeds from 1 that they count, the worst correct run
and the best that the same budget gives with the named operator replaced by
one that returns its input (or as they say)."""

import importlib.util
import os
import pathlib
import re
import subprocess
import sys

import numpy as np
import pytest

from conftest import HIDE_MATPLOTLIB

EXAMPLES = pathlib.Path(__file__).resolve().parent.parent / "examples"
# The scripts import their shared test problems as a sibling module, which
# the command line finds in the script's own folder.
if str(EXAMPLES) not in sys.path:
    sys.path.append(str(EXAMPLES))
PROGRESS = re.compile(r"^\S*\s*gen\s+(\d+)\s+evals\s+(\d+)\s.*time\s+[\d.]+s$")


def load(name):
    """The example script as a module of its own, without running its __main__ part."""
    spec = importlib.util.spec_from_file_location(f"example_{name}", EXAMPLES / f"{name}.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def run(name, capsys, **budget):
    """Runs main() of an example and checks its progress lines: one per
    `every` generations, naming the generation and the evaluations so far."""
    module = load(name)
    result = module.main(**budget)
    lines = [line for line in capsys.readouterr().out.splitlines() if PROGRESS.match(line)]
    generations, every = budget["generations"], budget["every"]
    runs = len(lines) // (generations // every)  # de.py reports two problems
    assert runs >= 1 and len(lines) == runs * (generations // every)
    assert [int(PROGRESS.match(line)[1]) for line in lines[: generations // every]] == list(
        range(every, generations + 1, every))
    return module, result


def test_ga_real(capsys):
    module, (x, f) = run("ga_real", capsys, generations=300, population=100, seed=1, every=50)
    # worst of 20 seeds 0.0034; without mutation 3.0 or more
    assert f < 0.01
    assert f == pytest.approx(module.rastrigin(x[None, :])[0, 0])
    assert np.all(np.abs(x) <= 5.12)


def test_ga_binary(capsys):
    module, (x, f) = run("ga_binary", capsys, generations=300, population=100, seed=1, every=50)
    # worst of 20 seeds 0.995 (one run held in the ring around the optimum);
    # without mutation 8.8 or more
    assert f < 1.5
    assert f == pytest.approx(module.rastrigin(x[None, :])[0, 0])
    assert np.all(np.abs(x) <= 5.12)


def test_tsp(capsys):
    module, (order, length) = run("tsp", capsys, generations=500, population=100, seed=1,
                                  every=100)
    # a random tour of this instance is about 24.5 long; worst of 20 seeds 6.35;
    # without mutation 9.4 or more
    assert sorted(order.tolist()) == list(range(module.CITIES))
    assert length == pytest.approx(module.tour_lengths(order[None, :], module.cities())[0, 0])
    assert length < 6.6


def test_de(capsys):
    module, result = run("de", capsys, generations=1000, population=50, seed=1, every=200)
    # worst of 20 seeds: Rastrigin 0 exactly, Rosenbrock 2.2e-6; without the
    # mutation or the survivor selection above 80 and 2e4, without the
    # crossover Rastrigin above 10 (Rosenbrock is still solved)
    assert set(result) == {"rastrigin", "rosenbrock"}
    assert result["rastrigin"][1] < 1e-6
    assert result["rosenbrock"][1] < 1e-4
    assert np.allclose(result["rosenbrock"][0], 1, atol=0.05)


def test_rvea(capsys):
    module, (Chrom, ObjV) = run("rvea", capsys, generations=200, population=91, seed=1, every=50)
    refs, _ = module.simplexpts(module.M, 91)
    front = refs / np.linalg.norm(refs, axis=1, keepdims=True)
    # worst of 10 seeds: 0.0012 from the sphere, IGD 0.0021, every vector kept;
    # with random survivors 0.5 or more, without crossover 0.025 and 0.044
    assert len(ObjV) == len(refs) and len(Chrom) == len(ObjV)
    assert np.abs(np.linalg.norm(ObjV, axis=1) - 1).mean() < 0.01
    assert module.igd(ObjV, front) < 0.01


def non_dominated(ObjV):
    """Whether no row of ObjV is dominated by another (all objectives minimised)."""
    no_worse = np.all(ObjV[:, None, :] <= ObjV[None, :, :], axis=2)
    better = np.any(ObjV[:, None, :] < ObjV[None, :, :], axis=2)
    return not np.any(no_worse & better)


def test_nsga2(capsys):
    module, (Chrom, ObjV) = run("nsga2", capsys, generations=300, population=100, seed=1, every=50)
    # worst of 40 seeds: IGD 0.0050 against 1000 points of the true front,
    # every point non-dominated and the front's two ends reached; with
    # packgap's distances all 0 (the critical level cut in row order) 0.010
    # or more, with random distances 0.0087, without crossover 0.14, with
    # truncation alone for the mutation 0.08, with every individual in
    # level 1 0.64
    assert Chrom.shape == (100, module.DIM) and np.all((Chrom >= 0) & (Chrom <= 1))
    assert np.array_equal(ObjV, module.zdt1(Chrom))
    assert non_dominated(ObjV)
    assert ObjV[:, 0].min() < 1e-3 and ObjV[:, 0].max() > 0.999
    assert module.igd(ObjV, module.zdt1_front()) < 0.0065


def test_nsga2_crowded_comparison():
    """The tournament's fitness column orders individuals as the crowded
    comparison does (a lower level first, then a larger crowding distance,
    Inf above every finite one); on ZDT1 a random column is not told apart
    by the IGD, so it is checked here."""
    module = load("nsga2")
    rng = np.random.default_rng(1)
    levels = rng.integers(1, 5, 400).astype(float)
    distances = np.where(rng.random(400) < 0.2, np.inf, rng.random(400) * 2)
    distances[rng.random(400) < 0.1] = 0
    fitness = module.crowded(levels, distances)
    assert fitness.shape == (400, 1)
    better = (levels[:, None] < levels[None, :]) | (
        (levels[:, None] == levels[None, :]) & (distances[:, None] > distances[None, :]))
    assert np.array_equal(fitness > fitness.T, better)


def test_nsga2_parent_selection(capsys, monkeypatch):
    """Each generation's parents win binary tournaments on the crowded
    comparison of the population that the previous generations left: its levels and
    crowding distances as the sort of the parents and offspring it came from
    gave them (the initial population's own sort at first).  On ZDT1 the
    IGD tells neither a tournament on the level alone nor parents at random
    apart: over a range of seeds their IGD overlaps that of correct runs, at
    few generations as at many, so that no bound on it catches them for every
    seed.  The loop's calls are watched instead.  This also catches a
    tournament on the distance alone or of another size, a
    wrong number of parents, levels or distances of another population or of
    the generation before (the survivors re-sorted alone included), and
    offspring bred from other rows than the winners."""
    generations, population = 10, 100
    module = load("nsga2")
    sorted_objv, tours, bred = [], [], []

    def packgap(ObjV, levels, *args, **kwargs):
        sorted_objv.append(np.array(ObjV))
        return real_packgap(ObjV, levels, *args, **kwargs)

    def tour(FitnV_N, Nsel, Tour=2, Parallel=False):
        chosen = real_tour(FitnV_N, Nsel, Tour, Parallel)
        tours.append(dict(fitness=np.array(FitnV_N), Nsel=Nsel, Tour=Tour,
                          sorted=sorted_objv[-1], chosen=np.array(chosen)))
        return chosen

    def spreadblend(OldChrom, *args, **kwargs):
        bred.append(np.array(OldChrom))
        return real_spreadblend(OldChrom, *args, **kwargs)

    real_packgap, real_tour, real_spreadblend = module.packgap, module.tour, module.spreadblend
    monkeypatch.setattr(module, "packgap", packgap)
    monkeypatch.setattr(module, "tour", tour)
    monkeypatch.setattr(module, "spreadblend", spreadblend)
    module.main(generations=generations, population=population, seed=1, every=generations)
    assert len(tours) == generations and len(bred) == generations

    plain = load("nsga2")
    for gen, call in enumerate(tours, 1):
        # The same seed repeats the run, so the population that generation
        # `gen` picks from is the one that gen - 1 generations return.
        Chrom, ObjV = plain.main(generations=gen - 1, population=population, seed=1, every=1)
        assert call["Tour"] == 2 and call["Nsel"] == population
        assert call["fitness"].shape == (population, 1)
        # The rows sorted last, which the population survived from: a full
        # sort gives the survivors the levels and distances that the loop's
        # sort, cut at the critical level, gave them.  In these first
        # generations the population spans several levels.
        sorted_rows = call["sorted"]
        assert len(sorted_rows) == (1 if gen == 1 else 2) * population
        levels, _ = module.treelayer(sorted_rows)
        distances = real_packgap(sorted_rows, levels)
        for row, fitness in zip(ObjV, call["fitness"][:, 0]):
            # Rows with equal objectives share a level; their distances may
            # differ, and either may have survived.
            same = np.all(sorted_rows == row, axis=1)
            assert fitness in module.crowded(levels[same], distances[same])
        assert np.array_equal(bred[gen - 1], Chrom[call["chosen"]])


def test_nsga3(capsys, monkeypatch, tmp_path):
    monkeypatch.chdir(tmp_path)
    module, (Chrom, ObjV) = run("nsga3", capsys, generations=100, population=91, seed=1, every=50)
    refs, _ = module.simplexpts(module.M, 91)
    front = refs / np.linalg.norm(refs, axis=1, keepdims=True)
    # worst of 10 seeds: 0.0033 from the sphere, IGD 0.0076, 91 points;
    # with every individual in level 1 0.023 and 0.024, without crossover
    # 0.075 and 0.10, with the critical level cut in row order IGD 0.10
    assert len(ObjV) == len(refs) and len(Chrom) == len(ObjV)
    assert non_dominated(ObjV)
    assert np.abs(np.linalg.norm(ObjV, axis=1) - 1).mean() < 0.01
    assert module.igd(ObjV, front) < 0.015
    svg = (tmp_path / "NSGA-III.svg").read_text()
    assert "<svg" in svg and svg.count("<use ") >= len(ObjV)  # one marker per point


def test_nsga3_script(tmp_path):
    """The README's main command, in a fresh interpreter without a display or
    a backend chosen from outside: progress lines, then the saved front."""
    env = {k: v for k, v in os.environ.items() if k not in ("MPLBACKEND", "DISPLAY")}
    done = subprocess.run([sys.executable, str(EXAMPLES / "nsga3.py")], cwd=tmp_path, env=env,
                          capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert [int(PROGRESS.match(line)[1]) for line in lines[:-1]] == list(range(30, 301, 30))
    assert lines[-1].startswith("saved NSGA-III.svg: 91 points")
    assert "<svg" in (tmp_path / "NSGA-III.svg").read_text()


# The script run as from the command line (after HIDE_MATPLOTLIB).
RUN_SCRIPT = """
import runpy, sys
sys.argv = [{script!r}]
sys.path.insert(0, {folder!r})
runpy.run_path({script!r}, run_name="__main__")
"""


def test_nsga3_script_without_matplotlib(tmp_path):
    """Without Matplotlib the script ends at once, with frontdraw's message
    that names the extra bringing it and no traceback."""
    script = EXAMPLES / "nsga3.py"
    code = HIDE_MATPLOTLIB + RUN_SCRIPT.format(script=str(script), folder=str(EXAMPLES))
    done = subprocess.run([sys.executable, "-c", code],
                          cwd=tmp_path, capture_output=True, text=True, timeout=120)
    assert done.returncode == 1
    assert done.stderr == ("frontdraw draws with Matplotlib, which comes with vemdar's optional extra 'plot': "
                           "pip install \"vemdar[plot]\" (No module named 'matplotlib')\n")
    assert done.stdout == "" and list(tmp_path.iterdir()) == []


def test_islands(capsys):
    module, (x, f, migrations) = run("islands", capsys, generations=200, population=100, seed=1,
                                     every=50)
    # worst of 20 seeds 0.031; without mutation 3.8 or more
    assert f < 0.1
    assert [gen for gen, _, _ in migrations] == list(range(10, 201, 10))
    for _, before, after in migrations:
        # The fittest emigrate around the ring: the best overall moves on to
        # the next island, and an island whose neighbour held a better best
        # gains it (in each of the 20 runs at every migration).
        assert min(after) == min(before)
        assert any(a < b for a, b in zip(after, before))
