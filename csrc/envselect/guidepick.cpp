// guidepick: RVEA environmental selection: every occupied reference vector
// keeps one individual, the feasible one of least angle-penalised distance
// or, with none feasible, the one of least constraint violation.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/help.hpp"
#include "common/module.hpp"
#include "common/numeric.hpp"
#include "envselect/cosine.hpp"
#include "envselect/frame.hpp"
#include "envselect/help.hpp"
#include "envselect/matcore.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;
using namespace vemdar::envsel;

// Checked in this order: kParallelMessage, the maxormins text of
// envsel::workingObjV.
const Err fail{"guidepick"};
// Issued through the module's `warnings` when two reference vectors point
// the same way; the call goes on.
constexpr const char* kWarning =
    "Warning in guidepick: Some reference points are so close to the original point."
    "(部分参考点过于接近坐标原点，此时将受到浮点精度限制的影响。)";
// Arrays the routines index by reference vector or by individual.
constexpr const char* kNoRefPoint = "refPoint must hold at least one reference vector (one row)";
constexpr const char* kGammaLength = "Gamma must hold one angle per row of refPoint";
constexpr const char* kCVRows = "CV must hold one row per row of ObjV";

constexpr const char* kModule = "vemdar.core.guidepick";

// ------------------------------------------------------------ numeric part

// 1 - d, or a cosine computed from unit rows, can round just outside
// [-1, 1]; acos must see it inside (NaN stays NaN).
inline double clampCos(double x) { return x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x); }

// Whether two distinct reference vectors have a cosine of 1 or more (the
// diagonal of `c` is 0).
bool hasParallelPair(const double* c, size_t n) {
    for (size_t k = 0; k < n * n; ++k)
        if (c[k] >= 1.0) return true;
    return false;
}

// gamma[i]: acos of the largest cosine of row i of the n x n matrix c, a
// cosine of 1 or more counting as 0 (a vector parallel to vector i is not a
// neighbour of it).  The maximum starts from the row's first entry and a
// later entry replaces it only when strictly greater.
void calGamma(const double* c, size_t n, double* gamma) {
    for (size_t i = 0; i < n; ++i) {
        const double* row = c + i * n;
        double best = 0.0;
        for (size_t j = 0; j < n; ++j) {
            const double v = row[j] >= 1.0 ? 0.0 : row[j];
            if (j == 0 || v > best) best = v;
        }
        gamma[i] = std::acos(clampCos(best));
    }
}

// The choice of every occupied reference vector, in one pass over the
// individuals in row order: among its feasible members (constraint sum at
// most 1e-12) the one of least APD = (angle * factor[r] + 1) * norm, else
// among the infeasible ones the one of least sum.  The first member starts,
// and a later one replaces it only when the current value is greater, so the
// lowest row wins ties and NaN never takes over.
void cal_choose_flag(bool* flag, size_t nind, size_t nref, const size_t* partition, const double* norms,
                     const double* sums, const double* dist, const double* factor) {
    constexpr size_t kNone = SIZE_MAX;
    std::vector<size_t> feasible(nref, kNone), infeasible(nref, kNone);
    std::vector<double> apd(nref), violation(nref);
    for (size_t j = 0; j < nind; ++j) {
        const size_t r = partition[j];
        if (sums[j] <= 1e-12) {
            const double angle = std::acos(clampCos(1.0 - dist[j * nref + r]));
            const double v = (angle * factor[r] + 1.0) * norms[j];
            if (feasible[r] == kNone || apd[r] > v) {
                feasible[r] = j;
                apd[r] = v;
            }
        } else if (infeasible[r] == kNone || violation[r] > sums[j]) {
            infeasible[r] = j;
            violation[r] = sums[j];
        }
    }
    for (size_t r = 0; r < nref; ++r) {
        if (feasible[r] != kNone)
            flag[feasible[r]] = true;
        else if (infeasible[r] != kNone)
            flag[infeasible[r]] = true;
    }
}

// ------------------------------------------------------------- Python part

