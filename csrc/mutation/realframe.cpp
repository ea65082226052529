/*
 * Implements the argument parsing and buffer helpers of the real-integer mutation operators, and
 * some of them serve the rearranging ones too. Scalars are checked with Python comparisons, arrays
 * after conversion to float64 rows, each in a fixed order of type, shape, length, then elements.
 * fieldRows splits FieldDR into lb, ub and varTypes rows, widenedRanges turns those into column
 * widths, and typedResult picks the result dtype from varTypes.
 */
#include "mutation/realframe.hpp"

#include <climits>
#include <string>

#include "mutation/checkp.hpp"

namespace vemdar::mutation::real {

std::vector<double> widenedRanges(double* lbs, double* ubs, const int32_t* varTypes, size_t lind) {
    std::vector<double> range(lind);
    for (size_t j = 0; j < lind; ++j) {
        // A discrete column (varTypes 1) lets num::widen adjust its bounds before the width is
        // taken.
        if (varTypes[j] == 1) num::widen(lbs[j], ubs[j]);
        // fabs keeps the width non-negative even for reversed bounds: lb 5 and ub 2 give 3.
        range[j] = std::fabs(ubs[j] - lbs[j]);
    }
    return range;
}

void checkEncoding(py::handle Encoding, const Err& fail) {
    if (!equalsStr(Encoding, "RI")) fail(msg::kEncoding);
}

int32_t fixTypeArg(py::handle FixType, const Err& fail) {
    // None means method 1. Only Python ints pass, and overflow or any value outside 1 to 4 raises
    // the FixType message.
    if (FixType.is_none()) return 1;
    if (!PyLong_Check(FixType.ptr())) fail(msg::kFixType);
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(FixType.ptr(), &overflow);
    if (overflow != 0 || v < 1 || v > 4) fail(msg::kFixType);
    return static_cast<int32_t>(v);
}

double inverseLength(size_t lind) {
    // Zero lind raises Python's ZeroDivisionError instead of returning infinity.
    if (lind == 0) {
        PyErr_SetString(PyExc_ZeroDivisionError, "float division");
        throw py::error_already_set();
    }
    return 1.0 / static_cast<double>(lind);
}

double asDouble(py::handle v) {
    const double x = PyFloat_AsDouble(v.ptr());
    // -1.0 is also a legal value, so only a pending Python error marks a failure.
    if (x == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return x;
}

Sizes chromSizes(py::handle OldChrom) {
    // Both entries are indexed before the dimension count is checked. A one-dimensional shape
    // therefore raises IndexError here, and more than two dimensions raise ValueError naming the
    // count.
    py::object shape = OldChrom.attr("shape");
    py::object nind = shape[py::int_(0)];
    py::object lind = shape[py::int_(1)];
    const size_t ndim = py::len(shape);
    if (ndim > 2)
        throw py::value_error("OldChrom must be a two-dimensional array, not a " + std::to_string(ndim) +
                              "-dimensional one");
    return {toInt32(nind), toInt32(lind)};
}

void checkFieldShape(py::handle FieldDR, int32_t lind, const Err& fail, const char* rows, const char* columns) {
    auto [mF, nF] = shape2(FieldDR);
    if (!equalsInt(mF, 3)) fail(rows);
    if (!equalsInt(nF, lind)) fail(columns);
}

namespace {

// Python's `v < 0`, and `v > 1` when `unit`.
bool outOfRange(py::handle v, bool unit) {
    py::int_ zero(0), one(1);
    // Python's own comparison is used, so arbitrarily large ints compare exactly, and NaN is never
    // out of range.
    if (truth(compare(v, zero, Py_LT))) return true;
    return unit && truth(compare(v, one, Py_GT));
}

bool anyNegative(const double* values, size_t n) {
    // NaN fails the comparison and is not reported as negative.
    for (size_t i = 0; i < n; ++i)
        if (values[i] < 0) return true;
    return false;
}

}  // namespace

ReadBuf<double> columnRow(py::handle v, size_t lind, double fallback, bool unit, const RowMessages& m,
                          const Err& fail) {
    // The order is None, number, ndarray, dimension, length, then elements. unit selects [0, 1]
    // for the elements when true and non-negativity when false.
    if (v.is_none()) return filledRow(lind, fallback);
    if (isNumber(v)) {
        if (outOfRange(v, unit)) fail(m.number);
        return filledRow(lind, asDouble(v));
    }
    if (!isArray(v)) fail(m.type);
    auto a = py::reinterpret_borrow<py::array>(v);
    if (a.ndim() != 1) fail(m.vector);
    if (static_cast<size_t>(a.shape(0)) != lind) fail(m.length);
    ReadBuf<double> row = readVector<double>(a, lind);
    if (unit ? _checkP(row.data, lind) : anyNegative(row.data, lind)) fail(m.elements);
    return row;
}

ReadBuf<double> pmRow(py::handle Pm, size_t lind, const Err& fail) {
    if (Pm.is_none()) return filledRow(lind, inverseLength(lind));
    // The 0.0 fallback is never used, because None was already handled above.
    return columnRow(Pm, lind, 0.0, true, kPmMessages, fail);
}

Spread spreadKind(py::handle v, size_t lind, const SpreadMessages& m, const Err& fail) {
    // Bool is tested first because Python's True and False are also numbers; True gives Flag, not
    // Number.
    if (PyBool_Check(v.ptr())) return Spread::Flag;
    if (isNumber(v)) {
        if (outOfRange(v, false)) fail(m.scalar);
        return Spread::Number;
    }
    if (!isArray(v)) fail(m.illegal);
    auto a = py::reinterpret_borrow<py::array>(v);
    if (a.ndim() != 1 || static_cast<size_t>(a.shape(0)) != lind) fail(m.illegal);
    // Negativity is tested by NumPy on the original array, so NaN elements pass.
    if (truth(numpy().attr("any")(compare(a, py::int_(0), Py_LT)))) fail(m.elements);
    return Spread::Array;
}

Buf<double> ownedRow(py::handle v, size_t n) {
    // numpy.array copies by default, so the row is owned and independent of v.
    py::array copy = numpy().attr("array")(v, dtypeOf<double>());
    requireVector(copy, n);
    return buffer<double>(copy);
}

ReadBuf<double> chromBuffer(py::handle OldChrom, size_t nind, size_t lind) {
    return readMatrix<double>(OldChrom, nind, lind);
}

Bounds fieldRows(py::handle FieldDR, size_t lind) {
    // Rows 0, 1 and 2 are read as lb, ub and varTypes, each copied to lind entries.
    Buf<double> lbs = rowCopy<double>(FieldDR, 0, lind);
    Buf<double> ubs = rowCopy<double>(FieldDR, 1, lind);
    Buf<int32_t> varTypes = rowCopy<int32_t>(FieldDR, 2, lind);
    return {lbs, ubs, varTypes};
}

Bounds boundsOf(py::handle FieldDR, size_t lind) { return fieldRows(contiguous(FieldDR), lind); }

py::object typedResult(const py::array& newChrom, const int32_t* varTypes, size_t lind) {
    // One continuous column (varTypes 0) keeps float64: [1, 0] returns newChrom, while [1, 1]
    // casts to int32, and so does lind 0.
    for (size_t j = 0; j < lind; ++j)
        if (varTypes[j] == 0) return newChrom;
    return astype<int32_t>(newChrom);
}

}  // namespace vemdar::mutation::real
