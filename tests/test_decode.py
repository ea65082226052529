"""Binary/Gray decoders (unbitmix, unbitfloat, unbitwhole) and the encoder
(tobitmix), checked against short NumPy references of their formulas."""

import warnings

import numpy as np
import pytest

from conftest import run_isolated, same, snapshot
from vemdar.core.rangesow import rangesow
from vemdar.core.tobitmix import tobitmix
from vemdar.core.unbitfloat import unbitfloat
from vemdar.core.unbitmix import unbitmix
from vemdar.core.unbitwhole import unbitwhole

DECODERS = {"unbitmix": unbitmix, "unbitfloat": unbitfloat, "unbitwhole": unbitwhole}
MODULES = {**DECODERS, "tobitmix": tobitmix}
INT_MIN = -(2**31)


# ----------------------------------------------------------------- helpers


def field(lens, lb, ub, codes=0, lbin=1, ubin=1, varTypes=0, scales=0):
    """A FieldD from per-variable values (scalars are repeated)."""
    n = len(lens)
    rows = [lens, lb, ub, codes, scales, lbin, ubin, varTypes]
    return np.array([np.broadcast_to(np.asarray(r, dtype=float), (n,)) for r in rows], dtype=float)


def bits_of(values, n):
    """Rows of the n binary digits of each value, most significant first."""
    return np.array([[(v >> (n - 1 - p)) & 1 for p in range(n)] for v in values], dtype=np.int32)


def gray_of(values, n):
    return bits_of([v ^ (v >> 1) for v in values], n)


def wrap32(x):
    x = np.asarray(x, dtype=np.int64)
    return ((x + 2**31) % 2**32) - 2**31


