// purgelayer: non-dominated levels by repeated elimination of dominated rows.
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
const Err fail{"purgelayer"};

// ------------------------------------------------------------ numeric part

// Whether row d dominates row c: d is nowhere greater and c somewhere
// greater (a comparison with NaN is neither).  The scan stops at the first
// objective in which d is greater.
bool dominates(const double* d, const double* c, size_t m) {
    bool better = false;
    for (size_t k = 0; k < m; ++k) {
        if (d[k] > c[k]) return false;
        if (c[k] > d[k]) better = true;
    }
    return better;
}

// Pass L (from `counter`) gives level L to every row without a level that
// no other row without a level dominates.  Passes run while L is at most
// needLevel and fewer than needNum rows have a level; `counter` ends as the
// number of the last pass.  With NaN a pass may level nothing: the next
// ones would see the same rows and level nothing either, so the remaining
// pass numbers are used up at once.
void ndsort(const double* x, size_t n, size_t m, int32_t needNum, int32_t needLevel, int64_t* level,
            int64_t& counter) {
    std::vector<size_t> cand(n);
    int64_t L = counter;
    while (L <= needLevel) {
        size_t j = 0;
        for (size_t i = 0; i < n; ++i)
            if (level[i] == 0) cand[j++] = i;
        if (static_cast<int64_t>(n - j) >= needNum) break;
        bool levelled = false;
        for (size_t a = 0; a < j; ++a) {
            const double* c = x + cand[a] * m;
            bool dominated = false;
            for (size_t b = 0; b < j && !dominated; ++b) dominated = dominates(x + cand[b] * m, c, m);
            if (!dominated) {
                level[cand[a]] = L;
                levelled = true;
            }
        }
        ++L;
        if (!levelled) {
            L = static_cast<int64_t>(needLevel) + 1;
            break;
        }
    }
    counter = L - 1;
}

// ------------------------------------------------------------- Python part

py::object purgelayer(py::object ObjV, py::object needNum, py::object needLevel, py::object CV, py::object maxormins) {
    const sorting::Frame f =
        sorting::frame(ObjV, needNum, needLevel, CV, maxormins, fail, sorting::Sort::elimination);
    if (sorting::withoutNaN(f)) return sorting::sortWithoutNaN(f, sorting::Sort::elimination);

    // NaN makes dominance intransitive (even circular): the passes run as
    // they are, every row by itself.
    std::vector<int64_t> level(f.nind, 0);
    std::vector<size_t> own(f.nind);
    for (size_t i = 0; i < f.nind; ++i) own[i] = i;
    int64_t counter = 1;
    ndsort(f.work.data, f.nind, f.m, f.needNum, f.needLevel, level.data(), counter);
    return sorting::result(level, own, counter);
}

const std::string kHelp = sorting::help::sortHelp({
    "purgelayer",
    "基于排除法的非支配层级划分",
    R"(    本函数用排除法对种群进行非支配层级划分：每一轮在尚未得到层级的个体中排除所有被
    其他个体支配的个体，剩下的个体得到下一个层级。
)",
    R"(    若分完第needLevel层时得到层级的个体数仍少于needNum，则停止分层，criLevel为
    needLevel；needLevel不大于0时不划分任何层级，criLevel为0。
)",
    R"(    [1] 2004年发表的一篇关于基于Pareto前沿的多目标遗传算法的期刊论文。
)",
});

}  // namespace

PYBIND11_MODULE(purgelayer, m) {
    defOperator(m, "purgelayer", &purgelayer, kHelp, py::arg("ObjV"), py::arg("needNum") = py::none(),
                py::arg("needLevel") = py::none(), py::arg("CV") = py::none(), py::arg("maxormins") = py::none());
}
