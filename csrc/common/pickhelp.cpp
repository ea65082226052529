/*
 * Holds the argument-description blocks that several selection operators share in their help
 * texts, and assembles a whole help text from a head, chosen blocks and an output description.
 * Each block ends with its own newline, so joining blocks with one more newline leaves a blank
 * line between them.
 */
#include "common/pickhelp.hpp"

namespace vemdar::pick::help {

const char* const kFitnV_N =
    "    FitnV_N  : array - 种群个体的适应度列向量(n行1列的Numpy ndarray)，适应度越大越好；\n"
    "                       或为一个正整数N(int)，表示N个适应度相同的个体。\n";
const char* const kFitnV_NCount =
    "    FitnV_N  : array - 种群个体的适应度列向量(n行1列的Numpy ndarray)，此时N = n，其值不被读取；\n"
    "                       或为一个正整数N(int)，表示种群个体数。\n";
const char* const kNsel = "    Nsel     : int   - 要选择的个体数(不小于1，可以大于种群个体数)。\n";
const char* const kParams2 =
    "    params2  : any   - (可选参数)占位参数，仅用于保持与其他选择算子相同的调用格式，不被使用。\n";
const char* const kParams3 = "    params3  : any   - (可选参数)占位参数，不被使用。\n";
const char* const kTour =
    "    Tour     : int   - (可选参数)锦标赛规模，即每次参与竞争的个体数，缺省或为None时为2。\n"
    "                       它经int()转换(小数向零截断)；大于种群个体数时按2处理，\n"
    "                       小于2时每次选择都是一次均匀随机抽取。\n";
const char* const kParallel =
    "    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False；不影响结果。\n";
const char* const kParallelPerPick =
    "    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n"
    "                       为True时，第i次选择使用种子randDelta + i单独播种(per-row seeding)。\n";
const char* const kNSel =
    "    NSel     : int/float - (可选参数)要选择的个体数或比例，缺省或为None时等于个体数：\n"
    "                       NSel ≥ 1时表示个数，向上取整；0 < NSel < 1时表示比例，\n"
    "                       个数为个体数 * NSel向上取整；NSel ≤ 0时报错。\n";
const char* const kIndices = "    NewChrIx : array - 被选中个体的下标组成的一维int32数组，长度为Nsel。\n";

// The first block gets no separator and each later block gets a leading "\n", so blocks "A\n" and
// "B\n" come out as "A\n\nB\n". An empty list puts the output heading right after the input
// heading, and an `outputs` ending in a newline leaves a blank line before the version line.
std::string text(const char* head, std::initializer_list<const char*> inputs, const char* outputs) {
    std::string s(head);
    s += "\n输入参数:\n";
    const char* sep = "";
    for (const char* block : inputs) {
        s += sep;
        s += block;
        sep = "\n";
    }
    s += "\n输出参数:\n";
    s += outputs;
    s += "\nCore version: 2.7";
    return s;
}

}  // namespace vemdar::pick::help
