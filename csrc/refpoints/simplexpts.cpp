// simplexpts: reference points spread uniformly over the unit hyperplane
// (the simplex-lattice design), and the binomial coefficient `comb`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <vector>

#include "common/help.hpp"
#include "common/module.hpp"
#include "refpoints/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"simplexpts"};
constexpr const char* kDiv =
    "Div must be an int number which is bigger than 0 when it it not None. "
    "(当参数Div非None时，它必须是一个大于0的int型整数。)";
constexpr const char* kNumWithDiv = "NUM must be None when Div is not None. (当参数Div非None时，参数NUM必须为空。)";
constexpr const char* kNum =
    "NUM must be an int number which is bigger than 0 when it it not None. "
    "(当参数NUM非None时，它必须是一个大于0的int型整数。)";
constexpr const char* kNumLine =
    "The number of expected points must not be smaller than 2 when the dimension is 1. "
    "(当空间维数是1时，期望得到的点集大小不能小于2。)";
constexpr const char* kNumDim =
    "The number of expected points must not be smaller than the dimension. "
    "(期望得到的点集大小不能小于空间的维数。)";
constexpr const char* kNone = "One of the NUM and Div must not be None. (当参数NUM和参数Div必须不能同时为空。)";

// ---------------------------------------------------------------- routines

// Every coordinate below this becomes this.
constexpr double kFloor = 1e-6;

// The lattice of h >= 1 divisions in dim >= 2 columns, `rows` =
// C(h + dim - 1, dim - 1) rows: for every non-decreasing sequence
// b1 <= ... <= b(dim-1) of values 0 .. h, in lexicographic order, the row
// (b1, b2 - b1, ..., h - b(dim-1)) / h, each value then taken times `scale`
// plus `shift` and raised to the floor.  Scale 1 and shift 0 give the
// lattice itself; 0.5 and 1 / (2 dim) its copy halfway towards the centre.
void _simplexpts_lattice(double* out, size_t rows, size_t dim, size_t h, double scale, double shift) {
    const size_t m = dim - 1;
    const double hd = static_cast<double>(h);
    auto value = [=](size_t k) {
        const double v = static_cast<double>(k) / hd * scale + shift;
        return v < kFloor ? kFloor : v;
    };
    std::vector<size_t> b(m, 0);
    for (size_t r = 0; r < rows; ++r) {
        double* row = out + r * dim;
        size_t prev = 0;
        for (size_t j = 0; j < m; ++j) {
            row[j] = value(b[j] - prev);
            prev = b[j];
        }
        row[m] = value(h - prev);
        // Next sequence: the last entry below h goes up by one, and every
        // entry after it takes the same value.
        size_t j = m;
        while (j > 0 && b[j - 1] == h) --j;
        if (j == 0) break;
        const size_t v = b[j - 1] + 1;
        for (size_t k = j - 1; k < m; ++k) b[k] = v;
    }
}

// An exact integer that doubles are compared with exactly, as the
// interpreter compares a float with an int: no rounding of the integer.
class ExactBound {
public:
    explicit ExactBound(py::object v) : v_(std::move(v)) {
        approx_ = PyLong_AsDouble(v_.ptr());
        if (approx_ == -1.0 && PyErr_Occurred()) {
            if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
            PyErr_Clear();
            beyondDoubles_ = true;
        }
    }

    // x <= the integer.
    bool atLeast(double x) const {
        if (!beyondDoubles_) {
            // approx_ is the integer correctly rounded, so a double strictly
            // on one side of it is strictly on that side of the integer.
            if (x < approx_) return true;
            if (x > approx_ || x != x) return false;
            if (approx_ < kExactLimit && approx_ > -kExactLimit) return true;  // approx_ is the integer
        }
        py::object fx = py::float_(x);
        int r = PyObject_RichCompareBool(fx.ptr(), v_.ptr(), Py_LE);
        if (r < 0) throw py::error_already_set();
        return r == 1;
    }

private:
    static constexpr double kExactLimit = 9007199254740992.0;  // 2^53
    py::object v_;
    double approx_ = 0.0;
    bool beyondDoubles_ = false;
};

