// packgap: crowding distance of every individual within its level.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/help.hpp"
#include "common/keysort.hpp"
#include "common/module.hpp"
#include "sorting/frame.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"packgap"};
// Checked in this order: kParallelMessage, kLevels.
constexpr const char* kLevels =
    "ObjV and levels disagree. (目标函数矩阵ObjV行数必须和帕累托分级Numpy ndarray一维数组levels的长度相同。)";

constexpr double kInf = std::numeric_limits<double>::infinity();

// ------------------------------------------------------------ numeric part

// The positions 0 .. n-1 in ascending order of key(i), equal keys in
// ascending position order (a stable sort): std::sort of a short list,
// keysort's grouping of a long one (from `longFrom` positions on).  The
// groups come in key order, almost always with their positions in order; a
// group that is not is put back into position order (by keysort again when
// it is long).  The buffers serve one call after another.
class StableOrder {
public:
    explicit StableOrder(size_t longFrom) : longFrom_(longFrom) {}

    template <class Key>
    const std::vector<size_t>& operator()(size_t n, Key&& key) {
        order_.resize(n);
        if (n < longFrom_) {
            // The key above the position in one 128-bit number: no two are
            // equal, however many keys tie, and a comparison is one integer
            // comparison.  A comparison of (key, position) pairs branches
            // on whether the keys tie, which tie-heavy keys (a column of a
            // few distinct values) make unpredictable, and whether the
            // compiler keeps that branch varies from build to build.
            keyed_.resize(n);
            for (size_t i = 0; i < n; ++i) keyed_[i] = (Keyed{key(i)} << 64) | i;
            std::sort(keyed_.begin(), keyed_.end());
            for (size_t t = 0; t < n; ++t) order_[t] = static_cast<size_t>(keyed_[t] & UINT64_MAX);
            return order_;
        }
        size_t* out = order_.data();
        keysort::equalRuns(n, key, [&out](auto* at, size_t count) {
            if (count > 1 && !std::is_sorted(at, at + count)) {
                if (count >= 256) {
                    keysort::equalRuns(
                        count, [at](size_t t) { return uint64_t{at[t]}; },
                        [&out, at](auto* t, size_t) { *out++ = at[t[0]]; });
                    return;
                }
                std::sort(at, at + count);
            }
            out = std::copy(at, at + count, out);
        });
        return order_;
    }

private:
    size_t longFrom_;
    __extension__ using Keyed = unsigned __int128;  // key << 64 | position
    std::vector<Keyed> keyed_;
    std::vector<size_t> order_;
};

// Crowding distances of one population: n rows of m values (row-major) with
// their level values, none NaN.  Every distinct level is visited, in
// ascending order, except the largest when it is infinite; the rows of a
// level not visited keep 0.  Within a level of members (ascending row
// index), objective k is ordered by value with ties in member order; the
// first and last member get +inf, member p between them
// (S[p+1] - S[p-1]) / ((S[last] - S[0]) + 1e-6); a member's distance is the
// sum of its gaps from 0.0 in objective order.
void crowding(const double* x, const double* lv, size_t n, size_t m, double* dis) {
    std::fill(dis, dis + n, 0.0);
    if (n == 0) return;
    // Rows by level value, ascending row index within a level.
    // Where the grouping, which sorts 256 to 32 768 positions a byte at a
    // time, overtakes the sort: at 256 values of a column (distinct or
    // tied), at about 640 rows for their levels, where a level per row (a
    // group of one per row) costs the grouping more than the sort below it.
    StableOrder byLevel(640), byValue(256);
    const std::vector<size_t>& rows = byLevel(n, [lv](size_t i) { return keysort::orderBits(lv[i]); });
    std::vector<double> columns, values, sums;
    for (size_t a = 0; a < n;) {
        size_t b = a + 1;
        while (b < n && lv[rows[b]] == lv[rows[a]]) ++b;
        if (b == n && std::isinf(lv[rows[a]])) break;
        const size_t* members = rows.data() + a;
        const size_t count = b - a;
        if (count <= 2) {
            // Each member is an end in every objective: +inf, or 0 with no
            // objective.
            for (size_t t = 0; t < count; ++t) dis[members[t]] = m > 0 ? kInf : 0.0;
            a = b;
            continue;
        }
        sums.assign(count, 0.0);
        values.resize(count);
        // The level's values objective by objective, contiguous.
        columns.resize(count * m);
        for (size_t t = 0; t < count; ++t) {
            const double* row = x + members[t] * m;
            for (size_t k = 0; k < m; ++k) columns[k * count + t] = row[k];
        }
        for (size_t k = 0; k < m; ++k) {
            const double* column = columns.data() + k * count;
            // A stable sort in NumPy's order: ties keep member order.
            const std::vector<size_t>& order =
                byValue(count, [column](size_t t) { return keysort::orderBits(column[t]); });
            for (size_t t = 0; t < count; ++t) values[t] = column[order[t]];
            const double range = (values[count - 1] - values[0]) + 1e-6;
            sums[order[0]] += kInf;
            for (size_t t = 1; t + 1 < count; ++t) sums[order[t]] += (values[t + 1] - values[t - 1]) / range;
            if (count > 1) sums[order[count - 1]] += kInf;
        }
        for (size_t t = 0; t < count; ++t) dis[members[t]] = sums[t];
        a = b;
    }
}

