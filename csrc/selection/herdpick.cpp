// herdpick: selection over several sub-populations at once, by name, with a
// population minimum for every sub-population that the joint selection
// missed.
#include <string>

#include "common/dispatch.hpp"
#include "common/help.hpp"
#include "common/module.hpp"
#include "selection/frame.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages, in check order (NSel: the share-or-count text of
// selection/frame.hpp).
const Err fail{"herdpick"};
constexpr const char* kFitnVs = "FitnVs must be a list. (输入参数FitnVs的类型必须为list。)";
constexpr const char* kMSel = "MSel must be bigger than 0. (输入参数MSel必须不小于0。)";
constexpr const char* kSeparate = "Separate must be True or False. (输入参数Separate必须是True或False。)";
constexpr const char* kSelf = "vemdar.core.herdpick";

// The population minimum of a sub-population of `size` rows: a count MSel
// (rounded up, at most the size) or a share of the size (rounded up).
py::int_ minimumOf(py::handle MSel, bool isCount, py::handle size) {
    if (!isCount) return pick::ceilInt(size * py::reinterpret_borrow<py::object>(MSel));
    py::int_ wanted = pick::ceilInt(MSel);
    return truth(compare(size, wanted, Py_LT)) ? py::int_(py::reinterpret_borrow<py::object>(size)) : wanted;
}

py::object herdpick(py::object SEL_F, py::object FitnVs, py::object NSel, py::object MSel, py::object Separate) {
    if (!PyList_Check(FitnVs.ptr())) fail(kFitnVs);
    py::tuple subs(FitnVs);  // the sub-populations as they stand at the call
    py::object fitnVAll = numpy().attr("vstack")(FitnVs);
    py::object nindAll = shapeAt(fitnVAll, 0);
    py::int_ count = pick::shareOrCountArg(NSel, nindAll, fail);
    py::object mSel = MSel.is_none() ? py::float_(0.1) : MSel;
    if (truth(compare(mSel, py::int_(0), Py_LE))) fail(kMSel);
    const bool isCount = truth(compare(mSel, py::int_(1), Py_GE));
    py::list mSels;
    for (py::handle sub : subs) mSels.append(minimumOf(mSel, isCount, shapeAt(sub, 0)));
    py::int_ least(numpy().attr("sum")(mSels));
    if (truth(compare(least, count, Py_GT))) count = least;
    if (!PyBool_Check(Separate.ptr())) fail(kSeparate);
    const bool separate = Separate.ptr() == Py_True;

    py::object fselect = dispatch::namedOperator(kSelf, SEL_F, pick::kOperators);
    py::object chooseIdxs = fselect(fitnVAll, count);
    py::object indices = numpy().attr("arange")(nindAll);
    py::list newChrIxs;
    size_t idx = 0;
    for (size_t i = 0; i < subs.size(); ++i) {
        const size_t popsize = toSize(shapeAt(subs[i], 0));
        // A sub-population without rows has no index to receive: it gets no
        // pick and no selection of its own.
        if (popsize == 0) {
            newChrIxs.append(py::list());
            continue;
        }
        const py::int_ first(idx), last(idx + popsize - 1);
        py::object inside = compare(chooseIdxs, first, Py_GE) & compare(chooseIdxs, last, Py_LE);
        py::object chooseIdx = chooseIdxs[numpy().attr("where")(inside)[py::int_(0)]];
        if (separate) chooseIdx = chooseIdx - first;
        if (py::len(chooseIdx) == 0) {
            chooseIdx = fselect(subs[i], mSels[i]);
            if (!separate) {
                py::object idxs = indices[py::slice(first, py::int_(idx + popsize), py::none())];
                chooseIdx = idxs[chooseIdx];
            }
        }
        newChrIxs.append(chooseIdx.attr("tolist")());
        idx += popsize;
    }
    return newChrIxs;
}

const std::string kHelp = help::text({R"(
herdpick : function - 多种群选择(Multi-population selection)，按名称调用低级选择函数（高级函数）

描述:
    本函数对多个子种群同时进行选择。它把各子种群的适应度列向量纵向拼接(vstack)成一列，
    以(拼接后的适应度, 总选择个数)两个位置参数调用名为SEL_F的低级选择函数，
    再把选中的下标按子种群拆分。若某个子种群一个个体也没有被选中，
    则单独对它调用选择函数，选出它的最少个体数；已有被选中个体的子种群保留所得的个体。
    没有个体(0行)的子种群得到空列表。因此结果中的下标总数可以多于总选择个数。

语法:
    NewChrIxs = herdpick(SEL_F, FitnVs)
    NewChrIxs = herdpick(SEL_F, FitnVs, NSel)
    NewChrIxs = herdpick(SEL_F, FitnVs, NSel, MSel)
    NewChrIxs = herdpick(SEL_F, FitnVs, NSel, MSel, Separate)

输入参数:
    SEL_F    : str   - 低级选择函数的名称，可以是"wheelpick"、"combpick"、"duelpick"、"tour"、
                       "keepbout"、"copypick"、"crownpick"、"permpick"、"shiftpick"或"blindpick"
                       (含义见help(selecting))。

    FitnVs   : list  - 各子种群适应度列向量(n行1列的Numpy ndarray)组成的列表。

    NSel     : int/float - (可选参数)全部子种群总共要选择的个体数或比例，缺省或为None时等于总个体数：
                       NSel ≥ 1时表示个数，向上取整；0 < NSel < 1时表示比例，
                       个数为总个体数 * NSel向上取整；NSel ≤ 0时报错。
                       总选择个数至少为各子种群最少个体数之和。

    MSel     : int/float - (可选参数)每个子种群最少要选择的个体数或比例，缺省或为None时为0.1：
                       MSel ≥ 1时表示个数，向上取整，且不超过子种群的个体数；
                       0 < MSel < 1时表示比例，个数为子种群个体数 * MSel向上取整；MSel ≤ 0时报错。

    Separate : bool  - (可选参数)缺省为True，此时各子种群的下标从0开始在子种群内部计数；
                       为False时下标按拼接后的整个种群计数。

输出参数:
    NewChrIxs : list - 由各子种群被选中个体的下标列表组成的列表，顺序与FitnVs相同，
                       每个下标列表保持选择函数结果中的顺序。
)"});

}  // namespace

PYBIND11_MODULE(herdpick, m) {
    dispatch::importOperators(m, pick::kOperators);
    defOperator(m, "herdpick", &herdpick, kHelp, py::arg("SEL_F"), py::arg("FitnVs"), py::arg("NSel") = py::none(),
                py::arg("MSel") = py::none(), py::arg("Separate") = true);
}
