// diffjolt: differential mutation of real-integer populations.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "common/crand.hpp"
#include "common/help.hpp"
#include "common/module.hpp"
#include "common/numeric.hpp"
#include "common/restpool.hpp"
#include "mutation/fixtype.hpp"
#include "mutation/realframe.hpp"
#include "mutation/realhelp.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;
using namespace vemdar::mutation;

// Messages, in check order: real::msg::kEncoding, kFieldDR,
// kParallelMessage, real::msg::kFixType, the Mask_N messages,
// real::msg::kFieldRows, kFieldColumnsChrom, the F messages, the XrList
// messages, the donors' messages (kDonors), then kEmptyPopulation.
const Err fail{"diffjolt"};
constexpr const char* kFieldDR =
    "FieldDR must be a Numpy ndarray in 'diffjolt'. (译码矩阵FieldDR必须是numpy的array类型。)";
constexpr const char* kMaskCount =
    "Mask_N must be bigger than 0 when it is a integer. (当传入参数Mask_N是int类型时，它必须是正整数。)";
constexpr const char* kMaskDimension =
    "The dimension of Mask_N must be 2 when it is a Numpy ndarray. "
    "(当传入参数Mask_N是Numpy ndarray类型时，它必须是2维的。)";
constexpr const char* kMaskElement =
    "The element of Mask_N must be True or False when Mask_N is a Numpy ndarray. "
    "(当传入参数Mask_N是Numpy ndarray类型时，它的元素必须是True或False。)";
constexpr const char* kMaskColumns =
    "The column number of Mask_N must be equal to Lind. (当传入参数Mask_N是Numpy ndarray类型时，它的列数必须等于Lind。)";
constexpr const char* kMaskType = "Mask_N type error. (传入参数Mask_N的类型错误，详见API文档。)";
constexpr const char* kF1 = "F1 must be a scalar. (变异缩放因子F1必须是一个标量。)";
constexpr const char* kF2 = "F2 must be a scalar. (变异缩放因子F2必须是一个标量。)";
constexpr const char* kF = "F must be a scalar or a list. (输入参数F必须是一个标量或者list列表。)";
constexpr const char* kFNegative = "All the F must be a bigger than 0. (所有的缩放因子F必须大于0。)";
constexpr const char* kXrList = "XrList must be a list. (XrList必须是list类型。)";
constexpr const char* kXrLength =
    "The length of XrList must not be over than 5. (输入参数XrList所包含的元素个数必须不超过5个)";

struct DonorMessages {
    const char* data;
    const char* length;
    const char* index;
    const char* rows;
};

