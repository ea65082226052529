/*
 * Runs a selection call. The shared pick frame checks FitnV_N, Nsel and Parallel, the Tour size is
 * settled, a fresh index vector is made for Nsel picks, and the fitness buffer and a drawn seed
 * are handed to `routine`, which writes the picked indices into that vector.
 */
#include "common/tournament.hpp"

#include "common/pickframe.hpp"
#include "common/pickhelp.hpp"

namespace vemdar::tournament {

py::object call(py::handle FitnV_N, py::handle Nsel, py::handle Tour, py::handle Parallel, const Err& fail,
                Routine routine) {
    pick::Frame f = pick::frame(FitnV_N, Nsel, Parallel, fail);
    py::int_ tour = Tour.is_none() ? py::int_(2) : py::int_(py::reinterpret_borrow<py::object>(Tour));
    // Tour defaults to 2 and also falls back to 2 when it exceeds Nind; for example, Tour 5 with
    // Nind 3 gives 2. A Tour at or below Nind passes on unchanged.
    if (truth(compare(tour, f.nind, Py_GT))) tour = py::int_(2);
    py::array result = pick::indexVector(f.nsel);
    const int32_t seed = drawSeed();
    auto fitnV = buffer<double>(f.fitnV);
    const int32_t nind = toInt32(f.nind);
    const int32_t nsel = toInt32(f.nsel);
    const int32_t size = toInt32(tour);
    routine(fitnV.data, out<int32_t>(result), static_cast<size_t>(nind), static_cast<size_t>(nsel), size, seed,
            f.parallel);
    return result;
}

std::string helpText(const char* head) {
    return pick::help::text(head, {pick::help::kFitnV_N, pick::help::kNsel, pick::help::kTour,
                                   pick::help::kParallelPerPick},
                            pick::help::kIndices);
}

}  // namespace vemdar::tournament
