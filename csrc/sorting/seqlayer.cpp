// seqlayer: non-dominated levels by the efficient sort with sequential search.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/module.hpp"
#include "sorting/frame.hpp"
#include "sorting/help.hpp"
#include "sorting/levels.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages: obj::msg::kMaxormins, kCVndim, kCVrows, in this order (the sort
// frame, sorting/frame.hpp).
const Err fail{"seqlayer"};

// ------------------------------------------------------------ numeric part

// Whether row x is dominated by member y: x is greater than or equal in
// every objective 1 to m - 1 (objective 0 is ordered already).
bool coveredBy(const double* x, const double* y, size_t m) {
    for (size_t k = 1; k < m; ++k)
        if (!(x[k] >= y[k])) return false;
    return true;
}

// The level-by-level sort over u distinct rows of m >= 1 values in
// ascending lexicographic order (the grouping of numpy.unique).  One pass
// per level gives the level to every row without one that no member of the
// level so far dominates: with m >= 3 the members are tested nearest first,
// with m = 2 only the nearest (the last to join), with m = 1 a level holds
// one row.  Levels are added until the rows with a level stand for needNum
// individuals or the next level would pass needLevel; criLevel counts the
// levels started.
void ndsort(const double* rows, size_t u, size_t m, int32_t needNum, int32_t needLevel, int64_t* level,
            int64_t& criLevel, const size_t* counts) {
    if (needNum < 1) return;
    std::vector<size_t> members;
    members.reserve(u);
    const size_t need = static_cast<size_t>(needNum);
    size_t total = 0;
    for (;;) {
        ++criLevel;
        if (criLevel > needLevel) return;
        const int64_t L = criLevel;
        members.clear();
        for (size_t i = 0; i < u; ++i) {
            if (level[i] != 0) continue;
            const double* x = rows + i * m;
            bool dominated = false;
            if (m >= 3) {
                for (size_t t = members.size(); t-- > 0 && !dominated;)
                    dominated = coveredBy(x, rows + members[t] * m, m);
            } else if (m == 2) {
                dominated = !members.empty() && x[1] >= rows[members.back() * m + 1];
            } else if (m == 1) {
                dominated = !members.empty();
            }
            if (!dominated) {
                level[i] = L;
                total += counts[i];
                members.push_back(i);
            }
        }
        if (total >= need || members.empty()) return;
    }
}

// ------------------------------------------------------------- Python part

py::object seqlayer(py::object ObjV, py::object needNum, py::object needLevel, py::object CV, py::object maxormins) {
    const sorting::Frame f =
        sorting::frame(ObjV, needNum, needLevel, CV, maxormins, fail, sorting::Sort::sequential);
    if (sorting::withoutNaN(f)) return sorting::sortWithoutNaN(f, sorting::Sort::sequential);

    // NaN breaks the transitivity on which the one-sweep levels rest: the
    // sequential passes run on numpy.unique's grouping.
    sorting::Unique g = sorting::numpyUnique(f);
    std::vector<int64_t> level(g.u, 0);
    int64_t criLevel = 0;
    ndsort(g.rows.data, g.u, f.m, f.needNum, f.needLevel, level.data(), criLevel, g.counts.data());
    return sorting::result(level, g.of, criLevel);
}

const std::string kHelp = sorting::help::sortHelp({
    "seqlayer",
    "基于ENS_SS的快速非支配层级划分",
    R"(    本函数用顺序搜索的高效非支配排序(Efficient Non-dominated Sorting with Sequential
    Search, ENS_SS)对种群进行非支配层级划分：相同的个体先合并为一个，其余个体按目标值的
    字典序排列，排在后面的个体不可能支配排在前面的个体；每个待测个体只与当前层中排在它
    之前的成员比较，从最近的成员开始，遇到支配它的成员即停止。
)",
    R"(    若分完第needLevel层时得到层级的个体数仍少于needNum，则停止分层，criLevel为
    needLevel+1(没有个体处于该层)；needLevel不大于0时不划分任何层级，criLevel为1。
)",
    R"(    [1] An efficient approach to nondominated sorting for evolutionary multiobjective
        optimization. IEEE Transactions on Evolutionary Computation, 19(2): 201-213, 2015.
)",
});

}  // namespace

PYBIND11_MODULE(seqlayer, m) {
    defOperator(m, "seqlayer", &seqlayer, kHelp, py::arg("ObjV"), py::arg("needNum") = py::none(),
                py::arg("needLevel") = py::none(), py::arg("CV") = py::none(), py::arg("maxormins") = py::none());
}