const DonorMessages kDonors[5] = {
    {"Data error of the parameter r0(or Xr0). "
     "(基向量索引r0或基向量矩阵Xr0的数据格式不正确，详见help(diffjolt)帮助文档。)",
     "The length of r0 must be equal to others. "
     "(向量索引序列长度不一致，如果Mask_N为int，则传入的索引序列长度必须等于Mask_N。)",
     "Some elements of r0 is illegal. (基向量索引序列r0的某些元素不合法。)",
     "The row number of Xr0 must be equal to others, and its column number must be equal to Lind. "
     "(基向量组成的矩阵的列数必须等于OldChrom的列数，或矩阵行数不一致，"
     "如果Mask_N为int，则传入的基向量组成的矩阵的行数必须等于Mask_N。)"},
    {"Data error of the parameter r1(or Xr1). "
     "(差分量索引r1或差分向量矩阵Xr1的数据格式不正确，详见help(diffjolt)帮助文档。)",
     "The length of r1 must be equal to others. "
     "(向量索引序列长度不一致，如果Mask_N为int，则传入的索引序列长度必须等于Mask_N。)",
     "Some elements of r1 is illegal. (差分向量索引序列r1的某些元素不合法。)",
     "The row number of Xr1 must be equal to others, and its column number must be equal to Lind. "
     "(差分向量组成的矩阵的列数必须等于OldChrom的列数，或矩阵行数不一致，"
     "如果Mask_N为int，则传入的差分向量组成的矩阵的行数必须等于Mask_N。)"},
    {"Data error of the parameter r2(or Xr2). "
     "(差分量索引r2或差分向量矩阵Xr2的数据格式不正确，详见help(diffjolt)帮助文档。)",
     "The length of r2 must be equal to others. "
     "(向量索引序列长度不一致，如果Mask_N为int，则传入的索引序列长度必须等于Mask_N。)",
     "Some elements of r2 is illegal. (差分向量索引序列r2的某些元素不合法。)",
     "The row number of Xr2 must be equal to others, and its column number must be equal to Lind. "
     "(差分向量组成的矩阵的列数必须等于OldChrom的列数，或矩阵行数不一致，"
     "如果Mask_N为int，则传入的差分向量组成的矩阵的行数必须等于Mask_N。)"},
    {"Data error of the parameter r3(or Xr3). "
     "(差分量索引r3或差分向量矩阵Xr3的数据格式不正确，详见help(diffjolt)帮助文档。)",
     "The length of r3 must be equal to others. "
     "(向量索引序列长度不一致，如果Mask_N为int，则传入的索引序列长度必须等于Mask_N。)",
     "Some elements of r3 is illegal. (差分向量索引序列r3的某些元素不合法。)",
     "The row number of Xr3 must be equal to others, and its column number must be equal to Lind. "
     "(差分向量组成的矩阵的列数必须等于OldChrom的列数，或矩阵行数不一致，"
     "如果Mask_N为int，则传入的差分向量组成的矩阵的行数必须等于Mask_N。)"},
    {"Data error of the parameter r4(or Xr4). "
     "(差分量索引r4或差分向量矩阵Xr4的数据格式不正确，详见help(diffjolt)帮助文档。)",
     "The length of r4 must be equal to others. "
     "(向量索引序列长度不一致，如果Mask_N为int，则传入的索引序列长度必须等于Mask_N。)",
     "Some elements of r4 is illegal. (差分向量索引序列r4的某些元素不合法。)",
     "The row number of Xr4 must be equal to others, and its column number must be equal to Lind. "
     "(差分向量组成的矩阵的列数必须等于OldChrom的列数，或矩阵行数不一致，"
     "如果Mask_N为int，则传入的差分向量组成的矩阵的行数必须等于Mask_N。)"},
};

constexpr const char* kEmptyPopulation =
    "OldChrom must have at least one row when a donor is drawn at random. "
    "(当有向量需要随机选取时，旧种群染色体矩阵OldChrom必须至少有一行。)";

// ------------------------------------------------------------ numeric part

// Slots a produced value's donor draws can write before the pool refills.
constexpr size_t kPoolTrack = 8;

// Donor kinds.
constexpr int32_t kRandom = 0;
constexpr int32_t kIndex = 1;
constexpr int32_t kMatrix = 2;

struct Donor {
    int32_t kind;
    const double* data;  // index vector (kIndex) or matrix (kMatrix); unread for kRandom
};

// What the row and the masked routines share: the population, the widened
// bounds and ranges, the donors (3, or 5 with two differences), the scale
// factors (negative: a new unit draw for every produced value) and the
// pool of the random donors.
class Mutation {
public:
    Mutation(const double* chrom, size_t nind, size_t lind, double* lbs, double* ubs, const int32_t* varTypes,
             size_t targets, const Donor* donors, size_t ndonors, double f1, double f2, int32_t fixType)
        : chrom_(chrom), nind_(nind), lind_(lind), lbs_(lbs), ubs_(ubs), varTypes_(varTypes),
          range_(real::widenedRanges(lbs, ubs, varTypes, lind)), donors_(donors), ndonors_(ndonors), f1_(f1),
          f2_(f2), fixType_(fixType), exclude_(targets == nind),
          random_(std::any_of(donors, donors + ndonors, [](const Donor& d) { return d.kind == kRandom; })),
          pool_(random_ ? nind : 0, kPoolTrack) {}

