// Help-text paragraphs shared by the paired and differential-evolution
// crossovers (the frame's arguments, pairing rules and chromosome lists).
// Each piece ends with a newline; argument names are padded to one width.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/help.hpp"

namespace vemdar::weave::help {

// 描述, after the operator's own first paragraph: chromosome lists and the
// pairing and global modes.
inline constexpr const char* kDescription = R"(    若OldChrom是一个list，则表示种群的每个个体含有多条染色体：list的第i个元素是所有个体的
    第i条染色体组成的种群染色体矩阵，每个矩阵的第r行属于第r个个体。此时交叉以整条染色体为
    单位在个体之间进行，各矩阵本身不被拆开。例如:
        OldChrom = [Chrom1, Chrom2],
        Chrom1 = np.array([[1, 2, 3],
                           [4, 5, 6]])
        Chrom2 = np.array([[7, 8, 9],
                           [10, 11, 12]])
    若两个个体交换了第二条染色体，则返回
        NewChroms = [np.array([[1, 2, 3],
                               [4, 5, 6]]),
                     np.array([[10, 11, 12],
                               [7, 8, 9]])]
    配对规则: 当Half_N为True或False时，种群的前一半个体与后一半个体按顺序一一配对进行交叉，
    若个体数为奇数，则最后一个个体不参与交叉(Half_N为False时原样保留)。Half_N为False时
    返回的个体数与OldChrom相同(每对个体产生两个子代)；为True时只保留每对的第一个子代，
    返回floor(个体数/2)个个体。当Half_N为正整数时采用全局交叉模式: 生成Half_N个子代，
    子代的每个基因都可能来自种群中的任意个体。
)";

// 输入参数: OldChrom, first of the arguments.
inline constexpr const char* kOldChrom = R"(    OldChrom : array - 种群染色体矩阵(Numpy ndarray)，每一行对应一个个体的一条染色体。
                       元素类型为float64时返回float64矩阵，为int32或int64时返回int32矩阵。
               list  - 或由种群染色体矩阵组成的列表，每个矩阵对应所有个体的一条染色体，
                       行数相同；函数不对列表中的各个矩阵逐一作检查。
)";

inline constexpr const char* kXOVR = R"(    XOVR     : float - (可选参数)交叉概率，取值范围为[0, 1]，缺省或为None时默认为0.7。
)";

// The rate of the paired crossovers has no effect in the global mode.
inline constexpr const char* kRateUnusedGlobal = "                       在全局交叉模式下该参数不起作用。\n";

inline constexpr const char* kHalfN = R"(    Half_N   : bool  - (可选参数)配对交叉模式: False时返回每对个体的两个子代，True时只返回
                       每对个体的第一个子代。
               int   - 为正整数时采用全局交叉模式，表示要生成的子代个数，大于个体数时取
                       个体数。缺省或为None时默认为False。
)";

inline constexpr const char* kGeneID = R"(    GeneID   : array - (可选参数)基因段标识，一维Numpy ndarray，每个基因一个标识，元素个数
                       不能少于染色体长度。例如[1,1,1,2,2,3,3,3]表示长度为8的染色体含有
                       3个基因段，标识相同的基因组成一个基因段，作为一个整体进行交叉。
                       缺省或为None时逐个基因进行交叉。OldChrom为list时该参数不起作用。
)";

inline constexpr const char* kParallel = R"(    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。为True时
                       每对(全局模式下每个子代)使用各自的随机数种子。
)";

inline constexpr const char* kOutputs = R"(    NewChrom : array - 交叉后得到的新种群染色体矩阵。
    NewChroms: list  - OldChrom为list时，交叉后得到的新种群染色体矩阵列表。
)";

// 参考文献 of the differential-evolution crossovers.
inline constexpr const char* kDEReference =
    R"(    [1] Tanabe R, Fukunaga A. Reevaluating Exponential Crossover in Differential Evolution[C].
        Parallel Problem Solving from Nature - PPSN XIII, 2014: 201-210.
)";

// The rate paragraph of the paired crossovers, with its note on the global
// mode.
inline std::string pairedRate(std::string_view paragraph) { return std::string(paragraph) + kRateUnusedGlobal; }

// A member's whole help text: its title line and own description (`head`),
// then the family's description, the five call forms (`gap` stands between
// "NewChrom =" and the name), the arguments around its rate paragraph, the
// outputs and its references (none when empty).
inline std::string text(std::string_view head, const char* name, const char* rate, std::string_view rateParagraph,
                        std::initializer_list<std::string_view> references = {}, const char* gap = " ") {
    return vemdar::help::sections(
        {head, kDescription},
        vemdar::help::callForms("NewChrom", name, {"OldChrom"}, {rate, "Half_N", "GeneID", "Parallel"}, gap),
        {kOldChrom, rateParagraph, kHalfN, kGeneID, kParallel}, {kOutputs}, references);
}

}  // namespace vemdar::weave::help
