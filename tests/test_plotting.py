"""Objective-space plotting: frontdraw, on Matplotlib's Agg backend (set in
conftest before pyplot is imported).  Figures are closed after every test by
the conftest fixture; files are written under pytest's tmp_path only."""


import contextlib
import json
import logging
import textwrap
import warnings

import matplotlib
import matplotlib.pyplot as plt
import numpy as np
import pytest
from mpl_toolkits.mplot3d import Axes3D

import vemdar.core.frontdraw as module
from conftest import HIDE_MATPLOTLIB, raises_error, run_isolated, same, snapshot
from vemdar.core.frontdraw import frontdraw

pytestmark = pytest.mark.filterwarnings("ignore:.*non-interactive.*:UserWarning")

SAVE_MSG = "The saveFlag must be False when ax is not None. (当ax是非None和非static时，保存标记saveFlag必须是False。)"
GRID_MSG = "The gridFlag must be True or False. (当gridFlag不是None时，其值必须是True或False。)"
FAST = 1e-3  # seconds of pause per call


def raises(msg):
    return raises_error("frontdraw", msg)


def points(n, m, seed=0):
    return np.random.default_rng(seed).random((n, m))


def lines_of(ax):
    return list(ax.get_lines())


def grid_on(ax):
    return any(g.get_visible() for g in ax.xaxis.get_gridlines())


def legend_text(ax):
    legend = ax.get_legend()
    return None if legend is None else [t.get_text() for t in legend.get_texts()]


@pytest.fixture
def calls(monkeypatch):
    """Records the pyplot calls that frontdraw makes, in order, and still
    makes them."""
    log = []
    depth = [0]  # pyplot's own nested calls (pause calls show) are not frontdraw's
    for name in ("figure", "ion", "ioff", "savefig", "pause", "show"):
        real = getattr(plt, name)

        def record(*args, _name=name, _real=real, **kwargs):
            if depth[0] == 0:
                log.append((_name, args, kwargs))
            depth[0] += 1
            try:
                return _real(*args, **kwargs)
            finally:
                depth[0] -= 1

        monkeypatch.setattr(plt, name, record)
    return log


def test_backend_is_agg_and_module_binds_its_libraries():
    assert matplotlib.get_backend().lower() == "agg"
    assert module.np is np and module.matplotlib is matplotlib and module.plt is plt
    assert module.Axes3D is Axes3D
    assert frontdraw.__doc__.startswith("\nfrontdraw : function - 多目标优化目标空间绘图函数\n")


def test_two_objectives_with_defaults(calls):
    objv = points(6, 2)
    before = snapshot([objv])
    ax = frontdraw(objv, interval=FAST)
    assert ax.figure is plt.gcf() and len(plt.get_fignums()) == 1
    (line,) = lines_of(ax)
    assert line.get_marker() == "o" and line.get_linestyle() == "None"
    assert line.get_markersize() == 3 and line.get_color() == "steelblue"
    np.testing.assert_array_equal(line.get_xdata(), objv[:, 0])
    np.testing.assert_array_equal(line.get_ydata(), objv[:, 1])
    assert (ax.get_xlabel(), ax.get_ylabel()) == ("F1", "F2")
    assert ax.get_legend() is None and not grid_on(ax)
    assert not plt.isinteractive()
    assert matplotlib.rcParams["font.family"] == ["SimHei"] and matplotlib.rcParams["axes.unicode_minus"] is False
    assert [c[0] for c in calls] == ["figure", "ion", "pause", "ioff", "show"]
    assert calls[2][1] == (FAST,)
    assert same(objv, before[0])


def test_default_interval_reaches_pause_unchanged(calls):
    frontdraw(points(3, 2))
    frontdraw(points(3, 2), interval=0.002)
    assert [c[1] for c in calls if c[0] == "pause"] == [(0.01,), (0.002,)]


