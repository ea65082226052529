// The frame that the two environmental selections share: the working
// objective matrix, the typed tests of the arrays their bodies read, and the
// call of a cosine function through the module's own namespace.
#pragma once

#include <cstddef>
#include <utility>

#include "common/pyargs.hpp"

namespace vemdar::envsel {

// The working objective matrix: ObjV made C-contiguous, then float64 (a copy
// only where needed; the interpreter's AttributeError without `flags` or
// `dtype`).  With `maxormins` (checked in this order: an ndarray, one
// dimension, one entry per column of ObjV, else `fail(kMaxormins)`) a new
// matrix of the sign-adjusted objectives; without it ObjV itself, which may
// be the caller's array and is only ever read.  Anything but a 2-D ndarray
// is refused (TypeError, ValueError).
py::array workingObjV(py::handle ObjV, py::handle maxormins, const Err& fail);

// The typed tests of an array argument, in the buffer checks' own wording:
// TypeError "Cannot convert <type> to numpy.ndarray" for anything but an
// ndarray; ValueError for a layout other than C order (when `cOrder`), a
// number of dimensions other than `ndim`, an element type other than native
// float64.  Returns the array itself: nothing is converted.
py::array typedFloat64(py::handle a, int ndim, bool cOrder);

// `module.name(args...)` looked up at call time, so that a replaced
// attribute is honoured.
template <class... Args>
py::object callModuleFunction(const char* module, const char* name, Args&&... args) {
    return moduleAttr(module, name)(std::forward<Args>(args)...);
}

}  // namespace vemdar::envsel
