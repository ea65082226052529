// mutate: calls any mutation operator by name with the eight positions of
// the mutation frame.
#include "common/dispatch.hpp"
#include "common/help.hpp"
#include "common/module.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// The name passed to dispatch::namedOperator along with MUT_F when it looks up the operator.
constexpr const char* kSelf = "vemdar.core.mutate";

// The operators, in the order the module imports them.
constexpr std::initializer_list<const char*> kOperators = {
    "breedjolt", "flipjolt", "diffjolt", "belljolt", "turnjolt",
    "slidejolt", "curvejolt", "orderjolt", "tradejolt", "flatjolt",
};

// Takes MUT_F and the same eight positional arguments every operator accepts, then forwards the
// eight unchanged.
py::object mutate(py::object MUT_F, py::object Encoding, py::object OldChrom, py::object params2, py::object params3,
                  py::object params4, py::object params5, py::object params6, py::object params7) {
    // The shape is read before the name is resolved. A population that is not two-dimensional
    // therefore raises from shape2 even when MUT_F is also invalid.
    shape2(OldChrom);  // only a two-dimensional population gets as far as the name
    // MUT_F is resolved against kOperators, the same list imported at module load.
    py::object operation = dispatch::namedOperator(kSelf, MUT_F, kOperators);
    // The call is positional, so params2 to params7 mean whatever the chosen operator puts in
    // those slots, with omitted ones arriving as None.
    return operation(Encoding, OldChrom, params2, params3, params4, params5, params6, params7);
}

const std::string kHelp = help::text({R"(
mutate : function - 变异(Mutation)，按名称调用低级变异函数（高级函数）

描述:
    本函数接收一个种群染色体矩阵，通过调用MUT_F所指定的低级变异函数对其中的个体进行变异，
    并返回变异后的新种群染色体矩阵。Encoding、OldChrom以及params2至params7按位置原样传给
    低级变异函数(共8个位置参数，省略的参数以None传入)，各参数的含义由该变异函数决定。
    本函数没有自己的出错信息：变异函数的出错信息原样传给调用者。

语法:
)",
    help::callForms("NewChrom", "mutate", {"MUT_F", "Encoding", "OldChrom"},
                    {"params2", "params3", "params4", "params5", "params6", "params7"}),
    R"(
输入参数:
    MUT_F    : str   - 低级变异函数的名称，例如"breedjolt"。可以是：
                       "belljolt"  - 高斯变异(Gaussian mutation)；
                       "breedjolt" - 育种遗传算法的变异(Breeder GA mutation)；
                       "flatjolt"  - 均匀变异(Uniform mutation)；
                       "curvejolt" - 多项式变异(Polynomial mutation)；
                       "diffjolt"  - 差分变异(Differential mutation)；
                       "slidejolt" - 片段移动变异(Segment-moving mutation)；
                       "tradejolt" - 交换变异(Swap mutation)；
                       "flipjolt"  - 二进制染色体的位翻转变异(Bit-flip mutation)；
                       "orderjolt" - 排列编码的取值替换变异(Value-replacing permutation mutation)；
                       "turnjolt"  - 逆转变异(Inversion mutation)。

    Encoding : str   - 染色体编码方式，
                       "BG":二进制/格雷编码；
                       "RI":实整数编码，即实数和整数的混合编码；
                       "P":排列编码。
                       相关概念：术语“实值编码”包含实整数编码和排列编码，
                       它们共同的特点是染色体不需要解码即可直接表示对应的决策变量。

    OldChrom : array - 种群染色体矩阵，每一行对应一个个体的一条染色体，须是二维的。

    params2 ~ params7 : (可选参数)传给低级变异函数的第3至第8个位置参数，
                       按编号依次对应，其含义见所调用的变异函数的帮助文档。
                       例如对"breedjolt"依次为FieldDR、Pm、MutShrink、Gradient、FixType、Parallel。

输出参数:
    NewChrom : array - 变异后的种群染色体矩阵，与OldChrom的规模相同。
)"});

}  // namespace

PYBIND11_MODULE(mutate, m) {
    // Every operator in kOperators is imported when this module initialises, before mutate is
    // defined.
    dispatch::importOperators(m, kOperators);
    // Every params slot defaults to None, so an omitted argument reaches the operator as None, not
    // as the operator's own default.
    defOperator(m, "mutate", &mutate, kHelp, py::arg("MUT_F"), py::arg("Encoding"), py::arg("OldChrom"),
                py::arg("params2") = py::none(), py::arg("params3") = py::none(), py::arg("params4") = py::none(),
                py::arg("params5") = py::none(), py::arg("params6") = py::none(), py::arg("params7") = py::none());
}
