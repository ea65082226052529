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
    "duoweave": "(OldChrom, XOVR=0.7, Half_N=False, GeneID=None, Parallel=False)",
    "monoweave": "(OldChrom, XOVR=0.7, Half_N=False, GeneID=None, Parallel=False)",
    "deckweave": "(OldChrom, XOVR=0.7, Half_N=False, GeneID=None, Parallel=False)",
    "flatweave": "(OldChrom, XOVR=0.5, Half_N=False, GeneID=None, Parallel=False)",
    "pickblend": "(OldChrom, RecOpt=0.5, Half_N=False, GeneID=None, Parallel=False)",
    "runweave": "(OldChrom, XOVR=0.7, Half_N=False, GeneID=None, Parallel=False)",
    "deckrunweave": "(OldChrom, XOVR=0.7, Half_N=False, GeneID=None, Parallel=False)",
    "coinweave": "(OldChrom, XOVR=0.7, Half_N=False, GeneID=None, Parallel=False)",
    "trackblend": "(OldChrom, RecOpt=0.7, Half_N=False, Alpha=None, Parallel=False)",
    "midblend": "(OldChrom, RecOpt=0.7, Half_N=False, Alpha=None, Parallel=False)",
    "normblend": "(OldChrom, XOVR=0.7, Half_N=False, A=1.4826, Parallel=None)",
    "spreadblend": "(OldChrom, XOVR=0.7, Half_N=False, n=20, Parallel=False)",
    "matchweave": "(OldChrom, XOVR=0.7, Half_N=False, Method=1, Parallel=False)",
    "orderweave": "(OldChrom, XOVR=0.7, Half_N=False, Parallel=False, params4=None)",
    "blendhub": "(REC_F, Chrom, RecOpt=0.7, params2=None, params3=None, params4=None)",

    # mutation and repair
    "slidejolt": "(Encoding, OldChrom, FieldDR, Pm=None, MoveLen=None, Pr=0, Parallel=False, params7=None)",
    "tradejolt": "(Encoding, OldChrom, FieldDR, Pm=None, Parallel=False, params5=None, params6=None, params7=None)",
    "turnjolt": "(Encoding, OldChrom, FieldDR, Pm=None, Parallel=False, params5=None, params6=None, params7=None)",
    "flipjolt": "(Encoding, OldChrom, params2=None, Pm=None, Parallel=False, params5=None, params6=None, params7=None)",
    "orderjolt": "(Encoding, OldChrom, FieldDR, Pm=None, MutN=1, Parallel=False, params6=None, params7=None)",
    "belljolt": "(Encoding, OldChrom, FieldDR, Pm=None, Sigma3=False, Middle=False, FixType=1, Parallel=False)",
    "breedjolt": "(Encoding, OldChrom, FieldDR, Pm=None, MutShrink=0.5, Gradient=20, FixType=1, Parallel=False)",
    "flatjolt": "(Encoding, OldChrom, FieldDR, Pm=None, Alpha=False, Middle=False, FixType=1, Parallel=False)",
    "curvejolt": "(Encoding, OldChrom, FieldDR, Pm=None, DisI=20, FixType=1, Parallel=False, params7=None)",
    "edgemend": "(Encoding, OldChrom, FieldDR, FixType=1, Parallel=False)",
    "diffjolt": "(Encoding, OldChrom, FieldDR, XrList=None, F=0.5, FixType=1, Mask_N=None, Parallel=False)",
    "mutate": "(MUT_F, Encoding, OldChrom, params2=None, params3=None, params4=None, params5=None, params6=None, params7=None)",

    # non-dominated sorting
    "treelayer": "(ObjV, needNum=None, needLevel=None, CV=None, maxormins=None)",
    "seqlayer": "(ObjV, needNum=None, needLevel=None, CV=None, maxormins=None)",
    "purgelayer": "(ObjV, needNum=None, needLevel=None, CV=None, maxormins=None)",
    "packgap": "(ObjV, levels, enhanceFlag=False, Parallel=False)",
    "foldviol": "(CV, Threshold=None, return_count=False, Parallel=False)",

    # reference points, ideal points, distances
    "simplexpts": "(Dim, NUM=None, Div=None)",
    "gridpts": "(Dim, NUM)",
    "apexpts": "(ObjV, CV=None, maxormins=None, old_idealPoint=None, reverse=False)",
    "spanmeter": "(A, B, metric='euclidean', Parallel=False)",

    # environmental selection
    "nichepick": "(ObjV, levels, criLevel, needNum, refPoint, maxormins=None, Parallel=False)",
    "guidepick": "(ObjV, refPoint, P_theta, CV=None, Gamma=None, maxormins=None, Parallel=False)",

    # migration
    "migrate": "(PopSizes, MIGR=0.2, Structure=0, Select=0, Replacement=0, FitnVs=None, Separate=True)",

    # plotting
    "frontdraw": "(ObjV, Label='', saveFlag=None, ax='static', gen=None, interval=0.01, title='', save_path='', xyzLabel=None, gridFlag=False)",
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


@pytest.mark.parametrize("name", ["duoweave", "monoweave", "deckweave", "flatweave", "pickblend", "belljolt", "breedjolt"])
def test_module_namespace_carries_an_empty_test_dictionary(name):
    module = importlib.import_module(f"vemdar.core.{name}")
    assert module.__test__ == {}
