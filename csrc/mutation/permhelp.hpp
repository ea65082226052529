// Help-text paragraphs shared by the rearranging, bit-flip and
// value-replacing mutations.  Argument names are padded to one width,
// continuation lines to 23 blanks; every piece ends with a newline.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/help.hpp"
#include "mutation/help.hpp"

namespace vemdar::permjolt::help {

inline constexpr const char* kEncodings = VEMDAR_MUTATION_ENCODINGS;

inline constexpr const char* kOldChrom = "    OldChrom : array - 种群染色体矩阵，每一行对应一个个体的一条染色体。\n";

inline constexpr const char* kFieldDR =
    "    FieldDR  : array - 实整数编码或排列编码的译码矩阵，3行，列数等于染色体长度：\n"
    "                       第一行为各变量的下界lb，第二行为上界ub(均包含边界)，\n"
    "                       第三行为varTypes，0表示连续型变量，1表示离散型变量。\n"
    "                       编码为'BG'时本参数不被检查(可为None)；编码为'P'时只检查\n"
    "                       其是否为3行、列数等于染色体长度的Numpy ndarray，不读取其内容。\n";

inline constexpr const char* kParallel =
    VEMDAR_HELP_PARALLEL_ARG "                       为True时每个个体的随机数由调用的种子与该个体的序号决定。\n";

inline constexpr const char* kRepair =
    "    编码为'RI'时，结果中的每个元素(无论是否被移动)都按它所在列的范围进行随机修复：\n"
    "    超出FieldDR所设范围的元素被替换为该变量范围内服从均匀分布的随机值，\n"
    "    离散型变量的元素被四舍五入为整数。\n";

inline constexpr const char* kNewChrom =
    "    NewChrom : array - 变异后的种群染色体矩阵。编码为'BG'或'P'时为int32类型；\n"
    "                       编码为'RI'时，若varTypes中没有0则为int32类型，否则为float64类型。\n"
    "                       染色体长度小于2时直接返回OldChrom本身。\n";

// The placeholder arguments, each "    <name>  : 无用参数，..." with the name
// padded to eight characters, as blocks separated by blank lines.
inline std::string unused(std::initializer_list<std::string_view> names) {
    std::string s;
    for (std::string_view name : names) {
        if (!s.empty()) s += "\n";
        s.append("    ").append(name).append(name.size() < 8 ? 8 - name.size() : 0, ' ');
        s += " : 无用参数，用于保持与其他变异算子的参数列表兼容。\n";
    }
    return s;
}

// The Encoding paragraph: the three encodings, then which the operator
// allows.
inline std::string encodings(std::string_view allowed) {
    return std::string(kEncodings).append(23, ' ').append(allowed).append("\n");
}

// NewChrom of the operators that always return int32.
inline constexpr const char* kNewChromInt = "    NewChrom : array - 变异后的种群染色体矩阵，int32类型。\n";

}  // namespace vemdar::permjolt::help