def test_three_objectives(calls):
    objv = points(7, 3)
    ax = frontdraw(objv, "NSGA-III", interval=FAST)
    assert ax.name == "3d" and (ax.elev, ax.azim) == (30, 45)
    assert tuple(ax.figure.get_size_inches()) == (7, 4.6)
    assert calls[0] == ("figure", (), {"figsize": (7, 4.6)})
    (line,) = lines_of(ax)
    for got, k in zip(line.get_data_3d(), range(3)):
        np.testing.assert_array_equal(got, objv[:, k])
    assert line.get_marker() == "o" and line.get_color() == "steelblue" and line.get_markersize() == 3
    assert (ax.get_xlabel(), ax.get_ylabel(), ax.get_zlabel()) == ("F1", "F2", "F3")
    assert legend_text(ax) == ["NSGA-III"]
    assert not plt.isinteractive()
    # a next frame switches interactive mode on again, for three objectives only
    assert frontdraw(points(4, 3, 1), ax=ax, interval=FAST) is ax
    assert plt.isinteractive()
    plt.ioff()
    frontdraw(points(4, 2, 1), ax=frontdraw(points(4, 2), ax=None, interval=FAST), interval=FAST)
    plt.ioff()
    ax2 = frontdraw(points(4, 2), interval=FAST)
    frontdraw(points(4, 2, 1), ax=ax2, interval=FAST)
    assert not plt.isinteractive()


def test_one_objective_draws_values_above_abscissa_one():
    values = points(9, 1)
    ax = frontdraw(values, interval=FAST)
    (line,) = lines_of(ax)
    np.testing.assert_array_equal(line.get_xdata(), np.ones(9))
    np.testing.assert_array_equal(line.get_ydata(), values[:, 0])
    assert line.get_marker() == "o" and line.get_color() == "steelblue"
    assert (ax.get_xlabel(), ax.get_ylabel()) == ("Demension Number", "Function Value")
    assert list(ax.get_xticks()) == [1]


@pytest.mark.parametrize("n", [1, 2, 25])
def test_many_objectives_draw_one_line_per_individual(n):
    objv = points(n, 5)
    ax = frontdraw(objv, "MaOEA", gen=3, interval=FAST)
    lines = lines_of(ax)
    assert len(lines) == n
    for j, line in enumerate(lines):
        np.testing.assert_array_equal(line.get_xdata(), np.arange(1, 6))
        np.testing.assert_array_equal(line.get_ydata(), objv[j])
        assert line.get_color() == "steelblue" and line.get_marker() == "None"
    assert lines[0].get_label() == "The MaOEA in the 3 generation"
    assert legend_text(ax) == ["The MaOEA in the 3 generation"]
    assert (ax.get_xlabel(), ax.get_ylabel()) == ("Demension Number", "Function Value")
    ticks = [t for t in ax.get_xticks() if 1 <= t <= 5]
    assert ticks and all(float(t).is_integer() for t in ticks)


@contextlib.contextmanager
def empty_legend_notice(caplog):
    """Asserts that the block asks for a legend with nothing to show:
    Matplotlib says "No artists with labels ..." as a UserWarning (3.8 on)
    or as a record of its legend logger (before)."""
    with warnings.catch_warnings(record=True) as caught, caplog.at_level(logging.WARNING, "matplotlib.legend"):
        warnings.simplefilter("always")
        caplog.clear()
        yield
    notices = [str(w.message) for w in caught if w.category is UserWarning]
    notices += [r.getMessage() for r in caplog.records if r.name == "matplotlib.legend"]
    assert any(n.startswith("No artists with labels") for n in notices)


@pytest.mark.parametrize("m, drawn", [(1, 0), (2, 1), (3, 1), (6, 0)])
def test_no_individuals(m, drawn, caplog):
    if drawn:
        ax = frontdraw(np.zeros((0, m)), "A", interval=FAST)
    else:  # the legend is still asked for, with nothing to show
        with empty_legend_notice(caplog):
            ax = frontdraw(np.zeros((0, m)), "A", interval=FAST)
    assert len(lines_of(ax)) == drawn
    if drawn:
        assert lines_of(ax)[0].get_label() == "A" and len(lines_of(ax)[0].get_xdata()) == 0


