// Help-text paragraphs that several field modules share (pieces of
// help::text: each carries its own line breaks and ends with a newline).
#pragma once

namespace vemdar::sow::help {

// The population size of the three uniform creators and permsow.
inline constexpr const char* kNind = "    Nind     : int   - 种群个体数。\n";

// The FieldDR argument of the uniform creators, up to its varTypes row.
inline constexpr const char* kFieldDR =
    R"(    FieldDR  : array - 实值编码的译码矩阵，用于"RI"(实整数编码)和"P"(排列编码)，结构如下：
                       [lb;        - 决策变量的下界
                        ub;        - 决策变量的上界
)";

// Its varTypes row as intsow and realsow word it.
inline constexpr const char* kVarTypesRow = "                        varTypes]  - 决策变量的类型 (0:连续型 | 1:离散型)\n";

// The first line of the uniform creators' result.
inline constexpr const char* kChrom = "    Chrom    : array - 种群染色体矩阵，每一行对应一个个体，每一列对应一个基因，\n";

}  // namespace vemdar::sow::help
