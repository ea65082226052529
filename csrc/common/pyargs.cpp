/*
 * Implements the shared Python-facing helpers. Each conversion or check follows the conversion and
 * error the interpreter or NumPy would give for the same step, so callers can swap a Python-level
 * expression for these calls. NumPy and its ndarray type are fetched once and cached for the rest
 * of the process.
 */
#include "common/pyargs.hpp"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

namespace vemdar {

// pybind11 translates std::runtime_error into Python's RuntimeError.
void Err::operator()(const char* text) const {
    throw std::runtime_error(std::string("error in ") + module + ": " + text);
}

py::module_& numpy() {
    // Stored once and never destroyed: no Python object is released at exit.
    PYBIND11_CONSTINIT static py::gil_safe_call_once_and_store<py::module_> store;
    return store.call_once_and_store_result([] { return py::module_::import("numpy"); }).get_stored();
}

// The reference released here is the one that keeps the type object alive, because the cache
// stores only a raw pointer.
PyTypeObject* ndarrayType() {
    PYBIND11_CONSTINIT static py::gil_safe_call_once_and_store<PyTypeObject*> store;
    return store
        .call_once_and_store_result([] {
            py::object type = numpy().attr("ndarray");
            return reinterpret_cast<PyTypeObject*>(type.release().ptr());
        })
        .get_stored();
}

// The call to `fail` never returns, so reaching the identity test means `v` is exactly True or
// False.
bool parallelArg(py::handle v, const Err& fail, const char* msg) {
    if (v.is_none()) return false;
    if (!PyBool_Check(v.ptr())) fail(msg);
    return v.ptr() == Py_True;
}

// A positive overflow means the value is above the long long range and therefore positive, and a
// negative overflow means it is negative. True counts as 1, while a float such as 5.0 gives false.
bool isPositiveInt(py::handle v) {
    if (!PyLong_Check(v.ptr())) return false;
    int overflow = 0;
    long long x = PyLong_AsLongLongAndOverflow(v.ptr(), &overflow);
    if (overflow != 0) return overflow > 0;
    return x > 0;
}

namespace {
[[noreturn]] void tooLarge() { throw std::overflow_error("value too large to convert to int"); }
}  // namespace

// A -1 result is ambiguous, so only PyErr_Occurred tells an error from the value -1. For example,
// 2**31 fits long long but exceeds INT32_MAX, and 2**70 sets `overflow`; both raise OverflowError.
int32_t toInt32(py::handle v) {
    int overflow = 0;
    long long x = PyLong_AsLongLongAndOverflow(v.ptr(), &overflow);
    if (x == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0 || x < INT32_MIN || x > INT32_MAX) tooLarge();
    return static_cast<int32_t>(x);
}

// A negative value makes the C API raise OverflowError, which is reported through the same -1
// sentinel.
size_t toSize(py::handle v) {
    unsigned long long x = PyLong_AsUnsignedLongLong(v.ptr());
    if (x == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw py::error_already_set();
    if (x > SIZE_MAX) throw std::overflow_error("value too large to convert to size_t");
    return static_cast<size_t>(x);
}

// The result of __int__ is owned, so it is released on every path. A result that is not an int,
// such as a float returned by a custom __int__, raises TypeError.
int32_t int32Arg(py::handle v) {
    if (PyLong_Check(v.ptr())) return toInt32(v);
    PyNumberMethods* nb = Py_TYPE(v.ptr())->tp_as_number;
    if (nb == nullptr || nb->nb_int == nullptr) throw py::type_error("an integer is required");
    py::object asInt = owned(nb->nb_int(v.ptr()));
    if (!PyLong_Check(asInt.ptr())) throw py::type_error("an integer is required");
    return toInt32(asInt);
}

// The operand's own multiplication decides the outcome: 2.5 * 1 is 2.5, which becomes 2, while "3"
// * 1 is a str with no __int__ and raises TypeError.
int32_t int32TimesOne(py::handle v) { return int32Arg(owned(PyNumber_Multiply(v.ptr(), py::int_(1).ptr()))); }

// The second comparison runs only when the first is false. NaN compares false both times, so it
// counts as inside the unit interval.
bool outsideUnit(py::handle v) {
    return truth(compare(v, py::int_(0), Py_LT)) || truth(compare(v, py::int_(1), Py_GT));
}

// Only an exact float is read directly; a subclass goes through float(), so its own __float__ is
// honoured.
double floatOf(py::handle v) {
    if (PyFloat_CheckExact(v.ptr())) return PyFloat_AS_DOUBLE(v.ptr());
    py::object f = owned(PyNumber_Float(v.ptr()));
    return PyFloat_AS_DOUBLE(f.ptr());
}

bool equalsStr(py::handle a, const char* s) {
    int r = PyObject_RichCompareBool(a.ptr(), py::str(s).ptr(), Py_EQ);
    if (r < 0) throw py::error_already_set();
    return r == 1;
}

bool equalsInt(py::handle a, long v) {
    int r = PyObject_RichCompareBool(a.ptr(), py::int_(v).ptr(), Py_EQ);
    if (r < 0) throw py::error_already_set();
    return r == 1;
}

py::object compare(py::handle a, py::handle b, int op) {
    return owned(PyObject_RichCompare(a.ptr(), b.ptr(), op));
}

bool truth(py::handle a) {
    int r = PyObject_IsTrue(a.ptr());
    if (r < 0) throw py::error_already_set();
    return r == 1;
}

namespace {
// Creates the slice(None, None, None) object, which is what `:` means in a subscript.
py::object colon() { return py::reinterpret_steal<py::object>(PySlice_New(nullptr, nullptr, nullptr)); }
}  // namespace

py::object rowOf(py::handle a, long i) { return a[py::make_tuple(i, colon())]; }

py::object itemOf(py::handle a, long i, long j) { return a[py::make_tuple(i, j)]; }

py::object importFrom(const char* module, const char* name) {
    py::module_ mod = py::module_::import(module);
    if (!py::hasattr(mod, name))
        throw py::import_error(std::string("cannot import name '") + name + "' from '" + module + "'");
    return mod.attr(name);
}

// A null result with no error set just means the module is not in sys.modules yet.
py::object loadedModule(const char* module) {
    py::str key(module);
    PyObject* m = PyImport_GetModule(key.ptr());  // new reference, or null
    if (m != nullptr) return py::reinterpret_steal<py::object>(m);
    if (PyErr_Occurred()) throw py::error_already_set();
    return py::module_::import(module);
}

py::object moduleAttr(const char* module, const char* name) { return loadedModule(module).attr(name); }

// Converting to a tuple first lets any iterable shape be counted. The error texts copy tuple
// unpacking, so a shape of (3,) raises "... got 1)".
std::pair<py::object, py::object> shape2(py::handle a) {
    py::tuple shape = py::tuple(a.attr("shape"));
    if (shape.size() > 2) throw py::value_error("too many values to unpack (expected 2)");
    if (shape.size() < 2)
        throw py::value_error("not enough values to unpack (expected 2, got " + std::to_string(shape.size()) + ")");
    return {shape[0], shape[1]};
}

// Both entries are indexed and converted before the length test. A 1-D shape therefore raises
// IndexError, and a 3-D shape can raise OverflowError before it raises ValueError.
ChromDims chromDims(py::handle chrom) {
    py::object shape = chrom.attr("shape");
    const int32_t nind = toInt32(shape[py::int_(0)]);
    const int32_t lind = toInt32(shape[py::int_(1)]);
    if (py::len(shape) > 2) throw py::value_error("too many values to unpack (expected 2)");
    return {nind, lind};
}

py::object shapeAt(py::handle a, size_t i) {
    py::object shape = a.attr("shape");
    return shape[py::int_(i)];
}

// The upper bound of randint is exclusive, so the seed lies in 2 .. 2147483646 and always fits
// int32.
int32_t drawSeed() {
    py::object r = numpy().attr("random").attr("randint")(2, py::int_(2147483647));
    return static_cast<int32_t>(r.cast<long long>());
}

// An ndarray (subclasses included) has its flags read in C; any other object has
// `flags["C_CONTIGUOUS"]` looked up through Python.
py::object contiguous(py::handle a) {
    bool c = py::isinstance<py::array>(a)
                 ? (py::reinterpret_borrow<py::array>(a).flags() & py::array::c_style) != 0
                 : a.attr("flags")["C_CONTIGUOUS"].cast<bool>();
    if (c) return py::reinterpret_borrow<py::object>(a);
    return numpy().attr("ascontiguousarray")(a);
}

void requireArray(py::handle a) {
    if (!isArray(a))
        throw py::type_error(std::string("Cannot convert ") + Py_TYPE(a.ptr())->tp_name + " to numpy.ndarray");
}

void requireDimensions(long ndim, long n) {
    if (ndim != n)
        throw py::value_error("Buffer has wrong number of dimensions (expected " + std::to_string(n) + ", got " +
                              std::to_string(ndim) + ")");
}

void requireVector(const py::array& a, size_t n) {
    requireDimensions(a, 1);
    if (static_cast<size_t>(a.shape(0)) != n)
        throw py::value_error("Buffer has wrong length (expected " + std::to_string(n) + ", got " +
                              std::to_string(a.shape(0)) + ")");
}

void requireMatrix(const py::array& a, size_t rows, size_t cols) {
    requireDimensions(a, 2);
    if (static_cast<size_t>(a.shape(0)) != rows || static_cast<size_t>(a.shape(1)) != cols)
        throw py::value_error("Buffer has wrong shape");
}

// PyLong_CheckExact rejects bool, so True and False fall back to the NumPy call in the callers.
py::ssize_t plainSize(py::handle v) {
    if (!PyLong_CheckExact(v.ptr())) return -1;
    int overflow = 0;
    const long long x = PyLong_AsLongLongAndOverflow(v.ptr(), &overflow);
    if (overflow != 0 || x < 0 || x > PY_SSIZE_T_MAX) return -1;
    return static_cast<py::ssize_t>(x);
}

// For a plain size such as 3, this builds the 3 x 1 float64 column directly. Any other `n` goes to
// numpy.ones unchanged, so NumPy raises its own error for a bad value.
py::object onesColumn(py::handle n) {
    const py::ssize_t rows = plainSize(n);
    if (rows < 0) return numpy().attr("ones")(py::make_tuple(n, 1), dtypeOf<double>());
    py::array_t<double> ones({rows, py::ssize_t{1}});
    std::fill_n(ones.mutable_data(), rows, 1.0);
    return ones;
}

}  // namespace vemdar
