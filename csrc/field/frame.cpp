/*
 * Checks the arguments that the uniform creators share and packs what they need into a Call.
 */
#include "field/frame.hpp"

namespace vemdar::sow {

Call frame(py::handle Nind, py::handle FieldDR, py::handle Parallel, const Err& fail) {
    const bool parallel = parallelArg(Parallel, fail);
    auto [mF, lind] = shape2(FieldDR);
    if (!isPositiveInt(Nind)) fail(msg::kNind);
    if (!mF.equal(py::int_(3))) fail(msg::kFieldDR);
    // Drawn only once every check has passed.
    const int32_t seed = drawSeed();
    return {parallel, contiguous(FieldDR), lind, toSize(lind), seed};
}

}  // namespace vemdar::sow
