// flipjolt: bit-flip mutation of binary/Gray populations.
#include "common/crand.hpp"
#include "common/help.hpp"
#include "common/module.hpp"
#include "mutation/checkp.hpp"
#include "mutation/permframe.hpp"
#include "mutation/permhelp.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// The raiser that every failed check below calls with its message text.
const Err fail{"flipjolt"};
constexpr const char* kEncoding = "Encoding must be BG. (染色体编码必须是二进制/格雷编码。)";
// Parallel: vemdar::kParallelMessage; a number out of range: permjolt::msg::kPmRange
constexpr const char* kPmVector =
    "Pm must be a vector if Pm is an Numpy ndarray. (当Pm是Numpy ndarray类型时，Pm必须是一个一维数组。)";
constexpr const char* kPmLength =
    "Pm must be a vector which length is equal the length of chromosome. "
    "(当Pm是Numpy ndarray一维数组时，长度必须等于染色体长度。)";
constexpr const char* kPmEntries =
    "Every element in Pm must be in [0, 1] if Pm is an array. (各变异概率Pm必须在[0, 1]之间。)";
constexpr const char* kPmType =
    "The type of Pm must be int, float or Numpy ndarray. (变异概率Pm必须是float, int或者Numpy ndarray类型。)";

// ------------------------------------------------------------------ routine

// 1 - x with two's-complement wrapping, so that INT32_MIN stays defined.
inline int32_t flipped(int32_t x) { return static_cast<int32_t>(1u - static_cast<uint32_t>(x)); }

// One unit draw per gene, in row-major order, flipped or not; p holds the
// probability of each column.
void _flipjolt(const int32_t* src, size_t nind, size_t lind, int32_t* dst, const double* p, int32_t seed,
               bool perRow) {
    // Each row i gets its own draw stream, and takes exactly lind unit draws. A gene with p[j] of
    // 0 still consumes its draw, so the draws a row makes never depend on Pm.
    crand::forEachSeeded(nind, seed, perRow, [&](crand::Stream& draws, size_t i) {
        const int32_t* x = src + i * lind;
        int32_t* y = dst + i * lind;
        for (size_t j = 0; j < lind; ++j) {
            const double u = draws.unit();
            // A gene flips only when its column probability exceeds the draw. For example, p[j] =
            // 0.25 and u = 0.1 turn 0 into 1 and 1 into 0, while a stray 2 becomes -1. A NaN p[j]
            // fails the comparison, so that gene is never flipped.
            y[j] = p[j] > u ? flipped(x[j]) : x[j];
        }
    });
}

// ------------------------------------------------------------------ function

// The probability of every column: a row of one number, or the caller's
// vector made C-contiguous float64.
ReadBuf<double> probabilitiesArg(py::handle Pm, int32_t lind) {
    // None gives 1 / lind for every column, for example 0.25 each when lind is 4. A zero lind
    // makes inverseLength raise ZeroDivisionError.
    const size_t n = static_cast<size_t>(lind);
    if (Pm.is_none()) return mutation::real::filledRow(n, mutation::real::inverseLength(n));
    // A single number is range-checked, then repeated across all lind columns.
    if (isNumber(Pm)) {
        if (outsideUnit(Pm)) fail(permjolt::msg::kPmRange);
        return mutation::real::filledRow(n, floatOf(Pm));
    }
    // Anything that is neither None, a number nor an ndarray raises the type message before its
    // shape is looked at.
    if (!py::isinstance<py::array>(Pm)) fail(kPmType);
    auto a = py::reinterpret_borrow<py::array>(Pm);
    if (a.ndim() != 1) fail(kPmVector);
    // The length is compared through Python's len, so a one-dimensional array of the wrong size
    // fails here before any data is read.
    if (!equalsInt(py::int_(py::len(Pm)), lind)) fail(kPmLength);
    ReadBuf<double> b = readVector<double>(Pm, n);
    // _checkP reports a bad entry, so a true result means some element lies outside [0, 1].
    if (mutation::_checkP(b.data, n)) fail(kPmEntries);
    return b;
}

// The checks run in order: Encoding, Parallel, OldChrom's shape, Pm, then the population
// conversion. Only after all of them pass are the output allocated and the seed drawn, so a
// rejected call draws no seed.
py::object flipjolt(py::object Encoding, py::object OldChrom, py::object /*params2*/, py::object Pm,
                    py::object Parallel, py::object /*params5*/, py::object /*params6*/, py::object /*params7*/) {
    if (!equalsStr(Encoding, "BG")) fail(kEncoding);
    const bool parallel = parallelArg(Parallel, fail);
    const ChromDims dims = chromDims(OldChrom);
    const ReadBuf<double> p = probabilitiesArg(Pm, dims.lind);
    const ReadBuf<int32_t> src = permjolt::intPopulation(OldChrom, dims);
    // The result is a new int32 matrix that the routine writes in full; OldChrom is read through
    // src and left unchanged.
    py::array NewChrom = empty2<int32_t>(py::int_(dims.nind), py::int_(dims.lind));
    const int32_t seed = drawSeed();
    _flipjolt(src.data, static_cast<size_t>(dims.nind), static_cast<size_t>(dims.lind), out<int32_t>(NewChrom),
              p.data, seed, parallel);
    return std::move(NewChrom);
}

const std::string kHelp = help::sections(
    {R"(
flipjolt : function - 二进制/格雷编码种群的位翻转变异(Bit-flip mutation)

描述:
    本函数对二进制/格雷编码的种群染色体按给定的变异概率进行变异：每个基因独立地以
    其所在列的变异概率翻转(元素x变为1 - x，即0与1互换)，返回变异后的种群染色体矩阵。
)"},
    help::callForms("NewChrom", "flipjolt", {"Encoding", "OldChrom"},
                    {"params2", "Pm", "Parallel", "params5", "params6", "params7"}),
    {permjolt::help::encodings("本函数只允许'BG'。"), permjolt::help::kOldChrom,
     permjolt::help::unused({"params2"}),
     R"(    Pm       : float - (可选参数)变异概率，即变异算子作用的最小单元(此处为每一位)发生变异的
                       概率：一个[0, 1]之间的float，对所有位相同；
               array - 或一维Numpy ndarray，元素个数等于染色体长度，每个元素是对应位的
                       变异概率，取值范围为[0, 1]。缺省或为None时为1 / 染色体长度。
)",
     permjolt::help::kParallel, permjolt::help::unused({"params5", "params6", "params7"})},
    {permjolt::help::kNewChromInt});

}  // namespace

PYBIND11_MODULE(flipjolt, m) {
    // Pm defaults to None (1 / chromosome length) and Parallel to False; the params slots only
    // keep the shared eight-argument layout.
    defOperator(m, "flipjolt", &flipjolt, kHelp, py::arg("Encoding"), py::arg("OldChrom"),
                py::arg("params2") = py::none(), py::arg("Pm") = py::none(), py::arg("Parallel") = false,
                py::arg("params5") = py::none(), py::arg("params6") = py::none(), py::arg("params7") = py::none());
}
