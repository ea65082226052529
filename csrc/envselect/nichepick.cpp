// nichepick: NSGA-III environmental selection: every individual below the
// critical level survives, and the places left are filled from the critical
// level by reference-point niches.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "common/crand.hpp"
#include "common/help.hpp"
#include "common/numeric.hpp"
#include "common/module.hpp"
#include "common/objprep.hpp"
#include "envselect/cosine.hpp"
#include "envselect/frame.hpp"
#include "envselect/help.hpp"
#include "envselect/matcore.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;
using namespace vemdar::envsel;

// Checked in this order: kParallelMessage, the maxormins text of
// envsel::workingObjV, then kCritical.
const Err fail{"nichepick"};
constexpr const char* kCritical =
    "The number of individuals which are in and below the critical level is less than the required number. "
    "(处于临界层及其前面各层的个体总数不能小于所需要选择的个体数目。)";
// Every step after the split reads at least one reference point.
constexpr const char* kNoRefPoint = "refPoint must hold at least one reference point (one row)";

constexpr const char* kModule = "vemdar.core.nichepick";

// ------------------------------------------------------------ numeric part

// The selected set: the rows below the critical level in their order, then
// the critical rows in theirs (`critical` holds their positions).
void gatherSelected(const double* objv, const bool* below, const std::vector<size_t>& critical, size_t nind,
                    size_t m, double* sel) {
    double* dst = sel;
    for (size_t i = 0; i < nind; ++i)
        if (below[i]) dst = std::copy_n(objv + i * m, m, dst);
    for (size_t i : critical) dst = std::copy_n(objv + i * m, m, dst);
}

// Extreme row of every objective j: the first row of least achievement
// value max(x_j, x_h / 1e-6 for h != j), the maximum taken over h in order
// from h = 0 (a later value replaces it only when strictly greater).
void cal_extreme(const double* x, size_t rows, size_t cols, size_t* ext) {
    std::vector<double> best(cols), scaled(cols);
    for (size_t i = 0; i < rows; ++i) {
        const double* row = x + i * cols;
        for (size_t h = 0; h < cols; ++h) scaled[h] = row[h] / 1e-6;
        for (size_t j = 0; j < cols; ++j) {
            double v = j == 0 ? row[0] : scaled[0];
            for (size_t h = 1; h < cols; ++h) {
                const double w = h == j ? row[h] : scaled[h];
                if (w > v) v = w;
            }
            if (i == 0 || v < best[j]) {
                best[j] = v;
                ext[j] = i;
            }
        }
    }
}

// Reciprocal intercepts when the extreme points span no hyperplane: one over
// every column's largest translated value, raised by 1e-6 when at most 1e-6.
void cal_a(const double* x, double* a, size_t rows, size_t cols) {
    m_max_axis0(x, rows, cols, a);
    for (size_t j = 0; j < cols; ++j) {
        if (a[j] <= 1e-6) a[j] += 1e-6;
        a[j] = 1.0 / a[j];
    }
}

// Every selected row's reference point (least squared sine 1 - c*c, the
// lowest-numbered on ties) and its distance from that point's line.
void associate(const double* x, const double* cosines, size_t rows, size_t m, size_t nref, size_t* assoc,
               double* dist) {
    for (size_t i = 0; i < rows; ++i) {
        const double* c = cosines + i * nref;
        size_t best = 0;
        double s = 1.0 - c[0] * c[0];
        for (size_t r = 1; r < nref; ++r) {
            const double t = 1.0 - c[r] * c[r];
            if (t < s) {
                best = r;
                s = t;
            }
        }
        // A point on its reference line can round to a squared sine just
        // below 0: its distance is 0, not the square root of a negative.
        if (s < 0) s = 0;
        assoc[i] = best;
        dist[i] = std::sqrt(num::sumSquares(x + i * m, m) * s);
    }
}

