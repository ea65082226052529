/*
 * Runs a tournament operator's Python call. pick::frame checks FitnV_N, Nsel and Parallel, then
 * the tournament size is settled, the int32 result is allocated and a seed is drawn. The given
 * routine then fills the result from the float64 column. helpText builds the help text that both
 * tournament operators share.
 */
#include "selection/tournament.hpp"

#include "common/help.hpp"
#include "selection/frame.hpp"
#include "selection/help.hpp"

namespace vemdar::tournament {

py::object call(py::handle FitnV_N, py::handle Nsel, py::handle Tour, py::handle Parallel, const Err& fail,
                Routine routine) {
    pick::Frame f = pick::frame(FitnV_N, Nsel, Parallel, fail);
    py::int_ tour = Tour.is_none() ? py::int_(2) : py::int_(py::reinterpret_borrow<py::object>(Tour));
    // Example: Tour 5 with Nind 3 becomes 2. A Tour below 2 is kept, and pickOne then makes a
    // single draw.
    if (truth(compare(tour, f.nind, Py_GT))) tour = py::int_(2);
    py::array result = pick::indexVector(f.nsel);
    const int32_t seed = drawSeed();
    auto fitnV = readBuffer<double>(f.fitnV);
    const int32_t nind = toInt32(f.nind);
    const int32_t nsel = toInt32(f.nsel);
    const int32_t size = toInt32(tour);
    routine(fitnV.data, out<int32_t>(result), static_cast<size_t>(nind), static_cast<size_t>(nsel), size, seed,
            f.parallel);
    return result;
}

std::string helpText(const char* head) {
    return vemdar::help::text({head, "\n输入参数:\n", pick::help::kFitnV_N, "\n", pick::help::kNsel, "\n",
                               pick::help::kTour, "\n", vemdar::help::kParallelArg, pick::help::kPerPick,
                               "\n输出参数:\n", pick::help::kIndices});
}

}  // namespace vemdar::tournament
