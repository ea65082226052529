// selecting: calls a selection operator by name with a share or a count of
// the individuals.
#include <string>

#include "common/dispatch.hpp"
#include "common/help.hpp"
#include "common/module.hpp"
#include "selection/frame.hpp"
#include "selection/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages: the Parallel and FitnV_N texts of the selection frame, then the
// NSel text of the share-or-count rule (selection/frame.hpp).
const Err fail{"selecting"};
// kSelf is passed with SEL_F to the lookup by name in selecting below.
constexpr const char* kSelf = "vemdar.core.selecting";

// Checks run in the order the messages above list. The operator chosen by SEL_F then gets FitnV_N
// itself, the converted count, params2 untouched and Parallel as a Python bool, and its result is
// returned unchanged.
py::object selecting(py::object SEL_F, py::object FitnV_N, py::object NSel, py::object params2,
                     py::object Parallel) {
    const py::bool_ parallel(parallelArg(Parallel, fail));
    // Rows::any lets a column without rows through here; operators such as tour and shiftpick
    // check FitnV_N again with their own rules.
    py::int_ nind = pick::individualsArg(FitnV_N, fail, pick::Rows::any).n;
    // NSel is converted against nind, so the individual count must be known before this step.
    py::int_ count = pick::shareOrCountArg(NSel, nind, fail);
    py::object fselect = dispatch::namedOperator(kSelf, SEL_F, pick::kOperators);
    // The call is positional: the second slot is Nsel for tour and wheelpick but params1 for
    // shiftpick, which ignores it.
    return fselect(FitnV_N, count, params2, parallel);
}

const std::string kHelp = help::text({R"(
selecting : function - 选择(Selection)，按名称调用低级选择函数（高级函数）

描述:
    本函数根据SEL_F给出的名称调用相应的低级选择函数，对一个种群进行选择，
    并原样返回该选择函数的结果。它先由FitnV_N得到个体数Nind，再把NSel换算成要选择的个体数，
    然后以(FitnV_N, 个体数, params2, Parallel)四个位置参数调用选择函数。

语法:
    NewChrIx = selecting(SEL_F, FitnV_N)
    NewChrIx = selecting(SEL_F, FitnV_N, NSel)
    NewChrIx = selecting(SEL_F, FitnV_N, NSel, params2)
    NewChrIx = selecting(SEL_F, FitnV_N, NSel, params2, Parallel)

输入参数:
    SEL_F    : str   - 低级选择函数的名称，可以是：
                       "wheelpick" - 轮盘赌选择(Roulette wheel selection)；
                       "combpick"  - 随机遍历抽样(Stochastic universal sampling)；
                       "duelpick"  - 一对一生存者选择(One-to-one survivor selection)；
                       "tour"      - 锦标赛选择(Tournament selection)；
                       "keepbout"  - 精英保留锦标赛选择(Elitist tournament selection)；
                       "copypick"  - 复制选择(Duplication selection)；
                       "crownpick" - 精英复制选择(Elite-copy selection)；
                       "permpick"  - 随机排列选择(Random permutation selection)；
                       "shiftpick" - 随机补偿选择(Random compensation selection)，它总是返回全部个体；
                       "blindpick" - 无约束随机选择(Uncommitted random selection)。

)", pick::help::kFitnV_N, "\n", pick::help::kNSel, R"(
    params2  : any   - (可选参数)原样传给选择函数的第三个位置参数，
                       对"tour"和"keepbout"而言即锦标赛规模Tour(为None时取其缺省值)。

    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False，
                       原样传给选择函数的第四个位置参数。

输出参数:
    NewChrIx : array - 被选择函数选中的个体下标(见各选择函数的帮助文档)。
)"});

}  // namespace

PYBIND11_MODULE(selecting, m) {
    // The operators of pick::kOperators are imported when this module loads, before any lookup by
    // name.
    dispatch::importOperators(m, pick::kOperators);
    // NSel and params2 default to None, and Parallel defaults to False.
    defOperator(m, "selecting", &selecting, kHelp, py::arg("SEL_F"), py::arg("FitnV_N"),
                py::arg("NSel") = py::none(), py::arg("params2") = py::none(), py::arg("Parallel") = false);
}