def test_no_objectives_keeps_the_previous_drawing(caplog):
    ax = frontdraw(points(4, 2), interval=FAST)
    with empty_legend_notice(caplog):
        assert frontdraw(np.zeros((4, 0)), "A", ax=ax, interval=FAST, gridFlag=True) is ax
    assert len(lines_of(ax)) == 1 and legend_text(ax) == [] and grid_on(ax)
    for first in ("static", None):
        with pytest.raises(AttributeError):
            frontdraw(np.zeros((4, 0)), ax=first, interval=FAST)


@pytest.mark.parametrize(
    "label, gen, text",
    [(None, 7, None), ("", 7, None), ("A", None, "A"), ("A", 7, "The A in the 7 generation"),
     ("NSGA-II", 50, "The NSGA-II in the 50 generation"), ("A", 2.5, "The A in the 2.5 generation")],
)
def test_legend_text(label, gen, text):
    ax = frontdraw(points(3, 2), label, gen=gen, interval=FAST)
    assert legend_text(ax) == (None if text is None else [text])


def test_animation_frames_reuse_the_axes(calls):
    ax = frontdraw(points(5, 2), "run", ax=None, gen=1, interval=FAST)
    assert plt.isinteractive() and "ioff" not in [c[0] for c in calls]
    second = points(3, 2, 1)
    assert frontdraw(second, "run", ax=ax, gen=2, interval=FAST) is ax
    assert len(plt.get_fignums()) == 1
    (line,) = lines_of(ax)
    np.testing.assert_array_equal(line.get_xdata(), second[:, 0])
    assert legend_text(ax) == ["The run in the 2 generation"]
    assert [c[0] for c in calls].count("figure") == 1
    plt.ioff()


def test_figures_are_left_open():
    for _ in range(3):
        frontdraw(points(3, 2), interval=FAST)
    assert len(plt.get_fignums()) == 3


def test_saving_joins_path_label_and_extension(tmp_path, monkeypatch, calls):
    out = tmp_path / "out"
    out.mkdir()
    frontdraw(points(5, 2), "NSGA-II", True, interval=FAST, save_path=str(out) + "/")
    frontdraw(points(5, 3), "", True, interval=FAST, save_path=str(out) + "/")
    frontdraw(points(5, 1), None, 1, None, interval=FAST, save_path=str(out) + "/one_")
    assert sorted(p.name for p in out.iterdir()) == ["NSGA-II.svg", "one_result1.svg", "result1.svg"]
    assert (out / "NSGA-II.svg").read_text().lstrip().startswith("<?xml")
    saved = [c for c in calls if c[0] == "savefig"]
    assert saved[0] == ("savefig", (str(out) + "/NSGA-II.svg",), {"dpi": 600, "bbox_inches": "tight"})
    names = [c[0] for c in calls]
    assert names.index("savefig") < names.index("pause") < names.index("ioff") < names.index("show")
    plt.ioff()
    # no separator is added: "out" + "result1" + ".svg" in the working directory
    monkeypatch.chdir(tmp_path)
    frontdraw(points(5, 2), saveFlag=True, interval=FAST, save_path="out")
    assert (tmp_path / "outresult1.svg").is_file()


@pytest.mark.parametrize("flag", [False, None, 0, 0.0, "yes", 2], ids=["False", "None", "0", "0.0", "str", "2"])
def test_save_flag_not_equal_to_true_saves_nothing(tmp_path, flag, calls):
    frontdraw(points(3, 2), "x", flag, interval=FAST, save_path=str(tmp_path) + "/")
    assert list(tmp_path.iterdir()) == [] and "savefig" not in [c[0] for c in calls]


