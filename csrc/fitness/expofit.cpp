// expofit: power fitness scaling of a single-objective column.
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"
#include "common/objprep.hpp"
#include "fitness/frame.hpp"
#include "fitness/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"expofit"};
// Checked in this order: kObjV, obj::msg::kMaxormins, the module's own,
// obj::msg::kCVndim, obj::msg::kCVrows.
constexpr const char* kObjV = "ObjV must be an n*1 array.  (目标函数矩阵ObjV必须是n行1列的Numpy ndarray类型矩阵。)";
constexpr const char* kKType = "k must be a sclar. (传入本函数的参数k必须为一个标量。)";
constexpr const char* kKRange = "The k must be more than 0. (传入本函数的参数k必须大于0。)";

// The whole computation is NumPy arithmetic on the call's own column.
py::object expofit(py::object ObjV, py::object CV, py::object maxormins, py::object k) {
    if (!fit::isColumn(ObjV)) fail(kObjV);
    // The copy is skipped where it would be ObjV itself, byte for byte and in
    // the same layout, and nothing writes it: a plain C-contiguous float64
    // column without maxormins or CV.
    const bool readOnly = maxormins.is_none() && CV.is_none() && isPlainArray(ObjV) && isExact<double>(ObjV);
    py::object work = readOnly ? ObjV : py::object(obj::float64Copy(ObjV));
    const py::object nindObj = shapeAt(work, 0);
    if (!maxormins.is_none()) {
        if (!obj::isVector(maxormins, py::int_(1))) fail(obj::msg::kMaxormins);
        work = maxormins * work;
    }
    const double power = fit::scalarArg(k, 1.0, fail, kKType);
    if (power <= 0) fail(kKRange);
    if (!CV.is_none()) {
        obj::checkCV(CV, nindObj, fail, obj::msg::kCVndim, obj::msg::kCVrows);
        // With maxormins, work is NumPy's product, which may be any array
        // (the caller's ObjV included) and is punished in a copy; without it,
        // work is the call's own float64 copy of ObjV.
        work = maxormins.is_none() ? obj::punishInPlace(py::reinterpret_borrow<py::array>(work), CV)
                                   : obj::punish(work, CV);
    }
    if (fit::isFlatColumn(work)) return onesColumn(nindObj);
    work = work - fit::reduce("max", "maximum", work, py::none());
    work = work / -fit::reduce("min", "minimum", work, py::none());
    return numpy().attr("power")(-work, py::float_(power));
}

const std::string kHelp = help::text({R"(
expofit : function - 幂函数适应度缩放(Power-law fitness scaling)

描述:
    本函数对单目标的目标函数值列向量进行幂函数适应度缩放，计算种群个体的适应度。
)", fit::help::kPrepared, R"(    然后把目标值线性映射到[0, 1]区间(最好的个体为1，最差的个体为0)，再求其k次幂。
    k小于1时缩小优秀个体之间的适应度差距，有利于保持种群多样性；k大于1时扩大其差距，
    有利于优秀个体。各元素全部相等时，所有个体的适应度均为1。适应度越大表示个体越好。

语法:
    FitnV = expofit(ObjV)
    FitnV = expofit(ObjV, CV)
    FitnV = expofit(ObjV, CV, maxormins)
    FitnV = expofit(ObjV, CV, maxormins, k)

输入参数:
)", fit::help::kObjVColumn, "\n", fit::help::kCV, "\n", fit::help::kMaxorminsOne, R"(
    k          : float - (可选参数)幂指数(exponent)，必须大于0。缺省或为None时为1.0。

输出参数:
    FitnV      : array - 种群个体的适应度列向量，n行1列，元素在[0, 1]之间。

算法描述:
    设max和min分别为处理后目标值的最大值和最小值，则个体的适应度为
        FitnV = ((max - ObjV) / (max - min)) ^ k
)"});

}  // namespace

PYBIND11_MODULE(expofit, m) {
    defOperator(m, "expofit", &expofit, kHelp, py::arg("ObjV"), py::arg("CV") = py::none(),
                py::arg("maxormins") = py::none(), py::arg("k") = 1);
}