    // The donor rows of target row w, in donor order: a random donor is
    // one rand() from the pool, refilled first (and without row w when as
    // many rows are produced as the population has).
    void donorRows(crand::Stream& draws, size_t w, const double** rows) {
        uint64_t restNum = 0;
        if (random_) {
            pool_.refill();
            restNum = nind_;
            if (exclude_) {
                pool_.set(w, static_cast<int64_t>(nind_) - 1);
                if (--restNum == 0) {
                    pool_.refill();
                    restNum = 1;
                }
            }
        }
        for (size_t k = 0; k < ndonors_; ++k) {
            const Donor& d = donors_[k];
            if (d.kind == kIndex) {
                rows[k] = chrom_ + static_cast<size_t>(num::castInt32(d.data[w])) * lind_;
            } else if (d.kind == kRandom) {
                const uint64_t s = pool::randomChoice(draws, pool_, restNum);
                restNum = pool::update_restNum(pool_, nind_, restNum);
                rows[k] = chrom_ + static_cast<size_t>(s) * lind_;
            } else {
                rows[k] = d.data + w * lind_;
            }
        }
    }

    // The factors of one produced value: F1, then F2 with two differences.
    void factors(crand::Stream& draws, double& f1, double& f2) const {
        f1 = f1_ < 0 ? draws.unit() : f1_;
        f2 = (ndonors_ == 5 && f2_ < 0) ? draws.unit() : f2_;
    }

    // Gene j from the donor rows: base + F1 (X1 - X2) [+ F2 (X3 - X4)], each
    // operation rounded on its own and the second difference added last;
    // repaired, then rounded in a discrete column.  A degenerate column
    // gives lb, with no repair.
    template <bool Two, int32_t Fix>
    double gene(crand::Stream& draws, const double* const* x, size_t j, double f1, double f2) const {
        double v;
        if (real::isDegenerate(range_[j])) {
            v = lbs_[j];
        } else {
            const double d = x[1][j] - x[2][j];
            const double p = d * f1;
            v = p + x[0][j];
            if (Two) {
                const double b = (x[3][j] - x[4][j]) * f2;
                v = b + v;
            }
            v = fixValue(range_.data(), lbs_, ubs_, j, Fix, v, draws);
        }
        return real::finish(v, varTypes_[j]);
    }

    // The genes of a produced row, or gene j alone (masked element).
    void row(crand::Stream& draws, const double* const* x, double f1, double f2, double* out) const {
        dispatch([&](auto two, auto fix) {
            for (size_t j = 0; j < lind_; ++j) out[j] = gene<two, fix>(draws, x, j, f1, f2);
        });
    }
    double one(crand::Stream& draws, const double* const* x, size_t j, double f1, double f2) const {
        double v = 0.0;
        dispatch([&](auto two, auto fix) { v = gene<two, fix>(draws, x, j, f1, f2); });
        return v;
    }

    size_t lind() const { return lind_; }

private:
    // Calls body(two, fix) with the number of differences and the FixType
    // as compile-time constants, so the gene loop carries no branch on them.
    template <class Body>
    void dispatch(Body&& body) const {
        const bool two = ndonors_ == 5;
        switch (fixType_) {
            case 1: return two ? body(std::true_type{}, std::integral_constant<int32_t, 1>{})
                               : body(std::false_type{}, std::integral_constant<int32_t, 1>{});
            case 2: return two ? body(std::true_type{}, std::integral_constant<int32_t, 2>{})
                               : body(std::false_type{}, std::integral_constant<int32_t, 2>{});
            case 3: return two ? body(std::true_type{}, std::integral_constant<int32_t, 3>{})
                               : body(std::false_type{}, std::integral_constant<int32_t, 3>{});
            default: return two ? body(std::true_type{}, std::integral_constant<int32_t, 4>{})
                                : body(std::false_type{}, std::integral_constant<int32_t, 4>{});
        }
    }

