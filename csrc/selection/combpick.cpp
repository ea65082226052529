// combpick: stochastic universal sampling.
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"
#include "selection/frame.hpp"
#include "selection/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages: those of the selection frame (selection/frame.hpp).
const Err fail{"combpick"};

// One draw places all nsel equally spaced pointers; each pointer takes the
// first running sum that reaches it.  Per-pick seeding does not apply: the
// single draw serves every pick, so both flags give the same result.
void _combpick(const double* cum, int32_t* result, size_t nind, size_t nsel, int32_t seed, bool) {
    crand::Stream draws(static_cast<uint32_t>(seed));
    const double step = cum[nind - 1] / static_cast<double>(nsel);
    const double offset = draws.uniform(0.0, step);  // (rand() * step) * 2^-31
    // Over monotone sums the pointers, which rise with i, share one forward
    // walk; otherwise each scans from the start.
    if (pick::isMonotone(cum, nind)) {
        pick::ForwardReach reach(cum, nind);
        for (size_t i = 0; i < nsel; ++i) result[i] = static_cast<int32_t>(reach(static_cast<double>(i) * step + offset));
        return;
    }
    for (size_t i = 0; i < nsel; ++i) {
        const double pointer = static_cast<double>(i) * step + offset;
        result[i] = static_cast<int32_t>(pick::firstReaching(cum, nind, pointer));
    }
}

py::object combpick(py::object FitnV_N, py::object Nsel, py::object /*params2*/, py::object Parallel) {
    return pick::cumulativePick(FitnV_N, Nsel, Parallel, fail, &_combpick);
}

const std::string kHelp = help::text({R"(
combpick : function - 随机遍历抽样选择(Stochastic universal sampling)

描述:
    本函数按随机遍历抽样(SUS)方式进行选择：只生成一个随机偏移量，
    在适应度累加和(cumsum)上放置Nsel个等间距的指针，每个指针选中它所落入的个体。
    每个个体被选中的次数与其期望次数(Nsel乘以它的适应度占总适应度的比例)之差小于1。
    返回的下标按个体序号非降序排列，不做打乱。

语法:
    NewChrIx = combpick(FitnV_N, Nsel)
    NewChrIx = combpick(FitnV_N, Nsel, params2)
    NewChrIx = combpick(FitnV_N, Nsel, params2, Parallel)

输入参数:
)", pick::help::kFitnV_N, "\n", pick::help::kNsel, "\n", pick::help::kParams2, "\n", help::kParallelArg,
R"(                       本算子只抽取一个随机数，Parallel不影响结果。

输出参数:
)", pick::help::kIndices});

}  // namespace

PYBIND11_MODULE(combpick, m) {
    defOperator(m, "combpick", &combpick, kHelp, py::arg("FitnV_N"), py::arg("Nsel"),
                py::arg("params2") = py::none(), py::arg("Parallel") = false);
}
