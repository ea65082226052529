"""Non-dominated sorting (treelayer, seqlayer, purgelayer), crowding distance
(packgap) and constraint merging (foldviol).

The sorts are checked against two independent references: a brute-force
O(M*N^2) level assignment, and plain-Python replays of each sort's own
level-by-level algorithm (the only ones that decide rows with NaN)."""


import textwrap

import numpy as np
import pytest

from conftest import NEG_NAN, needs_address_limit, peak_growth, raises_error, same, snapshot, sparse_cv_setup
from vemdar.core.foldviol import foldviol
from vemdar.core.packgap import packgap
from vemdar.core.purgelayer import purgelayer
from vemdar.core.seqlayer import seqlayer
from vemdar.core.treelayer import treelayer

A = np.array
inf = float("inf")
nan = float("nan")
SORTS = {"treelayer": treelayer, "seqlayer": seqlayer, "purgelayer": purgelayer}


MSG_MAXORMINS = "maxormins and ObjV disagree. (输入参数maxormins和ObjV不匹配，详见help()帮助文档。)"
MSG_CV_NDIM = "CV must be a 2-D Numpy ndarray. (违反约束程度矩阵必须是一个2维的Numpy ndarray类型矩阵。)"
MSG_CV_ROWS = "CV and ObjV disagree. (违反约束程度矩阵的行数必须和目标函数值矩阵的行数相同。)"
MSG_PARALLEL = "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)"


# ------------------------------------------------------- sort references


def ref_working(ObjV, CV=None, maxormins=None):
    """Sign adjustment by int32 maxormins, then punishment of infeasible rows
    (column maxima in row order, a later row replacing only when greater)."""
    X = np.ascontiguousarray(ObjV).astype(float)
    if maxormins is not None:
        X = X * np.asarray(maxormins).astype(np.int32)
    if CV is not None and X.shape[0] and X.shape[1]:
        CV = np.asarray(CV, dtype=float)
        maxima = X[0].copy()
        for row in X[1:]:
            maxima = np.where(row > maxima, row, maxima)
        v = np.zeros(X.shape[0])
        for j in range(CV.shape[1]):
            v = v + np.where(CV[:, j] > 0, CV[:, j], 0.0)
        X = X.copy()
        with np.errstate(invalid="ignore"):  # -inf + inf
            X[v > 0] = maxima + v[v > 0, None]
    return X


def brute_levels(X):
    """Plain non-dominated levels (from 1) of NaN-free rows: O(M*N^2)."""
    n = X.shape[0]
    le = (X[None, :, :] <= X[:, None, :]).all(axis=2)  # le[i, j]: row j <= row i everywhere
    lt = (X[None, :, :] < X[:, None, :]).any(axis=2)
    dom = le & lt  # dom[i, j]: j dominates i
    level = np.zeros(n, dtype=int)
    L = 0
    while (level == 0).any():
        L += 1
        open_ = level == 0
        free = open_ & ~(dom & open_[None, :]).any(axis=1)
        level[free] = L
    return level


def grouped(X):
    u, inv, counts = np.unique(X, axis=0, return_inverse=True, return_counts=True)
    return u, inv.ravel(), counts


def ref_tens(X, need_num, need_level):
    """The tree-based sort step by step: one tree per level, rooted at its
    lowest unassigned unique row, searched depth first with pruning."""
    U, inv, counts = grouped(X)
    n, m = U.shape
    S = m - 1
    order = (np.argsort(-U[:, 1:], axis=1).astype(np.int32) + 1).tolist()
    level, cri = [0] * n, 0
    if need_num >= 1:
        child = [[-1] * S for _ in range(n)]
        first, nxt, parent = [S] * n, [S] * n, [-1] * n
        total = 0
        while True:
            cri += 1
            if cri > need_level:
                break
            root = next(i for i in range(n) if level[i] == 0)
            level[root] = cri
            total += counts[root]
            for p in range(n):
                if level[p]:
                    continue
                prune = [0] * n
                if m == 1:
                    continue
                q, dominated = root, False
                while True:
                    k = 0
                    while k < S and U[p, order[q][k]] >= U[q, order[q][k]]:
                        k += 1
                    if k == S:
                        dominated = True
                        break
                    prune[q] = k
                    if first[q] <= k:
                        q = child[q][first[q]]
                        continue
                    while parent[q] != -1 and nxt[q] > prune[parent[q]]:
                        q = parent[q]
                    if parent[q] == -1:
                        break
                    q = child[parent[q]][nxt[q]]
                if dominated:
                    continue
                level[p] = cri
                total += counts[p]
                q = root
                while child[q][prune[q]] != -1:
                    q = child[q][prune[q]]
                s = prune[q]
                child[q][s], parent[p] = p, q
                if first[q] > s:
                    nxt[p], first[q] = first[q], s
                else:
                    b = child[q][first[q]]
                    while nxt[b] < s:
                        b = child[q][nxt[b]]
                    nxt[p], nxt[b] = nxt[b], s
            if total >= need_num:
                break
    lv = np.array(level, dtype=float)
    lv[lv == 0] = inf
    return lv[inv], cri


def ref_enss(X, need_num, need_level):
    """The sequential sort step by step: one pass per level, each row tested
    against the earlier members of the level, nearest first."""
    U, inv, counts = grouped(X)
    n, m = U.shape
    level, cri, total = [0] * n, 0, 0
    if need_num >= 1:
        while True:
            cri += 1
            if cri > need_level:
                break
            for i in range(n):
                if level[i]:
                    continue
                dominated = False
                if m >= 3:
                    for j in range(i - 1, -1, -1):
                        if level[j] == cri and all(U[i, k] >= U[j, k] for k in range(1, m)):
                            dominated = True
                            break
                elif m == 2:
                    js = [j for j in range(i - 1, -1, -1) if level[j] == cri]
                    dominated = bool(js) and U[i, 1] >= U[js[0], 1]
                elif m == 1:
                    dominated = any(level[j] == cri for j in range(i))
                if not dominated:
                    level[i] = cri
                    total += counts[i]
            if total >= need_num:
                break
    lv = np.array(level, dtype=float)
    lv[lv == 0] = inf
    return lv[inv], cri


def ref_purge(X, need_num, need_level, max_passes=10_000):
    """Elimination pass by pass; a pass that levels no row ends the loop with
    the remaining pass numbers used up (later passes see the same rows)."""
    n, m = X.shape
    level = np.zeros(n, dtype=int)

    def dominates(d, c):
        if any(X[d, k] > X[c, k] for k in range(m)):
            return False
        return any(X[c, k] > X[d, k] for k in range(m))

    L = 1
    while L <= need_level:
        cand = [i for i in range(n) if level[i] == 0]
        if n - len(cand) >= need_num:
            break
        won = [c for c in cand if not any(dominates(d, c) for d in cand)]
        level[won] = L
        L += 1
        if not won:
            L = need_level + 1
            break
        assert L < max_passes
    lv = level.astype(float)
    lv[lv == 0] = inf
    return lv, L - 1


CORES = {"treelayer": ref_tens, "seqlayer": ref_enss, "purgelayer": ref_purge}


def ref_sort(name, ObjV, needNum=None, needLevel=None, CV=None, maxormins=None):
    """The frame around a sort's own steps: working matrix, defaults, clamp."""
    X = ref_working(ObjV, CV, maxormins)
    n = X.shape[0]
    num = n if needNum is None else min(int(needNum), n)
    lvl = n if needLevel is None else int(needLevel)
    return CORES[name](X, num, lvl)


def ties(seed, n, m, values=4):
    """Small integer values: many equal entries and duplicate rows."""
    return np.random.default_rng(seed).integers(0, values, size=(n, m)).astype(float)


