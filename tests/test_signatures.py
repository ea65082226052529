"""Every public function shows its parameters to `inspect` and `help()`,
while its __doc__ stays exactly the help text.

A module joins by adding one row to SIGNATURES.
"""

import importlib
import inspect

import pytest

SIGNATURES = {
    # field descriptors and population creation
    "rangesow": "(Encoding, varTypes, ranges, borders=None, precisions=None, codes=None, scales=None)",
    "mixsow": "(Nind, FieldDR, Parallel=False)",
    "bitsow": "(Nind, Lind, params2=None)",
    "intsow": "(Nind, FieldDR, Parallel=False)",
    "realsow": "(Nind, FieldDR, Parallel=False)",
    "permsow": "(Nind, FieldDR, Parallel=False)",
    "popsow": "(Encoding, Nind, Field, Parallel=False)",
    # chromosome decoding and encoding
    "unbitmix": "(Chrom, FieldD, Parallel=False)",
    "unbitfloat": "(Chrom, FieldD, Parallel=False)",
    "unbitwhole": "(Chrom, FieldD, Parallel=False)",
    "tobitmix": "(Phen, FieldD, Parallel=False)",
    # fitness assignment and objective aggregation
    "ranking": "(ObjV, CV=None, maxormins=None, RM=0, SP=2, Mask=None)",
    "scaling": "(ObjV, CV=None, maxormins=None, Smul=2.0)",
    "expofit": "(ObjV, CV=None, maxormins=None, k=1)",
    "selfweigh": "(ObjV, CV=None, maxormins=None)",
    "diceweigh": "(ObjV, CV=None, maxormins=None)",
    "maxweigh": "(ObjV, weights, idealPoint=None, CV=None, maxormins=None, Parallel=False)",
    "slantweigh": "(ObjV, weights, idealPoint=None, CV=None, maxormins=None, Theta=5, Parallel=False)",
    # selection
    "wheelpick": "(FitnV_N, Nsel, params2=None, Parallel=False)",
    "combpick": "(FitnV_N, Nsel, params2=None, Parallel=False)",
    "duelpick": "(FitnV_N, Nsel, params2=None, Parallel=False)",
    "tour": "(FitnV_N, Nsel, Tour=2, Parallel=False)",
    "keepbout": "(FitnV_N, Nsel, Tour=2, Parallel=False)",
    "copypick": "(FitnV_N, Nsel, params2=None, params3=None)",
    "crownpick": "(FitnV_N, Nsel, params2=None, params3=None)",
    "permpick": "(FitnV_N, Nsel=None, params2=None, params3=None)",
    "shiftpick": "(FitnV_N, params1=None, params2=None, Parallel=False)",
    "blindpick": "(FitnV_N, Nsel, params2=None, params3=None)",
    "selecting": "(SEL_F, FitnV_N, NSel=None, params2=None, Parallel=False)",
    "herdpick": "(SEL_F, FitnVs, NSel=None, MSel=None, Separate=True)",
    # crossover

    # mutation and repair

    # non-dominated sorting
    "treelayer": "(ObjV, needNum=None, needLevel=None, CV=None, maxormins=None)",
    "seqlayer": "(ObjV, needNum=None, needLevel=None, CV=None, maxormins=None)",
    "purgelayer": "(ObjV, needNum=None, needLevel=None, CV=None, maxormins=None)",
    "packgap": "(ObjV, levels, enhanceFlag=False, Parallel=False)",
    "foldviol": "(CV, Threshold=None, return_count=False, Parallel=False)",

    # reference points, ideal points, distances

    # environmental selection

    # migration

    # plotting
}


@pytest.mark.parametrize("name", SIGNATURES)
def test_signature_shows_the_bound_parameters(name):
    func = getattr(importlib.import_module(f"vemdar.core.{name}"), name)
    sig = inspect.signature(func)
    assert f"{name}{sig}" == f"{name}{SIGNATURES[name]}"
    assert func.__text_signature__ == str(sig)
    assert not func.__doc__.startswith(name + "(")
    assert func.__doc__.endswith("\nCore version: 2.7")


@pytest.mark.parametrize("name", SIGNATURES)
def test_keyword_names_are_the_bound_ones(name):
    """Every parameter `inspect` shows is accepted as a keyword: a call with
    all of them by name binds (it may still fail its own checks)."""
    func = getattr(importlib.import_module(f"vemdar.core.{name}"), name)
    params = inspect.signature(func).parameters
    kwargs = {p: object() for p in params}
    try:
        func(**kwargs)
    except TypeError as e:
        assert "incompatible function arguments" not in str(e)
    except Exception:
        pass


def test_version_marker_takes_no_parameter():
    from vemdar.build.build import build

    assert str(inspect.signature(build)) == "()"
    assert build.__doc__ == "\n    This file is set up as a key to control the version of the core.\n    "
