// frontdraw: draws objective values with Matplotlib, as a static figure or
// as the frames of an animation, and can save the figure as an SVG file.
//
// Everything here drives Matplotlib through the interpreter; the module
// binds `np`, `matplotlib`, `plt` (matplotlib.pyplot) and `Axes3D` when it
// is imported, and every call looks them up among its attributes.
#include <string>
#include <utility>

#include "common/help.hpp"
#include "common/module.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"frontdraw"};
constexpr const char* kSaveFlag =
    "The saveFlag must be False when ax is not None. (当ax是非None和非static时，保存标记saveFlag必须是False。)";
constexpr const char* kGridFlag = "The gridFlag must be True or False. (当gridFlag不是None时，其值必须是True或False。)";

constexpr const char* kModule = "vemdar.core.frontdraw";
constexpr const char* kColour = "steelblue";  // of every marker and line

// The font family every call selects, for the Chinese texts of a figure.
constexpr const char* kFont = "SimHei";
constexpr const char* kFontLogger = "matplotlib.font_manager";
constexpr const char* kFontMissing =
    "Matplotlib finds no font of the family 'SimHei': frontdraw draws its texts in Matplotlib's fallback font. "
    "The setting font.family stays \"SimHei\" for later figures too, which are drawn in the same fallback font, "
    "without Matplotlib's notices that the family is not found; set matplotlib.rcParams[\"font.family\"] to choose "
    "another family.";
constexpr const char* kNoMatplotlib =
    "frontdraw draws with Matplotlib, which comes with vemdar's optional extra 'plot': pip install \"vemdar[plot]\"";

bool notEqual(py::handle a, py::handle b) { return truth(compare(a, b, Py_NE)); }

// a[:, k]
py::object column(py::handle a, long k) {
    py::object all = py::reinterpret_steal<py::object>(PySlice_New(nullptr, nullptr, nullptr));
    return a[py::make_tuple(all, k)];
}

// a[:, first:]
py::object columnsFrom(py::handle a, long first) {
    py::object all = py::reinterpret_steal<py::object>(PySlice_New(nullptr, nullptr, nullptr));
    return a[py::make_tuple(all, py::slice(py::int_(first), py::none(), py::none()))];
}

// ---------------------------------------------------------------- the font

// False for Matplotlib's notice that the family kFont is not found
// ("findfont: Font family 'SimHei' not found." and "findfont: Font family
// ['SimHei'] not found. Falling back to ..."); true for every other record.
bool keepsRecord(py::handle record) {
    py::object text = record.attr("msg");
    py::object args = record.attr("args");
    if (!PyUnicode_Check(text.ptr()) || !PyTuple_Check(args.ptr()) || PyTuple_GET_SIZE(args.ptr()) == 0) return true;
    py::str prefix("findfont: Font family ");
    if (PyUnicode_Tailmatch(text.ptr(), prefix.ptr(), 0, PY_SSIZE_T_MAX, -1) != 1) return true;
    PyObject* family = PyTuple_GET_ITEM(args.ptr(), 0);
    if (PyList_Check(family) && PyList_GET_SIZE(family) == 1) family = PyList_GET_ITEM(family, 0);
    return !(PyUnicode_Check(family) && PyUnicode_CompareWithASCIIString(family, kFont) == 0);
}

// The filter of keepsRecord on the font manager's logger: one object for
// the process, made once and never released, since it may stay on the
// logger until the interpreter ends.
py::handle noticeFilter() {
    PYBIND11_CONSTINIT static py::gil_safe_call_once_and_store<PyObject*> store;
    return store
        .call_once_and_store_result(
            [] { return py::cpp_function(&keepsRecord, py::name("frontdraw_font_filter")).release().ptr(); })
        .get_stored();
}

py::object fontLogger() { return py::module_::import("logging").attr("getLogger")(kFontLogger); }

// Whether Matplotlib finds a font of the family kFont, asked once per
// process (by the first call, or by the next where the check itself
// raised); the call that finds it missing warns once.
enum class FontState { Unknown, Found, Missing };
FontState fontState = FontState::Unknown;