@pytest.mark.parametrize("flag", [0, 0.0, False, None])
def test_next_frame_accepts_flags_equal_to_false(flag):
    ax = frontdraw(points(3, 2), ax=None, interval=FAST)
    assert frontdraw(points(3, 2), saveFlag=flag, ax=ax, interval=FAST) is ax
    plt.ioff()


@pytest.mark.parametrize(
    "kwargs, msg",
    [
        ({"saveFlag": True, "ax": "axes"}, SAVE_MSG),
        ({"saveFlag": 1, "ax": "axes"}, SAVE_MSG),
        ({"saveFlag": "yes", "ax": "axes"}, SAVE_MSG),
        ({"saveFlag": True, "ax": "axes", "gridFlag": 1}, SAVE_MSG),
        ({"gridFlag": 0}, GRID_MSG),
        ({"gridFlag": 1}, GRID_MSG),
        ({"gridFlag": np.bool_(True)}, GRID_MSG),
        ({"gridFlag": "True"}, GRID_MSG),
    ],
    ids=["True", "1", "str", "saveFlag first", "grid 0", "grid 1", "grid np.bool_", "grid str"],
)
def test_refused_calls_change_no_setting_and_create_no_figure(kwargs, msg):
    ax = plt.figure().gca()
    kwargs = {k: (ax if v == "axes" and k == "ax" else v) for k, v in kwargs.items()}
    matplotlib.rcParams["font.family"] = ["DejaVu Sans"]
    matplotlib.rcParams["axes.unicode_minus"] = True
    with raises(msg):
        frontdraw(points(3, 2), interval=FAST, **kwargs)
    assert matplotlib.rcParams["font.family"] == ["DejaVu Sans"] and matplotlib.rcParams["axes.unicode_minus"]
    assert len(plt.get_fignums()) == 1


def test_grid_flag():
    assert grid_on(frontdraw(points(3, 2), interval=FAST, gridFlag=True))
    assert not grid_on(frontdraw(points(3, 2), interval=FAST, gridFlag=None))


@pytest.mark.parametrize("title", ["", "Pareto front", None, 42, [1, 2]])
def test_title_is_ignored(title):
    ax = frontdraw(points(3, 2), interval=FAST, title=title)
    assert ax.get_title() == "" and ax.figure.texts == []  # a suptitle would be a text of the figure


@pytest.mark.parametrize(
    "objv, xyz, expected",
    [
        (points(3, 2), ["a", "b", "c"], ("a", "b")),
        (points(3, 2), "xy", ("x", "y")),
        (points(3, 3), ("u", "v", "w"), ("u", "v", "w")),
        (points(3, 5), ["objective", "value"], ("objective", "value")),
    ],
    ids=["extra ignored", "string", "three", "many"],
)
def test_axis_labels(objv, xyz, expected):
    ax = frontdraw(objv, interval=FAST, xyzLabel=xyz)
    got = (ax.get_xlabel(), ax.get_ylabel()) + ((ax.get_zlabel(),) if len(expected) == 3 else ())
    assert got == expected


@pytest.mark.parametrize(
    "args, kwargs, exc",
    [
        ((points(3, 3),), {"xyzLabel": ["x", "y"]}, IndexError),
        ((np.ones(3),), {}, IndexError),
        ((None,), {}, AttributeError),
        ((points(3, 2),), {"ax": "dynamic"}, AttributeError),
        ((points(3, 2), 5), {"gen": 2}, TypeError),
        ((points(3, 2), 5), {"saveFlag": True}, TypeError),
        ((points(3, 2),), {"interval": None}, TypeError),
    ],
    ids=["short labels", "1-D", "None", "unknown ax", "label not str", "label not joinable", "interval None"],
)
def test_interpreter_and_matplotlib_errors(args, kwargs, exc):
    with pytest.raises(exc):
        frontdraw(*args, **{"interval": FAST, **kwargs})


