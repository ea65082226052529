"""vemdar side by side with NumPy and peer libraries, in one run (not a test).

    python bench/peers.py                 # every family
    python bench/peers.py sorting field   # some families
    python bench/peers.py --quick         # fewer samples, fewer rows

--quick times 3 samples of each candidate instead of 7 and runs fewer rows:
each family's smaller sizes and some of its cases only (`rows(quick)` in
its rows file says which), about a minute a family at most on idle cores.

Peers come from the optional `bench` extra (pip install ".[bench]", which
builds vemdar again from a clone; beside an installed vemdar: pip install
scipy "pymoo>=0.6" "deap>=1.4" "pygmo>=2.19" moocore threadpoolctl).  A peer
that is not installed is skipped: the output's second line names the peers
missing and the command that adds them, and a line under a family's tables
says how many of its candidates were left out for each.  Every family has
its rows in bench/rows_<family>.py: a function `rows(quick)` yielding
`Row`s.  The candidates of one row run the same work on the same data; they
are timed interleaved (one call of each in turn, repeated) on the CPU time
of the calling thread, which other processes on a shared machine do not add
to, and the minimum per call is kept.  Every candidate computes on that
thread: BLAS, behind NumPy's matrix product (vemdar's cosines in nichepick,
guidepick and spanmeter, pymoo's RVEA survival), is limited to one thread
for the whole row with threadpoolctl, of the `bench` extra.  Otherwise the
work of BLAS's other threads would not be counted, while the calling thread
spins waiting for them on a busy machine (nichepick, 1000 x 10 objectives:
3.5 to 4 ms instead of 0.42 ms at a load of 30 on 8 cores).  Without
threadpoolctl the bench still runs, BLAS with its own number of threads, and
warns once.  The output's first line says which of the two it is.  A time
table shows each candidate's time and vemdar's time divided by it (below 1:
vemdar is faster).  "other" is a peer, NumPy doing the same work, or a
reference that its name describes (the same sort on fewer columns, vemdar on
int32 input, the draws a call is bound to make).

A memory row (`Row.measure == "memory"`) shows instead how much one call
raises the process's peak resident size, divided by the bytes of its input,
in a table of its own: every candidate is a `peak()` that runs setup, a
warm-up call and the call in PEAK_RUNS (5) fresh interpreters side by side,
and the table gives the median and, in parentheses, the least and the most
of the five; the last column divides vemdar's median by the other's (below
1: vemdar needs less).  On Linux the peak is reset just before the call
(/proc/self/clear_refs) and read back (VmHWM), so it counts every page the
call touches, C++ allocations included (tracemalloc sees only Python's);
elsewhere ru_maxrss before and after the call stands in, which misses a call
that stays below the setup's own peak.  Linux records the peak as memory is
unmapped, from page counts that it keeps per CPU and adds up in batches, so
a peak reached before the call frees a block reads short by up to a few tens
of pages (an array of 400 pages, written and freed, left a peak of 341 to
364 pages; 401 read while it was held).  How many depends on the CPUs the
interpreter ran on and on every page it touched before, which address-space
randomisation and the working directory move.  On a small input that is much
of the figure: one interpreter's peak of purgelayer on a chain of 10 000 x 3
(234 KiB) ranged from 2.73 to 4.08 times the input over ten runs.  Each
interpreter therefore stays on one CPU from its start (where the platform
allows it) and the median of five is shown, which over eight runs of that
row stayed within 3.86 to 4.10.  Run from another directory the same median
can still move by that few tens of pages: seqlayer on 10 000 x 3 two-member
levels gave 2.58 from one directory, 2.07 from another, while on inputs of a
few MB the medians agree within a few hundredths (10^5 x 3, chain and
two-member levels: within 0.03).  These interpreters limit BLAS to one
thread too (with threadpoolctl, where installed), after the warm-up: no
memory row computes a matrix product now, but in one that did, the pages of
BLAS's other threads would count, as many as the machine gives it (the
product of 4000 x 10 by 10 x 220 values: 23.6 times its input's bytes with 8
threads, 23.0 with one).
"""

import argparse
import contextlib
import gc
import importlib
import importlib.util
import itertools
import os
import pathlib
import statistics
import subprocess
import sys
import textwrap
import time
import warnings
from dataclasses import dataclass, field
from typing import Callable, Dict, Tuple

try:
    from threadpoolctl import threadpool_limits
except ImportError:
    threadpool_limits = None

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))


