// frontdraw: draws objective values with Matplotlib, as a static figure or
// as the frames of an animation, and can save the figure as an SVG file.
//
// Everything here drives Matplotlib through the interpreter; the module
// binds `np`, `matplotlib`, `plt` (matplotlib.pyplot) and `Axes3D` when it
// is imported, and every call looks them up among its attributes.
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

// The drawing case chosen by the number of objectives M.
enum class Case { None, One, Two, Three, Many };

Case caseOf(py::handle M) {
    if (equalsInt(M, 1)) return Case::One;
    if (equalsInt(M, 2)) return Case::Two;
    if (equalsInt(M, 3)) return Case::Three;
    if (truth(compare(M, py::int_(3), Py_GT))) return Case::Many;
    return Case::None;
}

// The markers of one, two or three objectives.
py::dict markerStyle(py::handle labels) {
    py::dict kw;
    kw["markersize"] = 3;
    kw["color"] = kColour;
    kw["label"] = labels;
    return kw;
}

py::object frontdraw(py::object ObjV, py::object Label, py::object saveFlag, py::object ax, py::object gen,
                     py::object interval, py::object /*title*/, py::object save_path, py::object xyzLabel,
                     py::object gridFlag) {
    if (saveFlag.is_none()) saveFlag = py::bool_(false);
    if (notEqual(saveFlag, py::bool_(false)) && !ax.is_none() && notEqual(ax, py::str("static"))) fail(kSaveFlag);
    if (gridFlag.is_none()) gridFlag = py::bool_(false);
    if (!PyBool_Check(gridFlag.ptr())) fail(kGridFlag);

    py::object np = moduleAttr(kModule, "np");
    py::object pyplot = moduleAttr(kModule, "plt");
    py::object rc = moduleAttr(kModule, "matplotlib").attr("rcParams");
    rc[py::str("font.family")] = py::str("SimHei");
    rc[py::str("axes.unicode_minus")] = py::bool_(false);

    const bool staticFlag = !ax.is_none() && equalsStr(ax, "static");
    const bool firstFlag = ax.is_none() || staticFlag;

    py::object labels = py::str("");
    if (Label.is_none() || equalsStr(Label, "")) {
        Label = py::str("");
    } else if (gen.is_none()) {
        labels = Label;
    } else {
        labels = py::str("The ") + Label + py::str(" in the ") + py::str(gen) + py::str(" generation");
    }

    py::object shape = ObjV.attr("shape");
    py::object M = shape[py::int_(1)];
    py::object N = shape[py::int_(0)];
    const Case drawing = caseOf(M);
    if (drawing != Case::None) {
        const bool three = drawing == Case::Three;
        const bool onAxis = drawing == Case::One || drawing == Case::Many;
        py::object xlabel, ylabel, zlabel;
        if (!xyzLabel.is_none()) {
            xlabel = xyzLabel[py::int_(0)];
            ylabel = xyzLabel[py::int_(1)];
            if (three) zlabel = xyzLabel[py::int_(2)];
        } else {
            xlabel = py::str(onAxis ? "Demension Number" : "F1");
            ylabel = py::str(onAxis ? "Function Value" : "F2");
            zlabel = py::str("F3");
        }

        if (firstFlag) {
            if (three) {
                py::object fig = pyplot.attr("figure")(py::arg("figsize") = py::make_tuple(7, 4.6));
                ax = fig.attr("add_subplot")(py::arg("projection") = "3d");
                ax.attr("view_init")(py::arg("elev") = 30, py::arg("azim") = 45);
            } else {
                ax = pyplot.attr("figure")().attr("gca")();
                pyplot.attr("ion")();
            }
        }
        if (three) pyplot.attr("ion")();
        ax.attr("cla")();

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
        // The abscissae of one and of many objectives are objective
        // numbers: whole-number ticks only (the single 1 for one objective).
        if (drawing == Case::One) {
            py::list one;
            one.append(1);
            ax.attr("set_xticks")(one);
        } else if (drawing == Case::Many) {
            ax.attr("xaxis").attr("set_major_locator")(
                py::module_::import("matplotlib.ticker").attr("MaxNLocator")(py::arg("integer") = true));
        }
        ax.attr("set_xlabel")(xlabel);
        ax.attr("set_ylabel")(ylabel);
        if (three) ax.attr("set_zlabel")(zlabel);
    }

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
    m.attr("matplotlib") = py::module_::import("matplotlib");
    m.attr("plt") = py::module_::import("matplotlib.pyplot");
    m.attr("Axes3D") = py::module_::import("mpl_toolkits.mplot3d").attr("Axes3D");  // registers the "3d" projection
    defFunction(m, "frontdraw", &frontdraw, kHelp, py::arg("ObjV"), py::arg("Label") = "",
                py::arg("saveFlag") = py::none(), py::arg("ax") = "static", py::arg("gen") = py::none(),
                py::arg("interval") = 0.01, py::arg("title") = "", py::arg("save_path") = "",
                py::arg("xyzLabel") = py::none(), py::arg("gridFlag") = false);
}
