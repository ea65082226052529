"""Rows of the binary/Gray decoders and the encoder for bench/peers.py.

A chromosome matrix of N rows x 100 genes: 5 variables of 20 bits each
(10 x 5 for the call cost: 10 rows, 5 variables of 4 bits), binary code,
bounds [-10, 10].  Each decoder is timed on NumPy's default int64 matrix
beside the same matrix as int32 (the ratio is the cost of reading int64)
and beside NumPy's plain decoding (substring values by a product with the
place values, then the affine map).  The encoder turns the decoded values
back into bits, beside NumPy's digits by shifts.  None of the peers decodes
binary strings into real variables.
"""

import numpy as np

from peers import Row

LB, UB = -10.0, 10.0


def sizes(quick):
    """(rows, variables, bits per variable)."""
    big = [1_000] if quick else [1_000, 10_000, 100_000]
    return [(10, 5, 4)] + [(n, 5, 20) for n in big]


def field(nvar, bits, discrete=False):
    rows = [bits, LB, UB, 0, 0, 1, 1, 1 if discrete else 0]
    return np.array([np.full(nvar, float(v)) for v in rows])


def numpy_values(chrom, nvar, bits):
    place = 2 ** np.arange(bits - 1, -1, -1, dtype=np.int64)
    return chrom.reshape(len(chrom), nvar, bits) @ place


def rows(quick):
    from vemdar.core.tobitmix import tobitmix
    from vemdar.core.unbitfloat import unbitfloat
    from vemdar.core.unbitmix import unbitmix
    from vemdar.core.unbitwhole import unbitwhole

    rng = np.random.default_rng(0)
    for n, nvar, bits in sizes(quick):
        size = f"{n} x {nvar * bits}"
        chrom64 = rng.integers(0, 2, size=(n, nvar * bits))
        chrom32 = chrom64.astype(np.int32)
        real = field(nvar, bits)
        mixed = real.copy()
        mixed[7, ::2] = 1
        whole = field(nvar, bits, discrete=True)
        denom = 2.0**bits - 1

        def numpy_float(chrom=chrom64):
            return LB + (numpy_values(chrom, nvar, bits) * (UB - LB)) / denom

        def numpy_whole(chrom=chrom64):
            return (int(LB) + numpy_values(chrom, nvar, bits) * int(UB - LB) // int(denom)).astype(np.int32)

        for name, op, fd, numpy_way in (
            ("unbitfloat", unbitfloat, real, numpy_float),
            ("unbitmix", unbitmix, mixed, numpy_float),
            ("unbitwhole", unbitwhole, whole, numpy_whole),
        ):
            yield Row("decode", f"{name} int64", size, {
                "vemdar": lambda: op(chrom64, fd),
                "vemdar int32": lambda: op(chrom32, fd),
                "numpy": numpy_way,
            })
            yield Row("decode", f"{name} int32", size, {
                "vemdar": lambda: op(chrom32, fd),
                "numpy": lambda: numpy_way(chrom32),
            })

        phen = unbitfloat(chrom32, real)

        def numpy_encode():
            w = np.rint((phen - LB) * denom / (UB - LB)).astype(np.int64)
            shifts = np.arange(bits - 1, -1, -1)
            return ((w[:, :, None] >> shifts) & 1).reshape(n, nvar * bits).astype(np.int32)

        yield Row("decode", "tobitmix", size, {
            "vemdar": lambda: tobitmix(phen, real),
            "numpy": numpy_encode,
        })
