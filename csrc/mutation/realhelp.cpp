/*
 * Defines the help paragraphs and argument descriptions declared in realhelp.hpp as raw string
 * literals. Each block is made of lines indented by four spaces and ends with a newline. The help
 * layout joins them as they are, so none needs extra spacing.
 */
#include "mutation/realhelp.hpp"

#include "mutation/help.hpp"

namespace vemdar::mutation::real::help {

const char* const kMutatesAsReal = R"(    本函数先按实数进行变异；每个基因(不论是否发生变异)都经过越界修复。
)";

// The last sentence of this paragraph, which rounds half away from zero, matches finish(), which
// applies std::round to columns whose varType is 1.
const char* const kRepair = R"(    超出FieldDR所设范围的值按FixType指定的方式修复，以范围[0, 2]为例：
        截断修复：超出上界的值变为上界，低于下界的值变为下界，如2.1变为2，-0.3变为0；
        循环修复：越界部分从另一边界循环进入范围，如2.1变为0.1，3.1变为1.1，
                  -2.1变为1.9，-3.1变为0.9；
        往复修复：越界部分从该边界反射回范围，如2.1变为1.9，3.1变为0.9，
                  -2.1变为0.1，-3.1变为1.1；
        随机修复：越界的值变为范围内均匀分布的一个随机数。
    修复之后，FieldDR中标记为离散型的变量被四舍五入为整数(0.5向远离0的方向舍入)。
)";

const char* const kBoundsNote = R"(    注意：本函数不检查FieldDR中的边界是否设置正确，建议用rangesow函数构建FieldDR。
)";

// Adjacent literal concatenation, so VEMDAR_MUTATION_ENCODINGS must expand to a string literal;
// the appended line says only 'RI' is accepted, as checkEncoding requires.
const char* const kEncoding = VEMDAR_MUTATION_ENCODINGS "                       本函数只允许传入'RI'。\n";

const char* const kOldChrom = R"(    OldChrom : array - 种群染色体矩阵，每一行对应一个个体的一条染色体，每一列对应一个基因。
)";

const char* const kFieldDR = R"(    FieldDR  : array - 实值译码矩阵，结构如下：
                       [lb;        - 决策变量的下界
                        ub;        - 决策变量的上界
                        varTypes]  - 决策变量的类型 (0:连续型 | 1:离散型)
                       lb和ub均包含在范围内。
)";

// The stated default of 1 / chromosome length is the fallback pmRow gives for None.
const char* const kPm = R"(    Pm       : float / array - (可选参数)变异概率，为[0, 1]之间的一个数(对所有基因都适用)，
                       或长度等于染色体长度的一维数组(每个元素为对应基因的变异概率，
                       均在[0, 1]之间)。缺省或为None时默认为1 / 染色体长度。
)";

const char* const kMiddle = R"(    Middle   : bool  - (可选参数)为True时以变量取值范围的中点为变异中心，为False时以变量
                       变异前的值为中心。缺省或为None时默认为False。
)";

// The numbering 1 to 4, with None as 1, is the range fixTypeArg accepts.
const char* const kFixType = R"(    FixType  : int   - (可选参数)越界修复方式，缺省或为None时默认为1：
                       1：截断修复；
                       2：循环修复；
                       3：往复修复；
                       4：随机修复。
)";

const char* const kParallel = R"(    Parallel : bool  - (可选参数)表示是否采用并行计算，为True时逐个个体设置随机数种子，
                       缺省或为None时默认为False。
)";

// Matches typedResult: NewChrom becomes int32 only when no varTypes entry is 0.
const char* const kNewChrom = R"(    NewChrom : array - 变异后的种群染色体矩阵。当所有变量都是离散型时，其元素为int32类型。
)";

}  // namespace vemdar::mutation::real::help