    const double* chrom_;
    size_t nind_, lind_;
    const double* lbs_;
    const double* ubs_;
    const int32_t* varTypes_;
    std::vector<double> range_;
    const Donor* donors_;
    size_t ndonors_;
    double f1_, f2_;
    int32_t fixType_;
    bool exclude_;
    bool random_;
    // Every produced value refills the pool after a few draws, so the refill
    // resets only the slots those draws wrote (a full pass would make a call
    // quadratic in the population size).
    pool::TouchedPool pool_;
};

// Produced row by produced row: the donors, the factors, then every gene.
// Seeded once, or per produced row with seed + row.
void mutateRows(Mutation& m, double* newChrom, size_t newNind, int32_t seed, bool perRow) {
    const size_t lind = m.lind();
    crand::forEachSeeded(newNind, seed, perRow, [&](crand::Stream& draws, size_t i) {
        const double* rows[5];
        double f1, f2;
        m.donorRows(draws, i, rows);
        m.factors(draws, f1, f2);
        m.row(draws, rows, f1, f2, newChrom + i * lind);
    });
}

// Masked element by element (flat positions p = row * Lind + column, in
// result order): every element draws its own donors and factors at its
// row; seeded once, or per element with seed + element.
void mutateMasked(Mutation& m, double* newChrom, const size_t* positions, size_t count, int32_t seed,
                  bool perElement) {
    const size_t lind = m.lind();
    crand::forEachSeeded(count, seed, perElement, [&](crand::Stream& draws, size_t k) {
        const size_t w = positions[k] / lind;
        const size_t j = positions[k] % lind;
        const double* rows[5];
        double f1, f2;
        m.donorRows(draws, w, rows);
        m.factors(draws, f1, f2);
        newChrom[k] = m.one(draws, rows, j, f1, f2);
    });
}

// True at the first entry that, truncated toward zero to 32 bits, is not
// a row of the population (NaN and values beyond 32 bits never are).
bool checkIndex(const double* index, size_t nind, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const int32_t t = num::castInt32(index[i]);
        if (t < 0 || static_cast<size_t>(t) >= nind) return true;
    }
    return false;
}

// ------------------------------------------------------------- Python part

// The flat positions of the True elements of a bool matrix, row by row.
std::vector<size_t> truePositions(const py::array& mask, size_t rows, size_t cols) {
    ReadBuf<bool> m = readMatrix<bool>(mask, rows, cols);
    std::vector<size_t> positions;
    for (size_t p = 0; p < m.size; ++p)
        if (m.data[p]) positions.push_back(p);
    return positions;
}

// The scale factors F1 and F2 (-1 each for random factors).
void scaleFactors(py::handle F, double& f1, double& f2) {
    if (F.is_none()) {
        f1 = f2 = -1.0;
        return;
    }
    py::object a, b;
    if (PyList_Check(F.ptr())) {
        a = F[py::int_(0)];
        b = F[py::int_(1)];
        if (a.is_none() && b.is_none()) {
            f1 = f2 = -1.0;
            return;
        }
        if (a.is_none()) a = b;
        if (b.is_none()) b = a;
        if (!isNumber(a)) fail(kF1);
        if (!isNumber(b)) fail(kF2);
    } else if (isNumber(F)) {
        a = b = py::reinterpret_borrow<py::object>(F);
    } else {
        fail(kF);
    }
    py::int_ zero(0);
    if (truth(compare(a, zero, Py_LT)) || truth(compare(b, zero, Py_LT))) fail(kFNegative);
    f1 = real::asDouble(a);
    f2 = real::asDouble(b);
}

