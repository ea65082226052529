/*
 * Turns Python arguments of the crossover members into what their numeric routines read, raising
 * through the caller's `fail` with the member's text. Sizes, probability, Half_N and the result
 * row count are plain conversions. geneValuesArg and alphaArg either keep a single number
 * (repeated into an owned vector for gene values) or hold a C-contiguous float64 read of a NumPy
 * array, whose entries they range-check.
 */
#include "crossover/blendframe.hpp"

#include <climits>

namespace vemdar::blend {

namespace {
py::object borrow(py::handle v) { return py::reinterpret_borrow<py::object>(v); }
}  // namespace

ChromDims unpackedSizes(py::handle chrom) {
    auto [nind, lind] = shape2(chrom);
    return {toInt32(nind), toInt32(lind)};
}

py::object probabilityArg(py::handle v, const Err& fail, const char* text) {
    if (v.is_none()) return py::float_(0.7);
    if (outsideUnit(v)) fail(text);
    return borrow(v);
}

double toDouble(py::handle v) { return py::float_(borrow(v)).cast<double>(); }

HalfN halfNArg(py::handle v, const Err& fail) {
    if (v.is_none() || v.ptr() == Py_False) return {Mode::Both, py::none()};
    if (v.ptr() == Py_True) return {Mode::Half, py::none()};
    // A bool is never counted as an int here: both were handled above.
    if (isPositiveInt(v)) return {Mode::Global, borrow(v)};
    fail(msg::kHalfN);
}

size_t resultRows(const HalfN& half, int32_t nind) {
    const size_t n = static_cast<size_t>(nind);
    switch (half.mode) {
        case Mode::Both:
            return n;
        case Mode::Half:
            return n / 2;
        case Mode::Global:
            break;
    }
    // A count too large for a long long, or above Nind, is cut to Nind; for example, count 10 with
    // Nind 6 gives 6. Global mode is only chosen for positive ints, so k is at least 1.
    int overflow = 0;
    const long long k = PyLong_AsLongLongAndOverflow(half.count.ptr(), &overflow);
    if (overflow != 0 || k > static_cast<long long>(n)) return n;
    return static_cast<size_t>(k);
}

GeneValues geneValuesArg(py::handle v, double dflt, const ChromDims& s, const Err& fail, const GeneValueTexts& texts) {
    GeneValues g{{}, {}, nullptr};
    // Only a population of two or more rows has genes that read the values.
    const size_t fill = s.nind >= 2 ? static_cast<size_t>(s.lind) : 0;
    if (v.is_none()) {
        g.own.assign(fill, dflt);
    } else if (isNumber(v)) {
        if (truth(compare(v, py::int_(0), Py_LT))) fail(texts.number);
        g.own.assign(fill, toDouble(v));
    } else if (py::isinstance<py::array>(v)) {
        auto a = py::reinterpret_borrow<py::array>(v);
        if (a.ndim() != 1) fail(texts.ndim);
        if (a.shape(0) != s.lind) fail(texts.length);
        g.array = readVector<double>(a, static_cast<size_t>(s.lind));
        g.data = g.array.data;
        for (size_t k = 0; k < g.array.size; ++k)
            if (g.data[k] < 0) fail(texts.element);
        return g;
    } else {
        fail(texts.type);
    }
    // The None and number paths point data at the owned vector. The array path returned earlier
    // with data inside the read buffer, leaving own empty.
    g.data = g.own.data();
    return g;
}

Alpha alphaArg(py::handle v, int32_t rows, int32_t cols, const Err& fail, const AlphaTexts& texts) {
    Alpha alpha{AlphaForm::Drawn, 0.0, {}};
    if (v.is_none()) return alpha;
    if (isNumber(v)) {
        // These are Python comparisons against the closed range, so a number of exactly 1.25
        // passes here while an array entry of 1.25 fails the half-open test below.
        if (truth(compare(v, py::float_(-0.25), Py_LT))) fail(texts.value);
        if (truth(compare(v, py::float_(1.25), Py_GT))) fail(texts.value);
        alpha.form = AlphaForm::Number;
        alpha.value = toDouble(v);
        return alpha;
    }
    if (!py::isinstance<py::array>(v)) fail(texts.illegal);
    auto a = py::reinterpret_borrow<py::array>(v);
    // cols < 0 asks for one factor per row; for example, rows 4 and cols -1 accept only shape
    // (4,). Otherwise the array must be rows x cols.
    if (cols < 0) {
        if (a.ndim() != 1 || a.shape(0) != rows) fail(texts.illegal);
    } else if (a.ndim() != 2 || a.shape(0) != rows || a.shape(1) != cols) {
        fail(texts.illegal);
    }
    // Read as C-contiguous float64, whatever the caller's layout and type.
    alpha.array = readBuffer<double>(a);
    const double* x = alpha.array.data;
    for (size_t i = 0; i < alpha.array.size; ++i)
        if (x[i] < -0.25 || x[i] >= 1.25) fail(texts.elements);
    alpha.form = AlphaForm::Array;
    return alpha;
}

}  // namespace vemdar::blend