// Gamma of the reference vectors: the smallest angle of each to any other.
py::array computeGamma(py::handle ref, size_t nref, bool parallel) {
    py::object c = callModuleFunction(kModule, "cos_simularity_self_and_modify_the_eye_elements", ref,
                                      py::bool_(parallel));
    ReadBuf<double> cos = readMatrix<double>(c, nref, nref);
    if (hasParallelPair(cos.data, nref))
        moduleAttr(kModule, "warnings").attr("warn")(kWarning, py::handle(PyExc_RuntimeWarning));
    py::array gamma = numpy().attr("empty")(py::int_(nref), dtypeOf<double>());
    calGamma(cos.data, nref, out<double>(gamma));
    return gamma;
}

// Row sums of CV with its negative entries counted as 0, computed on the
// call's own copy (the caller's CV keeps its entries).  The sums must come
// out as one float64 value per individual.
ReadBuf<double> constraintSums(py::handle CV, size_t nind) {
    if (CV.is_none()) return readBuffer<double>(numpy().attr("zeros")(py::int_(nind), dtypeOf<double>()));
    py::object negative = compare(CV, py::int_(0), Py_LT);
    py::object work = numpy().attr("array")(CV);
    work[negative] = py::int_(0);
    py::object sums = work.attr("sum")(py::arg("axis") = 1);
    py::array typed = typedFloat64(sums, 1, false);
    if (static_cast<size_t>(typed.shape(0)) != nind) throw py::value_error(kCVRows);
    return readBuffer<double>(typed);
}

py::object _guidepick(const py::array& objv, py::handle ref, float pTheta, py::handle CV, py::handle Gamma,
                      bool parallel) {
    typedFloat64(objv, 2, true);
    typedFloat64(ref, 2, true);
    const size_t nind = static_cast<size_t>(objv.shape(0)), m = static_cast<size_t>(objv.shape(1));
    const size_t nref = static_cast<size_t>(py::reinterpret_borrow<py::array>(ref).shape(0));
    if (nref == 0) throw py::value_error(kNoRefPoint);
    if (!Gamma.is_none()) {
        typedFloat64(Gamma, 1, true);
        if (static_cast<size_t>(py::reinterpret_borrow<py::array>(Gamma).shape(0)) != nref)
            throw py::value_error(kGammaLength);
    }

    py::object gamma = Gamma.is_none() ? computeGamma(ref, nref, parallel) : py::reinterpret_borrow<py::object>(Gamma);
    ReadBuf<double> sums = constraintSums(CV, nind);
    py::array flag = numpy().attr("zeros")(py::int_(nind), dtypeOf<bool>());
    if (nind == 0) return py::make_tuple(flag, gamma);

    ReadBuf<double> x = readBuffer<double>(objv);
    std::vector<double> minima(m);
    m_min_axis0(x.data, nind, m, minima.data());
    py::array translated = empty2<double>(py::int_(nind), py::int_(m));
    m_sub_row(x.data, minima.data(), out<double>(translated), nind, m);

    py::object spans = callModuleFunction(kModule, "cos_spanmeter", translated, ref, py::bool_(parallel));
    ReadBuf<double> dist = readMatrix<double>(spans[py::int_(0)], nind, nref);
    ReadBuf<double> norms = readVector<double>(spans[py::int_(1)], nind);

    std::vector<size_t> partition(nind);
    for (size_t i = 0; i < nind; ++i) partition[i] = argminRow(dist.data + i * nref, nref);
    ReadBuf<double> g = readBuffer<double>(gamma);
    std::vector<double> factor(nref);
    m_num_1d_div(g.data, factor.data(), nref, static_cast<double>(pTheta));
    cal_choose_flag(out<bool>(flag), nind, nref, partition.data(), norms.data, sums.data, dist.data, factor.data());
    return py::make_tuple(flag, gamma);
}

py::object guidepick(py::object ObjV, py::object refPoint, py::object P_theta, py::object CV, py::object Gamma,
                     py::object maxormins, py::object Parallel) {
    const bool parallel = parallelArg(Parallel, fail);
    py::array objv = workingObjV(ObjV, maxormins, fail);
    // Always a new float64 array, in the layout of the given one.
    py::object ref = astype<double>(refPoint);
    requireArray(ref);
    // The penalty acts in single precision: 0.1 weighs as the float nearest 0.1.
    const float pTheta = num::toFloat32(floatOf(P_theta));
    return _guidepick(objv, ref, pTheta, CV, Gamma, parallel);
}

