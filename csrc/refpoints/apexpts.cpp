// apexpts: the ideal point of an objective matrix, optionally merged with
// the ideal point of earlier generations.
#include <cstddef>

#include "common/help.hpp"
#include "common/module.hpp"
#include "common/objprep.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"apexpts"};
constexpr const char* kReverse = "reverse must be None, True or False. (传入参数reverse必须是None,True或者False。)";
constexpr const char* kObjV = "ObjV must be a Numpy ndarray. (ObjV必须是numpy的array类型矩阵。)";
// then obj::msg::kMaxormins and obj::msg::kCVrows (CV's dimensions and rows)
constexpr const char* kOldNdim =
    "old_idealPoint must be a 1-D Numpy ndarray. (输入参数old_idealPoint必须是一个Numpy ndarray类型的一维数组。)";
constexpr const char* kOldLength =
    "old_idealPoint and ObjV disagree. (输入参数old_idealPoint和ObjV不匹配，其元素个数不能少于目标个数。)";

// The merge of the population's point p with the old point q, entry by
// entry: the old value wins ties, and gives way to the population's value
// whenever a NaN is involved.
void _apexpts(const double* p, size_t m, const double* q, double* ideal) {
    // With p = (2, 5) and q = (3, 5): 3 <= 2 fails, so entry 0 takes the new 2, and 5 <= 5 holds,
    // so entry 1 keeps the old 5.
    for (size_t i = 0; i < m; ++i) ideal[i] = q[i] <= p[i] ? q[i] : p[i];
}

// The mirror of _apexpts that keeps the larger value: the old value wins ties (p <= q picks q),
// and a NaN on either side makes the comparison false, so the population's value is taken.
void _apexpts_reverse(const double* p, size_t m, const double* q, double* ideal) {
    for (size_t i = 0; i < m; ++i) ideal[i] = p[i] <= q[i] ? q[i] : p[i];
}

py::object apexpts(py::object ObjV, py::object CV, py::object maxormins, py::object old_idealPoint,
                   py::object reverse) {
    const bool rev = parallelArg(reverse, fail, kReverse);
    if (!obj::isMatrix(ObjV)) fail(kObjV);
    py::array objv = exact<double>(ObjV);
    const py::int_ nind(objv.shape(0)), m(objv.shape(1));

    // The extremes are taken of `work`, not of `objv`, so the returned point lies in the objective
    // space after maxormins and CV have been applied.
    py::object work = obj::adjusted(objv, maxormins, CV, nind, m, fail);

    const char* extreme = rev ? "max" : "min";
    // Without an old point the result is just the column-wise min (or max when reversed) of the
    // adjusted matrix, with no length check on anything else.
    if (old_idealPoint.is_none()) return numpy().attr(extreme)(work, py::arg("axis") = 0);

    if (!isArray(old_idealPoint) || py::reinterpret_borrow<py::array>(old_idealPoint).ndim() != 1)
        fail(kOldNdim);
    const size_t cols = static_cast<size_t>(objv.shape(1));
    // The old point may be longer than the number of objectives; only its first M entries are
    // merged, and the result has exactly M entries.
    if (static_cast<size_t>(py::reinterpret_borrow<py::array>(old_idealPoint).shape(0)) < cols) fail(kOldLength);
    py::array ideal = numpy().attr("empty")(m, dtypeOf<double>());

    // One row is its own column extremes: no reduction.
    auto rowsOf = readBuffer<double>(work);
    // `zm` holds the population's ideal point, one value per column, which the merge compares
    // entry by entry with the old point.
    auto zm = objv.shape(0) == 1 ? rowsOf : readBuffer<double>(numpy().attr(extreme)(work, py::arg("axis") = 0));
    auto old = readBuffer<double>(old_idealPoint);
    // Each buffer must hold at least `cols` values, since the merge reads that many entries from
    // both.
    if (zm.size < cols || old.size < cols) throw py::value_error("old_idealPoint and ObjV disagree");
    (rev ? _apexpts_reverse : _apexpts)(zm.data, cols, old.data, out<double>(ideal));
    return ideal;
}

const std::string kHelp = help::text({R"(
apexpts : function - 生成多目标函数值空间中的理想点(apexpts)

描述:
    本函数生成多目标函数值空间中的理想点：对每个目标取所有个体中的最优值。
    若传入旧的理想点old_idealPoint，则用本代种群的理想点对其逐元素更新，并返回新的理想点。
    若传入maxormins，则理想点是ObjV经maxormins统一为最小化之后的理想点，
    此时目标函数值越小越好；若传入CV，则不可行个体先受惩罚(各目标值被置为
    该目标的最大值加上其违反约束程度之和)。reverse为True时约定变为越大越好，
    即取各列最大值，并逐元素取较大者。
    返回的理想点位于经maxormins和CV处理之后的目标空间中。

语法:
)",
    help::callForms("idealPoint", "apexpts", {"ObjV"}, {"CV", "maxormins", "old_idealPoint", "reverse"}),
    R"(
输入参数:
    ObjV           : array - 目标函数值矩阵，每一行对应一个个体，每一列对应一个目标。

    CV             : array - (可选参数)违反约束程度矩阵，每一行对应一个个体，每一列对应一个约束；
                             元素大于0表示违反约束。缺省或为None时表示所有个体都是可行解。

    maxormins      : array - (可选参数)一维Numpy ndarray，元素个数等于目标个数，
                             1表示最小化该目标，-1表示最大化该目标。缺省或为None时全为1。

    old_idealPoint : array - (可选参数)旧的理想点坐标组成的一维Numpy ndarray，
                             其前M个元素(M为目标个数)参与更新。
                             缺省或为None时只返回本代种群的理想点。

    reverse        : bool  - (可选参数)为True时把越小越好的约定反转为越大越好。
                             缺省或为None时为False。

输出参数:
    idealPoint     : array - 理想点坐标组成的一维Numpy ndarray。

参考文献:
    [1] MOEA/D: A Multiobjective Evolutionary Algorithm Based on Decomposition[J].
        IEEE Transactions on Evolutionary Computation, 2007, 11(6): 712-731.
)"});

}  // namespace

PYBIND11_MODULE(apexpts, m) {
    defOperator(m, "apexpts", &apexpts, kHelp, py::arg("ObjV"), py::arg("CV") = py::none(),
                py::arg("maxormins") = py::none(), py::arg("old_idealPoint") = py::none(),
                py::arg("reverse") = false);
}
