/*
 * Prepares an objective matrix for ranking by optionally flipping its columns' signs with
 * maxormins and then punishing rows with a positive constraint violation. `adjusted` ties the
 * steps together: signAdjust writes a new array, punishInPlace then edits that array or a float64
 * copy of the input, and with neither step the caller's object comes back as it is. Shape checks
 * raise ValueError or go through the caller's `fail`.
 */
#include "common/objprep.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace vemdar::obj {

// Column j of every row is multiplied by sign[j], so sign holds cols entries; for example, sign
// {1, -1} turns the row {2, 3} into {2, -3}.
void m_mul_row_int(const double* src, const int32_t* sign, double* dst, size_t rows, size_t cols) {
    for (size_t i = 0; i < rows; ++i) {
        const double* s = src + i * cols;
        double* d = dst + i * cols;
        for (size_t j = 0; j < cols; ++j) d[j] = static_cast<double>(sign[j]) * s[j];
    }
}

// The maxima are seeded from row 0, so nind must be at least 1; a NaN in a later row never wins
// the > test.
void columnMaxima(const double* objv, size_t nind, size_t m, double* maxima) {
    std::copy(objv, objv + m, maxima);
    for (size_t i = 1; i < nind; ++i) {
        const double* row = objv + i * m;
        for (size_t k = 0; k < m; ++k)
            if (row[k] > maxima[k]) maxima[k] = row[k];
    }
}

// The maxima are taken before any row is overwritten, so punished rows never raise them. With
// maxima {5, 8}, a row of violation 2 becomes {7, 10}, and a larger violation always gives a worse
// row.
void modifyObjV(double* objv, const double* cv, size_t nind, size_t m, size_t ncv) {
    if (nind == 0 || m == 0 || ncv == 0) return;
    std::vector<double> maxima(m);
    columnMaxima(objv, nind, m, maxima.data());
    for (size_t i = 0; i < nind; ++i) {
        const double v = rowViolation(cv + i * ncv, ncv);
        if (v > 0) {
            double* row = objv + i * m;
            for (size_t k = 0; k < m; ++k) row[k] = maxima[k] + v;
        }
    }
}

bool isMatrix(py::handle a) { return isArray(a) && py::reinterpret_borrow<py::array>(a).ndim() == 2; }

// `n` is a Python integer, so the length is compared as a Python value rather than as a C size.
bool isVector(py::handle a, py::handle n) {
    if (!isArray(a)) return false;
    auto arr = py::reinterpret_borrow<py::array>(a);
    return arr.ndim() == 1 && py::int_(arr.shape(0)).equal(n);
}

py::array float64Copy(py::handle a) {
    py::array copy = numpy().attr("array")(a, dtypeOf<double>(), py::arg("order") = "C");
    // NumPy copies an ndarray (a subclass too) without asking it anything,
    // but takes the array that another object's __array__ returns for
    // copy=True as a copy already: that one may be an array of the caller's,
    // so it is copied again.
    if (!isArray(a)) copy = numpy().attr("array")(copy, dtypeOf<double>(), py::arg("order") = "C");
    return copy;
}

void checkCV(py::handle CV, py::handle nind, const Err& fail, const char* ndimMsg, const char* rowsMsg) {
    if (!equalsInt(CV.attr("ndim"), 2)) fail(ndimMsg);
    if (!shapeAt(CV, 0).equal(nind)) fail(rowsMsg);
}

namespace {
// Sizes come from the converted arrays themselves, never from attributes a
// subclass could report differently.
size_t dim(const py::array& a, py::ssize_t k) { return static_cast<size_t>(a.shape(k)); }
}  // namespace

py::array signAdjust(py::handle objv, py::handle maxormins) {
    auto src = readBuffer<double>(objv);
    auto sign = readBuffer<int32_t>(maxormins);
    // The sign vector must give exactly one entry per ObjV column.
    if (src.keep.ndim() != 2 || sign.keep.ndim() != 1 || sign.size != dim(src.keep, 1))
        throw py::value_error("maxormins and ObjV disagree");
    const size_t rows = dim(src.keep, 0), cols = dim(src.keep, 1);
    py::array dst = empty2<double>(py::int_(rows), py::int_(cols));
    m_mul_row_int(src.data, sign.data, out<double>(dst), rows, cols);
    return dst;
}

ReadBuf<double> violations(py::handle CV, size_t nind) {
    auto cv = readBuffer<double>(CV);
    if (cv.keep.ndim() != 2 || dim(cv.keep, 0) != nind) throw py::value_error("CV and ObjV disagree");
    return cv;
}

// The rows of `fresh` fix how many rows CV must have.
py::array punishInPlace(py::array fresh, py::handle CV) {
    if (fresh.ndim() != 2) throw py::value_error("CV and ObjV disagree");
    return punishInPlace(fresh, violations(CV, dim(fresh, 0)));
}

py::array punishInPlace(py::array fresh, const ReadBuf<double>& cv) {
    // `buffer` hands out the array itself: what the call made is already
    // C-contiguous, aligned and writable float64.
    auto obj = buffer<double>(fresh);
    if (obj.keep.ndim() != 2 || cv.keep.ndim() != 2 || dim(cv.keep, 0) != dim(obj.keep, 0))
        throw py::value_error("CV and ObjV disagree");
    modifyObjV(obj.data, cv.data, dim(obj.keep, 0), dim(obj.keep, 1), dim(cv.keep, 1));
    return obj.keep;
}

py::array punish(py::handle work, py::handle CV) { return punishInPlace(float64Copy(work), CV); }

// Signs are applied before punishment, so punished rows are built from the maxima of the
// sign-adjusted values.
py::object adjusted(py::handle objv, py::handle maxormins, py::handle CV, const py::int_& nind, const py::int_& m,
                    const Err& fail) {
    py::object work;
    if (!maxormins.is_none()) {
        if (!isVector(maxormins, m)) fail(msg::kMaxormins);
        work = signAdjust(objv, maxormins);
    }
    if (!CV.is_none()) {
        checkCV(CV, nind, fail, msg::kCVrows, msg::kCVrows);
        work = punishInPlace(work ? py::reinterpret_borrow<py::array>(work) : float64Copy(objv), CV);
    }
    // With neither maxormins nor CV given, the result is objv itself, not a copy.
    return work ? work : py::reinterpret_borrow<py::object>(objv);
}

}  // namespace vemdar::obj