@dataclass
class Row:
    """One line of the table: `candidates` maps a name ("vemdar", "numpy",
    "pymoo", ...) to a callable of no argument that does the work once.  A
    factory that raises ImportError marks a peer that is not installed: pass
    candidates through `peer()` to build them lazily.  The candidates named
    in `once` are too slow to repeat: each is timed by a single call."""

    family: str
    operator: str
    size: str
    candidates: Dict[str, Callable[[], object]] = field(default_factory=dict)
    once: Tuple[str, ...] = ()
    measure: str = "time"  # "memory": each candidate returns its interpreters' peak growth / input bytes


# The peers, each with what installs it alone (pyproject.toml's `bench` extra
# has them all, and threadpoolctl).
PEERS = {"scipy": "scipy", "pymoo": "pymoo>=0.6", "deap": "deap>=1.4", "pygmo": "pygmo>=2.19", "moocore": "moocore"}

_left_out = {}  # module -> (candidates left out, the first ImportError's text)


def peer(make):
    """The callable that make() returns, or None when make() needs a library
    that is not installed (counted for print_rows' last lines)."""
    try:
        return make()
    except ImportError as e:
        name = e.name or str(e)
        count, error = _left_out.get(name, (0, str(e)))
        _left_out[name] = (count + 1, error)
        return None


def peers_line():
    """The output's second line: the peers installed, and those that are
    not, whose rows the tables leave out, with the command to add them."""
    missing = [name for name in PEERS if importlib.util.find_spec(name) is None]
    line = "Peers: " + (", ".join(name for name in PEERS if name not in missing) or "none") + " installed"
    if missing:
        line += ("; not installed, their rows left out: " + ", ".join(missing)
                 + " (pip install " + " ".join(f'"{PEERS[name]}"' for name in missing) + ")")
    return line


_PEAK_SCRIPT = """
import gc, resource, sys
{setup}
def status(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) * 1024
{warmup}
try:
    from threadpoolctl import threadpool_limits
    threadpool_limits(limits=1, user_api="blas")  # the BLAS libraries loaded by now
except ImportError:
    pass
gc.collect()
try:
    before = status("VmRSS")
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    result = {call}
    peak = status("VmHWM")
except OSError:
    scale = 1 if sys.platform == "darwin" else 1024
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * scale
    result = {call}
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * scale
print(peak - before, {nbytes})
"""


PEAK_RUNS = 5
_cpus = itertools.cycle(sorted(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else [None])


def _start_on_cpu(cmd, cpu):
    """Popen(cmd) with the process kept on `cpu` from its start: the calling
    thread takes that CPU alone for the fork, which the child inherits, and
    gets its own CPUs back."""
    if cpu is None:
        return subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    mask = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {cpu})
    try:
        return subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    finally:
        os.sched_setaffinity(0, mask)


def peak(setup, call, warmup, nbytes, needs=()):
    """A memory candidate: the callable that returns, for each of PEAK_RUNS
    fresh interpreters run side by side (each kept on one CPU, the next of
    this process's CPUs in turn, where the platform allows it), the growth
    of the peak resident size during `call` divided by `nbytes` (both Python
    expressions), measured after `setup` and `warmup` (which loads what the
    call needs).  None when a module of `needs` is missing."""
    for name in needs:
        importlib.import_module(name)  # ImportError: peer() skips the candidate
    script = _PEAK_SCRIPT.format(setup=textwrap.dedent(setup), warmup=warmup, call=call, nbytes=nbytes)
    cmd = [sys.executable, "-c", script]

    def run():
        procs = [_start_on_cpu(cmd, next(_cpus)) for _ in range(PEAK_RUNS)]
        outs = [p.communicate() for p in procs]
        ratios = []
        for p, (out, err) in zip(procs, outs):
            if p.returncode:
                raise subprocess.CalledProcessError(p.returncode, cmd, out, err)
            growth, size = out.split()
            ratios.append(int(growth) / int(size))
        return ratios

    return run


clock = time.thread_time

_warned = False


def one_blas_thread():
    """A context that limits every BLAS library loaded by then to one thread
    (threadpoolctl); without threadpoolctl, one that changes nothing, and a
    warning the first time."""
    global _warned
    if threadpool_limits is not None:
        return threadpool_limits(limits=1, user_api="blas")
    if not _warned:
        _warned = True
        warnings.warn("threadpoolctl is not installed (pip install threadpoolctl): BLAS keeps its own number of "
                      "threads, whose work the calling thread's CPU time does not count", stacklevel=2)
    return contextlib.nullcontext()


def blas_line():
    """The output's first line: whether the rows run with BLAS limited to
    one thread."""
    if threadpool_limits is not None:
        return "BLAS: limited to one thread (threadpoolctl)"
    return "BLAS: not limited, its own number of threads (threadpoolctl is not installed)"


