// spanmeter: pairwise Euclidean, city-block, cosine distances or cosine
// similarities between the rows of two matrices.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "common/help.hpp"
#include "common/module.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"spanmeter"};  // Parallel: vemdar::kParallelMessage
constexpr const char* kColumns = "The column of A must be equal to that of B. (传入参数A和B的列数必须相等。)";
constexpr const char* kMetric =
    "The metric can only be euclidean, cityblock, cosine, or cosine_similarity. "
    "(metric允许的取值为：euclidean, cityblock, cosine, or cosine_similarity。)";
constexpr const char* kMatrix = "A and B must be 2-D Numpy ndarrays. (传入参数A和B必须是二维的Numpy ndarray类型矩阵。)";

// ---------------------------------------------------------------- routines

// The distance of two rows: s = 0, then for k = 0, 1, ... in this order
// s += d * d (Euclidean, square root at the end) or s += |d| (city block),
// d = a[k] - b[k].  Both forms of a pair give the same value.
//
// The loops below keep eight such sums side by side, for one row of A and
// eight rows of B, in pairs of doubles (two lanes of one vector register
// where the machine has them); every lane is still its own sum in column
// order.
typedef double Lanes __attribute__((vector_size(16)));
typedef long long LaneBits __attribute__((vector_size(16)));

struct Euclidean {
    static Lanes term(Lanes d) { return d * d; }
    static double finish(double s) { return std::sqrt(s); }
};

struct CityBlock {
    static Lanes term(Lanes d) {
        const LaneBits magnitude = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
        return reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(d) & magnitude);  // |d|, sign bit cleared
    }
    static double finish(double s) { return s; }
};

// Rows of B are taken kPanel at a time, transposed into a panel so that
// the kPanel sums of one row of A run side by side.
constexpr size_t kPanel = 8;
constexpr size_t kPairs = kPanel / 2;

// panel[k * kPanel + t] = b[(j0 + t) * col + k] for the `width` rows from j0;
// the unused lanes are zero.
void packPanel(const double* b, size_t j0, size_t width, size_t col, double* panel) {
    std::fill(panel, panel + col * kPanel, 0.0);
    for (size_t t = 0; t < width; ++t) {
        const double* row = b + (j0 + t) * col;
        for (size_t k = 0; k < col; ++k) panel[k * kPanel + t] = row[k];
    }
}

// c[i * ldc + j0 + t] for the first `rows` rows i of A and the panel's
// width.
template <class Metric>
void panelRows(const double* a, size_t rows, size_t col, const double* panel, size_t width, double* c, size_t ldc,
               size_t j0) {
    for (size_t i = 0; i < rows; ++i) {
        const double* x = a + i * col;
        Lanes s[kPairs] = {};
        for (size_t k = 0; k < col; ++k) {
            const Lanes xk = {x[k], x[k]};
            const double* p = panel + k * kPanel;
            for (size_t q = 0; q < kPairs; ++q) {
                Lanes pq;
                std::memcpy(&pq, p + 2 * q, sizeof pq);
                s[q] += Metric::term(xk - pq);
            }
        }
        double sums[kPanel];
        std::memcpy(sums, s, sizeof sums);
        double* out = c + i * ldc + j0;
        // A fixed count for a full panel: the stores stay inline.
        if (width == kPanel)
            for (size_t t = 0; t < kPanel; ++t) out[t] = Metric::finish(sums[t]);
        else
            for (size_t t = 0; t < width; ++t) out[t] = Metric::finish(sums[t]);
    }
}

// C[i * row_b + j] = distance of row i of A and row j of B.
template <class Metric>
void _spanmeter(const double* a, const double* b, double* c, size_t row_a, size_t row_b, size_t col) {
    std::vector<double> panel(col * kPanel);
    for (size_t j0 = 0; j0 < row_b; j0 += kPanel) {
        const size_t width = std::min(kPanel, row_b - j0);
        packPanel(b, j0, width, col, panel.data());
        panelRows<Metric>(a, row_a, col, panel.data(), width, c, row_b, j0);
    }
}

// The self form: each unordered pair of rows (the diagonal included) is
// computed once, into the upper triangle, which is then mirrored.
template <class Metric>
void _spanmeter_self(const double* a, double* c, size_t row, size_t col) {
    std::vector<double> panel(col * kPanel);
    for (size_t j0 = 0; j0 < row; j0 += kPanel) {
        const size_t width = std::min(kPanel, row - j0);
        packPanel(a, j0, width, col, panel.data());
        // Rows up to the panel's last row; the ones inside the panel also
        // get entries left of the diagonal, which the mirror overwrites.
        panelRows<Metric>(a, j0 + width, col, panel.data(), width, c, row, j0);
    }
    constexpr size_t kTile = 32;
    for (size_t i0 = 0; i0 < row; i0 += kTile)
        for (size_t j0 = i0; j0 < row; j0 += kTile)
            for (size_t i = i0; i < std::min(i0 + kTile, row); ++i)
                for (size_t j = std::max(j0, i + 1); j < std::min(j0 + kTile, row); ++j) c[j * row + i] = c[i * row + j];
}

