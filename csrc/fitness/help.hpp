// Help-text paragraphs that the fitness and aggregation operators share
// (pieces of help::text: each carries its own line breaks and ends with a
// newline).  Argument names are padded to one width, continuation lines to
// 25 blanks.
#pragma once

namespace vemdar::fit::help {

// The objective preparation, in the 描述 section.
inline constexpr const char* kPrepared = R"(    ObjV先经过maxormins的符号调整与违反约束程度矩阵CV的惩罚(不可行个体在每个目标上
    都被置为该列的最大值加上其违反约束程度之和，从而差于所有可行个体)，此后所有目标
    均为最小化。
)";

inline constexpr const char* kObjVColumn = "    ObjV       : array - 目标函数值列向量，n行1列的Numpy ndarray。\n";

inline constexpr const char* kObjVMatrix =
    "    ObjV       : array - 目标函数值矩阵，每行对应一个个体，每列对应一个目标。\n";

inline constexpr const char* kCV = R"(    CV         : array - (可选参数)违反约束程度矩阵(Constraint Violation)，每行对应一个个体，
                         每列对应一个约束；元素大于0表示违反约束，小于等于0表示满足约束。
                         缺省或为None时表示所有个体都是可行解。
)";

// maxormins of the single-objective operators.
inline constexpr const char* kMaxorminsOne = R"(    maxormins  : array - (可选参数)只有一个元素的一维Numpy ndarray，1表示最小化，
                         -1表示最大化。缺省或为None时默认为最小化。
)";

// maxormins of the aggregation operators.
inline constexpr const char* kMaxorminsEach = R"(    maxormins  : array - (可选参数)一维Numpy ndarray，元素个数等于目标个数，
                         1表示最小化该目标，-1表示最大化该目标。
                         缺省或为None时全为最小化。
)";

// The line that follows kMaxorminsEach where the signs are taken as int32.
inline constexpr const char* kMaxorminsInt32 = "                         其元素先被转换为int32(小数部分向零截断)。\n";

inline constexpr const char* kParallel =
    "    Parallel   : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n";

// The one-row mode of the weight-vector operators, in the 描述 section.
inline constexpr const char* kOneRow =
    "    当ObjV只有一行时，计算该个体对weights每一行权重向量的聚合值，结果的行数等于weights的行数。\n";

inline constexpr const char* kWeightsIdeal = R"(    weights    : array - 权重矩阵，每行为一个权重向量，列数等于目标个数；行数等于个体数，
                         ObjV只有一行时可为任意行数。权重不作归一化。

    idealPoint : array - (可选参数)理想点，一维Numpy ndarray，长度等于目标个数，
                         须已处于符号调整后(全部最小化)的空间。缺省或为None时取
                         符号调整与惩罚之后各列的最小值。
)";

inline constexpr const char* kCombin = "    CombinObjV : array - 聚合后的目标函数值列向量，越小越好。\n";

inline constexpr const char* kMOEAD =
    R"(    [1] Zhang Q, Li H. MOEA/D: A Multiobjective Evolutionary Algorithm Based on Decomposition[J].
        IEEE Transactions on Evolutionary Computation, 2007, 11(6): 712-731.
)";

}  // namespace vemdar::fit::help
