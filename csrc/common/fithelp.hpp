// Paragraphs shared by the help texts of the fitness and aggregation
// operators.  Macros, so that a module's help text stays one string literal
// (adjacent literals join at compile time).  Each piece ends with a newline;
// argument names are padded to one width, continuation lines to 25 blanks.
#pragma once

// This paragraph describes ObjV after sign adjustment by maxormins and penalty by CV, after which
// every objective is minimised.
#define VEMDAR_HELP_PREPARED                                                              \
    "    ObjV先经过maxormins的符号调整与违反约束程度矩阵CV的惩罚(不可行个体在每个目标上\n" \
    "    都被置为该列的最大值加上其违反约束程度之和，从而差于所有可行个体)，此后所有目标\n" \
    "    均为最小化。\n"

// The column-vector ObjV entry; the matrix variant below has one column per objective.
#define VEMDAR_HELP_OBJV_COLUMN "    ObjV       : array - 目标函数值列向量，n行1列的Numpy ndarray。\n"

#define VEMDAR_HELP_OBJV_MATRIX "    ObjV       : array - 目标函数值矩阵，每行对应一个个体，每列对应一个目标。\n"

#define VEMDAR_HELP_CV                                                                          \
    "    CV         : array - (可选参数)违反约束程度矩阵(Constraint Violation)，每行对应一个个体，\n" \
    "                         每列对应一个约束；元素大于0表示违反约束，小于等于0表示满足约束。\n"    \
    "                         缺省或为None时表示所有个体都是可行解。\n"

// The maxormins entry for a single objective; the next one takes one element per objective.
#define VEMDAR_HELP_MAXORMINS_ONE                                                    \
    "    maxormins  : array - (可选参数)只有一个元素的一维Numpy ndarray，1表示最小化，\n" \
    "                         -1表示最大化。缺省或为None时默认为最小化。\n"

#define VEMDAR_HELP_MAXORMINS_EACH                                                 \
    "    maxormins  : array - (可选参数)一维Numpy ndarray，元素个数等于目标个数，\n"   \
    "                         1表示最小化该目标，-1表示最大化该目标。\n"             \
    "                         缺省或为None时全为最小化。\n"

// This continuation line is appended after a maxormins entry whose values are converted to int32
// with truncation toward zero.
#define VEMDAR_HELP_MAXORMINS_INT32 "                         其元素先被转换为int32(小数部分向零截断)。\n"

#define VEMDAR_HELP_PARALLEL "    Parallel   : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n"

// The name must be a string literal, since it is joined with the adjacent literals; it gives three
// syntax lines, adding CV and then maxormins.
#define VEMDAR_HELP_SUM_SYNTAX(name)               \
    "    CombinObjV = " name "(ObjV)\n"            \
    "    CombinObjV = " name "(ObjV, CV)\n"        \
    "    CombinObjV = " name "(ObjV, CV, maxormins)\n"

#define VEMDAR_HELP_ONE_ROW "    当ObjV只有一行时，计算该个体对weights每一行权重向量的聚合值，结果的行数等于weights的行数。\n"

// The weights entry and the idealPoint entry, separated by a blank line; the ideal point defaults
// to the column minima after adjustment and penalty.
#define VEMDAR_HELP_WEIGHTS_IDEAL                                                              \
    "    weights    : array - 权重矩阵，每行为一个权重向量，列数等于目标个数；行数等于个体数，\n"   \
    "                         ObjV只有一行时可为任意行数。权重不作归一化。\n"                   \
    "\n"                                                                                       \
    "    idealPoint : array - (可选参数)理想点，一维Numpy ndarray，长度等于目标个数，\n"         \
    "                         须已处于符号调整后(全部最小化)的空间。缺省或为None时取\n"          \
    "                         符号调整与惩罚之后各列的最小值。\n"

#define VEMDAR_HELP_COMBIN "    CombinObjV : array - 聚合后的目标函数值列向量，越小越好。\n"

#define VEMDAR_HELP_MOEAD                                                                           \
    "    [1] Zhang Q, Li H. MOEA/D: A Multiobjective Evolutionary Algorithm Based on Decomposition[J].\n" \
    "        IEEE Transactions on Evolutionary Computation, 2007, 11(6): 712-731.\n"

// This closes the text with the version line and no trailing newline, as helpText does.
#define VEMDAR_HELP_END "\nCore version: 2.7"