// Niche-preserving choice of k critical rows (k <= q).  Rows 0 .. l-1 of the
// selected set lie below the critical level, row l + c is critical row c.
// Each choice serves the lowest-numbered reference point of least niche
// count among those with an unchosen critical row: at count 0 its nearest
// unchosen row (the first of equal distances; a NaN is never taken over),
// above 0 its lowest-numbered unchosen row.  A min-heap of (count, point)
// gives the same order as rescanning every point before each choice.
void cal_Crichoose(uint8_t* chosen, int64_t k, size_t l, size_t q, size_t nref, const size_t* assoc,
                   const double* dist, int32_t seed) {
    // The C generator is seeded with the call's seed and nothing is drawn:
    // the choice is deterministic, and later unseeded draws continue from
    // the seeded state.
    crand::Stream seeded(static_cast<uint32_t>(seed));
    if (k <= 0) return;
    std::vector<size_t> count(nref, 0);
    for (size_t i = 0; i < l; ++i) ++count[assoc[i]];
    // The critical rows of every reference point, ascending: rows[start[r] ..
    // start[r + 1]).
    std::vector<size_t> start(nref + 1, 0), rows(q);
    for (size_t c = 0; c < q; ++c) ++start[assoc[l + c] + 1];
    for (size_t r = 0; r < nref; ++r) start[r + 1] += start[r];
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (size_t c = 0; c < q; ++c) rows[next[assoc[l + c]]++] = c;
    std::copy(start.begin(), start.end() - 1, next.begin());

    std::vector<size_t> open(nref);
    for (size_t r = 0; r < nref; ++r) open[r] = start[r + 1] - start[r];

    using Entry = std::pair<size_t, size_t>;  // (niche count, reference point)
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> active;
    for (size_t r = 0; r < nref; ++r)
        if (open[r] > 0) active.push({count[r], r});
    for (int64_t done = 0; done < k && !active.empty(); ++done) {
        const size_t r = active.top().second;
        active.pop();
        size_t pick;
        if (count[r] == 0) {
            // No row of r was chosen yet: its whole list is open.
            size_t best = start[r];
            for (size_t s = start[r] + 1; s < start[r + 1]; ++s)
                if (dist[l + rows[s]] < dist[l + rows[best]]) best = s;
            pick = rows[best];
        } else {
            while (chosen[rows[next[r]]]) ++next[r];
            pick = rows[next[r]];
        }
        chosen[pick] = 1;
        ++count[r];
        if (--open[r] > 0) active.push({count[r], r});
    }
}

// ------------------------------------------------------------- Python part

// `levels <op> criLevel` as NumPy evaluates it, as a bool vector that must
// hold one entry per row of ObjV.
ReadBuf<bool> levelMask(py::handle levels, int32_t criLevel, int op, size_t nind) {
    py::object cmp = compare(levels, py::int_(criLevel), op);
    py::array mask = numpy().attr("asarray")(cmp, dtypeOf<bool>());
    if (mask.ndim() != 1 || static_cast<size_t>(mask.shape(0)) != nind)
        throw py::index_error("levels must hold one level per row of ObjV (" + std::to_string(nind) + ")");
    return readBuffer<bool>(mask);
}

py::object _nichepick(const py::array& objv, py::handle levels, int32_t criLevel, int32_t needNum,
                      py::handle refPoint, bool parallel) {
    if (refPoint.is_none()) throw py::value_error(kNoRefPoint);
    typedFloat64(refPoint, 2, false);
    const size_t nref = static_cast<size_t>(py::reinterpret_borrow<py::array>(refPoint).shape(0));
    if (nref == 0) throw py::value_error(kNoRefPoint);
    const int32_t seed = drawSeed();

    const size_t nind = static_cast<size_t>(objv.shape(0)), m = static_cast<size_t>(objv.shape(1));
    ReadBuf<bool> below = levelMask(levels, criLevel, Py_LT, nind);
    ReadBuf<bool> atLevel = levelMask(levels, criLevel, Py_EQ, nind);
    size_t l = 0;
    std::vector<size_t> critical;
    for (size_t i = 0; i < nind; ++i) {
        l += below.data[i];
        if (atLevel.data[i]) critical.push_back(i);
    }
    const size_t q = critical.size(), s = l + q;
    if (static_cast<int64_t>(s) < needNum) fail(kCritical);

    py::array sel = empty2<double>(py::int_(s), py::int_(m));
    double* x = out<double>(sel);
    ReadBuf<double> src = readBuffer<double>(objv);
    gatherSelected(src.data, below.data, critical, nind, m, x);
    std::vector<size_t> assoc(s);
    std::vector<double> dist(s);
    if (s > 0) {
        std::vector<double> ideal(m);
        m_min_axis0(x, s, m, ideal.data());
        m_sub_row(x, ideal.data(), x, s, m);
        std::vector<size_t> ext(m);
        cal_extreme(x, s, m, ext.data());
        py::array extreme = empty2<double>(py::int_(m), py::int_(m));
        for (size_t j = 0; j < m; ++j) std::copy_n(x + ext[j] * m, m, out<double>(extreme) + j * m);
        std::vector<double> a(m);
        py::object linalg = numpy().attr("linalg");
        if (linalg.attr("det")(extreme).cast<double>() == 0.0) {
            cal_a(x, a.data(), s, m);
        } else {
            py::object solved = linalg.attr("solve")(extreme, onesColumn(py::int_(m))).attr("reshape")(py::int_(m));
            ReadBuf<double> sol = readVector<double>(solved, m);
            std::copy_n(sol.data, m, a.data());
        }
        m_mul_row(x, a.data(), x, s, m);
        py::object cosines = callModuleFunction(kModule, "cos_simularity", sel, refPoint, py::bool_(parallel));
        ReadBuf<double> c = readMatrix<double>(cosines, s, nref);
        associate(x, c.data, s, m, nref, assoc.data(), dist.data());
    }
    std::vector<uint8_t> chosen(q, 0);
    cal_Crichoose(chosen.data(), static_cast<int64_t>(needNum) - static_cast<int64_t>(l), l, q, nref, assoc.data(),
                  dist.data(), seed);

    py::array flag = numpy().attr("empty")(py::int_(nind), dtypeOf<bool>());
    bool* f = out<bool>(flag);
    std::copy_n(below.data, nind, f);
    for (size_t c = 0; c < q; ++c)
        if (chosen[c]) f[critical[c]] = true;
    return flag;
}