# ------------------------------------------------ the font and the Matplotlib dependency

# A fresh interpreter runs frontdraw with the family SimHei present (an
# entry of that name for the DejaVu Sans file) or missing (any such entry
# removed), records what the font manager's logger passes on, phase by
# phase, and prints it as JSON:
#   during  three frontdraw calls;
#   after   the caller's own figures (a 3-D scatter and a 2-D plot, drawn
#           and saved, font.family still "SimHei") and direct look-ups;
#   again   a frontdraw call after the caller took every filter off the
#           logger;
#   later   the caller's own figures once more.
# Matplotlib's notice of a missing family comes once per text drawn (as
# 'SimHei') and once per new look-up of the family (as ['SimHei']); the font
# check runs once per process: each case needs a process of its own.
FONT_RUN = """
import dataclasses, json, logging, os, warnings
import matplotlib.pyplot as plt
import numpy as np
from matplotlib import font_manager
from vemdar.core.frontdraw import frontdraw

fonts = font_manager.fontManager
fonts.ttflist = [f for f in fonts.ttflist if f.name != "SimHei"]
if {present}:
    dejavu = fonts.findfont("DejaVu Sans")
    fonts.ttflist.append(dataclasses.replace(next(f for f in fonts.ttflist if f.fname == dejavu), name="SimHei"))
logger = logging.getLogger("matplotlib.font_manager")
seen = {{"during": [], "after": [], "again": [], "later": [], "filters": []}}
phase = "during"

class Keep(logging.Handler):
    def emit(self, record):
        seen[phase].append(record.getMessage())

logger.addHandler(Keep())
real_pause = plt.pause

def pause(interval):
    # other records of the font manager, in the middle of a call
    seen["filters"].append(len(logger.filters))
    fonts.findfont("NoSuchFamily")
    logger.warning("another notice")
    real_pause(interval)

def own_figures(name, size):
    rng = np.random.default_rng(3)
    fig = plt.figure()
    ax = fig.add_subplot(projection="3d")
    ax.scatter(*rng.random((3, 40)), label="points")
    ax.set_xlabel("x")
    ax.set_ylabel("y")
    ax.set_zlabel("z")
    ax.legend()
    fig.savefig(os.path.join({out!r}, name + "-3d.png"))
    fig, ax = plt.subplots()
    ax.plot(rng.random(10), label="line")
    ax.set_title("own title", fontfamily="NoSuchFamily")
    ax.legend()
    fig.savefig(os.path.join({out!r}, name + "-2d.svg"))
    plt.close("all")
    for family in ("SimHei", "NoSuchFamily"):
        fonts.findfont(font_manager.FontProperties(family=family, size=size))
    logger.warning("another notice")

plt.pause = pause
with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter("always")
    frontdraw(np.random.default_rng(0).random((5, 2)), "A", interval=1e-3)
    frontdraw(np.random.default_rng(1).random((5, 3)), "B", gen=3, interval=1e-3)
    frontdraw(np.random.default_rng(2).random((5, 2)), interval=1e-3, xyzLabel=["x", "y"])
    plt.close("all")
    phase = "after"
    own_figures("after", 17.25)
    seen["filters"].append(len(logger.filters))
    for f in list(logger.filters):
        logger.removeFilter(f)
    phase = "again"
    frontdraw(np.random.default_rng(3).random((5, 2)), "C", interval=1e-3)
    plt.close("all")
    phase = "later"
    seen["filters"].append(len(logger.filters))
    own_figures("later", 19.5)
seen["warnings"] = [(w.category.__name__, str(w.message)) for w in caught if "font" in str(w.message)]
seen["family"] = plt.rcParams["font.family"]
print(json.dumps(seen))
"""