bool fontMissing() {
    if (fontState != FontState::Unknown) return fontState == FontState::Missing;
    // font.family stays kFont after the call, so every text of the caller's
    // later figures would bring Matplotlib's notice again, dozens per
    // figure: once the warning has said it, the filter stays on the logger
    // for the rest of the process.  It goes on before the check, and only
    // the answer that the family is found takes it off: any other error of
    // the check (a warning of Matplotlib's own, which the caller's warning
    // filters may turn into an error) leaves it on, as the family may be
    // missing, and the next call asks again.  It is on before the warning
    // too, which the caller's warning filters may turn into an error.
    py::object logger = fontLogger();
    logger.attr("addFilter")(noticeFilter());
    py::module_ fonts = py::module_::import("matplotlib.font_manager");
    // The family as a list: a string alone would be read as a fontconfig
    // pattern, whose parser in older Matplotlib warns under later pyparsing.
    py::list family;
    family.append(kFont);
    try {
        fonts.attr("fontManager").attr("findfont")(fonts.attr("FontProperties")(py::arg("family") = family),
                                                   py::arg("fallback_to_default") = false);
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_ValueError)) throw;
        fontState = FontState::Missing;
    }
    if (fontState == FontState::Unknown) {
        logger.attr("removeFilter")(noticeFilter());
        fontState = FontState::Found;
        return false;
    }
    if (PyErr_WarnEx(PyExc_UserWarning, kFontMissing, 1) != 0) throw py::error_already_set();
    return true;
}

// While it lives, Matplotlib's records that kFont is not found are dropped
// (when `quiet`) also where the caller has taken the lasting filter off the
// font manager's logger: it puts the filter back for the call, and its end
// removes it again, also when the call fails.
class MissingFontNotice {
public:
    explicit MissingFontNotice(bool quiet) {
        if (!quiet) return;
        py::object logger = fontLogger();
        if (logger.attr("filters").contains(noticeFilter())) return;
        logger.attr("addFilter")(noticeFilter());
        logger_ = std::move(logger);
    }
    MissingFontNotice(const MissingFontNotice&) = delete;
    MissingFontNotice& operator=(const MissingFontNotice&) = delete;
    ~MissingFontNotice() {
        if (!logger_) return;
        try {
            logger_.attr("removeFilter")(noticeFilter());
        } catch (py::error_already_set& e) {
            e.discard_as_unraisable("frontdraw");
        }
    }

private:
    py::object logger_;  // set when the call put the filter on
};

// ---------------------------------------------------------------- the steps

// saveFlag and gridFlag, None read as False, checked in this order.
void checkFlags(py::object& saveFlag, py::handle ax, py::object& gridFlag) {
    if (saveFlag.is_none()) saveFlag = py::bool_(false);
    if (notEqual(saveFlag, py::bool_(false)) && !ax.is_none() && notEqual(ax, py::str("static"))) fail(kSaveFlag);
    if (gridFlag.is_none()) gridFlag = py::bool_(false);
    if (!PyBool_Check(gridFlag.ptr())) fail(kGridFlag);
}

// The legend text: Label, or "The <Label> in the <gen> generation"; "" for
// an empty or None Label, which becomes "" itself.
py::object legendText(py::object& Label, py::handle gen) {
    if (Label.is_none() || equalsStr(Label, "")) {
        Label = py::str("");
        return py::str("");
    }
    if (gen.is_none()) return Label;
    return py::str("The ") + Label + py::str(" in the ") + py::str(gen) + py::str(" generation");
}

// The drawing case chosen by the number of objectives M.
enum class Case { None, One, Two, Three, Many };

Case caseOf(py::handle M) {
    if (equalsInt(M, 1)) return Case::One;
    if (equalsInt(M, 2)) return Case::Two;
    if (equalsInt(M, 3)) return Case::Three;
    if (truth(compare(M, py::int_(3), Py_GT))) return Case::Many;
    return Case::None;
}

// The axis labels: entries of xyzLabel (z for three objectives only), or
// the defaults of the case.
struct AxisLabels {
    py::object x, y, z;
};

AxisLabels axisLabels(py::handle xyzLabel, Case drawing) {
    const bool three = drawing == Case::Three;
    if (!xyzLabel.is_none()) {
        AxisLabels labels{xyzLabel[py::int_(0)], xyzLabel[py::int_(1)], py::object()};
        if (three) labels.z = xyzLabel[py::int_(2)];
        return labels;
    }
    const bool onAxis = drawing == Case::One || drawing == Case::Many;
    return {py::str(onAxis ? "Demension Number" : "F1"), py::str(onAxis ? "Function Value" : "F2"), py::str("F3")};
}

