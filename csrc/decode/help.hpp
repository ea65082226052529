// Help-text paragraphs that the decoders and the encoder share (pieces of
// help::text: each carries its own line breaks and ends with a newline).
#pragma once

namespace vemdar::bits::help {

// A binary/Gray chromosome matrix: the decoders' input, the encoder's result.
inline constexpr const char* kChrom = "    Chrom    : array - 种群染色体矩阵，每一行对应一个个体的二进制/格雷编码串。\n";

// A decoder's result.
inline constexpr const char* kPhen = "    Phen     : array - 种群表现型矩阵。\n";

// The FieldD argument up to its codes row; its scales row, the two border
// rows and the varTypes row follow, then whatever a module notes below.
inline constexpr const char* kFieldD = R"(    FieldD   : array - 二进制/格雷编码("BG")种群的译码矩阵，结构如下：
                       [lens;      - 每个决策变量编码后在染色体中所占的长度
                        lb;        - 决策变量的下界
                        ub;        - 决策变量的上界
                        codes;     - 决策变量的编码方式 (0:binary | 1:gray)
)";

// The scales row of the decoders that describe it.
inline constexpr const char* kScalesRow =
    "                        scales;    - 是否采用对数刻度 (0:arithmetic | 1:logarithmic)\n";

inline constexpr const char* kBorderRows = R"(                        lbin;      - 是否包含下界 (0:excluded | 1:included)
                        ubin;      - 是否包含上界 (0:excluded | 1:included)
)";

// The varTypes row of the modules that read it.
inline constexpr const char* kVarTypesRow =
    "                        varTypes]  - 决策变量的类型 (0:continuous | 1:discrete)\n";

}  // namespace vemdar::bits::help
