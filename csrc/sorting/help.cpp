#include "sorting/help.hpp"

#include "common/fithelp.hpp"
#include "common/help.hpp"

namespace vemdar::sorting::help {

std::string sortHelp(const SortText& t) {
    const std::string name = t.name;
    const std::string syntax = "    [levels, criLevel] = " + name;
    const std::string head = name + " : function - " + t.title + "(" + name + ")\n";
    const std::string calls = "\n语法:\n" + syntax + "(ObjV)\n" + syntax + "(ObjV, needNum)\n" + syntax +
                              "(ObjV, needNum, needLevel)\n" + syntax + "(ObjV, needNum, needLevel, CV)\n" + syntax +
                              "(ObjV, needNum, needLevel, CV, maxormins)\n";
    return vemdar::help::text({
        head,
        R"(
描述:
)",
        t.method,
        R"(    返回每个个体的非支配层级levels和临界层级criLevel。层级从1开始，第1层是整个种群的
    非支配个体，第k层是除去前k-1层后剩下的个体中的非支配个体；目标值完全相同的个体
    在同一层。needNum和needLevel都缺省或为None时，所有个体都被划分层级。
)" VEMDAR_HELP_PREPARED R"(    分层逐层进行：当得到层级的个体数(相同的个体各自计数)达到或超过needNum时，
    该层(总是完整地划分)就是临界层级criLevel，分层到此为止，因此得到层级的个体数
    可能多于needNum；needNum不大于0时不划分任何层级，criLevel为0。
)",
        t.criLevel,
        calls,
        R"(
输入参数:
)" VEMDAR_HELP_OBJV_MATRIX R"(
    needNum    : int   - (可选参数)至少需要得到层级的个体数，缺省或为None时为种群个体数；
                         大于种群个体数时按种群个体数处理。

    needLevel  : int   - (可选参数)最多划分到的层级，缺省或为None时为种群个体数。

)" VEMDAR_HELP_CV R"(                         有CV时按照约束支配原则(constraint dominance principle)分层：
                         可行个体总在不可行个体之前，不可行个体按违反约束程度之和分层。

)" VEMDAR_HELP_MAXORMINS_EACH R"(
输出参数:
    levels     : array - 一维数组，每个个体所在的非支配层级(float64)，未被划分层级的个体为Inf。

    criLevel   : int   - 临界层级，从1开始计数。

参考文献:
)",
        t.reference,
    });
}

}  // namespace vemdar::sorting::help