// A new figure and its axes: 3-D, sized and turned, for three objectives;
// otherwise plain, in interactive mode.
py::object newAxes(py::handle pyplot, bool three) {
    if (!three) {
        py::object ax = pyplot.attr("figure")().attr("gca")();
        pyplot.attr("ion")();
        return ax;
    }
    py::object fig = pyplot.attr("figure")(py::arg("figsize") = py::make_tuple(7, 4.6));
    py::object ax = fig.attr("add_subplot")(py::arg("projection") = "3d");
    ax.attr("view_init")(py::arg("elev") = 30, py::arg("azim") = 45);
    return ax;
}

// The markers of one, two or three objectives.
py::dict markerStyle(py::handle labels) {
    py::dict kw;
    kw["markersize"] = 3;
    kw["color"] = kColour;
    kw["label"] = labels;
    return kw;
}

// The values of the case: markers for one to three objectives, one line per
// individual for more (nothing for one or more objectives without rows).
void plotValues(py::handle np, py::handle ax, py::handle ObjV, Case drawing, py::handle M, py::handle N,
                py::handle labels) {
    const bool rows = notEqual(N, py::int_(0));
    switch (drawing) {
        case Case::One:
            if (rows) ax.attr("plot")(np.attr("ones")(N), column(ObjV, 0), "o", **markerStyle(labels));
            break;
        case Case::Two:
            ax.attr("plot")(column(ObjV, 0), column(ObjV, 1), "o", **markerStyle(labels));
            break;
        case Case::Three:
            ax.attr("plot")(column(ObjV, 0), column(ObjV, 1), column(ObjV, 2), "o", **markerStyle(labels));
            break;
        case Case::Many:
            if (rows) {
                // One line per individual over the objective numbers
                // 1 .. M, all in the population's one colour: the
                // legend names the first line for all of them.
                py::object x = np.attr("tile")(np.attr("arange")(1, M + py::int_(1)), py::make_tuple(N, 1)).attr("T");
                py::object y = ObjV.attr("T");
                ax.attr("plot")(column(x, 0), column(y, 0), py::arg("color") = kColour, py::arg("label") = labels);
                ax.attr("plot")(columnsFrom(x, 1), columnsFrom(y, 1), py::arg("color") = kColour);
            }
            break;
        case Case::None:
            break;
    }
}

// The abscissae of one and of many objectives are objective numbers:
// whole-number ticks only (the single 1 for one objective).
void objectiveTicks(py::handle ax, Case drawing) {
    if (drawing == Case::One) {
        py::list one;
        one.append(1);
        ax.attr("set_xticks")(one);
    } else if (drawing == Case::Many) {
        ax.attr("xaxis").attr("set_major_locator")(
            py::module_::import("matplotlib.ticker").attr("MaxNLocator")(py::arg("integer") = true));
    }
}

// Draws the case on `ax` (on new axes when `firstFlag`) and returns the
// axes drawn on.
py::object drawCase(py::handle np, py::handle pyplot, py::object ax, bool firstFlag, py::handle ObjV, Case drawing,
                    py::handle M, py::handle N, py::handle labels, py::handle xyzLabel) {
    const bool three = drawing == Case::Three;
    const AxisLabels axis = axisLabels(xyzLabel, drawing);
    if (firstFlag) ax = newAxes(pyplot, three);
    if (three) pyplot.attr("ion")();
    ax.attr("cla")();
    plotValues(np, ax, ObjV, drawing, M, N, labels);
    objectiveTicks(ax, drawing);
    ax.attr("set_xlabel")(axis.x);
    ax.attr("set_ylabel")(axis.y);
    if (three) ax.attr("set_zlabel")(axis.z);
    return ax;
}

// Legend, grid, the saved file, then pyplot's pause, ioff (static only)
// and show.
void finish(py::handle pyplot, py::handle ax, py::handle labels, py::handle gridFlag, py::handle saveFlag,
            py::object Label, py::handle save_path, py::handle interval, bool staticFlag) {
    if (notEqual(labels, py::str(""))) ax.attr("legend")();
    ax.attr("grid")(gridFlag);
    if (truth(compare(saveFlag, py::bool_(true), Py_EQ))) {
        if (equalsStr(Label, "")) Label = py::str("result1");
        py::object fileName = save_path + Label + py::str(".svg");
        pyplot.attr("savefig")(fileName, py::arg("dpi") = 600, py::arg("bbox_inches") = "tight");
    }
    pyplot.attr("pause")(interval);
    if (staticFlag) pyplot.attr("ioff")();
    pyplot.attr("show")();
}

