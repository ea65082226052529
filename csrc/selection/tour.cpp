// tour: tournament selection with replacement.
#include <string>

#include "common/module.hpp"
#include "selection/tournament.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages: those of the selection frame (selection/frame.hpp).
const Err fail{"tour"};

// Has the Routine signature so tournament::call can run it; perPick gets the frame's Parallel
// flag, which chooses between one seed and seed + i per pick.
void _tour(const double* fitnV, int32_t* result, size_t nind, size_t nsel, int32_t tour, int32_t seed,
           bool perPick) {
    tournament::picks(fitnV, result, nind, nsel, tour, seed, perPick);
}

// Nsel and Tour sit second and third, where selecting passes its count and params2.
py::object tour(py::object FitnV_N, py::object Nsel, py::object Tour, py::object Parallel) {
    return tournament::call(FitnV_N, Nsel, Tour, Parallel, fail, &_tour);
}

const std::string kHelp = tournament::helpText(R"(
tour : function - 锦标赛选择(Tournament selection)

描述:
    本函数进行有放回的锦标赛选择：每次选择时从种群中有放回地随机抽取Tour个个体，
    其中适应度最高者胜出(适应度相同时先抽到者胜出)。共进行Nsel次锦标赛。

语法:
    NewChrIx = tour(FitnV_N, Nsel)
    NewChrIx = tour(FitnV_N, Nsel, Tour)
    NewChrIx = tour(FitnV_N, Nsel, Tour, Parallel)
)");

}  // namespace

PYBIND11_MODULE(tour, m) {
    // A default of 2 matches the size tournament::call uses for None or for a Tour above Nind.
    defOperator(m, "tour", &tour, kHelp, py::arg("FitnV_N"), py::arg("Nsel"), py::arg("Tour") = 2,
                py::arg("Parallel") = false);
}
