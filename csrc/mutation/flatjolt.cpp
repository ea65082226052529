// flatjolt: uniform mutation of real-integer populations.
#include <cmath>

#include "common/crand.hpp"
#include "common/help.hpp"
#include "common/module.hpp"
#include "mutation/fixtype.hpp"
#include "mutation/help.hpp"
#include "mutation/realframe.hpp"
#include "mutation/realhelp.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;
using namespace vemdar::mutation;

// Messages, in check order: real::msg::kEncoding, kParallelMessage,
// real::msg::kFixType, kFieldArray, kFieldRows, kFieldColumns, the Pm
// messages (real::kPmMessages), kMiddle, then Alpha's.
const Err fail{"flatjolt"};
// Local messages used in place of real::msg::kFieldRows and kFieldColumns in the FieldDR shape
// check; the earlier array check still uses real::msg::kFieldArray.
constexpr const char* kFieldRows = "FieldDR must be a matrix with 3 rows. (区域描述器FieldDR必须有3行。)";
constexpr const char* kFieldColumns =
    "FieldDR and OldChrom disagree. (区域描述器FieldDR的列数必须等于旧种群的列数。)";
constexpr const char* kMiddle = "Middle must be None, True or False. (传入参数Middle必须是None,True或者False。)";
// Alpha's three messages, in the order real::spreadKind is handed them: a negative scalar, a value
// of no accepted kind, and an array with a negative element.
const real::SpreadMessages kAlpha{
    "Alpha must not be smaller than 0 when it is a scalar. (当输入参数Alpha是个标量时，它必须不小于0。)",
    "Alpha illegal. (输入参数Alpha不合法，详见flatjolt帮助文档。)",
    "All elements of Alpha must not be smaller than 0 when it is a array. "
    "(当输入参数Alpha是个Numpy ndarray一维数组时，它的所有元素必须不小于0。)",
};

// The shared loop of the three routines (real::mutateGenes): a mutating
// gene takes the uniform value c - a + 2a * u of one more draw, with the
// half-width a = alpha(j, x) (the draw is taken even when a is 0).
template <class Alpha>
void mutateRows(const double* chrom, size_t nind, size_t lind, double* lbs, double* ubs, const int32_t* varTypes,
                double* newChrom, const double* pm, int32_t middle, int32_t fixType, int32_t seed, bool perRow,
                Alpha&& alpha) {
    // Each mutating gene takes c - a + 2a * u, with c the old value or the column's midpoint
    // (middle == 1). For example c = 3 and a = 0.5 gives a value in [2.5, 3.5), which the FixType
    // repair then handles.
    real::mutateGenes(chrom, nind, lind, lbs, ubs, varTypes, newChrom, pm, middle == 1, fixType, seed, perRow, [] {},
                      [&](crand::Stream& draws, size_t j, double x, double c) {
                          const double a = alpha(j, x);
                          return draws.uniform(c - a, 2.0 * a);
                      });
}

// Alpha a bool: True is the old value's distance to its nearer bound,
// False half the column's width (both on the widened bounds).
void _flatjolt_bool(const double* chrom, size_t nind, size_t lind, double* lbs, double* ubs, const int32_t* varTypes,
                    double* newChrom, const double* pm, int32_t alphaFlag, int32_t middle, int32_t fixType,
                    int32_t seed, bool perRow) {
    mutateRows(chrom, nind, lind, lbs, ubs, varTypes, newChrom, pm, middle, fixType, seed, perRow,
               [&](size_t j, double x) {
                   // True: the distance to the nearer bound, e.g. lb 0, ub 10, x 3 gives a = 3 and
                   // a value in [0, 6). A gene sitting on a bound gets a = 0 and keeps its value,
                   // yet still uses a draw. False: half the width, here 5.
                   return alphaFlag == 1 ? std::fmin(std::fabs(ubs[j] - x), std::fabs(x - lbs[j]))
                                         : (ubs[j] - lbs[j]) * 0.5;
               });
}

// Alpha a number (already rounded to single precision): a discrete column
// adds 0.5.
void _flatjolt_scalar(const double* chrom, size_t nind, size_t lind, double* lbs, double* ubs,
                      const int32_t* varTypes, double alpha, double* newChrom, const double* pm, int32_t middle,
                      int32_t fixType, int32_t seed, bool perRow) {
    // A discrete column (varTypes 1) widens the half-width by 0.5; for example Alpha 1 becomes 1.5
    // there and stays 1 in a continuous column.
    mutateRows(chrom, nind, lind, lbs, ubs, varTypes, newChrom, pm, middle, fixType, seed, perRow,
               [&](size_t j, double) { return varTypes[j] == 1 ? 0.5 + alpha : alpha; });
}

// Alpha a vector: its entries of discrete columns are raised by 0.5 in
// place.
void _flatjolt_array(const double* chrom, size_t nind, size_t lind, double* lbs, double* ubs,
                     const int32_t* varTypes, double* newChrom, const double* pm, double* alpha, int32_t middle,
                     int32_t fixType, int32_t seed, bool perRow) {
    // The 0.5 is added once, before any row, so every row of a discrete column sees the same
    // raised half-width.
    for (size_t j = 0; j < lind; ++j)
        if (varTypes[j] == 1) alpha[j] += 0.5;
    mutateRows(chrom, nind, lind, lbs, ubs, varTypes, newChrom, pm, middle, fixType, seed, perRow,
               [&](size_t j, double) { return alpha[j]; });
}

