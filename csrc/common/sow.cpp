/*
 * Checks Parallel, unpacks FieldDR into two sizes, requires Nind to be a positive int and FieldDR
 * to have exactly three rows, then draws a seed and returns them with a contiguous FieldDR.
 */
#include "common/sow.hpp"

namespace vemdar::sow {

Call frame(py::handle Nind, py::handle FieldDR, py::handle Parallel, const Err& fail, const Messages& msg) {
    const bool parallel = parallelArg(Parallel, fail, msg.parallel);
    auto [mF, lind] = shape2(FieldDR);
    if (!isPositiveInt(Nind)) fail(msg.nind);
    if (!mF.equal(py::int_(3))) fail(msg.fieldDR);
    const int32_t seed = drawSeed();
    return {parallel, contiguous(FieldDR), lind, toSize(lind), seed};
}

}  // namespace vemdar::sow