const std::string kHelp = vemdar::help::text({R"(
guidepick : function - 根据参考点引导的个体筛选(Reference points guide selection)

描述:
    本函数实现RVEA算法中基于参考向量引导的环境选择：先把各目标减去其在种群中的最小值，
    再把每个个体分配给与之夹角最小的参考向量；每个分得个体的参考向量保留一个个体：
    其可行个体中角度惩罚距离(APD)最小者，若无可行个体则取违反约束程度之和最小者。
    没有分得个体的参考向量不保留个体，因此被选中的个体数往往少于需要选择的个体数。

语法:
)",
    vemdar::help::callForms("chooseFlag, Gamma", "guidepick", {"ObjV", "refPoint", "P_theta"},
                            {"CV", "Gamma", "maxormins", "Parallel"}),
    // The form with every argument stands twice.
    vemdar::help::callForms("chooseFlag, Gamma", "guidepick",
                            {"ObjV", "refPoint", "P_theta", "CV", "Gamma", "maxormins", "Parallel"}, {}),
    R"(
输入参数:
    ObjV      : array - 待选择个体的目标函数值矩阵，每行对应一个个体，每列对应一个目标。

    refPoint  : array - 参考点矩阵，每行对应一个参考点(参考向量)，列数与ObjV相同，
                        至少有一行。

    P_theta   : float - 角度惩罚距离的惩罚参数，等于目标个数 * (当前进化代数 / 最大进化代数)
                        的alpha次方(alpha为文献中的参数)，按单精度浮点数参与计算。

    CV        : array - (可选参数)违反约束程度矩阵，每行对应一个个体，每列对应一个约束；
                        元素大于0表示违反约束。给定时函数按文献中的方法处理约束，
                        各行中小于0的元素按0计入违反约束程度之和，和不超过1e-12的个体为可行个体。
                        缺省或为None时表示所有个体都是可行解。

    Gamma     : array - (可选参数)文献中公式(10)的参数，即每个参考向量与其他参考向量的最小夹角
                        (一维Numpy ndarray，元素个数等于refPoint的行数)。缺省或为None时重新计算；
                        参考点调整之后应传入None，否则可传入上一次调用返回的Gamma以节省计算。

    maxormins : array - (可选参数)一维Numpy ndarray，元素个数等于目标个数，
                        1表示最小化该目标，-1表示最大化该目标。
)",
    envsel::help::kMaxorminsInt32,
    "\n",
    envsel::help::kParallel,
    "\n输出参数:\n",
    envsel::help::kChooseFlag,
    R"(
    Gamma      : array - 同输入参数中的Gamma；传入时返回的就是传入的对象。

参考文献:
    [1] Cheng R, Jin Y, Olhofer M, et al. A Reference Vector Guided Evolutionary Algorithm
        for Many-Objective Optimization[J]. IEEE Transactions on Evolutionary Computation,
        2016, 20(5): 773-791.
)"});

const std::string kSpanHelp = "\n    顺便返回a的norm，避免后面重复计算\n    ";

}  // namespace

PYBIND11_MODULE(guidepick, m) {
    m.attr("warnings") = py::module_::import("warnings");
    defFunction(m, "cos_spanmeter", &cos_spanmeter, kSpanHelp, py::arg("A"), py::arg("B"), py::arg("Parallel"));
    defFunction(m, "cos_simularity_self_and_modify_the_eye_elements",
                &cos_simularity_self_and_modify_the_eye_elements, "", py::arg("A"), py::arg("Parallel"));
    defOperator(m, "guidepick", &guidepick, kHelp, py::arg("ObjV"), py::arg("refPoint"), py::arg("P_theta"),
                py::arg("CV") = py::none(), py::arg("Gamma") = py::none(), py::arg("maxormins") = py::none(),
                py::arg("Parallel") = false);
}
