// orderjolt: value-replacing mutation of permutation populations.
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/crand.hpp"
#include "common/help.hpp"
#include "common/module.hpp"
#include "common/permcheck.hpp"
#include "mutation/permframe.hpp"
#include "mutation/permhelp.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"orderjolt"};
constexpr const char* kEncoding = "Encoding must be P. (必须为排列编码。)";
// Parallel: kParallelSpaced
constexpr const char* kMutN = "MutN must be an integer bigger than 0. (传入参数MutN必须是正整数。)";
constexpr const char* kLind =
    "Lind must be or smaller than Ub - Lb + 1 for permutation, see the help. (编码长度Lind必须小于Ub - Lb + 1，详见help。)";
constexpr const char* kChromosome = "Chromosome error. (染色体不满足排列编码规则。)";
// Pm: permjolt::msg::kPmType, permjolt::msg::kPmRange

// ------------------------------------------------------------------ routine

// How a replacement step finds where its new value w stands in the row
// (-1: absent).  Each keeps track through set(k, p) / clear(k), keyed by
// value - lb, of what the steps change; load and unload bracket a mutated
// row.

// Every value of lb .. ub has an entry; every entry is -1 between rows (a
// row sets the entries of its values and clears them when done).
class DenseTable {
public:
    explicit DenseTable(uint64_t range) : at_(static_cast<size_t>(range), -1) {}
    void load(const int32_t* row, size_t lind, int64_t base) {
        for (size_t j = 0; j < lind; ++j) at_[static_cast<size_t>(row[j] - base)] = static_cast<int32_t>(j);
    }
    void unload(const int32_t* row, size_t lind, int64_t base) {
        for (size_t j = 0; j < lind; ++j) at_[static_cast<size_t>(row[j] - base)] = -1;
    }
    int32_t find(uint64_t k, int32_t /*w*/) const { return at_[static_cast<size_t>(k)]; }
    void set(uint64_t k, int32_t p) { at_[static_cast<size_t>(k)] = p; }
    void clear(uint64_t k) { at_[static_cast<size_t>(k)] = -1; }

private:
    std::vector<int32_t> at_;
};

// The same table for a range far wider than a row: only the row's values
// are stored, so memory follows the row length.
class SparseTable {
public:
    explicit SparseTable(size_t lind) { at_.reserve(lind); }
    void load(const int32_t* row, size_t lind, int64_t base) {
        for (size_t j = 0; j < lind; ++j) at_[static_cast<uint64_t>(row[j] - base)] = static_cast<int32_t>(j);
    }
    void unload(const int32_t*, size_t, int64_t) { at_.clear(); }
    int32_t find(uint64_t k, int32_t /*w*/) const {
        auto it = at_.find(k);
        return it == at_.end() ? -1 : it->second;
    }
    void set(uint64_t k, int32_t p) { at_[k] = p; }
    void clear(uint64_t k) { at_.erase(k); }

private:
    std::unordered_map<uint64_t, int32_t> at_;
};

// A row of distinct values holds w at most once, so a few steps find it by
// scanning the row, cheaper than tabling every value of it.
class RowScan {
public:
    void load(const int32_t* row, size_t lind, int64_t) {
        row_ = row;
        lind_ = lind;
    }
    void unload(const int32_t*, size_t, int64_t) {}
    int32_t find(uint64_t /*k*/, int32_t w) const {
        int32_t q = -1;
        for (size_t j = 0; j < lind_; ++j) q = row_[j] == w ? static_cast<int32_t>(j) : q;  // no early exit: vectorises
        return q;
    }
    void set(uint64_t, int32_t) {}
    void clear(uint64_t) {}

private:
    const int32_t* row_ = nullptr;
    size_t lind_ = 0;
};

// Up to this many steps a mutated row scans instead of using a table.
constexpr size_t kScanSteps = 8;

// Every row draws u; a mutated row takes mutN steps, each drawing a position
// p and an offset o that picks a value w other than row[p] among lb .. ub.
// An absent w replaces row[p]; a present one swaps places with it.  Values
// of the row lie in lb .. ub (checked before), so every table index is in
// range.  With a one-value range there is no other value: the step still
// draws p and o and changes nothing.
template <class Positions>
void _orderjolt(int32_t* chrom, size_t nind, size_t lind, int32_t lb, int32_t ub, size_t mutN, double pm,
                int32_t seed, bool perRow, Positions& where) {
    const int64_t base = lb;
    const uint64_t others = ub > lb ? static_cast<uint64_t>(static_cast<int64_t>(ub) - base) : 0;
    crand::forEachSeeded(nind, seed, perRow, [&](crand::Stream& draws, size_t i) {
        if (!(pm > draws.unit())) return;
        int32_t* row = chrom + i * lind;
        where.load(row, lind, base);
        for (size_t step = 0; step < mutN; ++step) {
            const size_t p = draws.below(lind);
            const uint64_t o = static_cast<uint64_t>(draws.next());
            if (others == 0) continue;
            const int32_t v = row[p];
            const uint64_t vk = static_cast<uint64_t>(v - base);
            const uint64_t t = (vk + o % others + 1) % (others + 1);
            const int32_t w = static_cast<int32_t>(base + static_cast<int64_t>(t));
            const int32_t q = where.find(t, w);
            if (q < 0) {
                where.clear(vk);
            } else {
                row[q] = v;
                where.set(vk, q);
            }
            row[p] = w;
            where.set(t, static_cast<int32_t>(p));
        }
        where.unload(row, lind, base);
    });
}