// Checks run in the order listed with the messages above, so when several arguments are bad, the
// first failing check decides the error shown.
py::object flatjolt(py::object Encoding, py::object OldChrom, py::object FieldDR, py::object Pm, py::object Alpha,
                    py::object Middle, py::object FixType, py::object Parallel) {
    real::checkEncoding(Encoding, fail);
    const bool parallel = parallelArg(Parallel, fail);
    const int32_t fixType = real::fixTypeArg(FixType, fail);
    if (!isArray(FieldDR)) fail(real::msg::kFieldArray);
    // OldChrom's sizes are narrowed to int32 before the FieldDR check compares its column count
    // with lind.
    auto [nindObj, lindObj] = shape2(OldChrom);
    const int32_t nind = toInt32(nindObj), lind = toInt32(lindObj);
    real::checkFieldShape(FieldDR, lind, fail, kFieldRows, kFieldColumns);
    const size_t n = static_cast<size_t>(nind), l = static_cast<size_t>(lind);
    const ReadBuf<double> pm = real::pmRow(Pm, l, fail);
    // Middle goes through the same parser as Parallel, with its own message, so it accepts the
    // same None, True and False values.
    const bool middle = parallelArg(Middle, fail, kMiddle);
    // None becomes False, so it is classified as a flag and gives the half-column-width radius.
    if (Alpha.is_none()) Alpha = py::bool_(false);
    const real::Spread kind = real::spreadKind(Alpha, l, kAlpha, fail);
    // The numeric value is read only for a scalar Alpha; for the other kinds 0.0 is kept and never
    // used.
    const double alphaValue = kind == real::Spread::Number ? real::asDouble(Alpha) : 0.0;
    // mutateCall hands the lambda the population data, the output buffer, the bounds read from
    // FieldDR and a seed; its return value is the operator's result.
    return real::mutateCall(
        OldChrom, FieldDR, nind, lind, [&](const double* chrom, double* out, real::Bounds& b, int32_t seed) {
            switch (kind) {
                case real::Spread::Flag:
                    // Identity with Python's True singleton yields the alphaFlag 1; anything else
                    // classified as a flag yields 0.
                    _flatjolt_bool(chrom, n, l, b.lbs.data, b.ubs.data, b.varTypes.data, out, pm.data,
                                   Alpha.ptr() == Py_True, middle, fixType, seed, parallel);
                    break;
                case real::Spread::Number:
                    // The half-width is used at single precision (0.1 acts as 0.10000000149011612).
                    _flatjolt_scalar(chrom, n, l, b.lbs.data, b.ubs.data, b.varTypes.data,
                                     static_cast<double>(num::toFloat32(alphaValue)), out, pm.data, middle, fixType,
                                     seed, parallel);
                    break;
                case real::Spread::Array: {
                    // The array is read into a row of l doubles, which _flatjolt_array then raises
                    // in place for discrete columns.
                    Buf<double> alpha = real::ownedRow(Alpha, l);
                    _flatjolt_array(chrom, n, l, b.lbs.data, b.ubs.data, b.varTypes.data, out, pm.data, alpha.data,
                                    middle, fixType, seed, parallel);
                    break;
                }
            }
        });
}

// The help text is built from the shared sections plus the Alpha description specific to this
// operator.
const std::string kHelp = help::sections(
    {R"(
flatjolt : function - 均匀变异算子(Uniform mutation)

描述:
    本函数对实整数编码(Encoding为'RI')种群染色体矩阵的每个决策变量按变异概率进行均匀变异，
    返回新的种群染色体矩阵。变异后的值服从[中心点 - Alpha, 中心点 + Alpha)上的均匀分布，
    Alpha为变异的半径。中心点由Middle决定：Middle为False时是变量变异前的值，为True时是该
    变量取值范围的中点(离散型变量取扩展后的范围)。
)",
     real::help::kMutatesAsReal, real::help::kRepair, real::help::kBoundsNote},
    help::callForms("NewChrom", "flatjolt", {"Encoding", "OldChrom", "FieldDR"},
                    {"Pm", "Alpha", "Middle", "FixType", "Parallel"}),
    {real::help::kEncoding, real::help::kOldChrom, real::help::kFieldDR, real::help::kPm,
     R"(    Alpha    : int / float / array / bool - (可选参数)变异的半径：
                       为int或float时(不小于0，按单精度浮点数使用)对所有变量适用，
                       离散型变量另加0.5；
                       为一维数组时(长度等于染色体长度，元素均不小于0)每个元素对应一个变量，
                       离散型变量另加0.5；
                       为True时半径为min(ub - x, x - lb)，x为变异前的值，此时处于边界上的
                       变量不会发生改变；
                       为False时半径为0.5 * (ub - lb)。
                       缺省或为None时默认为False。
)",
     real::help::kMiddle,
     real::help::kFixType, real::help::kParallel},
    {real::help::kNewChrom},
    {mutation::refs::kMichalewicz});

}  // namespace

// Registers the operator with its defaults: Pm None, Alpha False (the same radius as None), Middle
// False, FixType 1 and Parallel False.
PYBIND11_MODULE(flatjolt, m) {
    defOperator(m, "flatjolt", &flatjolt, kHelp, py::arg("Encoding"), py::arg("OldChrom"), py::arg("FieldDR"),
                py::arg("Pm") = py::none(), py::arg("Alpha") = false, py::arg("Middle") = false,
                py::arg("FixType") = 1, py::arg("Parallel") = false);
}
