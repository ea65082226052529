// spanmeter: pairwise Euclidean, city-block, cosine distances or cosine
// similarities between the rows of two matrices.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "common/help.hpp"
#include "common/lanes.hpp"
#include "common/module.hpp"
#include "common/numeric.hpp"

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
// The loops below keep sixteen such sums side by side, for two rows of A
// and eight rows of B, in pairs of doubles (common/lanes.hpp); every lane is
// still its own sum in column order.  C is written row by row, from left to
// right, so that its memory is filled in order.

struct Euclidean {
    static Lanes term(Lanes d) { return d * d; }
    static Lanes finish(Lanes s) { return sqrtLanes(s); }
};

struct CityBlock {
    static Lanes term(Lanes d) {
        const LaneBits magnitude = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
        return reinterpret_cast<Lanes>(reinterpret_cast<LaneBits>(d) & magnitude);  // |d|, sign bit cleared
    }
    static Lanes finish(Lanes s) { return s; }
};

// Rows of B are taken kPanel at a time, transposed into panels so that
// the kPanel sums of one row of A run side by side.
constexpr size_t kPanel = 8;

size_t panelCount(size_t rows) { return (rows + kPanel - 1) / kPanel; }

// Every row of b, packed: panel p holds rows p * kPanel ... as
// panels[(p * col + k) * kPanel + t] = b[(p * kPanel + t) * col + k]; the
// lanes past the last row are zero.
std::vector<double> packPanels(const double* b, size_t rows, size_t col) {
    std::vector<double> panels(panelCount(rows) * col * kPanel, 0.0);
    for (size_t j = 0; j < rows; ++j) {
        double* lane = panels.data() + (j / kPanel) * col * kPanel + j % kPanel;
        const double* row = b + j * col;
        for (size_t k = 0; k < col; ++k) lane[k * kPanel] = row[k];
    }
    return panels;
}

// The kPanel sums of one row of A against one panel, in four pairs: named,
// and stored pair by pair rather than through an array of them, so that
// the compiler keeps them in registers (an array of sums went to the stack,
// an extra store and load on every sum's chain).
template <class Metric>
struct PanelSums {
    Lanes s0{}, s1{}, s2{}, s3{};

    // Adds the terms of column k: x = a[k] in both lanes, p = the panel's
    // kPanel values of column k.
    void add(Lanes x, const double* p) {
        s0 += Metric::term(x - loadLanes(p));
        s1 += Metric::term(x - loadLanes(p + 2));
        s2 += Metric::term(x - loadLanes(p + 4));
        s3 += Metric::term(x - loadLanes(p + 6));
    }

    // Stores the distances: out[t] for t < width.
    void store(size_t width, double* out) const {
        const Lanes d0 = Metric::finish(s0), d1 = Metric::finish(s1), d2 = Metric::finish(s2),
                    d3 = Metric::finish(s3);
        if (width == kPanel) {
            storeLanes(out, d0);
            storeLanes(out + 2, d1);
            storeLanes(out + 4, d2);
            storeLanes(out + 6, d3);
            return;
        }
        const double d[kPanel] = {d0[0], d0[1], d1[0], d1[1], d2[0], d2[1], d3[0], d3[1]};
        std::copy_n(d, width, out);
    }
};

// Rows x and y of A against panels p0 ... of rows_b rows of B, into their
// rows cx and cy of C (from column 0).  The two rows' 2 * kPanel sums are
// independent chains that share each load of the panel, and every one of
// them adds its terms in column order.
template <class Metric>
void rowPair(const double* x, const double* y, const double* panels, size_t p0, size_t rows_b, size_t col,
             double* cx, double* cy) {
    for (size_t p = p0, end = panelCount(rows_b); p < end; ++p) {
        const double* panel = panels + p * col * kPanel;
        PanelSums<Metric> s, r;
        for (size_t k = 0; k < col; ++k) {
            s.add(Lanes{x[k], x[k]}, panel + k * kPanel);
            r.add(Lanes{y[k], y[k]}, panel + k * kPanel);
        }
        const size_t j0 = p * kPanel, width = std::min(kPanel, rows_b - j0);
        s.store(width, cx + j0);
        r.store(width, cy + j0);
    }
}

// One row x of A against panels p0 ..., into row cx of C.
template <class Metric>
void rowAlone(const double* x, const double* panels, size_t p0, size_t rows_b, size_t col, double* cx) {
    for (size_t p = p0, end = panelCount(rows_b); p < end; ++p) {
        const double* panel = panels + p * col * kPanel;
        PanelSums<Metric> s;
        for (size_t k = 0; k < col; ++k) s.add(Lanes{x[k], x[k]}, panel + k * kPanel);
        const size_t j0 = p * kPanel;
        s.store(std::min(kPanel, rows_b - j0), cx + j0);
    }
}

// C[i * row_b + j] = distance of row i of A and row j of B.
template <class Metric>
void _spanmeter(const double* a, const double* b, double* c, size_t row_a, size_t row_b, size_t col) {
    const std::vector<double> panels = packPanels(b, row_b, col);
    size_t i = 0;
    for (; i + 2 <= row_a; i += 2)
        rowPair<Metric>(a + i * col, a + (i + 1) * col, panels.data(), 0, row_b, col, c + i * row_b,
                        c + (i + 1) * row_b);
    if (i < row_a) rowAlone<Metric>(a + i * col, panels.data(), 0, row_b, col, c + i * row_b);
}

// The self form: each unordered pair of rows (the diagonal included) is
// computed once, into the upper triangle, which is then mirrored.  Row i
// starts at the panel that holds row i of B (a pair of rows i, i + 1 with
// i even starts at the same one); the entries left of the diagonal in that
// panel are overwritten by the mirror.
template <class Metric>
void _spanmeter_self(const double* a, double* c, size_t row, size_t col) {
    const std::vector<double> panels = packPanels(a, row, col);
    size_t i = 0;
    for (; i + 2 <= row; i += 2)
        rowPair<Metric>(a + i * col, a + (i + 1) * col, panels.data(), i / kPanel, row, col, c + i * row,
                        c + (i + 1) * row);
    if (i < row) rowAlone<Metric>(a + i * col, panels.data(), i / kPanel, row, col, c + i * row);
    constexpr size_t kTile = 32;
    for (size_t i0 = 0; i0 < row; i0 += kTile)
        for (size_t j0 = i0; j0 < row; j0 += kTile)
            for (size_t r = i0; r < std::min(i0 + kTile, row); ++r)
                for (size_t j = std::max(j0, r + 1); j < std::min(j0 + kTile, row); ++j) c[j * row + r] = c[r * row + j];
}

// dst[i] = x - src[i] over n entries; src and dst may be the same buffer.
void num_sub_matrix(const double* src, double* dst, size_t n, double x) {
    for (size_t i = 0; i < n; ++i) dst[i] = x - src[i];
}

// ------------------------------------------------------------- Python part

size_t dim(const py::array& a, py::ssize_t k) { return static_cast<size_t>(a.shape(k)); }

py::array unitRows(const ReadBuf<double>& m) {
    py::array unit = empty2<double>(py::int_(dim(m.keep, 0)), py::int_(dim(m.keep, 1)));
    num::_matrix_normalize_and_get_norm(m.data, out<double>(unit), nullptr, dim(m.keep, 0), dim(m.keep, 1));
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
