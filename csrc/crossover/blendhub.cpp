// blendhub: calls any crossover operator by name, passing the population
// and four further arguments on by position.
#include "common/dispatch.hpp"
#include "common/help.hpp"
#include "common/module.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// This name is passed to namedOperator together with REC_F and the operator names it may resolve.
constexpr const char* kSelf = "vemdar.core.blendhub";

// The operators, in the order the module imports them.
constexpr std::initializer_list<const char*> kOperators = {
    "pickblend", "midblend",   "trackblend", "normblend",    "spreadblend", "coinweave", "duoweave",
    "runweave",  "orderweave", "matchweave", "deckrunweave", "deckweave",   "monoweave", "flatweave",
};

// Each argument is a py::object passed on by position with no check or conversion, so the chosen
// operator's own checks and errors apply. RecOpt defaults to 0.7 here, but an explicit None
// reaches the operator, which then uses its own default, 0.5 for flatweave and pickblend.
py::object blendhub(py::object REC_F, py::object Chrom, py::object RecOpt, py::object params2, py::object params3,
                    py::object params4) {
    // The found operator is called positionally as (Chrom, RecOpt, params2, params3, params4), so
    // params3 lands on each operator's fourth parameter: Alpha, A, n, Method, Parallel or GeneID,
    // depending on the operator.
    py::object operation = dispatch::namedOperator(kSelf, REC_F, kOperators);
    return operation(Chrom, RecOpt, params2, params3, params4);
}

// The help text is assembled from the description, the call forms generated for two required and
// four optional arguments, and the argument tables. The REC_F table lists the same fourteen names
// as kOperators, so a name added to one belongs in the other.
const std::string kHelp = help::text({R"(
blendhub : function - 重组(Recombination)，按名称调用低级交叉函数（高级函数）

描述:
    本函数根据REC_F给出的名称调用相应的低级交叉函数，对种群进行交叉(重组)，
    并原样返回该交叉函数的结果。种群Chrom及后面的参数按位置原样传给交叉函数：
    以(Chrom, RecOpt, params2, params3, params4)五个位置参数调用它。
    本函数不检查也不转换任何参数，没有自己的出错信息：交叉函数的出错信息原样传给调用者。

语法:
)",
    help::callForms("NewChrom", "blendhub", {"REC_F", "Chrom"}, {"RecOpt", "params2", "params3", "params4"}),
    R"(
输入参数:
    REC_F    : str   - 低级交叉函数的名称，可以是：
                       "pickblend"    - 离散交叉(Discrete crossover)；
                       "midblend"     - 中间重组(Intermediate recombination)；
                       "trackblend"   - 线性重组(Line recombination)；
                       "normblend"    - 正态分布交叉(Normal distribution crossover)；
                       "spreadblend"  - 模拟二进制交叉(Simulated binary crossover)；
                       "coinweave"    - 二项式分布交叉(Binomial crossover)；
                       "duoweave"     - 两点交叉(Double-point crossover)；
                       "runweave"     - 指数交叉(Exponential crossover)；
                       "orderweave"   - 顺序交叉(Order crossover)；
                       "matchweave"   - 部分匹配交叉(Partially matched crossover)；
                       "deckrunweave" - 洗牌指数交叉(Shuffled exponential crossover)；
                       "deckweave"    - 洗牌交叉(Shuffle crossover)；
                       "monoweave"    - 单点交叉(Single-point crossover)；
                       "flatweave"    - 均匀分布交叉(Uniform crossover)。

    Chrom    : array - 种群染色体矩阵，每一行对应一个个体的一条染色体；
                       对"pickblend"、"coinweave"、"duoweave"、"runweave"、"deckrunweave"、
                       "deckweave"、"monoweave"和"flatweave"，也可以是由行数相同的多个
                       染色体矩阵组成的list(多染色体个体)，此时返回一个新的list。
                       Chrom原样传给交叉函数，本函数不读取、不复制、也不转换它。

    RecOpt   : float - (可选参数)交叉概率，原样传给交叉函数的第二个位置参数，缺省时为0.7。
                       传入None时由交叉函数取其自己的缺省值(例如"flatweave"和"pickblend"为0.5)。

    params2  : any   - (可选参数)原样传给交叉函数的第三个位置参数，各交叉函数中均为Half_N，
                       缺省或为None时表示两两配对交叉并保留两个子代。

    params3  : any   - (可选参数)原样传给交叉函数的第四个位置参数：对"midblend"和"trackblend"
                       是Alpha，对"normblend"是A，对"spreadblend"是n，对"matchweave"是Method，
                       对"orderweave"是Parallel，对其余交叉函数是GeneID。

    params4  : any   - (可选参数)原样传给交叉函数的第五个位置参数：对"orderweave"是不被使用的
                       占位参数，对其余交叉函数是Parallel。

输出参数:
    NewChrom : array - 交叉函数返回的结果(见各交叉函数的帮助文档)：通常是新的种群染色体矩阵，
                       对染色体list是新的list。
)"});

}  // namespace

PYBIND11_MODULE(blendhub, m) {
    // The operators are imported in kOperators order while the module loads, before blendhub
    // itself is defined.
    dispatch::importOperators(m, kOperators);
    // REC_F and Chrom are required; RecOpt defaults to 0.7 and params2 to params4 to None,
    // matching what the help text states.
    defOperator(m, "blendhub", &blendhub, kHelp, py::arg("REC_F"), py::arg("Chrom"), py::arg("RecOpt") = 0.7,
                py::arg("params2") = py::none(), py::arg("params3") = py::none(), py::arg("params4") = py::none());
}
