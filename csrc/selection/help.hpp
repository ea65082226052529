// Help-text paragraphs that several selection operators share: argument
// blocks and results (pieces of help::text: each carries its own line breaks
// and ends with a newline).
#pragma once

namespace vemdar::pick::help {

// A column or a count, values read.
inline constexpr const char* kFitnV_N =
    R"(    FitnV_N  : array - 种群个体的适应度列向量(n行1列的Numpy ndarray)，适应度越大越好；
                       或为一个正整数N(int)，表示N个适应度相同的个体。
)";

// A column or a count, only its size used.
inline constexpr const char* kFitnV_NCount =
    R"(    FitnV_N  : array - 种群个体的适应度列向量(n行1列的Numpy ndarray)，此时N = n，其值不被读取；
                       或为一个正整数N(int)，表示种群个体数。
)";

// A count of at least 1, may exceed the population.
inline constexpr const char* kNsel = "    Nsel     : int   - 要选择的个体数(不小于1，可以大于种群个体数)。\n";

// The spare third and fourth positions.
inline constexpr const char* kParams2 =
    "    params2  : any   - (可选参数)占位参数，仅用于保持与其他选择算子相同的调用格式，不被使用。\n";
inline constexpr const char* kParams3 = "    params3  : any   - (可选参数)占位参数，不被使用。\n";

// The tournament size.
inline constexpr const char* kTour = R"(    Tour     : int   - (可选参数)锦标赛规模，即每次参与竞争的个体数，缺省或为None时为2。
                       它经int()转换(小数向零截断)；大于种群个体数时按2处理，
                       小于2时每次选择都是一次均匀随机抽取。
)";

// Parallel validated, changing nothing.
inline constexpr const char* kParallelNoEffect =
    "    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False；不影响结果。\n";

// The line that follows help::kParallelArg where Parallel selects per-pick
// seeding.
inline constexpr const char* kPerPick =
    "                       为True时，第i次选择使用种子randDelta + i单独播种(per-row seeding)。\n";

// The dispatchers' share or count.
inline constexpr const char* kNSel = R"(    NSel     : int/float - (可选参数)要选择的个体数或比例，缺省或为None时等于个体数：
                       NSel ≥ 1时表示个数，向上取整；0 < NSel < 1时表示比例，
                       个数为个体数 * NSel向上取整；NSel ≤ 0时报错。
)";

// The int32 result of Nsel indices.
inline constexpr const char* kIndices = "    NewChrIx : array - 被选中个体的下标组成的一维int32数组，长度为Nsel。\n";

}  // namespace vemdar::pick::help