// The crowding distances of the rows `pick` of a population (x: n x m,
// lv: n), measured as a population of their own, written to dis at those
// rows.
void crowdingOf(const double* x, const double* lv, size_t m, const std::vector<size_t>& pick, double* dis) {
    const size_t k = pick.size();
    std::vector<double> subX(k * m), subL(k), subD(k);
    for (size_t t = 0; t < k; ++t) {
        std::copy(x + pick[t] * m, x + pick[t] * m + m, subX.begin() + static_cast<std::ptrdiff_t>(t * m));
        subL[t] = lv[pick[t]];
    }
    crowding(subX.data(), subL.data(), k, m, subD.data());
    for (size_t t = 0; t < k; ++t) dis[pick[t]] = subD[t];
}

// ------------------------------------------------------------- Python part

// A NaN level value matches no row: the visit of that level finds no
// member and fails where NumPy fails on the empty gap matrix.
void requireNoNaN(const double* lv, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (std::isnan(lv[i])) throw py::index_error("index 0 is out of bounds for axis 1 with size 0");
}

// ObjV as the matrix the distances are measured on (ValueError unless it
// has two dimensions), C-contiguous float64.
ReadBuf<double> objectivesArg(py::handle objv) {
    ReadBuf<double> x = readBuffer<double>(objv);
    requireDimensions(x.keep, 2);
    return x;
}