MISSING = (
    "Matplotlib finds no font of the family 'SimHei': frontdraw draws its texts in Matplotlib's fallback font. "
    'The setting font.family stays "SimHei" for later figures too, which are drawn in the same fallback font, '
    'without Matplotlib\'s notices that the family is not found; set matplotlib.rcParams["font.family"] to choose '
    "another family."
)


def font_run(present, out):
    proc = run_isolated(FONT_RUN.format(present=present, out=str(out)))
    assert proc.returncode == 0, proc.stderr
    assert "findfont" not in proc.stderr
    assert sorted(p.name for p in out.iterdir()) == ["after-2d.svg", "after-3d.png", "later-2d.svg", "later-3d.png"]
    return json.loads(proc.stdout)


def notices(messages, family):
    """Matplotlib's notices that `family` is not found, in both forms."""
    return [m for m in messages if m.startswith((f"findfont: Font family '{family}' not found.",
                                                 f"findfont: Font family ['{family}'] not found."))]


def forms(messages, family):
    return {"str" if m.startswith(f"findfont: Font family '{family}'") else "list" for m in notices(messages, family)}


def test_missing_font_is_noticed_once_per_process(tmp_path):
    seen = font_run(False, tmp_path)
    assert seen["warnings"] == [["UserWarning", MISSING]]
    assert seen["family"] == ["SimHei"]
    # from the warning on, the filter stays on the logger (three calls, then
    # the caller's figures); it drops SimHei's notice alone, during
    # frontdraw's calls and in the caller's own figures
    assert seen["filters"][:4] == [1, 1, 1, 1]
    for phase in ("during", "after"):
        assert notices(seen[phase], "SimHei") == []
    assert seen["during"].count("another notice") == 3
    assert forms(seen["during"], "NoSuchFamily") == {"list"}
    assert seen["after"].count("another notice") == 1
    assert forms(seen["after"], "NoSuchFamily") == {"str", "list"}
    # a caller who took the filter off has it back for the time of a call only
    assert seen["filters"][4:] == [1, 0]
    assert notices(seen["again"], "SimHei") == [] and seen["again"].count("another notice") == 1
    # ... and Matplotlib's notices of SimHei, both forms, in the figures after it
    assert forms(seen["later"], "SimHei") == {"str", "list"}


def test_present_font_is_used_without_notice(tmp_path):
    seen = font_run(True, tmp_path)
    assert seen["warnings"] == []
    assert notices(seen["during"] + seen["after"] + seen["again"] + seen["later"], "SimHei") == []
    assert seen["filters"] == [0, 0, 0, 0, 0, 0] and seen["during"].count("another notice") == 3
    assert forms(seen["after"], "NoSuchFamily") == {"str", "list"}


# A fresh interpreter without the family SimHei runs a first frontdraw call
# whose warnings the caller's filters turn into errors, then draws a figure
# of its own with texts (font.family is SimHei by then), then calls frontdraw
# again; it prints what the font manager's logger passed on, phase by phase.
FONT_ERROR_RUN = """
import json, logging, warnings
import matplotlib
import matplotlib.pyplot as plt
import numpy as np
from matplotlib import font_manager
from vemdar.core.frontdraw import frontdraw

fonts = font_manager.fontManager
fonts.ttflist = [f for f in fonts.ttflist if f.name != "SimHei"]
logger = logging.getLogger("matplotlib.font_manager")
seen = {{"first": [], "own": [], "again": []}}
phase = "first"

class Keep(logging.Handler):
    def emit(self, record):
        seen[phase].append(record.getMessage())

logger.addHandler(Keep())
{lookup}
with warnings.catch_warnings():
    warnings.simplefilter("error")
    try:
        frontdraw(np.random.default_rng(0).random((5, 2)), "A", interval=1e-3)
        seen["raised"] = None
    except Warning as e:
        seen["raised"] = [type(e).__name__, str(e)]
seen["family"] = plt.rcParams["font.family"]
seen["filters"] = len(logger.filters)
phase = "own"
fig, ax = plt.subplots()
ax.plot(np.arange(5.0), label="line")
ax.set_xlabel("x")
ax.set_title("own title")
ax.text(1, 1, "note", fontfamily="NoSuchFamily")
ax.legend()
fig.canvas.draw()
plt.close("all")
phase = "again"
with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter("always")
    frontdraw(np.random.default_rng(1).random((5, 2)), "B", interval=1e-3)
    plt.close("all")
seen["warnings"] = [str(w.message) for w in caught if "font" in str(w.message)]
print(json.dumps(seen))
"""