// The division search: from h, while `lhs` (a lattice size times
// (dim - 1)!, as the running double product rounds it) is at most `bound`,
// h goes up by one and lhs becomes lhs * (h + dim - 1) / h, the product
// rounded first and the quotient second.  Returns the last h whose lhs was
// within the bound (h - 1 when the first was not).
int64_t divisionSearch(double lhs, const ExactBound& bound, size_t dim, int64_t h) {
    while (bound.atLeast(lhs)) {
        ++h;
        lhs = lhs * static_cast<double>(static_cast<size_t>(h) + dim - 1);
        lhs = lhs / static_cast<double>(h);
    }
    return h - 1;
}

// ---------------------------------------------------------- Python helpers

py::object math(const char* name) { return py::module_::import("math").attr(name); }

py::object trueDivide(py::handle a, py::handle b) {
    return owned(PyNumber_TrueDivide(a.ptr(), b.ptr()));
}

// `Dim` for the lattice: an integer (anything the interpreter takes as an
// index) of at least 2, as the factorials of the lattice sizes take it.
size_t dimArg(py::handle Dim) {
    py::object d = owned(PyNumber_Index(Dim.ptr()));
    if (!truth(compare(d, py::int_(0), Py_GT))) throw py::value_error("factorial() not defined for negative values");
    return toSize(d);
}

// C(h + dim - 1, dim - 1), the row count of the lattice of h divisions, as
// an exact integer.  For integers n >= m >= 0, n! / (m! (n - m)!) is exactly
// math.comb(n, m), so this is the lattice size that `comb` rounds.
py::object latticeRows(py::handle h, size_t dim) {
    py::object n = py::reinterpret_borrow<py::object>(h) + py::int_(dim - 1);
    return math("comb")(n, py::int_(dim - 1));
}

// factorial(k) as the double nearest to it (OverflowError past the largest
// double, as the interpreter's true division raises it).
double factorialDouble(size_t k) {
    if (k > 170) throw std::overflow_error("integer division result too large for a float");  // 171! > DBL_MAX
    return trueDivide(math("factorial")(py::int_(k)), py::int_(1)).cast<double>();
}

// The search takes one step per division and the outer lattice it ends in
// holds about NUM coordinates or more: when NUM doubles cannot even be
// allocated, MemoryError comes at once instead of after a long search
// towards a matrix that cannot exist.
void requireRoomFor(py::handle count) {
    const unsigned long long n = PyLong_AsUnsignedLongLong(count.ptr());
    if (n == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        PyErr_Clear();
        throw std::bad_alloc();
    }
    if (n > static_cast<unsigned long long>(PTRDIFF_MAX) / sizeof(double)) throw std::bad_alloc();
    void* volatile probe = std::malloc(static_cast<size_t>(n) * sizeof(double));
    if (probe == nullptr) throw std::bad_alloc();
    std::free(probe);
}

py::list pair(py::handle a, py::handle b) {
    py::list l;
    l.append(a);
    l.append(b);
    return l;
}

// One dimension: the list [column of linspace(0, 1, num), num].
py::object lineResult(py::handle num) {
    py::object values = numpy().attr("linspace")(0, 1, num);
    return pair(values.attr("reshape")(-1, 1), num);
}

// --------------------------------------------------------------- functions

py::object comb(py::object n, py::object m) {
    py::object factorial = math("factorial");
    py::object fn = factorial(n);
    py::object fm = factorial(m);
    py::object fnm = factorial(n - m);
    return trueDivide(fn, fm * fnm);
}

