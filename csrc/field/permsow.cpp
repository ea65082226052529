// permsow: random initial population of the permutation encoding.
#include <optional>
#include <string>

#include "common/crand.hpp"
#include "common/help.hpp"
#include "common/module.hpp"
#include "common/restpool.hpp"
#include "field/frame.hpp"
#include "field/help.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages, in check order: sow::msg::kNind, kSyntax, sow::msg::kFieldDR,
// kLind, then the usual Parallel text.
const Err fail{"permsow"};
constexpr const char* kSyntax = "Invalid syntax of FieldDR. (FieldDR的格式错误。)";
constexpr const char* kLind =
    "Lind must be or smaller than Ub - Lb + 1 for permutation, see the help. "
    "(编码长度Lind必须不大于Ub - Lb + 1，详见help(permsow)。)";

// Each row draws lind <= n distinct values of lb .. ub from a full rest
// pool (the pool's last-draw refill is skipped: the one refill per row comes
// before the row).
template <class Pool>
void fillRows(Pool& pool, int32_t* chrom, size_t nind, size_t lind, int64_t lb, uint64_t n, int32_t seed,
              bool perRow) {
    crand::forEachSeeded(nind, seed, perRow, [&](crand::Stream& draws, size_t i) {
        if (i > 0) pool.refill();
        int32_t* row = chrom + i * lind;
        pool::drawDistinct(draws, pool, n, lind, [row, lb](size_t j, uint64_t k) {
            row[j] = static_cast<int32_t>(lb + static_cast<int64_t>(k));
        });
    });
}

// 1 <= lind <= ub - lb + 1.  A range much wider than a row is drawn from a
// sparse pool (same draws, memory per drawn value instead of per value of
// the range); the pool is allocated before anything is written.
void _permsow(int32_t* chrom, size_t nind, size_t lind, int32_t lb, int32_t ub, int32_t seed, bool perRow) {
    const uint64_t n = static_cast<uint64_t>(static_cast<int64_t>(ub) - lb + 1);
    if (n <= 8 * static_cast<uint64_t>(lind)) {
        pool::DensePool pool(n);
        fillRows(pool, chrom, nind, lind, lb, n, seed, perRow);
    } else if (n <= 4 * static_cast<uint64_t>(lind) + 65536) {
        // Much wider than a row: resetting the row's slots one by one is
        // cheaper than refilling the whole pool.
        pool::TouchedPool pool(n, lind);
        fillRows(pool, chrom, nind, lind, lb, n, seed, perRow);
    } else {
        pool::SparsePool pool(lind);
        fillRows(pool, chrom, nind, lind, lb, n, seed, perRow);
    }
}

// Whether row r of a plain 2-D array of T that has that row and a first
// entry holds n entries that all equal the first (as == compares them: a NaN
// equals nothing); nothing for any other object.
template <class T>
std::optional<bool> isUniform(py::handle a, long r) {
    const auto b = plainBuffer<T>(a);
    if (!b || b->keep.ndim() != 2 || b->keep.shape(0) <= r || b->keep.shape(1) == 0) return std::nullopt;
    const size_t n = static_cast<size_t>(b->keep.shape(1));
    const T* row = b->data + static_cast<size_t>(r) * n;
    for (size_t j = 1; j < n; ++j)
        if (!(row[j] == row[0])) return false;
    return true;
}

// Whether every entry of row r equals the row's first entry.  A plain 2-D
// array of float64, int64 or int32 that has that entry is read here; any
// other FieldDR goes through NumPy's indexing and comparison (and raises
// what they raise).
bool isUniformRow(py::handle FieldDR, long r) {
    if (const auto u = isUniform<double>(FieldDR, r)) return *u;
    if (const auto u = isUniform<int64_t>(FieldDR, r)) return *u;
    if (const auto u = isUniform<int32_t>(FieldDR, r)) return *u;
    py::object row = rowOf(FieldDR, r);
    py::object first = itemOf(FieldDR, r, 0);
    return truth(numpy().attr("all")(compare(row, first, Py_EQ)));
}

py::object permsow(py::object NindArg, py::object FieldDR, py::object Parallel) {
    const int32_t nind = int32Arg(NindArg);
    if (nind <= 0) fail(sow::msg::kNind);
    if (!isUniformRow(FieldDR, 0) || !isUniformRow(FieldDR, 1)) fail(kSyntax);
    const int32_t mF = toInt32(shapeAt(FieldDR, 0));
    const int32_t lind = toInt32(shapeAt(FieldDR, 1));
    if (mF != 3) fail(sow::msg::kFieldDR);
    const int32_t lb = toInt32(py::int_(itemOf(FieldDR, 0, 0)));
    const int32_t ub = toInt32(py::int_(itemOf(FieldDR, 1, 0)));
    if (static_cast<int64_t>(ub) - lb + 1 < lind) fail(kLind);
    const bool parallel = parallelArg(Parallel, fail);
    const int32_t seed = drawSeed();
    py::array_t<int32_t> chrom({static_cast<py::ssize_t>(nind), static_cast<py::ssize_t>(lind)});
    _permsow(out<int32_t>(chrom), static_cast<size_t>(nind), static_cast<size_t>(lind), lb, ub, seed, parallel);
    return chrom;
}

const std::string kHelp = help::text({R"(
permsow : funtcion - 创建一个排列编码种群染色体矩阵(Create permutation chromosomes)

描述:
    本函数创建一个排列编码的初始种群染色体矩阵，每条染色体中的元素互不相同。

语法:
    Chrom = permsow(Nind, FieldDR)
    Chrom = permsow(Nind, FieldDR, Parallel)

输入参数:
)", sow::help::kNind, R"(
    FieldDR  : array - 与实值译码矩阵结构相同的矩阵，其第一行全为Lb，第二行全为Ub，
                       第三行全为1。若它有Lind列，则表示从{Lb, Lb+1, ..., Ub-1, Ub}
                       中选出Lind个数的排列。Ub - Lb + 1不能小于Lind。

)", help::kParallelArg, R"(
输出参数:
    Chrom    : array - 种群染色体矩阵。
)"});

}  // namespace

PYBIND11_MODULE(permsow, m) {
    defOperator(m, "permsow", &permsow, kHelp, py::arg("Nind"), py::arg("FieldDR"), py::arg("Parallel") = false);
}
