#include "envselect/cosine.hpp"

#include "common/numeric.hpp"
#include "envselect/frame.hpp"

namespace vemdar::envsel {

void modify_the_eye_elements(double* c, size_t n) {
    for (size_t k = 0; k < n; ++k) c[k * (n + 1)] = 0.0;
}

namespace {

py::handle floatType() { return reinterpret_cast<PyObject*>(&PyFloat_Type); }

// An input as the functions work on it: `astype(float)` when its dtype
// compares unequal to float, then C order.
py::object converted(py::handle a) {
    py::object x = py::reinterpret_borrow<py::object>(a);
    if (!py::object(x.attr("dtype")).equal(floatType())) x = x.attr("astype")(floatType());
    return contiguous(x);
}

struct Extent {
    py::object rows, cols;
};

// Extents 0 and 1 of the converted input: the interpreter's IndexError below
// two dimensions.
Extent extents(py::handle a) { return {shapeAt(a, 0), shapeAt(a, 1)}; }

// The unit rows of a converted input (a two-dimensional float64 ndarray,
// nothing else), with the row norms into `norms` (room for e.rows values)
// when it is given.  The extents were read through `shape`, which a
// subclass may report otherwise than the data are: they must agree.
py::array unitRows(py::handle a, const Extent& e, double* norms = nullptr) {
    ReadBuf<double> src = readBuffer<double>(typedFloat64(a, 2, true));
    const size_t rows = static_cast<size_t>(src.keep.shape(0)), cols = static_cast<size_t>(src.keep.shape(1));
    if (!e.rows.equal(py::int_(rows)) || !e.cols.equal(py::int_(cols)))
        throw py::value_error("the array's shape disagrees with its data");
    py::array unit = empty2<double>(e.rows, e.cols);
    num::_matrix_normalize_and_get_norm(src.data, out<double>(unit), norms, rows, cols);
    return unit;
}

py::array product(const py::array& aUnit, const py::array& bUnit) {
    return numpy().attr("matmul")(aUnit, bUnit.attr("T"));
}

}  // namespace

py::object cos_simularity(py::object A, py::object B, py::object Parallel) {
    py::object a = converted(A);
    py::object b = converted(B);
    const Extent ea = extents(a), eb = extents(b);
    int32TimesOne(Parallel);  // only checked: every value computes the same result
    py::array aUnit = unitRows(a, ea);
    py::array bUnit = unitRows(b, eb);
    return product(aUnit, bUnit);
}

py::object cos_spanmeter(py::object A, py::object B, py::object Parallel) {
    py::object a = converted(A);
    py::object b = converted(B);
    const Extent ea = extents(a), eb = extents(b);
    int32TimesOne(Parallel);  // only checked: every value computes the same result
    py::array norms = numpy().attr("empty")(ea.rows, dtypeOf<double>());
    py::array aUnit = unitRows(a, ea, out<double>(norms));
    py::array bUnit = unitRows(b, eb);
    py::array c = product(aUnit, bUnit);
    Buf<double> d = buffer<double>(c);
    for (size_t k = 0; k < d.size; ++k) d.data[k] = 1.0 - d.data[k];
    return py::make_tuple(d.keep, norms);
}

py::object cos_simularity_self_and_modify_the_eye_elements(py::object A, py::object Parallel) {
    py::object a = converted(A);
    const Extent ea = extents(a);
    int32TimesOne(Parallel);  // only checked: every value computes the same result
    py::array aUnit = unitRows(a, ea);
    py::array c = product(aUnit, aUnit);
    Buf<double> d = buffer<double>(c);
    modify_the_eye_elements(d.data, static_cast<size_t>(aUnit.shape(0)));
    return d.keep;
}

}  // namespace vemdar::envsel