// One donor given in XrList: None is random; an array is converted to
// float64 and must be an index vector of `targets` valid rows or a matrix
// of `targets` rows by lind columns.
Donor donorArg(py::handle entry, size_t k, size_t targets, size_t nind, size_t lind, std::vector<py::array>& keep) {
    const DonorMessages& m = kDonors[k];
    if (entry.is_none()) return {kRandom, nullptr};
    if (!isArray(entry)) fail(m.data);
    ReadBuf<double> d = readBuffer<double>(entry);
    keep.push_back(d.keep);
    if (d.keep.ndim() == 1) {
        if (static_cast<size_t>(d.keep.shape(0)) != targets) fail(m.length);
        if (checkIndex(d.data, nind, targets)) fail(m.index);
        return {kIndex, d.data};
    }
    if (d.keep.ndim() == 2) {
        if (static_cast<size_t>(d.keep.shape(0)) != targets || static_cast<size_t>(d.keep.shape(1)) != lind)
            fail(m.rows);
        return {kMatrix, d.data};
    }
    fail(m.data);
}

py::object diffjolt(py::object Encoding, py::object OldChrom, py::object FieldDR, py::object XrList, py::object F,
                    py::object FixType, py::object Mask_N, py::object Parallel) {
    real::checkEncoding(Encoding, fail);
    if (!isArray(FieldDR)) fail(kFieldDR);
    const bool parallel = parallelArg(Parallel, fail);
    const int32_t fixType = real::fixTypeArg(FixType, fail);
    const auto [nind, lind] = real::chromSizes(OldChrom);
    const size_t n = static_cast<size_t>(nind), l = static_cast<size_t>(lind);

    // Mask_N: the rows to produce, or the elements of a bool matrix.
    size_t targets = n;
    bool masked = false;
    std::vector<size_t> positions;
    if (Mask_N.is_none()) {
    } else if (PyLong_Check(Mask_N.ptr())) {
        if (!isPositiveInt(Mask_N)) fail(kMaskCount);
        targets = static_cast<size_t>(toInt32(Mask_N));
    } else if (isArray(Mask_N)) {
        auto mask = py::reinterpret_borrow<py::array>(Mask_N);
        if (mask.ndim() != 2) fail(kMaskDimension);
        if (mask.dtype().kind() != 'b') fail(kMaskElement);
        // A mask of another width than the population would place its
        // elements in other rows, past the ends of the donors.
        if (static_cast<size_t>(mask.shape(1)) != l) fail(kMaskColumns);
        targets = static_cast<size_t>(toInt32(py::int_(mask.shape(0))));
        positions = truePositions(mask, targets, l);
        masked = true;
    } else {
        fail(kMaskType);
    }

    real::checkFieldShape(FieldDR, lind, fail, real::msg::kFieldRows, real::msg::kFieldColumnsChrom);
    double f1, f2;
    scaleFactors(F, f1, f2);

    py::list xr;
    if (!XrList.is_none()) {
        if (!PyList_Check(XrList.ptr())) fail(kXrList);
        xr = py::reinterpret_borrow<py::list>(XrList);
    }
    const size_t given = xr.size();
    if (given > 5) fail(kXrLength);
    const size_t ndonors = given >= 4 ? 5 : 3;
    Donor donors[5];
    std::vector<py::array> keep;
    for (size_t k = 0; k < ndonors; ++k) {
        py::object entry = k < given ? py::object(xr[k]) : py::none();
        donors[k] = donorArg(entry, k, targets, n, l, keep);
    }

    // Random donors are drawn with rand() % Nind: refuse an empty pool.
    const size_t produced = masked ? positions.size() : targets;
    const bool random =
        std::any_of(donors, donors + ndonors, [](const Donor& d) { return d.kind == kRandom; });
    if (random && produced > 0 && n == 0) fail(kEmptyPopulation);

    const ReadBuf<double> chrom = real::chromBuffer(OldChrom, n, l);
    const int32_t seed = drawSeed();
    real::Bounds b = real::boundsOf(FieldDR, l);
    Mutation m(chrom.data, n, l, b.lbs.data, b.ubs.data, b.varTypes.data, targets, donors, ndonors, f1, f2,
               fixType);
    py::array newChrom;
    if (masked) {
        newChrom = py::array_t<double>(static_cast<py::ssize_t>(positions.size()));
        mutateMasked(m, out<double>(newChrom), positions.data(), positions.size(), seed, parallel);
    } else {
        newChrom = empty2<double>(py::int_(targets), py::int_(lind));
        mutateRows(m, out<double>(newChrom), targets, seed, parallel);
    }
    return real::typedResult(newChrom, b.varTypes.data, l);
}