// ------------------------------------------------------------------ function

size_t mutNArg(py::handle MutN, size_t lind) {
    if (!isPositiveInt(MutN)) fail(kMutN);
    return permjolt::countAtMost(MutN, lind);
}

py::object orderjolt(py::object Encoding, py::object OldChrom, py::object FieldDR, py::object Pm, py::object MutN,
                     py::object Parallel, py::object /*params6*/, py::object /*params7*/) {
    if (!equalsStr(Encoding, "P")) fail(kEncoding);
    const bool parallel = parallelArg(Parallel, fail, kParallelSpaced);
    const ChromDims dims = chromDims(OldChrom);
    const size_t nind = static_cast<size_t>(dims.nind), lind = static_cast<size_t>(dims.lind);
    const size_t mutN = mutNArg(MutN, lind);
    const int32_t lb = toInt32(py::int_(itemOf(FieldDR, 0, 0)));
    const int32_t ub = toInt32(py::int_(itemOf(FieldDR, 1, 0)));
    const uint64_t range = perm::rangeSize(lb, ub);
    if (static_cast<int64_t>(dims.lind) > static_cast<int64_t>(ub) - lb + 1) fail(kLind);
    const ReadBuf<int32_t> src = permjolt::intPopulation(OldChrom, dims);
    if (!perm::ValueTable(lb, ub, lind).distinctRows(src.data, nind, lind)) fail(kChromosome);
    double pm;
    if (Pm.is_none()) {
        pm = mutation::real::inverseLength(lind);
    } else {
        pm = permjolt::probabilityArg(Pm, 0.0, fail, permjolt::msg::kPmType, permjolt::msg::kPmRange);
    }
    // A position table is allocated before the seed draw: a range too large
    // for memory raises MemoryError with nothing drawn.
    std::optional<DenseTable> dense;
    std::optional<SparseTable> sparse;
    const bool scan = mutN <= kScanSteps;
    if (!scan) {
        if (perm::isWide(range, lind))
            sparse.emplace(lind);
        else
            dense.emplace(range);
    }
    const int32_t seed = drawSeed();
    py::array NewChrom = empty2<int32_t>(py::int_(dims.nind), py::int_(dims.lind));
    int32_t* chrom = out<int32_t>(NewChrom);
    std::copy_n(src.data, nind * lind, chrom);
    if (scan) {
        RowScan rows;
        _orderjolt(chrom, nind, lind, lb, ub, mutN, pm, seed, parallel, rows);
    } else if (sparse) {
        _orderjolt(chrom, nind, lind, lb, ub, mutN, pm, seed, parallel, *sparse);
    } else {
        _orderjolt(chrom, nind, lind, lb, ub, mutN, pm, seed, parallel, *dense);
    }
    return std::move(NewChrom);
}

const std::string kHelp = help::sections(
    {R"(
orderjolt : function - 排列编码种群的换值变异(Value-replacing permutation mutation)

描述:
    本函数对排列编码的种群染色体进行变异：每条染色体根据变异概率Pm决定是否变异；
    变异的染色体进行MutN次换值：随机选出一个元素，把它替换为取值范围内的另一个值，
    若该值已在染色体中，则原来持有该值的元素换成被替换掉的值，使染色体中的元素仍互不相同。
    排列编码的染色体是从N个连续整数中选出M个数(M不大于N)组成的排列，
    因此本函数可以使染色体获得它原来没有的值。
)"},
    help::callForms("NewChrom", "orderjolt", {"Encoding", "OldChrom", "FieldDR"},
                    {"Pm", "MutN", "Parallel", "params6", "params7"}),
    {permjolt::help::encodings("本函数只允许'P'。"),
     std::string(permjolt::help::kOldChrom) +
         "                       每个元素必须是[Lb, Ub]内的整数，且每行的元素互不相同。\n",
     R"(    FieldDR  : array - 与实值译码矩阵结构相同的矩阵，其第一行全为Lb，第二行全为Ub，
                       第三行全为1。若它有Lind列，则表示从{Lb, Lb+1, ..., Ub-1, Ub}
                       中选出Lind个数的排列。Ub - Lb + 1不能小于Lind。
                       本函数只读取其第一列的Lb与Ub。

    Pm       : float - (可选参数)变异概率，即整条染色体发生变异的概率，取值范围为[0, 1]。
                       缺省或为None时为1 / 染色体长度。

    MutN     : int   - (可选参数)每条变异的染色体中发生变异的元素个数，必须是正整数，
                       缺省时为1，为None时报错；大于染色体长度时按染色体长度处理。
)",
     permjolt::help::kParallel, permjolt::help::unused({"params6", "params7"})},
    {permjolt::help::kNewChromInt});

}  // namespace

PYBIND11_MODULE(orderjolt, m) {
    defOperator(m, "orderjolt", &orderjolt, kHelp, py::arg("Encoding"), py::arg("OldChrom"), py::arg("FieldDR"),
                py::arg("Pm") = py::none(), py::arg("MutN") = 1, py::arg("Parallel") = false,
                py::arg("params6") = py::none(), py::arg("params7") = py::none());
}