// dst row i = src row i / its Euclidean norm (squares summed in column
// order).  A zero row becomes NaN: no guard, as for any 0 / 0.
void _spanmeter_cos_normalize(const double* src, double* dst, size_t row, size_t col) {
    for (size_t i = 0; i < row; ++i) {
        const double* x = src + i * col;
        double s = 0.0;
        for (size_t k = 0; k < col; ++k) s += x[k] * x[k];
        const double n = std::sqrt(s);
        double* y = dst + i * col;
        for (size_t k = 0; k < col; ++k) y[k] = x[k] / n;
    }
}

// dst[i] = x - src[i] over n entries; src and dst may be the same buffer.
void num_sub_matrix(const double* src, double* dst, size_t n, double x) {
    for (size_t i = 0; i < n; ++i) dst[i] = x - src[i];
}

// ------------------------------------------------------------- Python part

size_t dim(const py::array& a, py::ssize_t k) { return static_cast<size_t>(a.shape(k)); }

py::array unitRows(const ReadBuf<double>& m) {
    py::array unit = empty2<double>(py::int_(dim(m.keep, 0)), py::int_(dim(m.keep, 1)));
    _spanmeter_cos_normalize(m.data, out<double>(unit), dim(m.keep, 0), dim(m.keep, 1));
    return unit;
}

py::object spanmeter(py::object A, py::object B, py::object metric, py::object Parallel) {
    parallelArg(Parallel, fail);  // both settings compute the same
    py::object rowA = shapeAt(A, 0), colA = shapeAt(A, 1);
    py::object rowB = shapeAt(B, 0), colB = shapeAt(B, 1);
    if (truth(compare(colA, colB, Py_NE))) fail(kColumns);
    enum { kEu, kCi, kCos, kSim } which;
    if (equalsStr(metric, "euclidean"))
        which = kEu;
    else if (equalsStr(metric, "cityblock"))
        which = kCi;
    else if (equalsStr(metric, "cosine"))
        which = kCos;
    else if (equalsStr(metric, "cosine_similarity"))
        which = kSim;
    else
        fail(kMetric);

    // The self form is chosen on the objects as passed, before conversion.
    const bool self = A.is(B);
    // The routines read A and B as row-major float64: an argument must be a
    // NumPy array of two dimensions, then converted where it is not that form.
    requireArray(A);
    if (!self) requireArray(B);
    if (py::reinterpret_borrow<py::array>(A).ndim() != 2 || py::reinterpret_borrow<py::array>(B).ndim() != 2)
        fail(kMatrix);
    auto a = readBuffer<double>(A);
    auto b = self ? a : readBuffer<double>(B);
    const size_t ra = dim(a.keep, 0), rb = dim(b.keep, 0), col = dim(a.keep, 1);
    if (dim(b.keep, 1) != col) fail(kColumns);

    if (which == kEu || which == kCi) {
        py::array c = empty2<double>(py::int_(ra), py::int_(rb));
        double* cd = out<double>(c);
        if (self)
            (which == kEu ? _spanmeter_self<Euclidean> : _spanmeter_self<CityBlock>)(a.data, cd, ra, col);
        else
            (which == kEu ? _spanmeter<Euclidean> : _spanmeter<CityBlock>)(a.data, b.data, cd, ra, rb, col);
        return c;
    }
    py::array unitA = unitRows(a);
    py::array unitB = self ? unitA : unitRows(b);
    auto c = buffer<double>(numpy().attr("matmul")(unitA, unitB.attr("T")));
    requireMatrix(c.keep, ra, rb);
    if (which == kCos) num_sub_matrix(c.data, c.data, c.size, 1.0);
    return c.keep;
}

const std::string kHelp = help::text({R"(
spanmeter : function - 距离计算(spanmeter)

描述:
    本函数计算两个矩阵A和B的行与行之间的距离(或相似度)矩阵：结果的第i行第j列
    对应A的第i行和B的第j行。A和B是同一个对象时，欧氏距离和曼哈顿距离的每对行只计算一次。

语法:
)",
    help::callForms("dis", "spanmeter", {"A", "B"}, {"metric", "Parallel"}),
    R"(
输入参数:
    A        : array - 二维Numpy ndarray，每一行对应一个点。

    B        : array - 二维Numpy ndarray，每一行对应一个点，列数必须与A相同。

    metric   : str   - (可选参数)距离的种类，缺省时为'euclidean'，允许的取值为：
                       'euclidean'(欧氏距离)、'cityblock'(曼哈顿距离)、
                       'cosine'(余弦距离，即1减去余弦相似度)、
                       'cosine_similarity'(A和B的余弦相似度)。

)",
    help::kParallelArg,
    R"(
输出参数:
    dis      : array - float64的距离矩阵，行数等于A的行数，列数等于B的行数。

注意:
    全为0的行没有方向，其余弦距离和余弦相似度为NaN。
)"});

}  // namespace

PYBIND11_MODULE(spanmeter, m) {
    defOperator(m, "spanmeter", &spanmeter, kHelp, py::arg("A"), py::arg("B"), py::arg("metric") = "euclidean",
                py::arg("Parallel") = false);
}