const std::string kHelp = help::sections(
    {R"(
diffjolt : function - 差分变异算子(Differential mutation)

描述:
    本函数对实整数编码(Encoding为'RI')的种群染色体矩阵进行差分变异，返回变异后的种群染色体矩阵。
    变异的公式为：
        一个差分向量：Xr0 + F * (Xr1 - Xr2)
        两个差分向量：Xr0 + F * (Xr1 - Xr2 + Xr3 - Xr4)，或F为两个缩放因子时
                      Xr0 + F1 * (Xr1 - Xr2) + F2 * (Xr3 - Xr4)
    其中Xr0为基向量，Xr1至Xr4为差分向量；它们可以由行索引序列或矩阵给出，未给出的向量则从
    种群中随机选取(同一个变异个体的各个随机向量互不相同，并在变异个体数等于种群规模时不同于
    该个体本身，种群规模允许时)。
)",
     real::help::kRepair, real::help::kBoundsNote},
    help::callForms("NewChrom", "diffjolt", {"Encoding", "OldChrom", "FieldDR"},
                    {"XrList", "F", "FixType", "Mask_N", "Parallel"}),
    {real::help::kEncoding, real::help::kOldChrom, real::help::kFieldDR,
     R"(    XrList   : list  - (可选参数)参与变异的向量，形如[]、[Xr0(r0)]、[Xr0(r0), Xr1(r1)]，
                       直至[Xr0(r0), Xr1(r1), Xr2(r2), Xr3(r3), Xr4(r4)]，最多5个元素：
                       二维数组为由向量组成的矩阵(每行对应一个变异个体，列数等于OldChrom的列数)；
                       一维数组为行索引序列(元素为OldChrom的行号，向0取整)；
                       None表示该向量从种群中随机选取。
                       元素个数不少于4时采用两个差分向量。缺省或为None时默认为[]。
)",
     R"(    F        : float / list - (可选参数)缩放因子，为一个不小于0的数，或由两个缩放因子F1、F2
                       组成的list(F1用于第一个差分向量，F2用于第二个；其中一个为None时取另一个
                       的值)。缺省时默认为0.5；为None或[None, None]时每个变异结果各自随机选取
                       [0, 1)之间的缩放因子。
)",
     real::help::kFixType,
     R"(    Mask_N   : int / array - (可选参数)为正整数时表示要生成的变异个体数；为bool类型的二维数组
                       (列数等于OldChrom的列数)时只对其中为True的元素进行变异，行索引序列和矩阵
                       按该数组的行数给出。缺省或为None时默认为种群规模。
)",
     R"(    Parallel : bool  - (可选参数)表示是否采用并行计算，为True时逐个变异个体(Mask_N为数组时逐个
                       变异元素)设置随机数种子，缺省或为None时默认为False。
)"},
    {R"(    NewChrom : array - 变异后的种群染色体矩阵；Mask_N为数组时为一维数组，依次为Mask_N中各个
                       True元素(按行)的变异结果。当所有变量都是离散型时，其元素为int32类型。
)"},
    {R"(    [1] Storn R, Price K. Differential evolution - a simple and efficient heuristic for global
        optimization over continuous spaces[J]. Journal of Global Optimization, 1997, 11(4):
        341-359.
)"});

}  // namespace

PYBIND11_MODULE(diffjolt, m) {
    defOperator(m, "diffjolt", &diffjolt, kHelp, py::arg("Encoding"), py::arg("OldChrom"), py::arg("FieldDR"),
                py::arg("XrList") = py::none(), py::arg("F") = 0.5, py::arg("FixType") = 1,
                py::arg("Mask_N") = py::none(), py::arg("Parallel") = false);
}
