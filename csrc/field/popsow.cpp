// popsow: creates an initial population by encoding name, through the
// binary, real-integer or permutation creator.
#include <string>

#include "common/help.hpp"
#include "common/module.hpp"
#include "field/frame.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages, in check order: the usual Parallel text, sow::msg::kNind,
// kEncoding.
const Err fail{"popsow"};
constexpr const char* kEncoding = "Encoding must be BG,RIorP. (种群染色体编码方式必须为BG,RI或P。)";
// The module's own import name: popsow fetches each creator from this module's attributes on every
// call, so whatever those attributes hold at call time is what runs.
constexpr const char* kSelf = "vemdar.core.popsow";

// Parallel is validated first, then Nind (a positive integer), matching the message order above;
// Encoding is compared only afterwards, in the order BG, RI, P, and any other value reaches the
// kEncoding failure.
py::object popsow(py::object Encoding, py::object Nind, py::object Field, py::object Parallel) {
    const py::bool_ parallel(parallelArg(Parallel, fail));
    if (!isPositiveInt(Nind)) fail(sow::msg::kNind);
    if (equalsStr(Encoding, "BG")) {
        // Under BG, Field is FieldD, whose row 0 holds each variable's code length, so the
        // chromosome length is their sum; for example, lens [3, 5] gives 8.
        const py::int_ lind(numpy().attr("sum")(rowOf(Field, 0)));
        return moduleAttr(kSelf, "bitsow")(Nind, lind, parallel);
    }
    if (equalsStr(Encoding, "RI")) return moduleAttr(kSelf, "mixsow")(Nind, Field, parallel);
    if (equalsStr(Encoding, "P")) return moduleAttr(kSelf, "permsow")(Nind, Field, parallel);
    fail(kEncoding);
}

const std::string kHelp = help::text({R"(
popsow : function - (Create Population's Chromosomes)创建一个种群染色体矩阵（高级函数）

描述:
    本函数根据种群的编码方式调用相应的低级种群创建函数，创建种群染色体矩阵。

语法:
    Chrom = popsow(Encoding, Nind, Field)
    Chrom = popsow(Encoding, Nind, Field, Parallel)

输入参数:
    Encoding : str   - 染色体编码方式，
                       "BG":二进制/格雷编码，此时调用bitsow创建种群染色体矩阵；
                       "RI":实整数编码，即实数和整数的混合编码，此时调用mixsow；
                       "P" :排列编码，此时调用permsow。
                       相关概念：术语“实值编码”包含实整数编码和排列编码，
                       它们共同的特点是染色体不需要解码即可直接表示对应的决策变量。

    Nind     : int   - 种群规模。

    Field    : array - 译码矩阵，可以是FieldD或FieldDR，
                       其数据结构详见本工具箱的数据结构说明以及help(rangesow)。

输出参数:
    Chrom    : array - 种群染色体矩阵。
)"});

}  // namespace

PYBIND11_MODULE(popsow, m) {
    // Binds the three creators at import, as the attributes popsow reads through kSelf.
    m.attr("bitsow") = importFrom("vemdar.core.bitsow", "bitsow");
    m.attr("mixsow") = importFrom("vemdar.core.mixsow", "mixsow");
    m.attr("permsow") = importFrom("vemdar.core.permsow", "permsow");
    defOperator(m, "popsow", &popsow, kHelp, py::arg("Encoding"), py::arg("Nind"), py::arg("Field"),
                py::arg("Parallel") = false);
}
