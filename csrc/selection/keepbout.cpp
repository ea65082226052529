// keepbout: tournament selection that always keeps the fittest individual.
#include <string>

#include "common/module.hpp"
#include "selection/tournament.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages: those of the selection frame (selection/frame.hpp).
const Err fail{"keepbout"};

// The tournaments of `tour`, then elite insertion: when the first fittest
// row was not picked, it takes the slot of the fittest picked individual
// (the lowest such slot); a single pick simply becomes the fittest row.
void _keepbout(const double* fitnV, int32_t* result, size_t nind, size_t nsel, int32_t tour, int32_t seed,
               bool perPick) {
    size_t best = 0;
    for (size_t j = 1; j < nind; ++j)
        if (fitnV[j] > fitnV[best]) best = j;
    tournament::picks(fitnV, result, nind, nsel, tour, seed, perPick);
    const int32_t elite = static_cast<int32_t>(best);
    if (nsel == 1) {
        result[0] = elite;
        return;
    }
    for (size_t i = 0; i < nsel; ++i)
        if (result[i] == elite) return;
    size_t slot = 0;
    for (size_t k = 1; k < nsel; ++k)
        if (fitnV[result[k]] > fitnV[result[slot]]) slot = k;
    result[slot] = elite;
}

py::object keepbout(py::object FitnV_N, py::object Nsel, py::object Tour, py::object Parallel) {
    return tournament::call(FitnV_N, Nsel, Tour, Parallel, fail, &_keepbout);
}

const std::string kHelp = tournament::helpText(R"(
keepbout : function - 精英保留锦标赛选择(Elitist tournament selection)

描述:
    本函数先进行与tour完全相同的有放回锦标赛选择(相同的种子得到相同的锦标赛结果)，
    然后进行精英插入，保证适应度最高的个体(第一个适应度最高者)一定出现在选择结果中：
    若Nsel为1，结果即为最优个体；若最优个体已被选中，结果不变；
    否则用最优个体替换已选个体中适应度最高者所在的(序号最小的)位置。

语法:
    NewChrIx = keepbout(FitnV_N, Nsel)
    NewChrIx = keepbout(FitnV_N, Nsel, Tour)
    NewChrIx = keepbout(FitnV_N, Nsel, Tour, Parallel)
)");

}  // namespace

PYBIND11_MODULE(keepbout, m) {
    defOperator(m, "keepbout", &keepbout, kHelp, py::arg("FitnV_N"), py::arg("Nsel"), py::arg("Tour") = 2,
                py::arg("Parallel") = false);
}