def simplex(seed, n, m):
    X = np.random.default_rng(seed).random((n, m))
    return X / X.sum(axis=1, keepdims=True)


def correlated(seed, n, m, sign=-1.0):
    x = np.random.default_rng(seed).random((n, 1))
    return np.hstack([np.repeat(x, m - 1, axis=1), sign * x])


def duplicated(seed, n, m):
    X = np.random.default_rng(seed).random((n // 3, m))
    return np.vstack([X, X[::-1], X[: n - 2 * (n // 3)]])


# ---------------------------------------------------------------- sorts


SMALL = {
    "ties 1 obj": lambda: ties(1, 40, 1, 6),
    "ties 2 obj": lambda: ties(2, 60, 2),
    "ties 3 obj": lambda: ties(3, 60, 3),
    "ties 4 obj": lambda: ties(4, 50, 4, 3),
    "ties 6 obj": lambda: ties(5, 50, 6, 3),
    "duplicates 3 obj": lambda: duplicated(6, 45, 3),
    "duplicates 5 obj": lambda: duplicated(7, 45, 5),
    "simplex 4 obj": lambda: simplex(8, 40, 4),
    "correlated 5 obj": lambda: correlated(9, 30, 5),
    "all equal": lambda: np.ones((7, 3)),
    "chain": lambda: np.arange(12.0).reshape(6, 2),
    "one front": lambda: np.array([[i, 9 - i, (i * 7) % 5] for i in range(10)], float),
    "signed zeros": lambda: A([[0.0, 1.0], [-0.0, 1.0], [1.0, -0.0], [1.0, 0.0], [0.5, 0.5]]),
    "infinities": lambda: A([[inf, 0], [0, inf], [-inf, 5], [3, -inf], [inf, inf], [-inf, -inf], [1, 1]]),
}
LIMITS = [(None, None), (-1, None), (0, 3), (1, None), (3, None), (10, None), (25, 2), (1000, None),
          (None, -2), (None, 0), (None, 1), (None, 2), (None, 3), (5, 1), (40, 4)]


@pytest.mark.parametrize("data", SMALL)
@pytest.mark.parametrize("name", SORTS)
def test_sorts_follow_their_own_algorithm(name, data):
    X = SMALL[data]()
    for needNum, needLevel in LIMITS:
        got = SORTS[name](X, needNum, needLevel)
        assert same(got, ref_sort(name, X, needNum, needLevel)), (needNum, needLevel)


def cv_for(X, seed, cols=2):
    rng = np.random.default_rng(seed)
    CV = rng.integers(-2, 3, size=(X.shape[0], cols)).astype(float)
    CV[rng.random(X.shape[0]) < 0.5] = -1.0
    return CV


@pytest.mark.parametrize("data", ["ties 2 obj", "ties 3 obj", "duplicates 5 obj", "simplex 4 obj"])
@pytest.mark.parametrize("name", SORTS)
def test_sorts_with_cv_and_maxormins(name, data):
    X = SMALL[data]()
    CV = cv_for(X, 11)
    signs = A([1, -1] * X.shape[1])[: X.shape[1]]
    for needNum, needLevel in [(None, None), (7, None), (None, 2), (20, 3)]:
        for cv, mm in [(CV, None), (None, signs), (CV, signs), (np.zeros_like(CV), None)]:
            got = SORTS[name](X, needNum, needLevel, cv, mm)
            assert same(got, ref_sort(name, X, needNum, needLevel, cv, mm))


def signed(seed, n, m):
    """Negative values, both zeros and infinities, many ties."""
    values = A([-inf, -2.0, -1.0, -0.0, 0.0, 1.0, 2.5, inf])
    return values[np.random.default_rng(seed).integers(0, len(values), size=(n, m))]


def near_ties(seed, n, m):
    """Distinct values that agree in their first 40 bits: their 16-bit
    approximations are equal, only the whole values decide."""
    return 1.0 + np.random.default_rng(seed).integers(-3, 4, size=(n, m)) * 2.0**-40


def float_range(seed, n, m):
    """Values beyond float32's range and at its edges, subnormals, both
    zeros and infinities, of both signs."""
    f = float(np.finfo(np.float32).max)
    values = A([-inf, -1e300, -f * (1 + 2**-40), -f, -1.0, -1e-310, -0.0, 0.0, 1e-310, 1e-45, 1.0, f,
                f * (1 + 2**-40), 1e300, inf])
    return values[np.random.default_rng(seed).integers(0, len(values), size=(n, m))]


def long_staircase(seed, n):
    """Half the rows on one level, their last two values on a falling line
    (a staircase far longer than a block of it), the others below wide runs
    of that line in those two values, all in random order."""
    rng = np.random.default_rng(seed)
    k = n // 2
    t = rng.random(k)
    line = np.column_stack([np.sort(rng.random(k)) * 0.5, t, 1 - t])
    a, b = rng.random(n - k) * 0.8, rng.random(n - k) * 0.8
    below = np.column_stack([0.5 + rng.random(n - k) * 0.5, a, (1 - a) * b])
    return np.vstack([line, below])[rng.permutation(n)]


def grid_bands(seed, n, grid):
    """Second values on a coarse grid of `grid` integers, third values on a
    falling line with a little noise: every level a long staircase, and many
    rows whose second value equals that of a step (among them the first
    steps of a staircase's blocks)."""
    rng = np.random.default_rng(seed)
    y = rng.integers(0, grid, n).astype(float)
    return np.column_stack([rng.random(n), y, grid - y + rng.random(n)])


def single_steps(seed, steps):
    """A staircase of `steps` steps on level 1 (second values 0, 1, ..., third
    values falling by 1 a step, first values in random order), and for each
    step two rows that it alone dominates: one with the step's second value
    and a third 0.5 above, one with a second value 0.5 above and the step's
    third.  Each of those is on level 2 through its step only: every step,
    wherever the staircase's blocks split, and every tie of a second value
    with a step's decides a level."""
    rng = np.random.default_rng(seed)
    i = np.arange(steps, dtype=float)
    X = np.vstack([np.column_stack([rng.random(steps), i, steps - i]),
                   np.column_stack([1 + rng.random(steps), i, steps - i + 0.5]),
                   np.column_stack([1 + rng.random(steps), i + 0.5, steps - i])])
    return X[rng.permutation(len(X))]


def cut_staircase(seed, steps, cuts):
    """A staircase of `steps` steps on level 1 (second values 0, 1, ..., third
    values falling by 1 a step); then (first values above) `cuts` rows, each
    below a run [a, b] of 64 to 119 steps, longer than a block of the
    staircase, the runs apart; then (first values above again), for each
    step j of a run, a row between the run and its cutting row (second value
    j + 0.5, third within 0.25 above the cutting row's, falling with j) that
    only the cutting row dominates: on level 2 since the whole run left
    level 1's staircase."""
    rng = np.random.default_rng(seed)
    i = np.arange(steps, dtype=float)
    parts = [np.column_stack([rng.random(steps), i, steps - i])]
    for start in range(0, steps - 120, (steps - 120) // cuts)[:cuts]:
        a = start + int(rng.integers(1, 10))
        b = a + int(rng.integers(63, 119))
        parts.append(A([[1 + rng.random(), a - 0.5, steps - b - 0.5]]))
        j = np.arange(a, b + 1, dtype=float)
        third = steps - b - 0.25 - (j - a) / (4 * (b - a + 1))
        parts.append(np.column_stack([2 + rng.random(len(j)), j + 0.5, third]))
    X = np.vstack(parts)
    return X[rng.permutation(len(X))]


def staircase_then(rows):
    """One level of 100 rows, its last two values a staircase (i, 100 - i)
    held as blocks of 32, 32 and 36 steps, then `rows` (first values above
    those)."""
    i = np.arange(100.0)
    return np.vstack([np.column_stack([i / 1000, i, 100 - i]), A(rows, float)])


def widening_chain(seed, n, m):
    """Rows near the line (t, ..., t), spread in proportion to t squared:
    levels of one row at the low end, of a few rows further on, of many
    rows at the high end."""
    rng = np.random.default_rng(seed)
    t = rng.random((n, 1))
    return t + (0.002 + 0.3 * t**2) * rng.random((n, m))


def signed_zeros(seed, n, m):
    """Objectives after the first mostly 0.0 and -0.0, which are equal: the
    lowest values of those columns are zeros of either sign."""
    rng = np.random.default_rng(seed)
    X = A([-0.0, 0.0, 1.0, 2.0])[rng.choice(4, size=(n, m), p=[0.35, 0.35, 0.2, 0.1])]
    X[:, 0] = rng.integers(0, 50, n)
    return X


def few_steps(seed, groups):
    """Groups of one to six rows near (k, k, k), k = 0, 1, ...: every row of
    a group dominates every row of the next, and within a group the last two
    values lie on a 4 x 4 grid, the first in random order, so that levels of
    one, two and three or more members arise and a row arriving later
    replaces one step of a level, both of two, or neither."""
    rng = np.random.default_rng(seed)
    sizes = rng.integers(1, 7, groups)
    k = np.repeat(np.arange(groups, dtype=float), sizes)
    tail = rng.integers(0, 4, (len(k), 2)) * 0.25
    X = np.column_stack([k + rng.random(len(k)), k + tail[:, 0], k + tail[:, 1]])
    return X[rng.permutation(len(X))]


def pairs(seed, n):
    """Levels of two members: (k, k, k + 1/2) and (k, k + 1/2, k) for each k."""
    k = np.arange(n // 2, dtype=float)
    X = np.vstack([np.column_stack([k, k, k + 0.5]), np.column_stack([k, k + 0.5, k])])
    return X[np.random.default_rng(seed).permutation(len(X))]


def freed_leaf(seed, above):
    """Two levels of four objectives.  Level 1: rows whose last three values
    lie on one line, so that its k-d tree splits along it alone, arriving
    (by their first values) first up the line and then, twice as many, down
    it from the middle: the lower side grows until the tree is lopsided and
    rebuilt, balanced with a leaf fewer, and a leaf's bucket is freed still
    holding level-1 rows.  Level 2: `above` rows on that line moved up by one
    in every value, in random order, each dominated by every level-1 row:
    its tree, once it has more members than a level keeps without one, is
    built in the freed bucket, whose slots past its members must read as
    empty, not as the level-1 rows they held."""
    rng = np.random.default_rng(seed)
    t = np.r_[0.5 + np.arange(58) / 116, 0.5 - np.arange(1, 117) / 232]
    u = rng.random(above)
    X = np.vstack([np.column_stack([np.arange(len(t)), t, 1 - t / 2, np.zeros(len(t))]),
                   np.column_stack([len(t) + np.arange(above), 1 + u, 2 - u / 2, np.ones(above)])])
    return X[rng.permutation(len(X))]


LARGE = {
    "near ties 4 obj": lambda: near_ties(42, 1200, 4),
    "near ties 6 obj": lambda: -near_ties(43, 1000, 6),
    "float range 4 obj": lambda: float_range(44, 1500, 4),
    "float range 5 obj": lambda: float_range(45, 1200, 5),
    "3000 rows, ties 2 obj": lambda: ties(38, 3000, 2, 40),
    "2500 rows, signed 4 obj": lambda: signed(39, 2500, 4),
    "long staircases 3 obj": lambda: long_staircase(46, 1500),
    "grid bands 3 obj": lambda: grid_bands(47, 2000, 300),
    "rows on single steps 3 obj": lambda: single_steps(48, 500),
    "runs cut from a staircase 3 obj": lambda: cut_staircase(49, 800, 5),
    "levels of a few steps 3 obj": lambda: few_steps(57, 400),
    "levels of two members 3 obj": lambda: pairs(58, 1000),
    # a level's tree built in a leaf's bucket that a rebuild of the level
    # before it freed: the bucket's earlier members are not the level's
    "level in a freed leaf 4 obj": lambda: freed_leaf(59, 40),
    # a run of steps that ends on the last step of a block, whose third
    # value equals the row's: that whole block leaves, the next stays whole;
    # then a row below the cutting row alone (level 2) and one on level 1
    # in the gap that the removed block leaves
    "staircase run ending on an equal third value 3 obj": lambda: staircase_then(
        [(1.5, 20.5, 37), (2.5, 50, 38), (3.5, 40, 10)]),
    # a run of steps through the last block of the staircase: every block
    # after the row's leaves, to the end (the last row is below the cutting
    # row alone)
    "staircase run to its end 3 obj": lambda: staircase_then([(1.5, 49.5, -1), (2.5, 99.5, 0)]),
    # a run of steps from inside the first block to inside the second: the
    # second block loses its head, and its first second value rises from 32
    # to 41; then a row whose second value falls in between is searched in
    # the first block, whose new last step (20.5, 59.5) does not dominate it
    # (level 1), while the second block's first step (41, 59) would
    "staircase run into a later block's head 3 obj": lambda: staircase_then([(1.5, 20.5, 59.5), (2.5, 35, 59.2)]),
    # a run from inside the first block through the whole second into the
    # third's head (its first second value rises from 64 to 71); then a row
    # at 66, in the gap, that only the third block's new first step (71, 29)
    # would dominate
    "staircase run through a block into the next one's head 3 obj": lambda: staircase_then(
        [(1.5, 20.5, 29.5), (2.5, 66, 29.2)]),
    "signed 2 obj": lambda: signed(35, 1500, 2),
    "signed 3 obj": lambda: signed(36, 1500, 3),
    "signed 5 obj": lambda: signed(37, 1500, 5),
    "ties 2 obj": lambda: ties(21, 1500, 2, 30),
    "ties 3 obj": lambda: ties(22, 1500, 3, 12),
    "ties 5 obj": lambda: ties(23, 1200, 5, 5),
    "uniform 3 obj": lambda: np.random.default_rng(24).random((1500, 3)),
    "uniform 4 obj": lambda: np.random.default_rng(25).random((1200, 4)),
    "uniform 7 obj": lambda: np.random.default_rng(26).random((1000, 7)),
    "simplex 3 obj": lambda: simplex(27, 1500, 3),
    "simplex 5 obj": lambda: simplex(28, 1200, 5),
    "correlated 3 obj": lambda: correlated(29, 1200, 3),
    "correlated 6 obj": lambda: correlated(30, 1200, 6),
    "reverse correlated 3 obj": lambda: correlated(31, 1200, 3, sign=1.0)[:, ::-1].copy(),
    "reverse correlated 5 obj": lambda: correlated(32, 1200, 5, sign=1.0)[:, [0, 4, 1, 2, 3]].copy(),
    "duplicates 4 obj": lambda: duplicated(33, 1200, 4),
    "rounded 4 obj": lambda: np.round(np.random.default_rng(34).random((1500, 4)) * 8) / 8,
    # levels of one row, of a few rows and of many, rows that open levels
    # one after another and rows after them that fall back into earlier ones
    "widening chain 3 obj": lambda: widening_chain(50, 800, 3),
    "widening chain 4 obj": lambda: widening_chain(51, 800, 4),
    "widening chain 6 obj": lambda: widening_chain(52, 800, 6),
    "signed zeros 5 obj": lambda: signed_zeros(53, 1500, 5),
    # values that share their leading bits: 1000 + U(0, 1), 1e6 + 1e-3 U
    "offset 6 obj": lambda: 1000 + np.random.default_rng(54).random((1000, 6)),
    "narrow 5 obj": lambda: 1e6 + 1e-3 * np.random.default_rng(55).random((1000, 5)),
}


@pytest.mark.parametrize("data", LARGE)
def test_sorts_agree_with_brute_force(data):
    """Large populations (many members per level) against the brute-force
    levels, all three sorts alike."""
    X = LARGE[data]()
    expected = brute_levels(X).astype(float)
    for name, sort in SORTS.items():
        levels, cri = sort(X)
        assert same(levels, expected), name
        assert cri == expected.max()
    top = int(expected.max())
    K = min(3, top)
    need = int((expected < K).sum()) + 1  # reached within level K
    for name, sort in SORTS.items():
        levels, cri = sort(X, need)
        assert same(levels, np.where(expected <= K, expected, inf)) and cri == K, name
        levels, cri = sort(X, None, 2)
        assert same(levels, np.where(expected <= 2, expected, inf)), name
        assert cri == (top if top <= 2 else 2 if name == "purgelayer" else 3)


@pytest.mark.parametrize("m", [2, 3, 4, 10])
def test_chains_one_level_per_distinct_row(m):
    """(x, ..., x) rows: each distinct x a level of its own, the least
    first; repeats share their level."""
    rng = np.random.default_rng(56 + m)
    x = rng.integers(0, 4000, 5000).astype(float)
    X = np.repeat(x[:, None], m, axis=1)
    expected = (np.unique(x, return_inverse=True)[1].ravel() + 1).astype(float)
    top = expected.max()
    for name, sort in SORTS.items():
        assert same(sort(X), (expected, top)), name
        assert same(sort(X, 100), (np.where(expected <= expected[np.argsort(x, kind="stable")][99], expected, inf),
                                   expected[np.argsort(x, kind="stable")][99])), name


def peeled_levels_2d(X):
    """Levels of NaN-free two-objective rows by peeling: among the distinct
    rows left, in lexicographic order, a row is on the next level when its
    second value is below that of every row before it."""
    U, inv, _ = grouped(X)
    level = np.zeros(len(U), dtype=int)
    left = np.arange(len(U))
    L = 0
    while left.size:
        L += 1
        y = U[left, 1]
        free = y < np.minimum.accumulate(np.r_[inf, y[:-1]])
        free[0] = True
        level[left[free]] = L
        left = left[~free]
    return level[inv]


def repeated(seed, n, distinct):
    """n rows drawn from the rows of `distinct`: many copies of each."""
    return distinct[np.random.default_rng(seed).integers(0, len(distinct), n)]


def clustered_first(seed, n, m):
    """First objective 1 + k * 2**-44 (differing only in its last bits) with
    far outliers, the others uniform."""
    rng = np.random.default_rng(seed)
    X = rng.random((n, m))
    X[:, 0] = 1.0 + rng.integers(0, 50, n) * 2.0**-44
    X[rng.random(n) < 0.002, 0] = 1e300
    X[rng.random(n) < 0.002, 0] = -1e300
    return X


HUGE = {
    # more than 32768 rows: split by the highest bits of the first objective
    # before the rows are ordered
    "uniform 2 obj": lambda: np.random.default_rng(61).random((40000, 2)),
    "grid 2 obj": lambda: ties(62, 50000, 2, 300),
    "signed 2 obj": lambda: signed(63, 40000, 2),
    "clustered 2 obj": lambda: clustered_first(64, 40000, 2),
    "repeated 3 obj": lambda: repeated(65, 40000, clustered_first(66, 600, 3)),
    "repeated signed 3 obj": lambda: repeated(67, 40000, signed(68, 500, 3)),
    "repeated 5 obj": lambda: repeated(69, 40000, np.random.default_rng(70).random((800, 5))),
    "repeated float range 4 obj": lambda: repeated(71, 36000, float_range(72, 700, 4)),
}


def huge_reference(X):
    if X.shape[1] == 2:
        return peeled_levels_2d(X).astype(float)
    U, inv, _ = grouped(X)
    return brute_levels(U).astype(float)[inv]


@pytest.mark.parametrize("data", HUGE)
def test_sorts_of_many_rows(data):
    """Populations past the bucketing threshold against level peeling (two
    objectives) or brute force on the distinct rows, all three sorts."""
    X = HUGE[data]()
    expected = huge_reference(X)
    need = int((expected < 3).sum()) + 1  # reached within level 3
    for name, sort in SORTS.items():
        levels, cri = sort(X)
        assert same(levels, expected) and cri == expected.max(), name
        assert same(sort(X, need), (np.where(expected <= 3, expected, inf), 3)), name


@pytest.mark.parametrize("name", SORTS)
def test_worked_examples(name):
    sort = SORTS[name]
    X = A([(1, 5), (2, 4), (3, 3), (2, 6), (4, 4), (5, 5), (6, 6)], float)
    assert same(sort(X), (A([1, 1, 1, 2, 2, 3, 4.0]), 4))
    assert same(sort(X, 3), (A([1, 1, 1, inf, inf, inf, inf]), 1))
    assert same(sort(X, 4), (A([1, 1, 1, 2, 2, inf, inf]), 2))
    assert same(sort(X, None, 1), (A([1, 1, 1, inf, inf, inf, inf]), 1 if name == "purgelayer" else 2))
    Y = A([(1, 4), (2, 3), (3, 5), (2, 3), (4, 1)], float)
    assert same(sort(Y, 4), (A([1, 1, inf, 1, 1]), 1))
    assert same(sort(Y, 5), (A([1, 1, 2, 1, 1.0]), 2))
    assert same(sort(A([[1.0, 5], [1, 6]])), (A([1, 2.0]), 2))
    assert same(sort(A([[3.0], [1], [3], [2]])), (A([3, 1, 3, 2.0]), 3))
    assert same(sort(A([[30], [10], [30], [20.5]])), (A([3, 1, 3, 2.0]), 3))
    assert same(sort(A([[1, 1], [1, 1], [2, 2]]), 1), (A([1, 1, inf]), 1))
    assert same(sort(A([[1, 1, 5], [2, 5, 1], [3, 2, 2], [4, 2, 2]])), (A([1, 1, 1, 2.0]), 2))
    assert same(sort(A([[1, 1], [5, 5], [2, 3], [3, 2]])), (A([1, 3, 2, 2.0]), 3))
    assert same(sort(A([[4.0, 2.0]])), (A([1.0]), 1))


@pytest.mark.parametrize("name", SORTS)
def test_shapes_at_the_edges(name):
    sort = SORTS[name]
    assert same(sort(np.zeros((0, 3))), (np.zeros(0), 0))
    assert same(sort(np.zeros((0, 0))), (np.zeros(0), 0))
    # No objective columns: every row is the same row, all on level 1.
    assert same(sort(np.zeros((4, 0))), (np.ones(4), 1))
    assert same(sort(np.zeros((4, 0)), 2), (np.ones(4), 1))


@pytest.mark.parametrize("name", SORTS)
def test_limits(name):
    sort = SORTS[name]
    X = np.arange(10.0).reshape(5, 2)  # five levels
    purge = name == "purgelayer"
    assert same(sort(X, 0), (np.full(5, inf), 0))
    assert same(sort(X, -3, 10), (np.full(5, inf), 0))
    assert same(sort(X, None, 0), (np.full(5, inf), 0 if purge else 1))
    assert same(sort(X, 2, -5), (np.full(5, inf), 0 if purge else 1))
    assert same(sort(X, None, 2), (A([1, 2, inf, inf, inf]), 2 if purge else 3))
    assert same(sort(X, 99), sort(X))
    assert same(sort(X, 2.9, 3.7), (A([1, 2, inf, inf, inf]), 2))
    assert same(sort(X, True), (A([1, inf, inf, inf, inf]), 1))
    assert same(sort(X, np.int64(3)), (A([1, 2, 3, inf, inf]), 3))
    assert same(sort(X, None, 2**31 - 1), sort(X))


@pytest.mark.parametrize("name", SORTS)
def test_int_objectives_and_layouts(name):
    sort = SORTS[name]
    X = ties(41, 30, 3)
    for variant in (X.astype(np.int32), X.astype(np.int64), X.astype(np.float32), np.asfortranarray(X),
                    X.astype(">f8"), np.hstack([X, X])[:, ::2]):
        assert same(sort(variant), sort(X))


def nan_data(seed, n, m, share=0.15):
    rng = np.random.default_rng(seed)
    X = rng.integers(0, 4, size=(n, m)).astype(float)
    X[rng.random((n, m)) < share] = nan
    return X


NAN_CASES = {
    "cycle": lambda: A([[1, nan], [2, 1], [nan, 3], [0, 4]]),
    "nan rows": lambda: A([[nan, nan], [1, 2], [nan, nan], [0, 5], [2, 2]]),
    "nan first column": lambda: A([[nan, 1.0], [nan, 1.0], [nan, 0.0], [1.0, 2.0]]),
    "1 obj": lambda: nan_data(51, 15, 1),
    "2 obj": lambda: nan_data(52, 40, 2),
    "3 obj": lambda: nan_data(53, 40, 3),
    "5 obj": lambda: nan_data(54, 40, 5),
}


@pytest.mark.parametrize("data", NAN_CASES)
@pytest.mark.parametrize("name", SORTS)
def test_nan_rows_follow_each_sorts_own_algorithm(name, data):
    X = NAN_CASES[data]()
    for needNum, needLevel in [(None, None), (5, None), (None, 2), (1, 0)]:
        assert same(SORTS[name](X, needNum, needLevel), ref_sort(name, X, needNum, needLevel))


def twin_chain(n, m):
    """Rows (k, j, ..., j), j = k // 2: pairs of rows equal but in their
    first value (where n is odd, the last three rows alike), each pair below
    the next."""
    k = np.arange(n, dtype=float)
    j = np.minimum(k // 2, n // 2 - 1)
    return np.column_stack([k] + [j] * (m - 1))


# A lone NaN at each place of a matrix in turn, in matrices of a number of
# values that is and is not a multiple of eight: the NaN test reads eight
# values at a time and the rest one by one, and a NaN it misses sends the
# rows down the NaN-free path (with CV, to the sort that ranks the punished
# rows itself).  A NaN in the first column leaves its row equal to its twin
# in every value that compares: the elimination sort finds neither above
# the other, where the NaN-free path puts the row after its twin.
LONE_NAN = {f"{n}x{m}, NaN at {k}": (n, m, k) for n, m in [(4, 2), (3, 3), (8, 3), (5, 3), (4, 4), (3, 5)]
            for k in range(n * m)}


@pytest.mark.parametrize("case", LONE_NAN)
@pytest.mark.parametrize("name", SORTS)
def test_a_lone_nan_anywhere_follows_each_sorts_own_algorithm(name, case):
    n, m, k = LONE_NAN[case]
    X = twin_chain(n, m)
    X.flat[k] = nan
    assert same(SORTS[name](X), ref_sort(name, X))
    # the row after the NaN's infeasible: the punished matrix keeps the NaN
    CV = np.zeros((n, 1))
    CV[(k // m + 1) % n] = 1.0
    assert same(SORTS[name](X, None, None, CV), ref_sort(name, X, None, None, CV))


def test_purgelayer_nan_cycle_stops_after_an_empty_pass():
    """A pass that levels no row leaves the rest unchanged: the call uses up
    the remaining pass numbers at once instead of running 2**31 passes, and
    the counter does not wrap."""
    X = A([[1, nan], [2, 1], [nan, 3], [0, 4], [9, 9]])
    assert same(purgelayer(X[:4]), (np.full(4, inf), 4))
    assert same(purgelayer(X[:4], None, 2**31 - 1), (np.full(4, inf), 2**31 - 1))
    assert same(purgelayer(X, None, 2**31 - 1), (np.full(5, inf), 2**31 - 1))


def at_the_maxima(seed, n, m, scale=1.0):
    """Uniform rows, one of them holding every column maximum."""
    X = scale * np.random.default_rng(seed).random((n, m))
    X[n // 2] = X.max(axis=0)
    return X


def violated(seed, n, share, values):
    """A CV column: `share` of the rows violate by one of `values`, the
    middle row (where at_the_maxima puts the maxima) none."""
    rng = np.random.default_rng(seed)
    CV = np.where(rng.random((n, 1)) < share, rng.choice(values, size=(n, 1)), -1.0)
    CV[n // 2] = -1.0
    return CV


# The sorts rank punished rows (column maxima + violation) without forming
# them where ObjV holds no NaN; each case against the punished matrix
# formed (maxormins of ones) and the sorts' own references.
PUNISHED = {
    "most rows violated": lambda: (np.random.default_rng(81).random((300, 4)), np.random.default_rng(82).normal(
        size=(300, 3))),
    "a few rows violated": lambda: (ties(83, 300, 3, 6), violated(84, 300, 0.05, [0.5, 1.0, 2.0])),
    "every row violated": lambda: (simplex(85, 200, 3), violated(86, 200, 1.0, [1.0, 2.0, 3.0])),
    "no row violated": lambda: (ties(87, 200, 5, 4), np.where(np.random.default_rng(87).random((200, 2)) < 0.5,
                                                              -1.0, nan)),
    # violations below the maxima's spacing: a punished row equal to the row
    # at the maxima, which is alone on the last feasible level
    "punished onto the feasible maxima": lambda: (at_the_maxima(88, 150, 3), violated(89, 150, 0.3, [1e-17, 1.0])),
    "punished onto the maxima, no such row": lambda: (np.random.default_rng(90).random((150, 4)),
                                                      violated(91, 150, 0.3, [1e-17, 2e-17, 1.0])),
    # distinct violations that round to one punished row
    "punished rows that round together": lambda: (at_the_maxima(92, 200, 3, 1e20), violated(93, 200, 0.4, [
        1.0, 2.0, 3.0, 1e5, 2e5])),
    # an infeasible row that is itself at the maxima, where no feasible row
    # is: its punished row equals the maxima, on a level after every
    # feasible row
    "infeasible row at the maxima": lambda: (A([[0.0, 1], [1, 0], [1, 1]]), A([[-1.0], [-1], [1e-17]])),
    "infinite maxima and violations": lambda: (signed(94, 200, 3), violated(95, 200, 0.3, [1.0, inf])),
    # -inf + inf: punished rows of NaN, sorted by each sort's own algorithm
    "a column of -inf, infinite violations": lambda: (np.column_stack([np.random.default_rng(96).random(60),
                                                                       np.full(60, -inf)]),
                                                      violated(97, 60, 0.3, [1.0, inf])),
    "one objective": lambda: (ties(98, 100, 1, 5), violated(99, 100, 0.5, [1.0, 2.0, 3.0])),
    "nan objectives": lambda: (nan_data(100, 80, 3), violated(101, 80, 0.3, [1.0, 2.0])),
}


@pytest.mark.parametrize("case", PUNISHED)
@pytest.mark.parametrize("name", SORTS)
def test_punished_rows_ranked_in_the_sort(name, case):
    X, CV = PUNISHED[case]()
    sort = SORTS[name]
    ones = np.ones(X.shape[1], dtype=np.int32)
    for needNum, needLevel in [(None, None), (40, None), (None, 3), (1000, 1)]:
        got = sort(X, needNum, needLevel, CV)
        assert same(got, sort(X, needNum, needLevel, CV, ones)), (needNum, needLevel)
        assert same(got, ref_sort(name, X, needNum, needLevel, CV)), (needNum, needLevel)


@pytest.mark.parametrize("name", SORTS)
def test_cv_orders_infeasible_rows(name):
    X = A([[1.0, 2], [2, 1], [0, 0], [5, 5], [3, 3]])
    CV = A([[0.0], [0], [2], [1], [2]])
    levels, cri = SORTS[name](X, None, None, CV)
    assert same(levels, A([1, 1, 3, 2, 3.0])) and cri == 3
    assert same(SORTS[name](X, None, None, -np.abs(CV)), SORTS[name](X))


@pytest.mark.parametrize("name", SORTS)
def test_maxormins_negates_columns(name):
    X = ties(61, 40, 3)
    assert same(SORTS[name](X, None, None, None, A([1, -1, 1])), SORTS[name](X * A([1, -1, 1])))
    assert same(SORTS[name](X, None, None, None, A([1.0, -1.9, 1.5])), SORTS[name](X * A([1, -1, 1])))


@pytest.mark.parametrize("name", SORTS)
def test_sort_messages_in_order(name):
    sort = SORTS[name]
    X = ties(71, 5, 2)
    cases = [
        ((X, None, None, None, [1, 1]), MSG_MAXORMINS),
        ((X, None, None, None, A([[1, 1]])), MSG_MAXORMINS),
        ((X, None, None, None, A([1, 1, 1])), MSG_MAXORMINS),
        ((X, None, None, A([0.0] * 5), A([1, 1])), MSG_CV_NDIM),
        ((X, None, None, np.zeros((6, 1)), A([1, 1])), MSG_CV_ROWS),
        ((X, None, None, np.zeros((6, 1)), A([1, 1, 1])), MSG_MAXORMINS),
        ((X, None, "x", np.zeros((6, 1))), MSG_CV_ROWS),
    ]
    for args, msg in cases:
        before = snapshot(args)
        with raises_error(name, msg):
            sort(*args)
        assert all(same(a, b) for a, b in zip(args, before))


@pytest.mark.parametrize("name", SORTS)
def test_sort_interpreter_errors(name):
    sort = SORTS[name]
    X = ties(72, 5, 2)
    with pytest.raises(AttributeError):
        sort([[1.0, 2.0]])
    with pytest.raises(OverflowError):
        sort(X, None, 2**31)
    with pytest.raises(ValueError):
        sort(X, None, nan)
    with pytest.raises(TypeError):
        sort(X, None, "3")
    with pytest.raises(ValueError):  # more than two dimensions: refused, not read
        sort(np.ones((4, 2, 3)))
    with pytest.raises(ValueError):
        sort(np.ones((4, 2, 0)), None, None, np.zeros((4, 1)), A([1, 1]))
    with pytest.raises(ValueError if name == "treelayer" else IndexError):
        sort(np.ones(4))
    with pytest.raises(IndexError):
        sort(np.ones(4), None, None, np.zeros((4, 1)))
    with pytest.raises(IndexError):
        sort(np.ones(4), None, None, None, A([1]))


def test_need_num_conversion_differs_for_elimination():
    X = np.arange(10.0).reshape(5, 2)
    for big in (2**40, inf, 1e300):
        assert same(purgelayer(X, big), purgelayer(X))
        with pytest.raises(OverflowError):
            treelayer(X, big)
        with pytest.raises(OverflowError):
            seqlayer(X, big)
    with pytest.raises(ValueError):
        purgelayer(X, nan)
    with pytest.raises(TypeError):
        purgelayer(X, "3")


@pytest.mark.parametrize("name", SORTS)
def test_caller_arrays_unchanged(name):
    X = ties(81, 20, 3)
    CV = cv_for(X, 82)
    mm = A([1, -1, 1])
    before = snapshot([X, CV, mm])
    levels, _ = SORTS[name](X, 5, 3, CV, mm)
    assert all(same(a, b) for a, b in zip([X, CV, mm], before))
    assert not np.shares_memory(levels, X)


@needs_address_limit
@pytest.mark.parametrize("name", SORTS)
def test_punishment_forms_no_copy_of_objv(name):
    # Without maxormins the sort ranks the punished rows itself: a call with
    # CV peaks no higher than the same sort of the punished matrix P itself
    # (without CV), where forming P would take a whole copy of ObjV.  ObjV is
    # wide, so that the sort's own working memory stays well below a copy
    # and a copy would show.
    n, m = 10000, 100
    setup = textwrap.dedent(sparse_cv_setup(n, m, 83)) + textwrap.dedent(f"""
        from vemdar.core.{name} import {name} as sort
        P = X.copy()
        P[::97] = X.max(axis=0) + CV[::97, 1:]
        sort(X[:50], None, None, CV[:50])
        sort(P[:50])
    """)
    with_cv = peak_growth(setup, "sort(X, None, None, CV)")
    punished = peak_growth(setup, "sort(P)")
    assert with_cv < punished + 0.25 * n * m * 8


@pytest.mark.parametrize("name", SORTS)
def test_help_text(name):
    doc = SORTS[name].__doc__
    title = {"treelayer": "基于T_ENS的快速非支配层级划分", "seqlayer": "基于ENS_SS的快速非支配层级划分",
             "purgelayer": "基于排除法的非支配层级划分"}[name]
    assert doc.startswith(f"\n{name} : function - {title}({name})\n")
    assert "\n参考文献:\n" in doc


# -------------------------------------------------------------- packgap


def ref_gaps(X, lv):
    """One population, level by level, as the vectorised steps compute it."""
    n, m = X.shape
    dis = np.zeros(n)
    values = np.unique(lv)
    count = len(values)
    if count and np.isinf(values[-1]):
        count -= 1
    for L in values[:count]:
        members = np.where(lv == L)[0]
        k = len(members)
        if k == 0:
            raise IndexError("no member")
        V = np.ascontiguousarray(X.T[:, members])
        order = np.argsort(V, axis=1, kind="mergesort")
        S = np.take_along_axis(V, order, axis=1)
        G = np.empty((m, k))
        if k >= 3:
            with np.errstate(invalid="ignore"):
                G[:, 1:-1] = (S[:, 2:] - S[:, :-2]) / ((S[:, -1:] - S[:, :1]) + 1e-6)
        G[:, 0] = inf
        G[:, -1] = inf
        G = np.take_along_axis(G, np.argsort(order, axis=1, kind="mergesort"), axis=1)
        sums = np.zeros(k)
        for row in G:
            sums = sums + row
        dis[members] = sums
    return dis


def ref_packgap(ObjV, levels, enhance=False):
    lv = np.asarray(levels).astype(float)
    if enhance == False:  # noqa: E712 - the operator's own test
        return ref_gaps(np.asarray(ObjV).astype(float), lv)
    _, first = np.unique(ObjV, axis=0, return_index=True)
    sign = np.zeros(len(lv))
    sign[first] = 1
    rep = np.where(sign == 0)[0]
    dis = np.zeros(len(lv))
    dis[first] = ref_gaps(ObjV[first].astype(float), lv[first])
    dis[rep] = ref_gaps(ObjV[rep].astype(float), lv[rep])
    finite = np.where(dis[rep] != inf)[0]
    if len(finite):
        dis[first] += np.max(dis[rep][finite])
    return dis


def grid_with_outliers(seed, n, m, grid):
    """Values 1 + k / 512 (k below `grid`, at most 512: one binade, n / grid
    equal values of each on average) and in each column one far outlier,
    1e300 or -1e300: past the cache, the grid's values crowd into one bucket,
    which is split in place, and its groups of ties are short."""
    rng = np.random.default_rng(seed)
    X = 1 + rng.integers(0, grid, size=(n, m)) / 512
    X[rng.choice(n, m, replace=False), np.arange(m)] = 1e300 * (-1.0) ** np.arange(m)
    return X


PACK_CASES = {
    "worked example": lambda: (A([(0, 2), (1, 1), (2, 0), (5, 5)]), A([1, 1, 1, inf])),
    "ties": lambda: (ties(91, 60, 3), np.random.default_rng(91).integers(1, 4, 60).astype(float)),
    "levels of a sort": lambda: (ties(92, 80, 2, 6), treelayer(ties(92, 80, 2, 6), 50)[0]),
    "duplicates": lambda: (duplicated(93, 60, 3), np.ones(60)),
    "duplicates in levels": lambda: (duplicated(94, 90, 2), seqlayer(duplicated(94, 90, 2))[0]),
    "nan objectives": lambda: (nan_data(95, 40, 3), np.random.default_rng(95).integers(1, 3, 40).astype(float)),
    "odd levels": lambda: (ties(96, 12, 2), A([2.5, 2.5, 7, -inf, 7, 7, 2.5, -0.0, 0.0, 7, 2.5, inf])),
    "one objective": lambda: (ties(97, 20, 1, 9), np.ones(20)),
    # levels of two members, then of one
    "pairs and singles": lambda: (ties(107, 30, 3, 9), np.random.default_rng(107).permutation(
        np.r_[np.arange(10).repeat(2), np.arange(10, 20)]).astype(float)),
    "pairs and singles, one objective": lambda: (ties(108, 30, 1, 9), np.random.default_rng(108).permutation(
        np.r_[np.arange(10).repeat(2), np.arange(10, 20)]).astype(float)),
    "no objectives": lambda: (np.zeros((5, 0)), A([1, 1, 2, 2, 2.0])),
    "all inf": lambda: (ties(98, 6, 2), np.full(6, inf)),
    "all -inf": lambda: (ties(99, 6, 2), np.full(6, -inf)),
    # levels on either side of the short lists' limit for a level's values
    # (256), tied and distinct
    "levels of 255 and 256 members": lambda: (ties(109, 511, 3, 12), np.r_[np.ones(255), np.full(256, 2.0)]),
    "distinct, levels of 255 and 256 members": lambda: (
        np.random.default_rng(110).random((511, 3)), np.random.default_rng(110).permutation(np.r_[np.ones(255), np.full(256, 2.0)])),
    # rows on either side of the short lists' limit for the order by level
    # (640), a level each and in a few levels
    "639 rows, a level each": lambda: (ties(111, 639, 2, 20), np.random.default_rng(111).permutation(639) + 1.0),
    "640 rows, a level each": lambda: (ties(112, 640, 2, 20), np.random.default_rng(112).permutation(640) + 1.0),
    "640 rows in five levels": lambda: (ties(113, 640, 3, 30), np.random.default_rng(113).integers(1, 6, 640).astype(float)),
    # thousands of rows: the long lists of the stable orders
    "3000 rows, signed, levels mod 4": lambda: (signed(100, 3000, 3), treelayer(signed(100, 3000, 3))[0] % 4),
    "2500 rows, grid with nan objectives": lambda: (np.where(np.random.default_rng(101).random((2500, 2)) < 0.05,
                                                             nan, ties(101, 2500, 2, 50)), np.ones(2500)),
    "infinite objectives": lambda: (A([[inf, 0], [0, inf], [1, 1], [inf, inf], [2, -inf]]), np.ones(5)),
    # past the cache-sized buckets: values crowded into one bucket by far
    # outliers, in the objectives and in the levels
    "clustered past the buckets": lambda: (clustered_first(104, 40000, 2), clustered_first(105, 40000, 1)[:, 0]),
    # ... and short groups of ties there: 40000 rows on a grid of 400 values per column
    "grid past the buckets": lambda: (grid_with_outliers(106, 40000, 2, 400), np.ones(40000)),
}


@pytest.mark.parametrize("enhance", [False, True, None, 0, 1, "yes"])
@pytest.mark.parametrize("case", PACK_CASES)
def test_packgap_matches_reference(case, enhance):
    X, lv = PACK_CASES[case]()
    before = snapshot([X, lv])
    expected = ref_packgap(X, lv, enhance)
    for parallel in (False, True, None):
        assert same(packgap(X, lv, enhance, parallel), expected)
    assert all(same(a, b) for a, b in zip([X, lv], before))


def test_packgap_worked_examples():
    e = 1e-6
    assert same(packgap(A([(0, 2), (1, 1), (2, 0), (5, 5)]), A([1, 1, 1, inf])), A([inf, 4 / (2 + e), inf, 0]))
    assert same(packgap(A([[1.0, 2]]), A([1])), A([inf]))
    assert same(packgap(A([[1.0, 2]]), A([inf])), A([0.0]))
    assert same(packgap(np.ones((4, 2)), np.ones(4)), A([inf, 0, 0, inf]))
    assert same(packgap(np.zeros((0, 2)), np.zeros(0)), np.zeros(0))
    E = A([(0, 3), (1, 2), (2, 1), (3, 0), (1, 2), (2, 1), (3, 0)])
    inner = 4 / (3 + e) + 4 / (2 + e)
    assert same(packgap(E, np.ones(7), True), A([inf, inner, inner, inf, inf, 4 / (2 + e), inf]))
    F = A([(1, 5), (1, 3), (2, 1)])
    assert same(packgap(F, np.ones(3)), A([inf, 1 / (1 + e) + 4 / (4 + e), inf]))
    assert same(packgap(F, np.ones(3), None), A([inf, inf, inf]))
    assert same(packgap(F.astype(np.int32), np.ones(3, dtype=int)), packgap(F, np.ones(3)))


# name -> (ObjV with NaN, levels), for the NaN with its sign bit set.
SIGNED_NAN_PACK = {
    # few rows: where a NaN sorts decides which members are the ends (+inf), not only which gaps are NaN
    "one objective": lambda: (A([[1.0], [nan], [2.0], [0.5]]), np.ones(4)),
    "NaN at an end": lambda: (A([[nan, 0.0], [1.0, 1.0], [2.0, 2.0], [0.5, nan], [3.0, 3.0]]), A([1, 1, 1, 2, 2.0])),
    "one per column": lambda: (A([[nan, 1.0], [2.0, nan], [0.5, 0.5], [3.0, 0.0], [1.0, 1.0]]), np.ones(5)),
    "duplicate rows": lambda: (np.vstack([nan_data(96, 20, 2)] * 3), np.ones(60)),
    "2500 rows, nan objectives": lambda: (nan_data(97, 2500, 2, 0.05), np.ones(2500)),
}


@pytest.mark.parametrize("enhance", [False, True])
@pytest.mark.parametrize("case", SIGNED_NAN_PACK)
def test_packgap_orders_a_nan_with_its_sign_bit_set_as_any_nan(case, enhance):
    X, lv = SIGNED_NAN_PACK[case]()
    negative = np.where(np.isnan(X), NEG_NAN, X)
    assert np.signbit(negative[np.isnan(negative)]).all() and not np.signbit(X[np.isnan(X)]).any()
    got = packgap(negative, lv, enhance)
    assert same(got, packgap(X, lv, enhance))
    assert same(got, ref_packgap(negative, lv, enhance))


@pytest.mark.parametrize("enhance", [False, True])
def test_packgap_refuses_a_nan_level_of_either_sign(enhance):
    X = ties(102, 3, 2)
    for level in (nan, NEG_NAN):
        with pytest.raises(IndexError, match="^index 0 is out of bounds for axis 1 with size 0$"):
            packgap(X, A([1, level, 1]), enhance)


def test_packgap_errors():
    X = ties(101, 3, 2)
    with raises_error("packgap", MSG_PARALLEL):
        packgap(X, np.ones(4), False, 1)
    with raises_error("packgap", "ObjV and levels disagree. (目标函数矩阵ObjV行数必须和帕累托分级Numpy ndarray一维数组levels的长度相同。)"):
        packgap(X, np.ones(4))
    with pytest.raises(IndexError):
        packgap(X, A([1, nan, 1]))
    with pytest.raises(IndexError):
        packgap(X, A([1, nan, 1]), True)
    with pytest.raises(ValueError, match=r"^Buffer has wrong number of dimensions \(expected 2, got 1\)$"):
        packgap(np.ones(3), np.ones(3))
    with pytest.raises(IndexError):
        packgap(np.ones(3), np.ones(3), True)
    with pytest.raises(ValueError):
        packgap(X, np.ones((3, 1)))
    with pytest.raises(AttributeError):
        packgap(X, [1, 1, 1])
    with pytest.raises(TypeError):
        packgap(X, 3)




# ------------------------------------------------------------- foldviol


def ref_foldviol(CV, threshold=None):
    CV = np.asarray(CV, dtype=float)
    if isinstance(threshold, np.ndarray):
        t = threshold.astype(float)
        cut = 0.0
    else:
        t = np.zeros(CV.shape[1])
        cut = 0.0 if threshold is None else float(threshold)
    v = np.zeros(CV.shape[0])
    for j in range(CV.shape[1]):
        v = v + np.where(CV[:, j] > t[j], CV[:, j], 0.0)
    return v.reshape(-1, 1), int(np.sum(v <= cut))


FOLD_CASES = {
    "scalar thresholds": lambda: (A([[0.5, -1.0, 2.0], [1.0, 1.0, 0.2]]), [None, 0, 0.0, 2.5, 2.4, -1.0, nan, True]),
    "array thresholds": lambda: (A([[0.5, -1.0, 2.0], [1.0, 1.0, 0.2]]),
                                 [A([1.0, 1.0, 1.0]), A([1, 0, 2], dtype=np.int32), A([0, -2, 0], dtype=np.int64),
                                  A([0.5, nan, 1], dtype=np.float32)]),
    "negative threshold": lambda: (A([[-1.0]]), [A([-2.0]), -2.0]),
    "random": lambda: (np.random.default_rng(111).normal(size=(50, 4)),
                       [0.5, A([0.1, -0.3, 0.0, 2.0]), np.float64(1.5)]),
    "nan entries": lambda: (A([[nan, 1.0], [2.0, nan], [nan, nan]]), [None, A([0.0, 3.0])]),
    "no columns": lambda: (np.zeros((3, 0)), [None, 1.0, -1.0, np.zeros(0)]),
    "no rows": lambda: (np.zeros((0, 2)), [None, A([1.0, 1.0])]),
    "int CV": lambda: (A([[1, -2, 3], [0, 0, 0]]), [None, A([1, 1, 1])]),
    "Fortran CV": lambda: (np.asfortranarray(np.random.default_rng(112).normal(size=(6, 3))), [0.0, A([0.0, 1, -1])]),
    "strided CV": lambda: (np.random.default_rng(113).normal(size=(6, 6))[:, ::2], [0.0, A([0.0, 1, -1])]),
    "strided threshold": lambda: (np.random.default_rng(114).normal(size=(6, 3)), [A([0.0, 9, 1, 9, -1, 9])[::2]]),
}


@pytest.mark.parametrize("case", FOLD_CASES)
def test_foldviol_matches_reference(case):
    CV, thresholds = FOLD_CASES[case]()
    for t in thresholds:
        before = snapshot([CV, t])
        v, count = ref_foldviol(CV, t)
        for parallel in (False, True, None):
            assert same(foldviol(CV, t, True, parallel), (v, count))
            assert same(foldviol(CV, t, False, parallel), v)
            assert same(foldviol(CV, t, None, parallel), v)
        assert all(same(a, b) for a, b in zip([CV, t], before))


def test_foldviol_reorders_with_rows():
    CV = np.random.default_rng(115).normal(size=(20, 3))
    perm = np.random.default_rng(116).permutation(20)
    assert same(foldviol(CV[perm]), foldviol(CV)[perm])


def test_foldviol_messages_in_order():
    CV = A([[0.5, -1.0]])
    cases = [
        ((CV, None, False, 1), MSG_PARALLEL),
        ((None, None, 1, 1), MSG_PARALLEL),
        ((None, A([1.0]), 1), "CV cannot be None. (传入参数CV必须不为None。)"),
        ((CV, A([True, False]), 1), "The elementtype of Threshold must be int or float when Threshold is a Numpy "
                                    "ndarray. (当传入参数Threshold是个Numpy ndarray一维数组时，其元素的类型必须是int或float。)"),
        ((CV, A([1, 2], dtype=np.int16)), "The elementtype of Threshold must be int or float when Threshold is a Numpy "
                                          "ndarray. (当传入参数Threshold是个Numpy ndarray一维数组时，其元素的类型必须是int或float。)"),
        ((CV, A(1.0), 1), "The dimension of Threshold must be 1 when Threshold is a Numpy ndarray. "
                          "(当传入参数Threshold是个Numpy ndarray类型数组时，它必须是个一维数组。)"),
        ((CV, np.ones((1, 2))), "The dimension of Threshold must be 1 when Threshold is a Numpy ndarray. "
                                "(当传入参数Threshold是个Numpy ndarray类型数组时，它必须是个一维数组。)"),
        ((CV, np.ones(3), 1), "The length of Threshold must be equal to the column number of CV. "
                              "(当传入参数Threshold是个Numpy ndarray类型一维数组时，它的长度必须等于CV的列数。)"),
        ((CV, [0.0, 0.0], 1), "Type of Threshold error. (当传入参数Threshold的类型不合法，详见API文档。)"),
        ((CV, np.float32(1.0)), "Type of Threshold error. (当传入参数Threshold的类型不合法，详见API文档。)"),
        ((CV, np.int64(1)), "Type of Threshold error. (当传入参数Threshold的类型不合法，详见API文档。)"),
        ((CV, "1"), "Type of Threshold error. (当传入参数Threshold的类型不合法，详见API文档。)"),
        ((CV, 0.0, 1), "Type of return_count error. (当传入参数return_count的类型不合法，详见API文档。)"),
        ((CV, 0.0, 0), "Type of return_count error. (当传入参数return_count的类型不合法，详见API文档。)"),
    ]
    for args, msg in cases:
        with raises_error("foldviol", msg):
            foldviol(*args)


def test_foldviol_interpreter_errors():
    with pytest.raises(AttributeError):
        foldviol([[1.0, 2.0]])
    with pytest.raises(IndexError):
        foldviol(np.ones(3))
    with pytest.raises(OverflowError):
        foldviol(np.ones((2, 2)), 10**400)
    with pytest.raises(ValueError):  # three dimensions: refused, never read past the buffer
        foldviol(np.ones((2, 2, 0)))

    class Shaped:
        shape = (2, 2)

    with pytest.raises(TypeError):
        foldviol(Shaped())


def test_foldviol_results():
    v = foldviol(A([[1.0, 2.0]]))
    assert same(v, A([[3.0]]))
    result = foldviol(A([[1.0, 2.0]]), 3, True)
    assert type(result) is tuple and type(result[1]) is int and result[1] == 1
    assert same(foldviol(np.zeros((3, 0)), None, True), (np.zeros((3, 1)), 3))
    assert same(foldviol(np.zeros((0, 2)), None, True), (np.zeros((0, 1)), 0))