def ctrunc_div(a, b):
    """C's integer division (toward zero) on int64 arrays."""
    return np.sign(a) * np.sign(b) * (np.abs(a) // np.abs(b))


def cast_int32(q):
    """A float64 truncated to int32; what int32 cannot hold becomes INT_MIN."""
    with np.errstate(all="ignore"):
        ok = (q > -2147483649.0) & (q < 2147483648.0)
        return np.where(ok, np.trunc(np.where(ok, q, 0.0)), INT_MIN).astype(np.int64)


def columns(F):
    lens = F[0].astype(np.int32).astype(np.int64)
    return {
        "lens": lens,
        "lb": F[1].astype(float),
        "ub": F[2].astype(float),
        "codes": F[3].astype(np.int32),
        "lbin": F[5].astype(np.int32).astype(np.int64),
        "ubin": F[6].astype(np.int32).astype(np.int64),
        "vt": F[7].astype(np.int32),
        "starts": np.concatenate([[0], np.cumsum(lens)]).astype(np.int64),
    }


def substring_values(chrom, F):
    """w of every variable in every row: genes weighted with their sign, Gray
    bits as the C remainder of the running sum, sums wrapped to 32 bits."""
    chrom = np.asarray(chrom).astype(np.int32).astype(np.int64)
    c = columns(F)
    W = np.zeros((chrom.shape[0], len(c["lens"])), dtype=np.int64)
    for j, n in enumerate(c["lens"]):
        g = chrom[:, c["starts"][j] : c["starts"][j] + n]
        bits = g if c["codes"][j] == 0 else np.fmod(wrap32(np.cumsum(g, axis=1)), 2)
        place = 2 ** np.arange(n - 1, -1, -1, dtype=np.int64)
        W[:, j] = wrap32((bits * place).sum(axis=1))
    return W


def ref_continuous(W, c):
    off = (c["lbin"] == 0).astype(np.int64)
    denomC = 2 ** c["lens"] - c["lbin"] - c["ubin"] + 1
    rng = np.abs(c["ub"] - c["lb"])
    with np.errstate(all="ignore"):
        return c["lb"] + ((W + off).astype(float) * rng) / denomC.astype(float)


def ref_discrete(W, c):
    denomD = (2 ** c["lens"] - 1).astype(float)
    rng = np.abs(c["ub"] - c["lb"])
    with np.errstate(all="ignore"):
        k = cast_int32(W.astype(float) * rng / denomD + 0.5)
    return np.where(denomD == 0, c["lb"], c["lb"] + k.astype(float))


def ref_unbitfloat(chrom, F):
    return ref_continuous(substring_values(chrom, F), columns(F))


def ref_unbitmix(chrom, F):
    W, c = substring_values(chrom, F), columns(F)
    phen = np.where(c["vt"] == 0, ref_continuous(W, c), ref_discrete(W, c))
    if (c["vt"] == 0).any():
        return phen
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return phen.astype(np.int32)


def ref_unbitwhole(chrom, F):
    W, c = substring_values(chrom, F), columns(F)
    lb = F[1].astype(np.int32).astype(np.int64)
    r = np.abs(F[2].astype(np.int32).astype(np.int64) - lb)
    d = 2 ** c["lens"] - 1
    step = np.where(d == 0, 0, ctrunc_div(W * r, np.where(d == 0, 1, d)))
    return wrap32(lb + step).astype(np.int32)


def ref_tobitmix(phen, F):
    phen = np.asarray(phen).astype(float)
    c = columns(F)
    off = (c["lbin"] == 0).astype(float)
    denomC = (2 ** c["lens"] - c["lbin"] - c["ubin"] + 1).astype(float)
    denomD = (2 ** c["lens"] - 1).astype(float)
    rng = np.abs(c["ub"] - c["lb"])
    with np.errstate(all="ignore"):
        d = phen - c["lb"]
        q = np.where(c["vt"] != 0, d * denomD / rng + 0.5, d * denomC / rng - off)
    W = cast_int32(q)
    chrom = np.zeros((phen.shape[0], int(c["lens"].sum())), dtype=np.int32)
    for j, n in enumerate(c["lens"]):
        place = 2 ** np.arange(n - 1, -1, -1, dtype=np.int64)
        b = np.fmod(ctrunc_div(W[:, [j]], place[None, :]), 2)
        if c["codes"][j] != 0:
            b = np.bitwise_xor(b, np.hstack([np.zeros((len(b), 1), np.int64), b[:, :-1]]))
        chrom[:, c["starts"][j] : c["starts"][j] + n] = b
    return chrom


REFERENCES = {
    "unbitmix": ref_unbitmix,
    "unbitfloat": ref_unbitfloat,
    "unbitwhole": ref_unbitwhole,
}


def built_field(seed, nvar):
    """A FieldD made by rangesow: random types, ranges, borders, precisions
    and codes, 1 to 31 genes per variable."""
    rng = np.random.default_rng(seed)
    vt = rng.integers(0, 2, nvar)
    lb, ub, prec = np.empty(nvar), np.empty(nvar), []
    for j in range(nvar):
        p = int(rng.integers(0, 7))
        prec.append(p)
        if vt[j]:
            lb[j] = int(rng.integers(-1000, 1))
            ub[j] = lb[j] + max(3, int(2 ** rng.uniform(0, 31)) - 1)
        else:
            lb[j] = rng.uniform(-50, 50)
            ub[j] = lb[j] + (2 ** rng.uniform(0.2, 30.9) - 1) / 10**p
    borders = rng.integers(0, 2, (2, nvar))
    codes = rng.integers(0, 2, nvar)
    return rangesow("BG", list(vt), np.vstack([lb, ub]), borders, prec, codes)


def random_chrom(F, nind, seed, genes=(0, 1)):
    rng = np.random.default_rng(seed)
    return rng.choice(np.array(genes, dtype=np.int32), size=(nind, int(F[0].sum())))


def message(module, text):
    return f"error in {module}: {text}"


PARALLEL = "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)"
EIGHT = "FieldD must have 8 rows. (FieldD必须有8行。)"
LENGTH = "Data in FieldD must agree with chromosome length. (区域描述器的第一行的数之和必须等于染色体长度。)"
BITS = "The elements of the first row of FieldD should not be bigger than 31. (FieldD的第一行的元素不能超过31。)"
NEGATIVE = "The elements of the first row of FieldD must not be negative. (FieldD的第一行的元素不能为负数。)"
PHEN_COLS = "FieldD and Phen disagree. (译码矩阵FieldD的列数必须等于种群表现型矩阵Phen的列数。)"


# -------------------------------------------------- decoders vs. reference


@pytest.mark.parametrize("name", DECODERS)
@pytest.mark.parametrize("seed", range(24))
def test_decoder_matches_reference_on_built_fields(name, seed):
    F = built_field(seed, 1 + seed % 9)
    chrom = random_chrom(F, 40, seed)
    got = DECODERS[name](chrom, F)
    assert same(got, REFERENCES[name](chrom, F))


@pytest.mark.parametrize("name", DECODERS)
@pytest.mark.parametrize("n", range(1, 32))
@pytest.mark.parametrize("lbin, ubin", [(1, 1), (0, 1), (1, 0), (0, 0)])
def test_decoder_matches_reference_for_every_length_and_border(name, n, lbin, ubin):
    # continuous and discrete columns of n genes each, binary and Gray
    F = field([n] * 4, [-3.5, -3.5, -7, -7], [12.25, 12.25, 2**n - 8, 2**n - 8], codes=[0, 1, 0, 1],
              lbin=lbin, ubin=ubin, varTypes=[0, 0, 1, 1])
    chrom = random_chrom(F, 30, n)
    chrom[0] = 0
    chrom[1] = 1
    assert same(DECODERS[name](chrom, F), REFERENCES[name](chrom, F))


@pytest.mark.parametrize("name", DECODERS)
@pytest.mark.parametrize("seed", range(6))
def test_genes_other_than_0_and_1_are_weighted_with_their_sign(name, seed):
    F = built_field(100 + seed, 6)
    chrom = random_chrom(F, 30, seed, genes=(-2, -1, 0, 1, 2, 3))
    assert same(DECODERS[name](chrom, F), REFERENCES[name](chrom, F))


@pytest.mark.parametrize("seed", range(8))
def test_unbitfloat_equals_unbitmix_on_continuous_columns(seed):
    F = built_field(200 + seed, 7)
    chrom = random_chrom(F, 25, seed)
    cont = F[7] == 0
    mixed = unbitmix(chrom, F)
    assert np.array_equal(unbitfloat(chrom, F)[:, cont], np.asarray(mixed, dtype=float)[:, cont])


# ------------------------------------------------------- substring values

SUBSTRINGS = {
    # name: (lens, codes, genes, expected substring values)
    "layout [1, 3]": ([1, 3], [0, 0], [1, 1, 0, 0], [1, 4]),
    "gray 110 and 011": ([3, 3], [1, 1], [1, 1, 0, 0, 1, 1], [4, 2]),
    "binary 100 and 010": ([3, 3], [0, 0], [1, 0, 0, 0, 1, 0], [4, 2]),
    "binary 020": ([3], [0], [0, 2, 0], [4]),
    "gray 210": ([3], [1], [2, 1, 0], [3]),
    "gray -1 0 0": ([3], [1], [-1, 0, 0], [-7]),
    "binary 101 and gray 111": ([3, 3], [0, 1], [1, 0, 1, 1, 1, 1], [5, 5]),
}


@pytest.mark.parametrize("lens, codes, genes, expected", SUBSTRINGS.values(), ids=SUBSTRINGS)
def test_substring_values(lens, codes, genes, expected):
    # lb 0, ub 2^n - 1, discrete: unbitwhole returns w itself
    F = field(lens, 0, [2**n - 1 for n in lens], codes=codes, varTypes=1)
    got = unbitwhole(np.array([genes]), F)
    assert got.tolist() == [expected]
    assert same(got, ref_unbitwhole(np.array([genes]), F))


# ---------------------------------------------------------- closed forms

CONTINUOUS_GRIDS = {
    # name: (lb, ub, lbin, ubin, values of the codes 0 .. 3 with 2 genes)
    "0..1 both in": (0, 1, 1, 1, [0, 1 / 3, 2 / 3, 1]),
    "0..1 upper in": (0, 1, 0, 1, [0.25, 0.5, 0.75, 1]),
    "0..1 lower in": (0, 1, 1, 0, [0, 0.25, 0.5, 0.75]),
    "0..1 both out": (0, 1, 0, 0, [0.2, 0.4, 0.6, 0.8]),
    "-1..1 both in": (-1, 1, 1, 1, [-1, -1 / 3, 1 / 3, 1]),
    "-1..1 both out": (-1, 1, 0, 0, [-0.6, -0.2, 0.2, 0.6]),
    "0..4 upper in": (0, 4, 0, 1, [1, 2, 3, 4]),
    "0..4 lower in": (0, 4, 1, 0, [0, 1, 2, 3]),
    "ub below lb": (5, 1, 1, 1, [5, 5 + 4 / 3, 5 + 8 / 3, 9]),
}


@pytest.mark.parametrize("name", ["unbitmix", "unbitfloat"])
@pytest.mark.parametrize("lb, ub, lbin, ubin, values", CONTINUOUS_GRIDS.values(), ids=CONTINUOUS_GRIDS)
def test_continuous_grid(name, lb, ub, lbin, ubin, values):
    F = field([2], lb, ub, lbin=lbin, ubin=ubin)
    got = DECODERS[name](bits_of(range(4), 2), F)
    assert got.dtype == np.float64
    np.testing.assert_allclose(got.ravel(), values, rtol=0, atol=1e-15)


def test_continuous_31_genes_at_both_ends():
    ones, zeros = np.ones((1, 31), np.int32), np.zeros((1, 31), np.int32)
    lb, ub = -2.0, 5.0
    rng = ub - lb
    cases = [
        ((0, 1), ones, lb + rng),
        ((0, 1), zeros, lb + rng / 2147483648),
        ((1, 0), ones, lb + rng * 2147483647 / 2147483648),
        ((1, 0), zeros, lb),
        ((0, 0), zeros, lb + rng / (2**31 + 1)),
    ]
    for (lbin, ubin), chrom, value in cases:
        got = unbitfloat(chrom, field([31], lb, ub, lbin=lbin, ubin=ubin))[0, 0]
        assert got == pytest.approx(value, rel=1e-15)


@pytest.mark.parametrize("lbin, ubin, value", [(1, 0, 3.0), (0, 1, 9.0), (0, 0, 6.0), (1, 1, np.nan)])
def test_zero_gene_continuous_variable(lbin, ubin, value):
    F = field([0, 2], [3, 0], [9, 3], lbin=[lbin, 1], ubin=[ubin, 1])
    chrom = np.array([[1, 1], [0, 0]])
    for decode in (unbitmix, unbitfloat):
        got = decode(chrom, F)
        assert np.array_equal(got[:, 0], [value, value], equal_nan=True)
        assert got[:, 1].tolist() == [3.0, 0.0]


DISCRETE_GRIDS = {
    # name: (lb, ub, genes, borders (lbin, ubin), mixed-decoder values of every code)
    "0..7 in 3 genes": (0, 7, 3, (1, 1), list(range(8))),
    "0..7 borders ignored": (0, 7, 3, (0, 0), list(range(8))),
    "0..5 in 3 genes": (0, 5, 3, (1, 1), [0, 1, 1, 2, 3, 4, 4, 5]),
    "lb equals ub": (2, 2, 2, (1, 1), [2, 2, 2, 2]),
    "ub below lb": (5, 1, 2, (1, 1), [5, 6, 8, 9]),
    "fractional bounds": (0.5, 3.5, 2, (1, 1), [0, 1, 2, 3]),
    "negative fractional bounds": (-1.5, 1.5, 2, (1, 1), [-1, 0, 0, 1]),
}


@pytest.mark.parametrize("lb, ub, n, borders, values", DISCRETE_GRIDS.values(), ids=DISCRETE_GRIDS)
def test_discrete_grid(lb, ub, n, borders, values):
    F = field([n], lb, ub, lbin=borders[0], ubin=borders[1], varTypes=1)
    got = unbitmix(bits_of(range(2**n), n), F)
    assert got.dtype == np.int32
    assert got.ravel().tolist() == values


def test_mixed_result_type_follows_var_types():
    chrom = bits_of(range(4), 2)
    chrom = np.hstack([chrom, chrom])
    F = field([2, 2], 0, 3, varTypes=[0, 1])
    got = unbitmix(chrom, F)
    assert got.dtype == np.float64 and got[:, 1].tolist() == [0.0, 1.0, 2.0, 3.0]
    F[7] = 1
    assert same(unbitmix(chrom, F), got.astype(np.int32))


@pytest.mark.parametrize("vt, continuous", [(0.7, True), (0, True), (2, False), (-1, False), (1, False)])
def test_var_types_truncate_to_int32(vt, continuous):
    F = field([2], 0, 2, varTypes=vt)
    got = unbitmix(np.array([[0, 1]]), F)
    assert got.dtype == (np.float64 if continuous else np.int32)
    assert got[0, 0] == (2 / 3 if continuous else 1)


def test_unbitfloat_decodes_discrete_columns_as_continuous():
    F = field([2], 0, 2, varTypes=1)
    got = unbitfloat(np.array([[0, 1]]), F)
    assert got.dtype == np.float64 and got[0, 0] == 2 / 3


def test_discrete_31_genes_decode_to_themselves():
    codes = np.array([0, 1, 2, 2**30, 2**31 - 2, 2**31 - 1, 123456789])
    F = field([31], 0, 2**31 - 1, varTypes=1)
    assert unbitmix(bits_of(codes, 31), F).ravel().tolist() == codes.tolist()
    assert unbitwhole(bits_of(codes, 31), F).ravel().tolist() == codes.tolist()


WHOLE = {
    # name: (lb, ub, genes, code, substrings as integers, expected)
    "0..5 binary": (0, 5, 3, 0, range(8), [0, 0, 1, 2, 2, 3, 4, 5]),
    "0..5 gray 111 and 100": (0, 5, 3, 1, [0b111, 0b100], [3, 5]),
    "truncated bounds": (-2.7, 3.9, 3, 0, [0, 7], [-2, 3]),
    "31 genes 0..1": (0, 1, 31, 0, [0, 2**30, 2**31 - 2, 2**31 - 1], [0, 0, 0, 1]),
    "ub below lb": (5, 2, 2, 0, range(4), [5, 6, 7, 8]),
}


@pytest.mark.parametrize("lb, ub, n, code, substrings, expected", WHOLE.values(), ids=WHOLE)
def test_unbitwhole_closed_forms(lb, ub, n, code, substrings, expected):
    # borders and types are not read: both excluded and continuous change nothing
    F = field([n], lb, ub, codes=code, lbin=0, ubin=0, varTypes=0)
    got = unbitwhole(bits_of(list(substrings), n), F)
    assert got.dtype == np.int32 and got.ravel().tolist() == expected


# ------------------------------------------------------------------ encoder


@pytest.mark.parametrize("seed", range(24))
def test_encoder_matches_reference_on_built_fields(seed):
    F = built_field(300 + seed, 1 + seed % 9)
    rng = np.random.default_rng(seed)
    lb, ub = F[1], F[2]
    phen = lb + rng.uniform(-0.2, 1.2, (40, F.shape[1])) * (ub - lb)
    phen[0], phen[1] = lb, ub
    phen[2, 0] = np.nan
    phen[3, 0] = np.inf
    phen[4, 0] = -1e300
    assert same(tobitmix(phen, F), ref_tobitmix(phen, F))


@pytest.mark.parametrize("n", range(1, 32))
@pytest.mark.parametrize("code", [0, 1])
def test_discrete_round_trip_of_every_integer(n, code):
    lb = -3
    ub = lb + 2**n - 1 if n <= 14 else lb + 2 ** (n - 1) + 12345
    F = rangesow("BG", [1], np.array([[lb], [ub]]), None, None, [code])
    assert F[0, 0] == n
    if ub - lb < 20000:
        values = np.arange(lb, ub + 1, dtype=float)
    else:
        values = np.concatenate([np.arange(lb, lb + 5000), np.arange(ub - 5000, ub + 1),
                                 np.random.default_rng(n).integers(lb, ub + 1, 5000)]).astype(float)
    chrom = tobitmix(values[:, None], F)
    assert same(chrom, ref_tobitmix(values[:, None], F))
    assert set(np.unique(chrom)) <= {0, 1}
    assert unbitmix(chrom, F).ravel().tolist() == values.astype(int).tolist()
    ends = [0, int(np.flatnonzero(values == ub)[0])]
    assert substring_values(chrom[ends], F).ravel().tolist() == [0, 2**n - 1]


@pytest.mark.parametrize("seed", range(8))
def test_continuous_grid_points_encode_to_themselves_or_one_step_low(seed):
    F = built_field(400 + seed, 6)
    F[7] = 0
    chrom = random_chrom(F, 50, seed)
    phen = unbitfloat(chrom, F)
    again = substring_values(tobitmix(phen, F), F)
    diff = substring_values(chrom, F) - again
    assert set(np.unique(diff)) <= {0, 1}


ENCODINGS = {
    # name: (FieldD columns, phen value, expected genes)
    "0.2 comes back one step low": (dict(lens=[4], lb=0.1, ub=0.4), 0.2, [0, 1, 0, 0]),
    "lb with lbin 0, binary": (dict(lens=[4], lb=0, ub=1, lbin=0), 0.0, [0, 0, 0, -1]),
    "lb with lbin 0, Gray": (dict(lens=[4], lb=0, ub=1, lbin=0, codes=1), 0.0, [0, 0, 0, -1]),
    "ub with ubin 0": (dict(lens=[3], lb=0, ub=1, ubin=0), 1.0, [0, 0, 0]),
    "31 genes, 1 - 2^-31": (dict(lens=[31], lb=0, ub=1, ubin=0), 1 - 2.0**-31, [1] * 31),
    "31 genes, 1 beyond int32": (dict(lens=[31], lb=0, ub=1, ubin=0), 1.0, [0] * 31),
    "ub both in": (dict(lens=[5], lb=0, ub=1), 1.0, [1] * 5),
    "lb equals ub": (dict(lens=[3], lb=2, ub=2), 7.5, [0, 0, 0]),
    "w 5 binary": (dict(lens=[4], lb=0, ub=15, varTypes=1), 5.0, [0, 1, 0, 1]),
    "w 5 Gray": (dict(lens=[4], lb=0, ub=15, varTypes=1, codes=1), 5.0, [0, 1, 1, 1]),
    "w -5 binary": (dict(lens=[4], lb=0, ub=16, ubin=0), -5.0, [0, -1, 0, -1]),
    "w -5 Gray": (dict(lens=[4], lb=0, ub=16, ubin=0, codes=1), -5.0, [0, -1, -1, -1]),
    "discrete below lb rounds half up": (dict(lens=[4], lb=0, ub=15, varTypes=1), -5.0, [0, -1, 0, 0]),
    "w 21 keeps low digits": (dict(lens=[4], lb=0, ub=15, varTypes=1), 21.0, [0, 1, 0, 1]),
    "NaN": (dict(lens=[4], lb=0, ub=15, varTypes=1, codes=1), np.nan, [0, 0, 0, 0]),
    "truncation, not rounding": (dict(lens=[2], lb=0, ub=3), 1.99, [0, 1]),
}


@pytest.mark.parametrize("cols, value, genes", ENCODINGS.values(), ids=ENCODINGS)
def test_encoder_closed_forms(cols, value, genes):
    F = field(**cols)
    got = tobitmix(np.array([[value]]), F)
    assert got.dtype == np.int32 and got.tolist() == [genes]
    assert same(got, ref_tobitmix(np.array([[value]]), F))


def test_encoded_negative_genes_decode_back_to_lb():
    F = field([4], 0.5, 2.0, lbin=0)
    assert unbitmix(tobitmix(np.array([[0.5]]), F), F)[0, 0] == 0.5


def test_encoder_skips_zero_gene_variables():
    F = field([2, 0, 3], [0, 0, 0], [3, 1, 7], varTypes=[1, 2, 1])
    phen = np.array([[2, 99, 5], [3, -4, 1]])
    assert tobitmix(phen, F).tolist() == [[1, 0, 1, 0, 1], [1, 1, 0, 0, 1]]


# ----------------------------------------------------------- faults mended


def isolated_call(module, args_code):
    """Runs module(*args) in a fresh interpreter; returns its output line."""
    proc = run_isolated(
        f"""
        import numpy as np
        from vemdar.core.{module} import {module}
        try:
            print(repr({module}({args_code}).tolist()))
        except RuntimeError as e:
            print(e)
        """
    )
    assert proc.returncode == 0, proc.stderr
    return proc.stdout.strip()


@pytest.mark.parametrize("name", ["unbitwhole", "unbitmix"])
def test_zero_gene_discrete_variable_decodes_to_lb(name):
    args = "np.array([[1, 0, 1]]), np.array([[0, 3], [-4, 0], [9, 7], [0, 0], [0, 0], [1, 1], [1, 1], [1, 1]])"
    assert isolated_call(name, args) == "[[-4, 5]]"


def test_builder_made_zero_gene_column_decodes_to_lb():
    F = rangesow("BG", [1, 2, 0], np.array([[-3, 4, 0], [5, 9, 1]]))
    assert F[0, 1] == 0
    chrom = random_chrom(F, 10, 1)
    mixed, whole = unbitmix(chrom, F), unbitwhole(chrom, F)
    assert mixed[:, 1].tolist() == [4.0] * 10 and whole[:, 1].tolist() == [4] * 10
    assert same(mixed, ref_unbitmix(chrom, F)) and same(whole, ref_unbitwhole(chrom, F))


@pytest.mark.parametrize("lb, ub", [(0, 32769), (0, 100000), (-70000, 70000), (-(2**31), 2**31 - 1), (0, 2**31 - 1)])
def test_unbitwhole_products_beyond_32_bits(lb, ub):
    n = int(np.ceil(np.log2(ub - lb + 1)))
    F = rangesow("BG", [1], np.array([[lb], [ub]])) if n <= 31 else field([31], lb, ub, varTypes=1)
    n = int(F[0, 0])
    rng = np.random.default_rng(n)
    ws = sorted({0, 1, 2**n - 2, 2**n - 1, *map(int, rng.integers(0, 2**n, 200))})
    got = unbitwhole(bits_of(ws, n), F).ravel().tolist()
    r, d = ub - lb, 2**n - 1
    assert got == [lb + w * r // d for w in ws]
    assert got[0] == lb and got[-1] == ub


# ------------------------------------------------------ layouts and Parallel


def layouts(a):
    """The same matrix in other element types and memory layouts."""
    wide = np.zeros((a.shape[0], 2 * a.shape[1]), dtype=a.dtype)
    wide[:, ::2] = a
    return {
        "int64": a.astype(np.int64),
        "float": a.astype(float),
        "big-endian": a.astype(">i4"),
        "Fortran": np.asfortranarray(a),
        "transposed view": np.ascontiguousarray(a.T).T,
        "every second column": wide[:, ::2],
    }


@pytest.mark.parametrize("name", DECODERS)
def test_decoders_read_any_layout_like_int32(name):
    F = built_field(7, 5)
    chrom = random_chrom(F, 12, 7)
    expected = DECODERS[name](chrom, F)
    variants = {**layouts(chrom), "bool": chrom.astype(bool)}
    for kind, variant in variants.items():
        before = snapshot([variant, F])
        assert same(DECODERS[name](variant, np.asfortranarray(F)), expected), kind
        assert same([variant, F], before), kind


def wide_genes(shape, seed):
    """int64 genes far outside int32, around its limits and small ones."""
    rng = np.random.default_rng(seed)
    pool = np.array([0, 1, -1, 2, 2**31 - 1, 2**31, -(2**31), -(2**31) - 1, 2**32, 2**32 + 1, -(2**32) + 3,
                     2**40 + 7, -(2**40) - 1, 2**62 + 2**31, 2**63 - 1, -(2**63)], dtype=np.int64)
    return rng.choice(pool, size=shape)


@pytest.mark.parametrize("name", DECODERS)
@pytest.mark.parametrize("seed", range(4))
def test_int64_genes_decode_as_their_int32_conversion(name, seed):
    # int64 chromosomes are read as they are: each gene must count exactly as
    # astype(int32) would make it count (its low 32 bits)
    F = built_field(300 + seed, 6)
    chrom = wide_genes((20, int(F[0].sum())), seed)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        expected = DECODERS[name](chrom.astype(np.int32), F)
    assert same(expected, REFERENCES[name](chrom.astype(np.int32), F))
    frozen = chrom.copy()
    frozen.flags.writeable = False
    wide = np.zeros((chrom.shape[0], 2 * chrom.shape[1]), dtype=np.int64)
    wide[:, 1::2] = chrom
    variants = {"int64": chrom, "read-only": frozen, "Fortran": np.asfortranarray(chrom), "strided": wide[:, 1::2],
                "matrix subclass": chrom.view(np.matrix)}
    for kind, variant in variants.items():
        before = snapshot([variant])
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            assert same(DECODERS[name](variant, F), expected), kind
        assert same([variant], before), kind


def test_encoder_reads_any_layout_like_float64():
    F = field([3, 4], [0, -5], [7, 10], varTypes=1, codes=[0, 1])
    phen = np.array([[1, -5], [7, 10], [3, 2], [0, 0]], dtype=np.int32)
    expected = tobitmix(phen.astype(float), F)
    for kind, variant in {**layouts(phen), "int32": phen}.items():
        before = snapshot([variant, F])
        assert same(tobitmix(variant, np.asfortranarray(F)), expected), kind
        assert same([variant, F], before), kind


@pytest.mark.parametrize("name", MODULES)
def test_parallel_never_changes_the_result(name):
    F = built_field(11, 6)
    arg = random_chrom(F, 20, 11) if name != "tobitmix" else unbitfloat(random_chrom(F, 20, 11), F)
    results = [MODULES[name](arg, F, p) for p in (None, False, True)] + [MODULES[name](arg, F)]
    assert all(same(r, results[0]) for r in results)


# ---------------------------------------------------------------- shapes

SHAPES = {
    # name: (decoder, Chrom shape, FieldD, expected result shape and dtype)
    "mix no variables": ("unbitmix", (4, 0), np.zeros((8, 0)), (4, 0), np.int32),
    "float no variables": ("unbitfloat", (4, 0), np.zeros((8, 0)), (4, 0), np.float64),
    "whole no variables": ("unbitwhole", (4, 0), np.zeros((8, 0)), (4, 0), np.int32),
    "mix no rows, continuous": ("unbitmix", (0, 3), field([1, 2], 0, 1, varTypes=[1, 0]), (0, 2), np.float64),
    "mix no rows, discrete": ("unbitmix", (0, 3), field([1, 2], 0, 1, varTypes=1), (0, 2), np.int32),
    "float no rows": ("unbitfloat", (0, 3), field([1, 2], 0, 1), (0, 2), np.float64),
    "whole no rows": ("unbitwhole", (0, 3), field([1, 2], 0, 1), (0, 2), np.int32),
}


@pytest.mark.parametrize("name, shape, F, result, dtype", SHAPES.values(), ids=SHAPES)
def test_empty_shapes(name, shape, F, result, dtype):
    got = DECODERS[name](np.zeros(shape, np.int32), F)
    assert got.shape == result and got.dtype == dtype


@pytest.mark.parametrize("phen, F, shape", [
    (np.zeros((5, 0)), np.zeros((8, 0)), (5, 0)),
    (np.zeros((0, 2)), field([3, 4], 0, 1), (0, 7)),
])
def test_encoder_empty_shapes(phen, F, shape):
    got = tobitmix(phen, F)
    assert got.shape == shape and got.dtype == np.int32


def test_fractional_lens_truncate():
    F = field([2.9, 3.2], 0, [3, 7], varTypes=1)  # 2 and 3 genes
    assert unbitwhole(np.array([[1, 1, 1, 1, 0]]), F).tolist() == [[3, 6]]
    assert tobitmix(np.array([[3, 6]]), F).tolist() == [[1, 1, 1, 1, 0]]
    assert tobitmix(np.array([[1.0]]), field([31.5], 0, 1)).tolist() == [[1] * 31]


# ----------------------------------------------------------------- errors

ONE = field([2, 3], 0, [3, 7], varTypes=1)
CHROM = np.zeros((2, 5), np.int32)

DECODER_ERRORS = {
    # name: (Chrom, FieldD, Parallel, exception, message or None)
    "Parallel 1": (CHROM, ONE, 1, RuntimeError, PARALLEL),
    "Parallel 0": (CHROM, ONE, 0, RuntimeError, PARALLEL),
    "Parallel numpy bool": (CHROM, ONE, np.bool_(False), RuntimeError, PARALLEL),
    "Parallel before rows": (CHROM, ONE[:7], 1, RuntimeError, PARALLEL),
    "Chrom list": ([[0, 1]], ONE, None, AttributeError, None),
    "Chrom 1-D before FieldD": (np.zeros(5), "no FieldD", None, IndexError, None),
    "FieldD list": (CHROM, ONE.tolist(), None, AttributeError, None),
    "FieldD 1-D": (CHROM, np.zeros(8), None, IndexError, None),
    "7 rows": (CHROM, ONE[:7], None, RuntimeError, EIGHT),
    "7 rows, lens not agreeing": (np.zeros((2, 9)), ONE[:7], None, RuntimeError, EIGHT),
    "9 rows": (CHROM, np.vstack([ONE, ONE[:1]]), None, RuntimeError, EIGHT),
    "sum too small": (np.zeros((2, 6)), ONE, None, RuntimeError, LENGTH),
    "32 with Lind 31": (np.zeros((2, 31)), field([32], 0, 1), None, RuntimeError, LENGTH),
    "32 with Lind 32": (np.zeros((2, 32)), field([32], 0, 1), None, RuntimeError, BITS),
    "31.5 with Lind 32": (np.zeros((2, 32)), field([31.5], 0, 1), None, RuntimeError, LENGTH),
    "sum before 31": (np.zeros((2, 40)), field([32, 9], 0, 1), None, RuntimeError, LENGTH),
    "FieldD 3-D": (np.zeros((2, 4)), np.ones((8, 2, 2)), None, ValueError, None),
    "Chrom 3-D": (np.zeros((2, 5, 2)), ONE, None, ValueError, None),
    "Lind beyond int32": (np.broadcast_to(np.int32(0), (1, 2**31)), ONE, None, OverflowError, None),
    "object Chrom": (np.array([[None] * 5]), ONE, None, TypeError, None),
    # a negative entry would let the other substrings run past the row
    "negative first": (np.zeros((3, 10)), np.vstack([[[-2, 12]], np.zeros((7, 2))]), None, RuntimeError, NEGATIVE),
    "negative last": (np.zeros((3, 10)), np.vstack([[[12, -2]], np.zeros((7, 2))]), None, RuntimeError, NEGATIVE),
    "-31 and 31": (np.zeros((3, 0)), np.vstack([[[-31, 31]], np.zeros((7, 2))]), None, RuntimeError, NEGATIVE),
    "above 31 before negative": (np.zeros((1, 38)), field([-2, 40], 0, 1), None, RuntimeError, BITS),
}


@pytest.mark.parametrize("name", DECODERS)
@pytest.mark.parametrize("chrom, F, parallel, exc, text", DECODER_ERRORS.values(), ids=DECODER_ERRORS)
def test_decoder_errors_in_order(name, chrom, F, parallel, exc, text):
    with pytest.raises(exc) as e:
        DECODERS[name](chrom, F, parallel)
    if text is not None:
        assert str(e.value) == message(name, text)


def test_decoder_accepts_31_genes():
    assert unbitwhole(np.ones((1, 31)), field([31], 0, 5)).tolist() == [[5]]


PHEN = np.zeros((2, 2))

ENCODER_ERRORS = {
    "Parallel 1": (PHEN, ONE, 1, RuntimeError, PARALLEL),
    "Parallel numpy bool": (PHEN, ONE, np.bool_(True), RuntimeError, PARALLEL),
    "Parallel before rows": (np.zeros((2, 3)), ONE[:7], 1, RuntimeError, PARALLEL),
    "Phen list": ([[0.0, 1.0]], ONE, None, AttributeError, None),
    "FieldD list": (PHEN, ONE.tolist(), None, AttributeError, None),
    "7 rows, columns disagree": (np.zeros((2, 3)), ONE[:7], None, RuntimeError, EIGHT),
    "7 rows, 1-D Phen": (np.zeros(2), ONE[:7], None, RuntimeError, EIGHT),
    "columns disagree": (np.zeros((2, 3)), ONE, None, RuntimeError, PHEN_COLS),
    "1-D Phen": (np.zeros(2), ONE, None, IndexError, None),
    "32 genes": (np.zeros((2, 1)), field([32], 0, 1), None, RuntimeError, BITS),
    "FieldD 3-D": (PHEN, np.ones((8, 2, 2)), None, ValueError, None),
    "Phen 3-D": (np.zeros((2, 2, 2)), ONE, None, ValueError, None),
    "object Phen": (np.array([["a", 1]], dtype=object), ONE, None, ValueError, None),
    "negative first": (np.zeros((3, 2)), np.vstack([[[-2, 12]], np.ones((7, 2))]), None, RuntimeError, NEGATIVE),
    "negative last": (np.zeros((3, 2)), np.vstack([[[12, -2]], np.ones((7, 2))]), None, RuntimeError, NEGATIVE),
    "-31 and 31": (np.zeros((3, 2)), np.vstack([[[-31, 31]], np.ones((7, 2))]), None, RuntimeError, NEGATIVE),
    "NaN lens": (np.zeros((3, 2)), np.vstack([[[np.nan, 3]], np.ones((7, 2))]), None, RuntimeError, NEGATIVE),
    "above 31 before negative": (np.zeros((1, 2)), field([-2, 40], 0, 1), None, RuntimeError, BITS),
}


@pytest.mark.filterwarnings("ignore:invalid value encountered in cast:RuntimeWarning")
@pytest.mark.parametrize("phen, F, parallel, exc, text", ENCODER_ERRORS.values(), ids=ENCODER_ERRORS)
def test_encoder_errors_in_order(phen, F, parallel, exc, text):
    with pytest.raises(exc) as e:
        tobitmix(phen, F, parallel)
    if text is not None:
        assert str(e.value) == message("tobitmix", text)


@pytest.mark.parametrize("name", MODULES)
def test_failed_call_leaves_arguments_unchanged(name):
    F = field([-2, 12], 0, 1)
    arg = np.zeros((2, 10) if name != "tobitmix" else (2, 2))
    arg = np.asfortranarray(arg)
    before = snapshot([arg, F])
    with pytest.raises(RuntimeError):
        MODULES[name](arg, F)
    assert same([arg, F], before)


# ------------------------------------------- extreme FieldD rows reach the routines

EXTREMES = [np.nan, np.inf, -np.inf, 1e308, -1e308, 2.0**31, -(2.0**31) - 1, 2.0**63, 0.5, -7]


@pytest.mark.parametrize("name", MODULES)
@pytest.mark.parametrize("row", [1, 2, 3, 4, 5, 6, 7])
@pytest.mark.parametrize("value", EXTREMES)
def test_extreme_field_rows_follow_the_formulas(name, row, value):
    F = field([3, 0, 31, 2], [-1, 2, 0, 4], [6, 9, 1e6, 1], codes=[0, 1, 1, 0], varTypes=[1, 2, 0, 0])
    F[row, 1:] = value
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        if name == "tobitmix":
            phen = np.array([[0.0, 3.0, 0.5, 2.0], [5.0, np.nan, 1e9, -1.0], [-1.0, 2.0, 0.0, 4.0]])
            assert same(tobitmix(phen, F), ref_tobitmix(phen, F))
        else:
            chrom = random_chrom(F, 16, row)
            assert same(DECODERS[name](chrom, F), REFERENCES[name](chrom, F))
