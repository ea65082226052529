// duelpick: one-to-one survivor selection across equal sub-populations.
#include <string>
#include <vector>

#include "common/help.hpp"
#include "common/module.hpp"
#include "selection/frame.hpp"
#include "selection/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages: those of the selection frame (selection/frame.hpp), then:
const Err fail{"duelpick"};
constexpr const char* kDivisible =
    "Nsel must be exactly divisible by the number of individuals. (要选择的个体数Nsel必须能够被种群的个体数整除。)";

// fitnV is row-major, rows x subpop: row j holds the candidates for slot j.
// The strictly fitter candidate replaces the current one, so ties keep the
// earliest sub-population and a NaN never wins (nor loses once it leads).
void _duelpick(const double* fitnV, int32_t* result, size_t rows, size_t subpop, int32_t seed, bool) {
    for (size_t j = 0; j < rows; ++j) {
        const double* row = fitnV + j * subpop;
        size_t best = 0;
        for (size_t k = 1; k < subpop; ++k)
            if (row[k] > row[best]) best = k;
        result[j] = static_cast<int32_t>(j + best * rows);
    }
    crand::Stream draws(static_cast<uint32_t>(seed));
    crand::shuffle(draws, result, rows);
}

py::object duelpick(py::object FitnV_N, py::object Nsel, py::object /*params2*/, py::object Parallel) {
    pick::Frame f = pick::frame(FitnV_N, Nsel, Parallel, fail);
    // Python int arithmetic: Nsel may exceed every C integer type.
    if (!equalsInt(f.nind.attr("__mod__")(f.nsel), 0)) fail(kDivisible);
    py::int_ subpop = f.nind.attr("__floordiv__")(f.nsel);
    if (equalsInt(subpop, 1)) return numpy().attr("arange")(f.nsel);
    // The candidates of slot j are rows j, j + Nsel, j + 2 Nsel, ... (the
    // column reshaped to Nsel x subpop in Fortran order), read in C order.
    // A plain float64 column is read here; anything else through NumPy.
    const auto column = plainBuffer<double>(f.fitnV);
    py::object reshaped = column ? py::object() : f.fitnV.attr("reshape")(f.nsel, subpop, py::arg("order") = "F");
    const int32_t seed = drawSeed();
    toInt32(f.nind);  // the winners' indices are int32
    const int32_t nsel = toInt32(f.nsel);
    const int32_t nsub = toInt32(subpop);
    const size_t rows = static_cast<size_t>(nsel), cols = static_cast<size_t>(nsub);
    std::vector<double> own;
    const double* candidates;
    if (column) {
        if (column->size != rows * cols) throw py::value_error("FitnV_N must hold Nsel x subpop values");
        own.resize(column->size);
        for (size_t j = 0; j < rows; ++j)
            for (size_t k = 0; k < cols; ++k) own[j * cols + k] = column->data[j + k * rows];
        candidates = own.data();
    } else {
        // A subclass's reshape may shape the column its own way: the routine
        // reads exactly Nsel x subpop values.
        ReadBuf<double> b = readBuffer<double>(reshaped);
        if (b.keep.ndim() != 2 || b.size != rows * cols)
            throw py::value_error("FitnV_N reshaped must hold Nsel x subpop values");
        reshaped = b.keep;
        candidates = b.data;
    }
    py::array result = pick::indexVector(f.nsel);
    _duelpick(candidates, out<int32_t>(result), static_cast<size_t>(nsel), static_cast<size_t>(nsub), seed,
              f.parallel);
    return result;
}

const std::string kHelp = help::text({R"(
duelpick : function - 一对一生存者选择(One-to-one survivor selection)

描述:
    本函数把Nind个个体看作SUBPOP = Nind / Nsel个依次相连、各含Nsel个个体的子种群，
    对每个位置j(0 ≤ j < Nsel)，让各子种群中位置j上的个体(第j, j + Nsel, j + 2·Nsel, ...个)相互比较，
    适应度最高者生存；适应度相同时序号最小者生存。生存者的下标以随机顺序返回。
    例如有两个子种群时，个体j只与个体j + Nsel竞争。
    当Nsel等于个体数时，直接返回0到Nsel-1的顺序下标(int64)，不打乱也不抽取随机数。

语法:
    NewChrIx = duelpick(FitnV_N, Nsel)
    NewChrIx = duelpick(FitnV_N, Nsel, params2)
    NewChrIx = duelpick(FitnV_N, Nsel, params2, Parallel)

输入参数:
)", pick::help::kFitnV_N, R"(
    Nsel     : int   - 要选择的个体数，种群个体数必须能被Nsel整除。

)", pick::help::kParams2, "\n", pick::help::kParallelNoEffect, R"(
输出参数:
    NewChrIx : array - 生存个体的下标组成的一维int32数组，长度为Nsel
                       (Nsel等于个体数时为int64的0, 1, ..., Nsel-1)。
)"});

}  // namespace

PYBIND11_MODULE(duelpick, m) {
    defOperator(m, "duelpick", &duelpick, kHelp, py::arg("FitnV_N"), py::arg("Nsel"),
                py::arg("params2") = py::none(), py::arg("Parallel") = false);
}
