#include "fitness/frame.hpp"


namespace vemdar::fit {

bool isColumn(py::handle a) {
    return obj::isMatrix(a) && py::reinterpret_borrow<py::array>(a).shape(1) == 1;
}

double scalarArg(py::handle v, double dflt, const Err& fail, const char* msg) {
    if (v.is_none()) return dflt;
    if (!PyLong_Check(v.ptr()) && !PyFloat_Check(v.ptr())) fail(msg);
    return py::float_(py::reinterpret_borrow<py::object>(v)).cast<double>();
}

bool isFlatColumn(py::handle work) {
    // A plain float64 matrix with a first row is compared here, row by row
    // against row 0, as == compares (a NaN equals nothing).
    const auto a = plainBuffer<double>(work);
    if (a && a->keep.ndim() == 2 && a->keep.shape(0) > 0) {
        const size_t rows = static_cast<size_t>(a->keep.shape(0)), cols = static_cast<size_t>(a->keep.shape(1));
        const double* first = a->data;
        for (size_t i = 1; i < rows; ++i)
            for (size_t j = 0; j < cols; ++j)
                if (!(first[i * cols + j] == first[j])) return false;
        for (size_t j = 0; j < cols; ++j)
            if (!(first[j] == first[j])) return false;
        return true;
    }
    py::object first = work[py::int_(0)];
    return truth(numpy().attr("all")(compare(work, first, Py_EQ)));
}

py::object reduce(const char* function, const char* ufunc, py::handle a, py::handle axis, bool keepdims) {
    if (isPlainArray(a)) {
        py::object r = numpy().attr(ufunc).attr("reduce");
        return keepdims ? r(a, axis, py::arg("keepdims") = true) : r(a, axis);
    }
    py::object f = numpy().attr(function);
    return keepdims ? f(a, py::arg("axis") = axis, py::arg("keepdims") = true) : f(a, py::arg("axis") = axis);
}

py::object sumWorking(py::handle ObjV, py::handle CV, py::handle maxormins, const Err& fail) {
    // A matrix is required: a routine sized by the first two dimensions must
    // not meet an array of other rank.
    if (!obj::isMatrix(ObjV)) fail(msg::kSumObjV);
    py::object work;
    if (!maxormins.is_none()) {
        if (!obj::isVector(maxormins, shapeAt(ObjV, 1))) fail(obj::msg::kMaxormins);
        work = py::reinterpret_borrow<py::object>(maxormins) * py::reinterpret_borrow<py::object>(ObjV);
    }
    if (!CV.is_none()) {
        obj::checkCV(CV, shapeAt(ObjV, 0), fail, obj::msg::kCVrows, obj::msg::kCVrows);
        // NumPy's product may be any array, the caller's ObjV included: it is
        // punished in a copy.  The float64 copy of ObjV is the call's own.
        work = work ? obj::punish(work, CV) : obj::punishInPlace(obj::float64Copy(ObjV), CV);
    }
    return work ? work : py::reinterpret_borrow<py::object>(ObjV);
}

py::object weightedRows(py::handle weight, py::handle work) {
    py::object product = py::reinterpret_borrow<py::object>(weight) * py::reinterpret_borrow<py::object>(work);
    return reduce("sum", "add", product, py::int_(1), true);
}

Prepared vectorFrame(py::handle ObjV, py::handle weights, py::handle idealPoint, py::handle CV,
                     py::handle maxormins, const Err& fail) {
    if (!obj::isMatrix(ObjV)) fail(msg::kVectorObjV);
    py::array objv = exact<double>(ObjV);
    const py::int_ nind(objv.shape(0)), m(objv.shape(1));
    if (!obj::isMatrix(weights)) fail(msg::kWeights);
    auto w = py::reinterpret_borrow<py::array>(weights);
    if (!py::int_(w.shape(1)).equal(m) || (!py::int_(w.shape(0)).equal(nind) && objv.shape(0) != 1))
        fail(msg::kWeightsObjV);
    auto wbuf = readBuffer<double>(weights);

    auto x = readBuffer<double>(obj::adjusted(objv, maxormins, CV, nind, m, fail));

    py::object ideal;
    if (idealPoint.is_none()) {
        ideal = reduce("min", "minimum", x.keep, py::int_(0));
    } else {
        if (!isArray(idealPoint) || py::reinterpret_borrow<py::array>(idealPoint).ndim() != 1)
            fail(msg::kIdealNdim);
        if (!obj::isVector(idealPoint, m)) fail(msg::kIdealLen);
        ideal = py::reinterpret_borrow<py::object>(idealPoint);
    }
    auto z = readBuffer<double>(ideal);

    const size_t nrows = static_cast<size_t>(objv.shape(0));
    const size_t ncols = static_cast<size_t>(objv.shape(1));
    // The column minima of an ObjV subclass come from its own `min`: the
    // routines read one value per objective.
    if (z.keep.ndim() != 1 || z.size != ncols) throw py::value_error("the ideal point must hold one value per objective");
    const bool oneRow = nrows == 1;
    return {x, wbuf, z, ncols, oneRow ? static_cast<size_t>(wbuf.keep.shape(0)) : nrows, oneRow};
}

}  // namespace vemdar::fit
