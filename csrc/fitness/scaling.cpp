// scaling: linear fitness scaling of a single-objective column.
#include <cstddef>
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"
#include "common/objprep.hpp"
#include "fitness/frame.hpp"
#include "fitness/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"scaling"};
// Checked in this order: kObjV, obj::msg::kMaxormins, the module's own,
// obj::msg::kCVndim, obj::msg::kCVrows.
constexpr const char* kObjV =
    "ObjV must be a n*1 Numpy ndarray. (种群的目标函数值矩阵必须是n行1列的Numpy ndarray类型矩阵。)";
constexpr const char* kSmulType = "Smul must be a sclar. (传入本函数的参数Smul必须为一个标量。)";
constexpr const char* kSmulRange = "Smul must be or more than 2. (传入本函数的参数Smul必须不小于2。)";

// ------------------------------------------------------------ numeric part

// dst[i] = src[i] * x: the sign adjustment of a column by its one maxormins
// entry, taken as a float64.
void m_mul_scalar(const double* src, double* dst, size_t n, double x) {
    for (size_t i = 0; i < n; ++i) dst[i] = src[i] * x;
}

// Distances below the largest value, mapped by a*F + b so that the average
// stays and the best gets smul times the average; where that would push the
// worst below zero (or a NaN spoils the test), the distances themselves.
void _scaling(const double* objv, size_t nind, double* fitnv, double smul) {
    double max = objv[0];
    for (size_t i = 1; i < nind; ++i)
        if (objv[i] > max) max = objv[i];
    double sum = 0.0, fmax = 0.0, fmin = 0.0;
    for (size_t i = 0; i < nind; ++i) {
        const double f = max - objv[i];
        fitnv[i] = f;
        if (i == 0) {
            sum = fmax = fmin = f;
            continue;
        }
        sum += f;
        if (f > fmax) fmax = f;
        if (f < fmin) fmin = f;
    }
    const double favg = sum / static_cast<double>(nind);
    const double threshold = (smul * favg - fmax) / (smul - 1.0);
    double a, b;
    if (fmin >= threshold) {
        a = (favg * (smul - 1.0)) / (fmax - favg);
        b = (favg * (fmax - smul * favg)) / (fmax - favg);
    } else {
        a = favg / (favg - fmin);
        b = -(fmin * a);
    }
    for (size_t i = 0; i < nind; ++i) fitnv[i] = fitnv[i] * a + b;
}

// ------------------------------------------------------------- Python part

py::object scaling(py::object ObjV, py::object CV, py::object maxormins, py::object Smul) {
    if (!fit::isColumn(ObjV)) fail(kObjV);
    auto objv = readBuffer<double>(ObjV);
    const py::int_ nindObj(objv.keep.shape(0));
    const size_t nind = objv.size;

    py::object work;
    if (!maxormins.is_none()) {
        if (!obj::isVector(maxormins, py::int_(1))) fail(obj::msg::kMaxormins);
        const double x = py::float_(py::object(maxormins[py::int_(0)])).cast<double>();
        py::array scaled = empty2<double>(nindObj, py::int_(1));
        m_mul_scalar(objv.data, out<double>(scaled), nind, x);
        work = scaled;
    }
    const double smul = fit::scalarArg(Smul, 2.0, fail, kSmulType);
    if (smul < 2.0) fail(kSmulRange);
    if (!CV.is_none()) {
        obj::checkCV(CV, nindObj, fail, obj::msg::kCVndim, obj::msg::kCVrows);
        // Both the scaled column and the copy are the call's own.
        work = obj::punishInPlace(work ? py::reinterpret_borrow<py::array>(work) : obj::float64Copy(objv.keep), CV);
    }
    auto prepared = work ? readBuffer<double>(work) : objv;

    if (fit::isFlatColumn(prepared.keep)) return onesColumn(nindObj);
    py::array fitnv = empty2<double>(nindObj, py::int_(1));
    _scaling(prepared.data, nind, out<double>(fitnv), smul);
    return fitnv;
}

const std::string kHelp = help::text({R"(
scaling : function - 线性适应度缩放(Linear fitness scaling)

描述:
    本函数对单目标的目标函数值列向量进行线性适应度缩放，计算种群个体的适应度。
)", fit::help::kPrepared, R"(    各元素全部相等时，所有个体的适应度均为1。适应度越大表示个体越好。

语法:
    FitnV = scaling(ObjV)
    FitnV = scaling(ObjV, CV)
    FitnV = scaling(ObjV, CV, maxormins)
    FitnV = scaling(ObjV, CV, maxormins, Smul)

输入参数:
)", fit::help::kObjVColumn, "\n", fit::help::kCV, "\n", fit::help::kMaxorminsOne, R"(
    Smul       : float - (可选参数)缩放倍数(scaling multiple)，即最大适应度与平均适应度之比，
                         必须不小于2。缺省或为None时为2.0。

输出参数:
    FitnV      : array - 种群个体的适应度列向量，n行1列。

算法描述:
    设max为处理后目标值的最大值，先计算F = max - ObjV，其平均值为Favg，最大值为Fmax，
    最小值为Fmin。然后用线性函数a * F + b进行缩放：
    若Fmin >= (Smul * Favg - Fmax) / (Smul - 1)，则
        a = Favg * (Smul - 1) / (Fmax - Favg)，
        b = Favg * (Fmax - Smul * Favg) / (Fmax - Favg)，
    此时适应度的平均值仍为Favg，最大适应度为Smul * Favg，且没有负的适应度；
    否则 a = Favg / (Favg - Fmin)，b = -Fmin * a，即适应度等于F本身。

参考文献:
    [1] Goldberg D E. Genetic Algorithms in Search, Optimization and Machine Learning[M].
        Addison-Wesley, 1989.
)"});

}  // namespace

PYBIND11_MODULE(scaling, m) {
    defOperator(m, "scaling", &scaling, kHelp, py::arg("ObjV"), py::arg("CV") = py::none(),
                py::arg("maxormins") = py::none(), py::arg("Smul") = 2.0);
}