py::object packgap(py::object ObjV, py::object levels, py::object enhanceFlag, py::object Parallel) {
    parallelArg(Parallel, fail);
    py::object nindObj = shapeAt(ObjV, 0);
    if (!nindObj.equal(py::int_(py::len(levels)))) fail(kLevels);
    py::object lvObj = astype<double>(levels);
    py::module_& np = numpy();

    if (!truth(compare(enhanceFlag, py::bool_(false), Py_EQ))) {
        // Enhanced: first occurrences and repeats are two populations.
        py::tuple u = np.attr("unique")(ObjV, py::arg("axis") = 0, py::arg("return_index") = true);
        ReadBuf<int64_t> first = readBuffer<int64_t>(u[1]);
        if (truth(compare(ObjV.attr("ndim"), py::int_(1), Py_EQ)))
            throw py::index_error("too many indices for array: array is 1-dimensional, but 2 were indexed");
        ReadBuf<double> x = objectivesArg(astype<double>(ObjV));
        const size_t n = static_cast<size_t>(x.keep.shape(0)), m = static_cast<size_t>(x.keep.shape(1));
        ReadBuf<double> lv = readVector<double>(lvObj, n);
        std::vector<char> isFirst(n, 0);
        std::vector<size_t> uniIdx(first.size);
        for (size_t t = 0; t < first.size; ++t) {
            if (first.data[t] < 0 || static_cast<size_t>(first.data[t]) >= n)
                throw py::value_error("unique: index out of range");
            uniIdx[t] = static_cast<size_t>(first.data[t]);
            isFirst[uniIdx[t]] = 1;
        }
        std::vector<size_t> repIdx;
        for (size_t i = 0; i < n; ++i)
            if (!isFirst[i]) repIdx.push_back(i);
        py::array dis = np.attr("zeros")(py::int_(n), dtypeOf<double>());
        double* d = out<double>(dis);
        // Every row is a first occurrence or a repeat: one check covers the
        // level values of both populations.
        requireNoNaN(lv.data, n);
        crowdingOf(x.data, lv.data, m, uniIdx, d);
        crowdingOf(x.data, lv.data, m, repIdx, d);
        // The largest repeat distance that is not +inf (NaN wins, as in
        // NumPy's max) raises every first occurrence.
        bool any = false;
        double top = 0.0;
        for (size_t i : repIdx) {
            const double v = d[i];
            if (v == kInf) continue;
            if (!any)
                top = v;
            else if (!std::isnan(top) && (std::isnan(v) || v > top))
                top = v;
            any = true;
        }
        if (any)
            for (size_t i : uniIdx) d[i] += top;
        return dis;
    }

    ReadBuf<double> x = objectivesArg(astype<double>(ObjV));
    const size_t n = static_cast<size_t>(x.keep.shape(0)), m = static_cast<size_t>(x.keep.shape(1));
    ReadBuf<double> lv = readVector<double>(lvObj, n);
    requireNoNaN(lv.data, n);
    py::array dis = np.attr("empty")(py::int_(n), dtypeOf<double>());
    crowding(x.data, lv.data, n, m, out<double>(dis));
    return dis;
}

const std::string kHelp = help::text({R"(
packgap : function - 拥挤距离计算(packgap)

描述:
    本函数计算种群中每个个体在目标空间中的拥挤距离(crowding distance)。对每个非支配层级
    和每个目标，把该层的个体按该目标值升序排列(值相同时按行的先后)，两端的个体得到Inf，
    其余个体得到它前后两个相邻个体在该目标上的差除以该层在该目标上的极差(加上1e-6)；
    个体的拥挤距离是它在各目标上的这些值之和。levels为Inf的个体不参与计算，拥挤距离为0。
    enhanceFlag为真时采用增强策略：重复出现的目标向量中只有第一次出现的个体与其余重复
    个体分开计算，第一次出现的个体再加上重复个体中最大的有限拥挤距离，使后续的选择
    更偏向互不相同的个体。

语法:
    dis = packgap(ObjV, levels)
    dis = packgap(ObjV, levels, enhanceFlag)
    dis = packgap(ObjV, levels, enhanceFlag, Parallel)

输入参数:
    ObjV        : array - 种群的目标函数值矩阵，每行对应一个个体，每列对应一个目标。

    levels      : array - 一维Numpy ndarray，每个个体所在的非支配层级，
                          未被划分层级的个体为Inf。

    enhanceFlag : bool  - (可选参数)是否采用增强的拥挤距离计算策略，使得后续选择能选出
                          分布更均匀的个体，缺省时为False。只有等于False的值(False、0、0.0)
                          表示不采用，None也表示采用。

    Parallel    : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。

输出参数:
    dis         : array - 一维Numpy ndarray，每个个体的拥挤距离，levels为Inf的个体为0。

注意:
    拥挤距离按传入的ObjV计算，目标是最小化还是最大化对它没有影响。

参考文献:
    [1] A fast and elitist multiobjective genetic algorithm: NSGA-II. IEEE Transactions on
        Evolutionary Computation, 6(2): 182-197, 2002.
)"});

}  // namespace

PYBIND11_MODULE(packgap, m) {
    defOperator(m, "packgap", &packgap, kHelp, py::arg("ObjV"), py::arg("levels"), py::arg("enhanceFlag") = false,
                py::arg("Parallel") = false);
}
