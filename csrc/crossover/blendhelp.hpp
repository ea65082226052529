// Help paragraphs shared by the real-valued and permutation crossovers.
// Each piece ends with a newline; argument names are padded to one width,
// continuation lines to 23 blanks.
#pragma once

namespace vemdar::blend::help {

// The pairing rules and the global mode, closing a 描述 section.
inline constexpr const char* kPairing =
    R"(    配对规则: 种群的前一半个体依次与后一半个体配对(第i个与第Nind // 2 + i个)，
    个体数为奇数时最后一个个体不参与配对，原样保留。Half_N为False时返回Nind行，
    为True时只返回每对的第一个子代，共floor(Nind / 2)行。Half_N为正整数时采用
    全局模式(global mode)，结果中每个基因都可以来自种群中的任意染色体。
)";

// `Half_N`, with the name of the probability argument that the global mode
// ignores.
#define VEMDAR_BLEND_HALF_N(prob)                                                                     \
    "    Half_N   : bool/int - (可选参数)False表示返回全部子代(缺省或为None时默认为False)；\n"          \
    "                       True表示只返回每对的第一个子代；正整数表示全局模式下生成的子代个数，\n" \
    "                       大于Nind时修正为Nind，此时" prob "不起作用。\n"

inline constexpr const char* kHalfNXOVR = VEMDAR_BLEND_HALF_N("XOVR");
inline constexpr const char* kHalfNRecOpt = VEMDAR_BLEND_HALF_N("RecOpt");

#undef VEMDAR_BLEND_HALF_N

// OldChrom of the real-valued members (normblend words its own).
inline constexpr const char* kOldChromReal = R"(    OldChrom : array - 种群染色体矩阵，每行对应一个个体，按float64处理。
)";

// OldChrom of the permutation members.
inline constexpr const char* kOldChromPerm = R"(    OldChrom : array - 排列编码的种群染色体矩阵，按int32处理(小数向零截断)，每行元素互不相同。
                       只有一行，或Half_N为False且只有一列时，原样返回(转换后的)OldChrom。
)";

inline constexpr const char* kXOVR =
    R"(    XOVR     : float - (可选参数)交叉概率，取值范围[0, 1]，缺省或为None时默认为0.7。
)";

inline constexpr const char* kRecOpt =
    R"(    RecOpt   : float - (可选参数)重组概率，取值范围[0, 1]，缺省或为None时默认为0.7。
)";

inline constexpr const char* kParallel =
    R"(    Parallel : bool  - (可选参数)表示是否采用并行计算(逐行播种随机数)，缺省或为None时
                       默认为False。
)";

// NewChrom of the real-valued members.
inline constexpr const char* kNewChromReal =
    R"(    NewChrom : array - 交叉后得到的新种群染色体矩阵(float64)。
)";

// NewChrom of the permutation members.
inline constexpr const char* kNewChromPerm =
    R"(    NewChrom : array - 交叉后得到的新种群染色体矩阵(int32)，每行仍是互不相同的元素。
)";

// The shared reference of the line and intermediate crossovers.
inline constexpr const char* kBreederReference =
    R"(    [1] Mühlenbein H, Schlierkamp-Voosen D. Predictive Models for the Breeder Genetic
        Algorithm I. Continuous Parameter Optimization[J]. Evolutionary Computation,
        1993, 1(1): 25-49.
)";

}  // namespace vemdar::blend::help
