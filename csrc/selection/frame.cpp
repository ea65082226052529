#include "selection/frame.hpp"

#include <vector>

namespace vemdar::pick {

bool isMonotone(const double* cum, size_t n) {
    for (size_t j = 0; j < n; ++j)
        if (!std::isfinite(cum[j]) || (j > 0 && cum[j] < cum[j - 1])) return false;
    return true;
}

void firstReachingBatch(const double* cum, size_t n, const double* x, size_t count, int32_t* result) {
    // Every bisection over n entries takes the same sequence of lengths.
    size_t base[kBatch] = {};
    for (size_t len = n; len > 1;) {
        const size_t half = len / 2;
        for (size_t k = 0; k < count; ++k) base[k] += cum[base[k] + half - 1] < x[k] ? half : 0;
        len -= half;
    }
    for (size_t k = 0; k < count; ++k) {
        const size_t j = base[k] + (cum[base[k]] < x[k] ? 1 : 0);
        result[k] = static_cast<int32_t>(std::isnan(x[k]) || j == n ? n - 1 : j);
    }
}

py::int_ exactInt(py::handle v) {
    return owned<py::int_>(PyNumber_Index(v.ptr()));
}

Individuals individualsArg(py::handle FitnV_N, const Err& fail, Rows rows, const FitnVMessages& texts) {
    if (PyLong_Check(FitnV_N.ptr())) {
        if (!isPositiveInt(FitnV_N)) fail(texts.nonPositive);
        return {py::none(), exactInt(FitnV_N)};
    }
    if (!py::isinstance<py::array>(FitnV_N)) fail(texts.kind);
    auto a = py::reinterpret_borrow<py::array>(FitnV_N);
    if (a.ndim() != 2 || a.shape(1) != 1) fail(texts.shape);
    if (rows == Rows::atLeastOne && a.shape(0) == 0) fail(msg::kNoRows);
    return {a, py::int_(a.shape(0))};
}

py::object fitnessArg(py::handle FitnV_N, const Err& fail, Rows rows) {
    Individuals ind = individualsArg(FitnV_N, fail, rows);
    if (!ind.array.is_none()) return ind.array;
    return onesColumn(ind.n);
}

py::int_ nselArg(py::handle Nsel, const Err& fail) {
    if (!isPositiveInt(Nsel)) fail(msg::kNsel);
    return exactInt(Nsel);
}

py::array indexVector(py::handle n) {
    const py::ssize_t size = plainSize(n);
    if (size >= 0) return py::array_t<int32_t>(size);
    return numpy().attr("empty")(n, dtypeOf<int32_t>());
}

Frame frame(py::handle FitnV_N, py::handle Nsel, py::handle Parallel, const Err& fail) {
    const bool parallel = parallelArg(Parallel, fail);
    Individuals ind = individualsArg(FitnV_N, fail, Rows::atLeastOne);
    py::int_ nsel = nselArg(Nsel, fail);
    // The routines count in 32 bits: a larger count is refused before a
    // column of that many ones (16 GB from 2^31 on) is built for nothing.
    toInt32(ind.n);
    toInt32(nsel);
    py::object fitnV = ind.array.is_none() ? onesColumn(ind.n) : ind.array;
    return {parallel, fitnV, ind.n, nsel};
}

py::object cumulativePick(py::handle FitnV_N, py::handle Nsel, py::handle Parallel, const Err& fail,
                          CumulativeRoutine routine) {
    Frame f = frame(FitnV_N, Nsel, Parallel, fail);
    // numpy.cumsum of the column.  A plain float64 column is summed here, in
    // the same order, as long as every running sum stays finite (so NumPy
    // would have nothing to warn about); anything else goes through NumPy.
    std::vector<double> own;
    if (const auto column = plainBuffer<double>(f.fitnV)) {
        own.resize(column->size);
        double sum = 0.0;
        for (size_t i = 0; i < own.size(); ++i) {
            const double x = column->data[i];
            sum = i == 0 ? x : sum + x;
            if (!std::isfinite(sum)) {
                own.clear();
                break;
            }
            own[i] = sum;
        }
    }
    py::object cumfit;
    if (own.empty()) cumfit = numpy().attr("cumsum")(f.fitnV);
    const int32_t seed = drawSeed();
    const double* cum = own.data();
    size_t size = own.size();
    if (own.empty()) {
        ReadBuf<double> b = readBuffer<double>(cumfit);
        cumfit = b.keep;
        cum = b.data;
        size = b.size;
    }
    py::array result = indexVector(f.nsel);
    const int32_t nind = toInt32(f.nind);
    const int32_t nsel = toInt32(f.nsel);
    // An ndarray subclass may shape its running sums its own way; the
    // routine reads exactly Nind of them.
    if (size != static_cast<size_t>(nind)) throw py::value_error("cumsum of FitnV_N must have Nind entries");
    routine(cum, out<int32_t>(result), static_cast<size_t>(nind), static_cast<size_t>(nsel), seed, f.parallel);
    return result;
}

namespace {

// NumPy's integer or bool scalar, or a plain 0-d array of such a dtype.
bool isNumpyInteger(py::handle x) {
    if (isPlainArray(x)) {
        auto a = py::reinterpret_borrow<py::array>(x);
        const char kind = a.dtype().kind();
        return a.ndim() == 0 && (kind == 'i' || kind == 'u' || kind == 'b');
    }
    return py::isinstance(x, numpy().attr("integer")) || py::isinstance(x, numpy().attr("bool_"));
}

}  // namespace

py::int_ ceilInt(py::handle x) {
    // A Python float rounds up here as NumPy's ceil does it (the int() of a
    // float NaN or infinity raises the interpreter's ValueError or
    // OverflowError, as before).
    if (PyFloat_CheckExact(x.ptr())) {
        return owned<py::int_>(PyLong_FromDouble(std::ceil(PyFloat_AS_DOUBLE(x.ptr()))));
    }
    // An integer is its own ceiling, exact at any size, as NumPy 2 keeps
    // integers integer in ceil (NumPy 1 goes through float64, which rounds
    // counts beyond 2**53).  An int subclass (bool) gives its int value.
    if (PyLong_Check(x.ptr())) return owned<py::int_>(PyNumber_Index(x.ptr()));
    if (isNumpyInteger(x)) return owned<py::int_>(PyNumber_Long(x.ptr()));
    return py::int_(numpy().attr("ceil")(x));
}

py::int_ shareOrCountArg(py::handle NSel, py::handle nind, const Err& fail) {
    py::handle v = NSel.is_none() ? nind : NSel;
    if (truth(compare(v, py::int_(0), Py_LE))) fail(msg::kNSelShare);
    if (truth(compare(v, py::int_(1), Py_GE))) return ceilInt(v);
    return ceilInt(owned(PyNumber_Multiply(nind.ptr(), v.ptr())));
}

}  // namespace vemdar::pick