def _calls_per_sample(fn, budget=0.02):
    """How many calls make one sample of about `budget` seconds."""
    n = 1
    while True:
        t0 = clock()
        for _ in range(n):
            fn()
        dt = clock() - t0
        if dt >= budget or n >= 1 << 20:
            return n
        n = max(n * 2, int(n * budget / max(dt, 1e-9)))


def time_row(row, repeats):
    """Minimum seconds per call of every candidate, sampled interleaved (the
    row's `once` candidates: the seconds of their one call)."""
    fns = {k: v for k, v in row.candidates.items() if v is not None}
    single = {k: fns.pop(k) for k in row.once if k in fns}
    with one_blas_thread():
        counts = {k: _calls_per_sample(f) for k, f in fns.items()}
    best = {k: float("inf") for k in fns}
    # Entered again after the candidates' first calls, so that it also limits
    # a BLAS library that one of them loaded.
    with one_blas_thread():
        gc.disable()
        try:
            for k, f in single.items():
                t0 = clock()
                f()
                best[k] = clock() - t0
            for _ in range(repeats):
                for k, f in fns.items():
                    n = counts[k]
                    t0 = clock()
                    for _ in range(n):
                        f()
                    best[k] = min(best[k], (clock() - t0) / n)
        finally:
            gc.enable()
    return best


def _fmt(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:8.3f} {unit}"
    return f"{seconds / 1e-9:8.1f} ns"


def families():
    return sorted(p.stem[len("rows_"):] for p in HERE.glob("rows_*.py"))


def _peak_fmt(ratios):
    """A memory candidate's ratios as "median× (min–max)"."""
    return f"{statistics.median(ratios):6.2f}× ({min(ratios):.2f}–{max(ratios):.2f})"


_HEADINGS = {
    "time": ("| operator | size | vemdar | other | its time | vemdar / other |", "|---|---|---:|---|---:|---:|"),
    "memory": ("| operator | size | vemdar: peak / input | other | its peak / input | vemdar / other |",
               "|---|---|---:|---|---:|---:|"),
}


def print_rows(rows, repeats):
    """The table lines of `rows`, each printed as soon as it is measured: the
    time rows and the memory rows in tables of their own, a new one where
    the kind changes.  Then a line for each module that peer() found
    missing while making these rows."""
    _left_out.clear()
    kind = None
    for row in rows:
        if row.measure != kind:
            if kind is not None:
                print()
            if row.measure == "memory":
                print(f"Peak memory: how much one call raises the peak resident size, divided by the input's bytes; "
                      f"median (min–max) of {PEAK_RUNS} fresh interpreters, each good to a few tens of pages "
                      f"(see bench/peers.py).\n")
            print("\n".join(_HEADINGS[row.measure]))
            kind = row.measure
        if row.measure == "memory":
            ratios = {k: f() for k, f in row.candidates.items() if f is not None}
            own = ratios.pop("vemdar")
            for other, r in ratios.items():
                print(f"| {row.operator} | {row.size} | {_peak_fmt(own)} | {other} | {_peak_fmt(r)} | "
                      f"{statistics.median(own) / statistics.median(r):6.2f} |")
            if not ratios:
                print(f"| {row.operator} | {row.size} | {_peak_fmt(own)} | - | - | - |")
            sys.stdout.flush()
            continue
        best = time_row(row, repeats)
        own = best.pop("vemdar", None)
        if own is None:
            continue
        if not best:
            print(f"| {row.operator} | {row.size} | {_fmt(own)} | - | - | - |")
        for other, t in best.items():
            print(f"| {row.operator} | {row.size} | {_fmt(own)} | {other} | {_fmt(t)} | {own / t:6.2f} |")
        sys.stdout.flush()
    for name, (count, error) in sorted(_left_out.items()):
        print(f"\nLeft out: {count} candidates that need {name} ({error}).")


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("family", nargs="*", help="families to run (default: all): " + ", ".join(families()))
    ap.add_argument("--quick", action="store_true",
                    help="3 samples per candidate instead of 7; each family's smaller sizes and some of its cases only")
    ap.add_argument("--repeats", type=int, default=None)
    args = ap.parse_args(argv)
    repeats = args.repeats or (3 if args.quick else 7)
    print(blas_line())
    print(peers_line())
    for fam in args.family or families():
        mod = importlib.import_module(f"rows_{fam}")
        print(f"\n## {fam}\n")
        print_rows(mod.rows(args.quick), repeats)


if __name__ == "__main__":
    sys.modules["peers"] = sys.modules[__name__]  # the rows files' `from peers import ...`: this module, one state
    main()
