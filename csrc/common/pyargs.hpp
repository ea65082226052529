// Python-facing helpers shared by every operator module: argument checks,
// message raising, NumPy calls, conversions to exact buffers, the seed draw.
//
// Nothing here is used by a numeric routine; routines see only the raw
// pointers and sizes that these helpers hand out.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>

namespace vemdar {
namespace py = pybind11;

// An operator's error reporter: `fail(text)` raises
// RuntimeError("error in <module>: <text>").
struct Err {
    const char* module;
    [[noreturn]] void operator()(const char* text) const;
};

// NumPy, imported once and kept for the life of the process.
py::module_& numpy();

// The type object numpy.ndarray, fetched once; the module keeps a reference
// to it for the life of the process (never released, so nothing is destroyed
// at exit).
PyTypeObject* ndarrayType();

// True when `a` is an ndarray itself, not an instance of a subclass (whose
// methods and operators may be its own).
inline bool isPlainArray(py::handle a) { return Py_TYPE(a.ptr()) == ndarrayType(); }

// The element type `T` as a NumPy dtype (float64, int32, int64, ...).
template <class T>
py::dtype dtypeOf() {
    return py::dtype::of<T>();
}

// ---------------------------------------------------------------- arguments

// The usual `Parallel` message (a few modules word it their own way).
inline constexpr const char* kParallelMessage =
    "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)";
// The same with a blank after "None," in its second half, as several
// crossovers and permutation mutations write it.
inline constexpr const char* kParallelSpaced =
    "Parallel must be None, True or False. (传入参数Parallel必须是None, True或者False。)";

// `Parallel`: None is false; a Python bool is itself; anything else (1, 0,
// numpy.bool_) raises `msg`.
bool parallelArg(py::handle v, const Err& fail, const char* msg = kParallelMessage);

// An instance of Python's float or int (or of a subclass: bool, NumPy's
// float64 scalar); NumPy's integer and float32 scalars are not.
inline bool isNumber(py::handle v) { return PyFloat_Check(v.ptr()) || PyLong_Check(v.ptr()); }

// An instance of numpy.ndarray (subclasses included).
inline bool isArray(py::handle v) { return py::isinstance<py::array>(v); }

// The new reference a C API call returned, owned; null raises the Python
// error that the call set.
template <class T = py::object>
T owned(PyObject* r) {
    if (r == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<T>(r);
}

// True when `v` is an instance of Python's int (bool included) and > 0.
bool isPositiveInt(py::handle v);

// An argument bound as a C int: an int (bool included) is taken as it is,
// any other object through its own __int__ (5.9 gives 5).  Raises TypeError
// "an integer is required" when there is no integer conversion, and
// OverflowError "value too large to convert to int" outside 32 bits.
int32_t int32Arg(py::handle v);

// Python's `v < 0 or v > 1` (NaN is neither; errors pass through).
bool outsideUnit(py::handle v);

// Python's float(v): a number or a string that holds one (the interpreter's
// TypeError, ValueError or OverflowError otherwise).  An exact float is
// read directly.
double floatOf(py::handle v);

// The value `v * 1` by Python's multiplication, as a C int (`int32Arg`):
// TypeError without an integer conversion, OverflowError outside 32 bits.
int32_t int32TimesOne(py::handle v);

// True when `a == s` by Python's own comparison (errors pass through).
bool equalsStr(py::handle a, const char* s);
bool equalsInt(py::handle a, long v);

// `a <op> b` as Python evaluates it (elementwise for arrays); op is one of
// Py_LT, Py_LE, Py_EQ, Py_NE, Py_GT, Py_GE.
py::object compare(py::handle a, py::handle b, int op);

// Python's truth test of `a` (errors pass through).
bool truth(py::handle a);

// `a[i, :]`, `a[i, j]`: Python indexing, so NumPy raises its own errors.
py::object rowOf(py::handle a, long i);
py::object itemOf(py::handle a, long i, long j);

// `from <module> import <name>`: the function a dispatcher binds at import.
// ImportError naming the function when the module lacks it.
py::object importFrom(const char* module, const char* name);

// The module that sys.modules holds under `module` (imported when it holds
// none).
py::object loadedModule(const char* module);

// A module's attribute as it stands now (a dispatcher looks its operators
// up at each call, so a replaced attribute is honoured).
py::object moduleAttr(const char* module, const char* name);

// The two entries of `a.shape`, as tuple unpacking gives them: the
// interpreter's AttributeError without `shape`, ValueError for a shape of
// other than two entries.
std::pair<py::object, py::object> shape2(py::handle a);

// The two extents of a chromosome matrix as 32-bit ints.
struct ChromDims {
    int32_t nind;
    int32_t lind;
};

// `chrom.shape[0]` and `chrom.shape[1]` (AttributeError without `shape`,
// the shape's own IndexError for fewer than two entries, OverflowError
// beyond 32 bits), then a shape of more than two entries raises ValueError
// as unpacking it would, so no routine reads a 3-D buffer as a matrix.
ChromDims chromDims(py::handle chrom);

// `a.shape[i]`: AttributeError / IndexError as the interpreter raises them.
py::object shapeAt(py::handle a, size_t i);

// A Python integer (e.g. a shape entry) as a 32-bit signed int, raising
// OverflowError "value too large to convert to int" outside that range.
int32_t toInt32(py::handle v);

// A non-negative Python integer as size_t (OverflowError when it is not).
size_t toSize(py::handle v);

// ------------------------------------------------------------------ random

// The seed of a random operator: numpy.random.randint(2, 2147483647), drawn
// from NumPy's global generator.
int32_t drawSeed();

// -------------------------------------------------------------- conversion

// `a`, or numpy.ascontiguousarray(a) when its C_CONTIGUOUS flag is false.
py::object contiguous(py::handle a);

// a.astype(dtype): always a new array (NumPy raises what cannot convert).
template <class T>
py::object astype(py::handle a) {
    return a.attr("astype")(dtypeOf<T>());
}

// `contiguous(a)`, then `astype<T>` of it when its `dtype` compares unequal
// to T's: NumPy's conversions, only where needed (the interpreter's
// AttributeError for an object without `flags` or `dtype`).
template <class T>
py::object asContiguous(py::handle a) {
    py::object c = contiguous(a);
    if (!py::object(c.attr("dtype")).equal(dtypeOf<T>())) c = astype<T>(c);
    return c;
}

// True when the data of `a` starts at an address aligned for `T`.  With C
// order and an element size that is a multiple of alignof(T), every element
// is then aligned.
template <class T>
bool isAlignedFor(const py::array& a) {
    return reinterpret_cast<std::uintptr_t>(a.data()) % alignof(T) == 0;
}

// True when `a` is an ndarray (subclasses included) of exactly `T`, in C
// order, with data aligned for `T`: what a routine may read in place.
template <class T>
bool isExact(py::handle a) {
    if (!py::isinstance<py::array_t<T, py::array::c_style>>(a)) return false;
    return isAlignedFor<T>(py::reinterpret_borrow<py::array>(a));
}

// `a` when it already is a C-contiguous, aligned ndarray of exactly `T`
// (a subclass stays itself: NumPy calls on it still reach its methods, so
// what they return gets its size checked like any Python-level result);
// else its copy with those properties.  NumPy's ascontiguousarray converts
// the type and the order, but hands back a C-contiguous array of the right
// type as it is, aligned or not (a view at an odd offset into a buffer), so
// such an array is copied into memory of NumPy's own.
template <class T>
py::array exact(py::handle a) {
    if (isExact<T>(a)) return py::reinterpret_borrow<py::array>(a);
    py::array arr = numpy().attr("ascontiguousarray")(a, dtypeOf<T>());
    if (!isExact<T>(arr)) arr = numpy().attr("array")(arr, dtypeOf<T>(), py::arg("order") = "C");
    return arr;
}

// Element pointer and size of an exact array (see `exact`).  The array is
// kept alive by the returned view.
template <class T>
struct Buf {
    py::array keep;
    T* data;
    size_t size;
};

// The pointer is writable: an array NumPy marks as not writeable (a
// broadcast view, a frozen array) is copied first.
template <class T>
Buf<T> buffer(py::handle a) {
    py::array arr = exact<T>(a);
    if (!arr.writeable()) arr = numpy().attr("array")(arr);
    return {arr, static_cast<T*>(arr.mutable_data()), static_cast<size_t>(arr.size())};
}

// Read-only element pointer and size of an exact array: unlike `buffer`,
// it accepts an input that NumPy marks as not writeable (a broadcast view,
// a frozen array), which a routine only reads.
template <class T>
struct ReadBuf {
    py::array keep;
    const T* data;
    size_t size;
};

template <class T>
ReadBuf<T> readBuffer(py::handle a) {
    py::array arr = exact<T>(a);
    return {arr, static_cast<const T*>(arr.data()), static_cast<size_t>(arr.size())};
}

// Raises TypeError "Cannot convert <type> to numpy.ndarray" unless `a` is an
// ndarray (subclasses included).
void requireArray(py::handle a);

// Raises ValueError "Buffer has wrong number of dimensions (expected n, got
// ndim)" unless ndim is n; the second form reads the number of dimensions of
// `a` itself.
void requireDimensions(long ndim, long n);
inline void requireDimensions(const py::array& a, long n) { requireDimensions(a.ndim(), n); }

// Raises ValueError unless `a` is one-dimensional with `n` elements.
void requireVector(const py::array& a, size_t n);

// Raises ValueError unless `a` is two-dimensional of shape (rows, cols).
void requireMatrix(const py::array& a, size_t rows, size_t cols);

// `readBuffer` of what a routine reads as a vector of `n` elements or a
// rows x cols matrix: an object whose conversion comes out of another shape
// (a subclass reporting one shape and holding another) raises ValueError.
template <class T>
ReadBuf<T> readVector(py::handle a, size_t n) {
    ReadBuf<T> b = readBuffer<T>(a);
    requireVector(b.keep, n);
    return b;
}

template <class T>
ReadBuf<T> readMatrix(py::handle a, size_t rows, size_t cols) {
    ReadBuf<T> b = readBuffer<T>(a);
    requireMatrix(b.keep, rows, cols);
    return b;
}

// A plain ndarray (no subclass) of exactly `T` as `readBuffer` gives it
// (itself when C-contiguous and aligned, else a copy): the input of C++ that
// stands in for a Python-level NumPy step on the array.  Nothing for any
// other object, which goes through NumPy instead.
template <class T>
std::optional<ReadBuf<T>> plainBuffer(py::handle a) {
    if (!isPlainArray(a) || !py::isinstance<py::array_t<T>>(a)) return std::nullopt;
    return readBuffer<T>(a);
}

// One row of a matrix as a new one-dimensional array of `T` with `n`
// elements (`m[i].astype(T)`).  A row that does not come out
// one-dimensional, or not of `n` elements, raises ValueError.
template <class T>
Buf<T> rowCopy(py::handle m, size_t i, size_t n) {
    // A plain float64 matrix is copied here, converted as astype converts:
    // float64 as it is, int32 by truncation toward zero for the values that
    // int32 holds (any other value goes through NumPy, which warns).
    if constexpr (std::is_same_v<T, double> || std::is_same_v<T, int32_t>) {
        if (const auto a = plainBuffer<double>(m)) {
            const py::array& k = a->keep;
            if (k.ndim() == 2 && static_cast<size_t>(k.shape(0)) > i && static_cast<size_t>(k.shape(1)) == n) {
                const double* row = a->data + i * n;
                py::array_t<T> copy(static_cast<py::ssize_t>(n));
                T* d = copy.mutable_data();
                bool exactCast = true;
                for (size_t j = 0; j < n && exactCast; ++j) {
                    const double x = row[j];
                    if constexpr (std::is_same_v<T, double>) {
                        d[j] = x;
                    } else {
                        exactCast = x > -2147483649.0 && x < 2147483648.0;
                        if (exactCast) d[j] = static_cast<int32_t>(x);
                    }
                }
                if (exactCast) return {copy, d, n};
            }
        }
    }
    py::object converted = astype<T>(m[py::int_(i)]);
    ReadBuf<T> row = readBuffer<T>(converted);
    requireVector(row.keep, n);
    // A copy of the call's own: NumPy's astype makes a new array, but a
    // subclass's `astype` need not, and the caller's row must never be
    // written.
    if (isPlainArray(converted) && row.keep.is(converted) && row.keep.base().is_none() && row.keep.writeable())
        return {row.keep, static_cast<T*>(row.keep.mutable_data()), n};
    py::array_t<T> own(static_cast<py::ssize_t>(n));
    std::copy_n(row.data, n, own.mutable_data());
    return {own, own.mutable_data(), n};
}

// A Python int (not a subclass) of 0 or more that fits ssize_t, as that;
// -1 for anything else.
py::ssize_t plainSize(py::handle v);

// numpy.empty((rows, cols), dtype=T): a new C-contiguous array; the shape
// entries are handed to NumPy as they are (made here when both are plain
// sizes: the same array without the Python-level call).
template <class T>
py::array empty2(py::handle rows, py::handle cols) {
    const py::ssize_t r = plainSize(rows), c = plainSize(cols);
    if (r >= 0 && c >= 0) return py::array_t<T>({r, c});
    return numpy().attr("empty")(py::make_tuple(rows, cols), dtypeOf<T>());
}

// numpy.ones((n, 1)): a float64 column of n ones.
py::object onesColumn(py::handle n);

// Writable element pointer of an array this module allocated itself.
template <class T>
T* out(py::array& a) {
    return static_cast<T*>(a.mutable_data());
}

}  // namespace vemdar