py::object nichepick(py::object ObjV, py::object levels, py::object criLevel, py::object needNum,
                     py::object refPoint, py::object maxormins, py::object Parallel) {
    const bool parallel = parallelArg(Parallel, fail);
    py::array objv = workingObjV(ObjV, maxormins, fail);
    py::int_ nind(objv.shape(0));
    // Nothing to select: every row, as an index vector.
    if (truth(compare(nind, needNum, Py_LE))) return numpy().attr("arange")(nind, py::arg("dtype") = dtypeOf<int32_t>());
    const int32_t cri = int32Arg(criLevel);
    const int32_t need = int32Arg(needNum);
    if (!refPoint.is_none()) requireArray(refPoint);
    return _nichepick(objv, levels, cri, need, refPoint, parallel);
}

const std::string kHelp = vemdar::help::text({R"(
nichepick : function - 根据参考点的“入龛”个体筛选(Niche-selection based on reference points)

描述:
    本函数实现NSGA-III的环境选择：从合并种群中选出needNum个个体。被选中的个体有三类：
    临界层之前各层的所有个体；临界层中与参考点相关联的个体；当某参考点没有关联任何已选个体时，
    临界层中与该参考点距离最近的个体。
    临界层及其之前各层的个体先被平移到它们的理想点，再按各目标极值点所确定的超平面的截距归一化，
    然后每个个体关联到与它夹角最小的参考点方向，并计算它到该方向直线的垂直距离。
    若ObjV的行数不大于needNum，则无需筛选，函数直接返回索引向量0, 1, ..., N - 1
    (int32类型的一维Numpy ndarray，N为ObjV的行数)；否则，临界层及其之前各层的个体总数
    不能少于needNum。

语法:
)",
    vemdar::help::callForms("chooseFlag", "nichepick", {"ObjV", "levels", "criLevel", "needNum", "refPoint"},
                            {"maxormins", "Parallel"}),
    R"(
输入参数:
    ObjV      : array - 合并种群的目标函数值矩阵，每行对应一个个体，每列对应一个目标。

    levels    : array - 一维Numpy ndarray，各个体所在的非支配层级(从1开始)，
                        未参与排序的个体为Inf。

    criLevel  : int   - 临界层级(从1开始)，即加入该层个体后已排序个体数超过needNum的那一层。

    needNum   : int   - 需要选出的个体数目。

    refPoint  : array - 参考点矩阵，每行对应一个参考点，列数与ObjV相同，至少有一行；
                        可由用户自行生成，也可用本工具箱的simplexpts生成。

    maxormins : array - (可选参数)一维Numpy ndarray，元素个数等于目标个数，
                        1表示最小化该目标，-1表示最大化该目标，例如array([1,1,-1,-1])。
)",
    envsel::help::kMaxorminsInt32,
    "\n",
    envsel::help::kParallel,
    "\n输出参数:\n",
    envsel::help::kChooseFlag,
    R"(
注意:
    为了运行速度，本函数不检查levels、criLevel、needNum与ObjV是否相符。
    目标较多时，受浮点精度所限，多个个体的关联或距离可能相同，此时选取序号最小的个体，
    因此结果不依赖于随机数。

参考文献:
    [1] Deb K, Jain H. An Evolutionary Many-Objective Optimization Algorithm Using
        Reference-Point-Based Nondominated Sorting Approach, Part I: Solving Problems
        With Box Constraints[J]. IEEE Transactions on Evolutionary Computation, 2014,
        18(4): 577-601.
)"});

const std::string kCosHelp = "\n    本函数计算两个矩阵的余弦相似度。\n    ";

}  // namespace

PYBIND11_MODULE(nichepick, m) {
    defFunction(m, "cos_simularity", &cos_simularity, kCosHelp, py::arg("A"), py::arg("B"), py::arg("Parallel"));
    defOperator(m, "nichepick", &nichepick, kHelp, py::arg("ObjV"), py::arg("levels"), py::arg("criLevel"),
                py::arg("needNum"), py::arg("refPoint"), py::arg("maxormins") = py::none(),
                py::arg("Parallel") = false);
}