# Matplotlib's font look-up warns at its first call, the font check, as
# Matplotlib's own code may (its fontconfig pattern parser does in older
# releases under later pyparsing releases).
LOOKUP_WARNS = """
real_findfont = font_manager.FontManager.findfont

def findfont(self, *args, **kwargs):
    font_manager.FontManager.findfont = real_findfont
    warnings.warn("a notice of the look-up", matplotlib.MatplotlibDeprecationWarning)
    return real_findfont(self, *args, **kwargs)

font_manager.FontManager.findfont = findfont
"""


@pytest.mark.parametrize("lookup", ["quiet", "warns"])
def test_missing_font_filter_outlasts_a_warning_raised_as_error(lookup):
    """The lasting filter goes on before the check and the warning: a caller
    whose warning filters raise frontdraw's warning, or one that Matplotlib
    gives during the check, still has SimHei's notices dropped in its own
    figures."""
    proc = run_isolated(FONT_ERROR_RUN.format(lookup=LOOKUP_WARNS if lookup == "warns" else ""))
    assert proc.returncode == 0, proc.stderr
    assert "findfont" not in proc.stderr
    seen = json.loads(proc.stdout)
    assert seen["family"] == ["SimHei"] and seen["filters"] == 1
    assert notices(seen["first"] + seen["own"] + seen["again"], "SimHei") == []
    # the caller's own figure looked up its texts' font: other families' notices pass
    assert notices(seen["own"], "NoSuchFamily") != []
    if lookup == "quiet":
        # the check itself gives no warning, on every Matplotlib allowed
        assert seen["raised"] == ["UserWarning", MISSING]
        # the check ran once: the next call draws without warning again
        assert seen["warnings"] == []
    else:
        assert seen["raised"] == ["MatplotlibDeprecationWarning", "a notice of the look-up"]
        # the check had no answer: the next call asks again and warns
        assert seen["warnings"] == [MISSING]


def test_only_frontdraw_needs_matplotlib():
    proc = run_isolated(HIDE_MATPLOTLIB + textwrap.dedent("""
        import importlib, json, pkgutil, sys

        before = set(sys.modules)  # a .pth file of an older Matplotlib may add mpl_toolkits at startup
        import vemdar.build.build
        import vemdar.core

        names = [m.name for m in pkgutil.iter_modules(vemdar.core.__path__)]
        for name in names:
            if name != "frontdraw":
                importlib.import_module(f"vemdar.core.{name}")
        loaded = [m for m in set(sys.modules) - before if m.partition(".")[0] in ("matplotlib", "mpl_toolkits")]
        try:
            import vemdar.core.frontdraw
        except ImportError as e:
            refused = [type(e).__name__, str(e)]
        print(json.dumps({"names": names, "loaded": loaded, "refused": refused,
                          "kept": "vemdar.core.frontdraw" in sys.modules}))
    """))
    assert proc.returncode == 0, proc.stderr
    got = json.loads(proc.stdout)
    assert "frontdraw" in got["names"] and "tour" in got["names"] and got["loaded"] == []
    assert got["refused"] == [
        "ImportError",
        "frontdraw draws with Matplotlib, which comes with vemdar's optional extra 'plot': "
        "pip install \"vemdar[plot]\" (No module named 'matplotlib')",
    ]
    assert not got["kept"]