py::object frontdraw(py::object ObjV, py::object Label, py::object saveFlag, py::object ax, py::object gen,
                     py::object interval, py::object /*title*/, py::object save_path, py::object xyzLabel,
                     py::object gridFlag) {
    checkFlags(saveFlag, ax, gridFlag);

    py::object np = moduleAttr(kModule, "np");
    py::object pyplot = moduleAttr(kModule, "plt");
    py::object rc = moduleAttr(kModule, "matplotlib").attr("rcParams");
    rc[py::str("font.family")] = py::str(kFont);
    rc[py::str("axes.unicode_minus")] = py::bool_(false);
    const MissingFontNotice quiet(fontMissing());

    const bool staticFlag = !ax.is_none() && equalsStr(ax, "static");
    const bool firstFlag = ax.is_none() || staticFlag;
    py::object labels = legendText(Label, gen);

    py::object shape = ObjV.attr("shape");
    py::object M = shape[py::int_(1)];
    py::object N = shape[py::int_(0)];
    const Case drawing = caseOf(M);
    if (drawing != Case::None) ax = drawCase(np, pyplot, ax, firstFlag, ObjV, drawing, M, N, labels, xyzLabel);
    finish(pyplot, ax, labels, gridFlag, saveFlag, Label, save_path, interval, staticFlag);
    return ax;
}

const std::string kHelp = help::text({R"(
frontdraw : function - 多目标优化目标空间绘图函数

描述:
    本函数用于绘制多目标优化问题目标函数值的静态图或动态图。
    目标个数为2或3时，绘制目标空间中的点(如帕累托前沿的点)；
    目标个数为1或大于3时，绘制每个目标维度下的目标函数值。

语法:
)",
    help::callForms("newAx", "frontdraw", {"ObjV"},
                    {"Label", "saveFlag", "ax", "gen", "interval", "title", "save_path", "xyzLabel", "gridFlag"}),
    R"(
输入参数:
    ObjV      : array  - 目标函数值矩阵，每一行对应一个个体，每一列对应一个目标。

    Label     : string - (可选参数)图例的标签，同时是保存的文件的文件名，缺省时为空字符串。

    saveFlag  : bool   - (可选参数)是否把图保存为svg文件，缺省或为None时为False。
                         只有ax为None或'static'时才能保存。

    ax        : none   - (可选参数)缺省时为'static'，表示绘制静态图；为None时表示绘制动态图的第一帧；
                         传入上一次调用返回的newAx时，在其上清除并绘制动态图的下一帧。

    gen       : int    - (可选参数)当前的进化代数，Label非空时显示在图例中，缺省时为None。

    interval  : float  - (可选参数)每次绘图之后暂停的秒数，缺省时为0.01。

    title     : str    - (可选参数)保留的参数，其值不起作用。

    save_path : str    - (可选参数)保存的文件名的前缀(如目录'out/')，直接与文件名相接，缺省时为空字符串。
                         保存的文件名为save_path + Label + '.svg'，Label为空时用'result1'。

    xyzLabel  : list   - (可选参数)各坐标轴的标签：x轴、y轴以及(3个目标时的)z轴，缺省或为None时用默认标签；
                         元素不足时抛出IndexError。

    gridFlag  : bool   - (可选参数)是否显示网格，缺省或为None时为False。

输出参数:
    newAx     : axes   - 绘图所用的坐标轴，即更新后的ax。
)"});

}  // namespace

PYBIND11_MODULE(frontdraw, m) {
    m.attr("np") = numpy();
    try {
        m.attr("matplotlib") = py::module_::import("matplotlib");
        m.attr("plt") = py::module_::import("matplotlib.pyplot");
        m.attr("Axes3D") = py::module_::import("mpl_toolkits.mplot3d").attr("Axes3D");  // registers the "3d" projection
    } catch (py::error_already_set& e) {
        // Matplotlib is optional: the ImportError says which extra brings
        // it, and why the import failed.
        if (!e.matches(PyExc_ImportError)) throw;
        throw py::import_error(std::string(kNoMatplotlib) + " (" + py::str(e.value()).cast<std::string>() + ")");
    }
    defFunction(m, "frontdraw", &frontdraw, kHelp, py::arg("ObjV"), py::arg("Label") = "",
                py::arg("saveFlag") = py::none(), py::arg("ax") = "static", py::arg("gen") = py::none(),
                py::arg("interval") = 0.01, py::arg("title") = "", py::arg("save_path") = "",
                py::arg("xyzLabel") = py::none(), py::arg("gridFlag") = false);
}
