/*
 * Builds a sort's help text from shared Chinese sections, with the SortText fields placed between
 * them, and passes the pieces in reading order to vemdar::help::text.
 */
#include "sorting/help.hpp"

#include "common/help.hpp"

namespace vemdar::sorting::help {

std::string sortHelp(const SortText& t) {
    const std::string name = t.name;
    // Each of the five call forms below starts with this prefix and adds one more optional
    // argument than the one before: ObjV, then needNum, needLevel, CV and maxormins.
    const std::string syntax = "    [levels, criLevel] = " + name;
    // For name "treelayer" and title T this gives "\ntreelayer : function - T(treelayer)\n".
    const std::string head = "\n" + name + " : function - " + t.title + "(" + name + ")\n";
    const std::string calls = "\n语法:\n" + syntax + "(ObjV)\n" + syntax + "(ObjV, needNum)\n" + syntax +
                              "(ObjV, needNum, needLevel)\n" + syntax + "(ObjV, needNum, needLevel, CV)\n" + syntax +
                              "(ObjV, needNum, needLevel, CV, maxormins)\n";
    // Order of the pieces: the head, the description label, the sort's method, the shared
    // description, its criLevel note, the call forms, the parameters, and its reference.
    return vemdar::help::text({
        head,
        R"(
描述:
)",
        t.method,
        R"(    返回每个个体的非支配层级levels和临界层级criLevel。层级从1开始，第1层是整个种群的
    非支配个体，第k层是除去前k-1层后剩下的个体中的非支配个体；目标值完全相同的个体
    在同一层。needNum和needLevel都缺省或为None时，所有个体都被划分层级。
    ObjV先经过maxormins的符号调整与违反约束程度矩阵CV的惩罚(不可行个体在每个目标上
    都被置为该列的最大值加上其违反约束程度之和，从而差于所有可行个体)，此后所有目标
    均为最小化。
    分层逐层进行：当得到层级的个体数(相同的个体各自计数)达到或超过needNum时，
    该层(总是完整地划分)就是临界层级criLevel，分层到此为止，因此得到层级的个体数
    可能多于needNum；needNum不大于0时不划分任何层级，criLevel为0。
)",
        t.criLevel,
        calls,
        R"(
输入参数:
    ObjV       : array - 目标函数值矩阵，每行对应一个个体，每列对应一个目标。

    needNum    : int   - (可选参数)至少需要得到层级的个体数，缺省或为None时为种群个体数；
                         大于种群个体数时按种群个体数处理。

    needLevel  : int   - (可选参数)最多划分到的层级，缺省或为None时为种群个体数。

    CV         : array - (可选参数)违反约束程度矩阵(Constraint Violation)，每行对应一个个体，
                         每列对应一个约束；元素大于0表示违反约束，小于等于0表示满足约束。
                         缺省或为None时表示所有个体都是可行解。
                         有CV时按照约束支配原则(constraint dominance principle)分层：
                         可行个体总在不可行个体之前，不可行个体按违反约束程度之和分层。

    maxormins  : array - (可选参数)一维Numpy ndarray，元素个数等于目标个数，
                         1表示最小化该目标，-1表示最大化该目标，缺省或为None时全为最小化。
                         其元素先被转换为int32(小数部分向零截断)。

输出参数:
    levels     : array - 一维数组，每个个体所在的非支配层级(float64)，未被划分层级的个体为Inf。

    criLevel   : int   - 临界层级，从1开始计数。

参考文献:
)",
        t.reference,
    });
}

}  // namespace vemdar::sorting::help
