/*
 * Two argument tests of the environmental selections: typedFloat64 only checks an array and hands
 * it back, and workingObjV builds the working objective matrix, testing maxormins before ObjV's
 * types and then sign-adjusting through obj::signAdjust.
 */
#include "envselect/frame.hpp"

#include <string>

#include "common/objprep.hpp"

namespace vemdar::envsel {

py::array typedFloat64(py::handle a, int ndim, bool cOrder) {
    requireArray(a);
    auto arr = py::reinterpret_borrow<py::array>(a);
    // Layout is tested first, so a non-C-contiguous array gets this error whatever its dimensions
    // or dtype.
    if (cOrder && !(arr.flags() & py::array::c_style)) throw py::value_error("ndarray is not C-contiguous");
    requireDimensions(arr, ndim);
    if (!arr.dtype().equal(dtypeOf<double>()))
        throw py::value_error("Buffer dtype mismatch, expected 'double' but got '" +
                              py::str(arr.dtype()).cast<std::string>() + "'");
    return arr;
}

py::array workingObjV(py::handle ObjV, py::handle maxormins, const Err& fail) {
    py::object objv = asContiguous<double>(ObjV);
    if (maxormins.is_none()) return typedFloat64(objv, 2, true);
    if (!isArray(maxormins) || py::reinterpret_borrow<py::array>(maxormins).ndim() != 1)
        fail(obj::msg::kMaxormins);
    // The column count is read only now: a one-dimensional ObjV raises the
    // interpreter's IndexError here.
    if (!obj::isVector(maxormins, shapeAt(objv, 1))) fail(obj::msg::kMaxormins);
    // Run only after maxormins has passed, so its text comes before any layout or dtype error; the
    // result is dropped because signAdjust reads objv.
    typedFloat64(objv, 2, true);
    return obj::signAdjust(objv, maxormins);
}

}  // namespace vemdar::envsel