py::object simplexpts(py::object Dim, py::object NUM, py::object Div) {
    if (!Div.is_none()) {
        if (!isPositiveInt(Div)) fail(kDiv);
        if (!NUM.is_none()) fail(kNumWithDiv);
        if (equalsInt(Dim, 1)) return lineResult(Div + py::int_(1));
        // With the divisions given, the points that NUM leaves after the
        // lattice are none, so no inner layer follows.
        const size_t dim = dimArg(Dim);
        py::object rows = latticeRows(Div, dim);
        py::array point = empty2<double>(rows, py::int_(dim));
        _simplexpts_lattice(out<double>(point), toSize(rows), dim, toSize(Div), 1.0, 0.0);
        return py::make_tuple(point, rows);
    }
    if (NUM.is_none()) fail(kNone);
    if (!isPositiveInt(NUM)) fail(kNum);
    if (equalsInt(Dim, 1)) {
        if (truth(compare(NUM, py::int_(2), Py_LT))) fail(kNumLine);
        return lineResult(NUM);
    }
    if (truth(compare(NUM, Dim, Py_LT))) fail(kNumDim);
    const size_t dim = dimArg(Dim);
    requireRoomFor(NUM);

    // Outer layer: the most divisions whose lattice fits into NUM points.
    const py::object dimFactorial = math("factorial")(py::int_(dim - 1));
    int64_t h1 = divisionSearch(factorialDouble(dim), ExactBound(dimFactorial * NUM), dim, 1);
    // NUM >= Dim, and the lattice of one division (the unit vectors) has
    // Dim points; a rounded-up Dim! can stop the search before it.
    if (h1 < 1) h1 = 1;
    const py::int_ H1(h1);
    py::object outerRows = latticeRows(H1, dim);

    // Inner layer: with fewer divisions than dimensions, the most divisions
    // whose lattice fits into the points that the outer layer leaves.
    int64_t h2 = 0;
    py::object innerRows = py::int_(0);
    if (static_cast<size_t>(h1) < dim) {
        ExactBound rest((NUM - outerRows) * dimFactorial);
        h2 = divisionSearch(factorialDouble(dim - 1), rest, dim, 0);
        if (h2 > 0) innerRows = latticeRows(py::int_(h2), dim);
    }

    const size_t outer = toSize(outerRows), inner = toSize(innerRows);
    py::array point = empty2<double>(outerRows + innerRows, py::int_(dim));
    double* p = out<double>(point);
    _simplexpts_lattice(p, outer, dim, static_cast<size_t>(h1), 1.0, 0.0);
    if (inner > 0)
        _simplexpts_lattice(p + outer * dim, inner, dim, static_cast<size_t>(h2), 0.5,
                            1.0 / (2.0 * static_cast<double>(dim)));
    return py::make_tuple(point, py::int_(outer + inner));
}

const std::string kHelp = help::text({R"(
simplexpts : function -(simplexpts)创建在单位超平面内均匀分布的点集。

描述:
    本函数用单纯形格点设计(simplex-lattice design)创建在单位超平面内均匀分布的点集：
    每个点的各坐标非负且之和为1，划分数为H时每个坐标都是1/H的整数倍，
    每个这样的点恰好出现一次。
    用NUM指定期望得到的点的个数时，函数自行选择划分数，使点集大小不超过NUM，
    因此实际得到的点集可能比期望的小；当划分数小于空间维数时，
    还会在内部追加一层向中心收缩一半的点。
    用Div指定每一维的划分数时，点的个数由Div决定而不能任意选择，此时NUM必须为None。
    最后，点集中小于1e-6的坐标都被置为1e-6。

语法:
    [Point, Sizes] = simplexpts(Dim, NUM)
    [Point, Sizes] = simplexpts(Dim, None, Div)

输入参数:
    Dim   : int   - 空间的维数，即目标个数。

    NUM   : int   - (可选参数)期望得到的点集的大小。

    Div   : int   - (可选参数)每一维的划分数。
                    NUM和Div不能同时缺省或为None，也不能同时给定，
                    例如simplexpts(3, Div = 12)。

输出参数:
)",
                                     refpoints::help::kPointSizes, R"(
    Dim为1时返回列表[Point, Sizes]，否则返回元组(Point, Sizes)。

参考文献:
    [1] Normal-Boundary Intersection: A New Method for Generating the Pareto Surface
        in Nonlinear Multicriteria Optimization Problems[J]. SIAM Journal on
        Optimization, 1998, 8(3): 631-657.
)"});

}  // namespace

PYBIND11_MODULE(simplexpts, m) {
    m.attr("np") = numpy();
    defFunction(m, "comb", &comb, "", py::arg("n"), py::arg("m"));
    defOperator(m, "simplexpts", &simplexpts, kHelp, py::arg("Dim"), py::arg("NUM") = py::none(),
                py::arg("Div") = py::none());
}
