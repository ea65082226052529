// gridpts: a regular grid of points in the unit hypercube.
#include <cstddef>
#include <vector>

#include "common/help.hpp"
#include "common/module.hpp"
#include "refpoints/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"gridpts"};
constexpr const char* kTooSmall =
    "The NUM is too small to build a grid. (期望得到的点集大小NUM太小以至于无法生成一个完整的网格点集。)";

// Every combination of the n axis values `lins` in dim columns, n^dim rows.
// Row r, written in base n with dim digits, takes from its digits (most
// significant first) the value indices of the coordinates 2, 1, 3, ..., dim
// (the order of a Cartesian meshgrid); with one column, row r holds lins[r].
void _gridpts(const double* lins, size_t n, double* point, size_t rows, size_t dim) {
    std::vector<size_t> digit(dim, 0);  // most significant first
    std::vector<size_t> coord(dim);
    for (size_t p = 0; p < dim; ++p) coord[p] = p;
    if (dim >= 2) {
        coord[0] = 1;
        coord[1] = 0;
    }
    for (size_t r = 0; r < rows; ++r) {
        double* row = point + r * dim;
        for (size_t p = 0; p < dim; ++p) row[coord[p]] = lins[digit[p]];
        for (size_t p = dim; p-- > 0;) {
            if (++digit[p] < n) break;
            digit[p] = 0;
        }
    }
}

py::object gridpts(py::object Dim, py::object NUM) {
    // n = int(NUM ** (1 / Dim)), in the interpreter's arithmetic.
    py::object exponent = owned(PyNumber_TrueDivide(py::int_(1).ptr(), Dim.ptr()));
    py::object power = owned(PyNumber_Power(NUM.ptr(), exponent.ptr(), Py_None));
    py::object n = owned(PyNumber_Long(power.ptr()));
    if (truth(compare(n, py::int_(2), Py_LT))) fail(kTooSmall);

    py::array lins = numpy().attr("linspace")(0, 1, n);
    // Dim counts the axes: an integer, as a range takes it.
    py::object d = owned(PyNumber_Index(Dim.ptr()));
    if (truth(compare(d, py::int_(0), Py_LT)))
        throw py::type_error("'float' object cannot be interpreted as an integer");  // n ** Dim is a fraction
    py::object rows = n.attr("__pow__")(d);
    py::array point = empty2<double>(rows, d);
    const size_t count = toSize(n), dim = toSize(d);
    auto axis = readVector<double>(lins, count);
    requireMatrix(point, toSize(rows), dim);
    _gridpts(axis.data, count, out<double>(point), toSize(rows), dim);
    return py::make_tuple(point, rows);
}

const std::string kHelp = help::text({R"(
gridpts : function -(gridpts)创建在单位超空间内均匀的网格点集。

描述:
    本函数根据空间维数Dim和期望得到的点集大小NUM，在单位超空间[0, 1]^Dim内
    创建均匀的网格点集：每一维取0到1之间等距的n个值(含0和1)，取其全部组合。
    点集大小为floor(NUM ^ (1 / Dim)) ^ Dim，因此可能比期望的小。

语法:
)",
    help::callForms("[Point, Sizes]", "gridpts", {"Dim", "NUM"}, {}),
    R"(
输入参数:
    Dim   : int   - 空间的维数。

    NUM   : int   - 期望得到的网格点集的大小，实际得到的点集大小可能比它小。

输出参数:
)",
                                     refpoints::help::kPointSizes});

}  // namespace

PYBIND11_MODULE(gridpts, m) {
    defOperator(m, "gridpts", &gridpts, kHelp, py::arg("Dim"), py::arg("NUM"));
}
