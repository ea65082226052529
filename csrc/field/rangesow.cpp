// rangesow: builds the decoding matrix FieldD ("BG") or FieldDR ("RI", "P")
// from variable types, ranges, borders, precisions and codes.
//
// The rows of the result are NumPy arrays (the stacked result's element type
// and NumPy's own errors come from NumPy); the per-variable work runs here
// over rows converted once: the bounds as float64, the types, borders and
// precisions as flags and values read entry by entry in C++.  FieldDR of
// plain numeric arrays is written in place, row by row (plainFieldDR).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/help.hpp"
#include "common/lanes.hpp"
#include "common/module.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"rangesow"};
constexpr const char* kVarTypes =
    "VarTypes must be a Numpy vector or a list. (varTypes必须为Numpy ndarray类型的一维数组或者是1D的list列表。)";
constexpr const char* kRanges = "VarTypes and ranges disagree. (决策变量的个数和范围矩阵ranges的列数不相等。)";
constexpr const char* kBorders = "VarTypes and borders disagree. (决策变量的个数和边界矩阵borders的列数不相等。)";
constexpr const char* kPrecList = "precisions must be a list. (输入参数precisions必须是list类型。)";
constexpr const char* kPrecRangeRI =
    "The elements of precisions must not be smaller than 0. (输入参数precisions的元素必须不小于0。)";
constexpr const char* kBoundBG =
    "The upper bound must be bigger than the lower bound when using binary/gray code. "
    "(当使用二进制/格雷编码时，决策变量范围的上界必须大于下界。)";
constexpr const char* kPrecVector =
    "precisions must be a Numpy vector or a list. (precisions必须为Numpy ndarray类型的一维数组或者是1D的list列表。)";
constexpr const char* kPrecRangeBG =
    "The elements of precisions must not be smaller than 0 when using binary/gray-code. "
    "(当使用二进制/格雷码编码时，决策变量的精度矩阵precisions的元素必须不小于0。)";
constexpr const char* kCodeLen =
    "The length of the code should not be bigger than 31. "
    "(当使用二进制/格雷码编码时，变量对应的二进制/格雷码长度不能超过31。)";
constexpr const char* kBoundRIP =
    "The upper bound must be or bigger than the lower bound when using real code or permutation code. "
    "(当使用实值编码或排列编码时，决策变量范围的上界必须不小于下界。)";
constexpr const char* kEncoding = "Encoding error. (Encoding必须为BG,RI或P。)";

// ------------------------------------------------------------ numeric part

// Discrete bounds are whole numbers that must fit a 64-bit integer.
constexpr double kTwo63 = 9223372036854775808.0;

bool isWholeInt64(double x) { return std::isfinite(x) && x >= -kTwo63 && x < kTwo63; }

// Inward rounding of one discrete bound: an excluded whole bound moves one
// step inward (+-0.6), then the bound becomes its ceiling (lower) or floor
// (upper).
double inwardLow(double l, bool excluded) {
    if (excluded && std::floor(l) == l) l += 0.6;
    return std::ceil(l);
}

double inwardHigh(double u, bool excluded) {
    if (excluded && std::floor(u) == u) u -= 0.6;
    return std::floor(u);
}

// Inward rounding of discrete bound pairs (lb, ub as float64) at the
// positions idx.  Returns false when a bound does not come out as a 64-bit
// whole number (not finite, or too large), which the caller refuses with its
// bound message.
bool roundInward(double* lb, double* ub, const std::vector<size_t>& idx, const std::vector<char>& lowExcluded,
                 const std::vector<char>& highExcluded) {
    bool ok = true;
    for (size_t k = 0; k < idx.size(); ++k) {
        double& l = lb[idx[k]];
        l = inwardLow(l, lowExcluded[k]);
        ok = ok && isWholeInt64(l);
    }
    for (size_t k = 0; k < idx.size(); ++k) {
        double& u = ub[idx[k]];
        u = inwardHigh(u, highExcluded[k]);
        ok = ok && isWholeInt64(u);
    }
    return ok;
}

// 1 / 10^p: an exact power of ten where float64 holds one (p <= 22), so an
// integer precision steps exactly as an integer power would, without the
// 64-bit overflow of 10^p from p = 19 on.
double shrinkStep(double p) {
    if (p >= 0 && p <= 22 && std::floor(p) == p) {
        double v = 1.0;
        for (int i = 0; i < static_cast<int>(p); ++i) v *= 10.0;
        return 1.0 / v;
    }
    return 1.0 / std::pow(10.0, p);
}

// Bits of a continuous variable: ceil(log2((ub - lb) * 10.0^p + 1)).
double continuousBits(double lb, double ub, double p) { return std::ceil(std::log2((ub - lb) * std::pow(10.0, p) + 1)); }

// Bits of a discrete variable: ceil(log2(ub - lb + 1)) over whole bounds
// lb < ub in [-2^63, 2^63).  The difference of the two int64 values is taken
// in uint64, where it is exact (the largest whole float64 below 2^63 is
// 2^63 - 1024, so the count stays below 2^64 and the + 1 cannot wrap).
double discreteBits(double lb, double ub) {
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(ub)) - static_cast<uint64_t>(static_cast<int64_t>(lb));
    return std::ceil(std::log2(static_cast<double>(span + 1)));
}

// Whether ub - lb is below 0 (or, when `orEqual`, at most 0) in some column.
bool isCrossed(const double* lb, const double* ub, size_t n, bool orEqual) {
    for (size_t j = 0; j < n; ++j) {
        const double d = ub[j] - lb[j];
        if (d < 0 || (orEqual && d == 0)) return true;
    }
    return false;
}

// FieldDR's bound rows lb, ub in one pass over n columns whose kinds and
// borders are numbers: from[j] and from[n + j] are the bounds of the range,
// types[j] the kind (1 discrete, 0 continuous, anything else left alone) and
// lowIn, highIn the borders' rows (0 excluded; null: every bound included).
// A discrete column is rounded inward as roundInward does.  Each column is
// on its own, so one pass gives what the steps give over whole subsets.
struct BoundCheck {
    bool whole;       // every discrete bound a 64-bit whole number
    bool crossed;     // some column with ub - lb below 0
    bool shrinkable;  // some continuous column with an excluded bound
};

template <bool kBorders>
BoundCheck fieldBounds(const double* from, double* lb, double* ub, const double* types, const double* lowIn,
                       const double* highIn, size_t n) {
    bool whole = true, crossed = false, shrinkable = false;
    for (size_t j = 0; j < n; ++j) {
        double l = from[j], u = from[n + j];
        const bool lowOut = kBorders && lowIn[j] == 0;
        const bool highOut = kBorders && highIn[j] == 0;
        if (types[j] == 1) {
            l = inwardLow(l, lowOut);
            u = inwardHigh(u, highOut);
            whole &= isWholeInt64(l) & isWholeInt64(u);
        } else {
            shrinkable |= (types[j] == 0) & (lowOut | highOut);
        }
        crossed |= u - l < 0;
        lb[j] = l;
        ub[j] = u;
    }
    return {whole, crossed, shrinkable};
}

// The range's bounds copied to lb, ub (arguments as for fieldBounds), and
// whether they already are FieldDR's, the usual case: no discrete column
// with an excluded border or with a bound that is not a whole number below
// 2^51 in magnitude (such a bound is its own ceiling and floor, and a 64-bit
// integer), no continuous column with an excluded border.  `crossed` tells
// whether ub - lb is below 0 in some column.  Two columns side by side,
// without a branch; a column that is not settled sends the call to
// fieldBounds, so the test need not be exact where it says no (a whole
// bound from 2^51 on).
struct Screen {
    bool settled, crossed;
};

template <bool kBorders>
Screen copySettled(const double* from, double* lb, double* ub, const double* types, const double* lowIn,
                   const double* highIn, size_t n) {
    const Lanes zero = {0, 0}, one = {1, 1};
    const Lanes magic = {6755399441055744.0, 6755399441055744.0};  // 1.5 * 2^52: rounds |x| < 2^51 to whole
    const Lanes limit = {2251799813685248.0, 2251799813685248.0};  // 2^51
    Lanes unsettled = zero, least = zero;
    // Screens the lanes of columns j, j + 1: counts those not settled in
    // `unsettled` and keeps the least ub - lb in `least`.  The padding lane
    // of an odd last column is neither discrete nor continuous and has
    // equal bounds.
    auto screenPair = [&](Lanes l, Lanes u, Lanes t, Lanes lo, Lanes hi) {
        const Lanes d = u - l;
        least = d < least ? d : least;
        const Lanes lw = (l + magic) - magic, uw = (u + magic) - magic;
        unsettled += (lo == zero || hi == zero) && (t == zero || t == one) ? one : zero;
        unsettled += t == one && (lw != l || uw != u || l >= limit || l <= -limit || u >= limit || u <= -limit) ? one
                                                                                                                : zero;
    };
    size_t j = 0;
    for (; j + 2 <= n; j += 2) {
        const Lanes l = loadLanes(from + j), u = loadLanes(from + n + j);
        screenPair(l, u, loadLanes(types + j), kBorders ? loadLanes(lowIn + j) : one,
                   kBorders ? loadLanes(highIn + j) : one);
        storeLanes(lb + j, l);
        storeLanes(ub + j, u);
    }
    if (j < n) {
        screenPair(Lanes{from[j], 0}, Lanes{from[n + j], 0}, Lanes{types[j], 2},
                   Lanes{kBorders ? lowIn[j] : 1, 1}, Lanes{kBorders ? highIn[j] : 1, 1});
        lb[j] = from[j];
        ub[j] = from[n + j];
    }
    return {unsettled[0] + unsettled[1] == 0, least[0] < 0 || least[1] < 0};
}

// ------------------------------------------------------------- Python part

// An ndarray of exactly numpy.ndarray (no subclass), one-dimensional, whose
// elements are bool, integers or floats.  Its entries compare with a number
// elementwise exactly as its scalars do one by one, so it can be converted
// at once; any other object is read entry by entry through Python.
bool isPlainVector(py::handle a) {
    if (!isPlainArray(a)) return false;
    auto arr = py::reinterpret_borrow<py::array>(a);
    const char kind = arr.dtype().kind();
    return arr.ndim() == 1 && (kind == 'b' || kind == 'i' || kind == 'u' || kind == 'f');
}

// Flags of `a == value`, one per entry, as Python compares each entry: a
// plain vector through one NumPy comparison, anything else entry by entry
// (`entries` holds them, taken once).
std::vector<char> equalFlags(py::handle a, const std::vector<py::object>* entries, long value) {
    if (entries == nullptr) {
        auto eq = readBuffer<bool>(compare(a, py::int_(value), Py_EQ));
        return std::vector<char>(eq.data, eq.data + eq.size);
    }
    std::vector<char> flags(entries->size());
    for (size_t j = 0; j < entries->size(); ++j) flags[j] = equalsInt((*entries)[j], value);
    return flags;
}

std::vector<size_t> positionsOf(const std::vector<char>& flags) {
    std::vector<size_t> idx;
    for (size_t j = 0; j < flags.size(); ++j)
        if (flags[j]) idx.push_back(j);
    return idx;
}

// The positions j of the discrete (varTypes[j] == 1) and the continuous
// (varTypes[j] == 0) variables, in ascending order, each entry compared as
// Python compares it, for a list exactly as for an array.
struct VarKinds {
    std::vector<size_t> disc, cont;
};

VarKinds varKinds(py::handle varTypes, size_t nvar) {
    std::vector<py::object> entries;
    const bool plain = isPlainVector(varTypes);
    if (!plain) {
        for (py::handle item : varTypes) entries.push_back(py::reinterpret_borrow<py::object>(item));
        // The positions index the nvar = len(varTypes) columns: an iteration
        // of its own (a subclass's __iter__) must yield exactly as many.
        if (entries.size() != nvar) throw py::value_error("varTypes must yield len(varTypes) entries");
    }
    const std::vector<py::object>* e = plain ? nullptr : &entries;
    std::vector<char> one = equalFlags(varTypes, e, 1);
    std::vector<char> zero = equalFlags(varTypes, e, 0);
    return {positionsOf(one), positionsOf(zero)};
}

py::array indexArray(const std::vector<size_t>& idx) {
    py::array_t<py::ssize_t> a(static_cast<py::ssize_t>(idx.size()));
    for (size_t k = 0; k < idx.size(); ++k) a.mutable_data()[k] = static_cast<py::ssize_t>(idx[k]);
    return a;
}

// Row r of `borders` as the call's own copy: row.copy(), so it keeps the
// element type and class of `borders` (a masked row stays masked).  A
// subclass's copy may hand back the row itself or another view of the
// caller's borders, which the call would then write: such a result is
// replaced by the copy module's copy of the row, and where even that shares
// the caller's memory, by NumPy's.
py::object ownRow(py::handle borders, long r) {
    py::object row = borders[py::int_(r)];
    py::object c = row.attr("copy")();
    // A plain array that owns its data is a new one (NumPy's own copy).
    if (isPlainArray(c) && py::reinterpret_borrow<py::array>(c).base().is_none()) return c;
    const bool arrays = py::isinstance<py::array>(borders);
    auto shares = [&](const py::object& x) {
        return arrays && py::isinstance<py::array>(x) && truth(numpy().attr("may_share_memory")(x, borders));
    };
    if (c.is(row) || c.is(py::reinterpret_borrow<py::object>(borders)) || shares(c))
        c = py::module_::import("copy").attr("copy")(row);
    if (shares(c)) c = numpy().attr("array")(c);
    return c;
}

// One row of `borders` as the call's own copy (ownRow) and which of its
// entries equal 0.  A plain vector is compared once; any other row entry by
// entry when asked.
class BorderRow {
public:
    BorderRow(py::handle borders, long r, size_t nvar)
        : row_(ownRow(borders, r)), plain_(isPlainVector(row_)) {
        if (plain_) zero_ = equalFlags(row_, nullptr, 0);
        // A subclass's row selection or copy may come out of another length
        // than the nvar columns that `borders` reports.
        if (plain_ && zero_.size() != nvar) throw py::value_error("a row of borders must hold one entry per variable");
    }

    // For each of the positions, whether its entry equals 0.
    std::vector<char> excluded(const std::vector<size_t>& idx) const {
        std::vector<char> flags(idx.size());
        for (size_t k = 0; k < idx.size(); ++k)
            flags[k] = plain_ ? zero_[idx[k]] : equalsInt(row_[py::int_(idx[k])], 0);
        return flags;
    }

    // Sets the entries of the flagged positions to 1.
    void include(const std::vector<size_t>& idx, const std::vector<char>& flags) {
        std::vector<size_t> set;
        for (size_t k = 0; k < idx.size(); ++k)
            if (flags[k]) set.push_back(idx[k]);
        if (set.empty()) return;
        if (!plain_) {
            for (size_t j : set) row_[py::int_(j)] = py::int_(1);
            return;
        }
        row_[indexArray(set)] = py::int_(1);
        for (size_t j : set) zero_[j] = 0;
    }

    const py::object& row() const { return row_; }

private:
    py::object row_;
    bool plain_;
    std::vector<char> zero_;  // plain rows: entry j equals 0
};

// Prints the two bound rows, then raises `msg`.
[[noreturn]] void boundError(py::handle lb, py::handle ub, const char* msg) {
    py::object print = py::module_::import("builtins").attr("print");
    print(py::make_tuple("The lower bound is:", lb));
    print(py::make_tuple("The upper bound is:", ub));
    fail(msg);
}

// Precisions under "RI": a list, no element below 0; None stays None
// (4.0 each, which passes the test).
py::object riPrecisionsArg(py::object precisions) {
    if (precisions.is_none()) return precisions;
    if (!PyList_Check(precisions.ptr())) fail(kPrecList);
    py::object p = numpy().attr("array")(precisions);
    if (truth(compare(p, py::int_(0), Py_LT).attr("any")())) fail(kPrecRangeRI);
    return p;
}

// Precisions under "BG": a list or a one-dimensional array (None: 4.0 each),
// no element below 0.
py::object bgPrecisionsArg(py::object precisions, size_t nvar) {
    py::object p;
    if (precisions.is_none())
        p = numpy().attr("full")(nvar, 4.0);
    else if (PyList_Check(precisions.ptr()))
        p = numpy().attr("array")(precisions);
    else if (py::isinstance<py::array>(precisions) && py::reinterpret_borrow<py::array>(precisions).ndim() == 1)
        p = precisions;
    else
        fail(kPrecVector);
    if (truth(compare(p, py::int_(0), Py_LT).attr("any")())) fail(kPrecRangeBG);
    return p;
}

// The "RI" precisions read by position as float64: None as 4.0 each, a
// plain vector converted once, anything else entry by entry.  A position
// beyond the entries is read through NumPy, which raises its own IndexError.
class Precisions {
public:
    explicit Precisions(py::object p) : p_(std::move(p)) {
        if (isPlainVector(p_)) values_ = readBuffer<double>(p_);
    }

    double at(size_t j) const {
        if (p_.is_none()) return 4.0;
        if (values_ && j < values_->size) return values_->data[j];
        return py::float_(p_[py::int_(j)]).cast<double>();
    }

private:
    py::object p_;
    std::optional<ReadBuf<double>> values_;  // plain vectors only
};

// Border shrink of the continuous variables with an excluded bound: upper
// bounds first, then lower, each by 1/10^p of the variable's own precision.
void shrinkBorders(Buf<double>& lb, Buf<double>& ub, BorderRow& lbin, BorderRow& ubin, const Precisions& prec,
                   const std::vector<size_t>& cont) {
    const std::vector<char> high = ubin.excluded(cont);
    for (size_t k = 0; k < cont.size(); ++k)
        if (high[k]) ub.data[cont[k]] -= shrinkStep(prec.at(cont[k]));
    ubin.include(cont, high);
    const std::vector<char> low = lbin.excluded(cont);
    for (size_t k = 0; k < cont.size(); ++k)
        if (low[k]) lb.data[cont[k]] += shrinkStep(prec.at(cont[k]));
    lbin.include(cont, low);
}

// The same shrink over whole rows (see fieldBounds): upper bounds of every
// continuous column first, then lower.
void shrinkColumns(double* lb, double* ub, const double* types, const double* lowIn, const double* highIn,
                   const Precisions& prec, size_t n) {
    if (highIn != nullptr)
        for (size_t j = 0; j < n; ++j)
            if (types[j] == 0 && highIn[j] == 0) ub[j] -= shrinkStep(prec.at(j));
    if (lowIn != nullptr)
        for (size_t j = 0; j < n; ++j)
            if (types[j] == 0 && lowIn[j] == 0) lb[j] += shrinkStep(prec.at(j));
}

// An ndarray of exactly numpy.ndarray with `ndim` dimensions (and at least
// `rows` rows) whose elements are bool, integers or floats of at most 64
// bits: a float64 copy holds its values exactly as NumPy converts them, and
// each entry equals 0 or 1 there exactly when it does in the array.
bool isPlainNumeric(py::handle a, long ndim, long rows = 0) {
    if (!isPlainArray(a)) return false;
    auto arr = py::reinterpret_borrow<py::array>(a);
    const char kind = arr.dtype().kind();
    return arr.ndim() == ndim && (kind == 'b' || kind == 'i' || kind == 'u' || kind == 'f') &&
           arr.itemsize() <= 8 && arr.shape(0) >= rows;
}

// Rows 0 and 1 of a plain numeric matrix, as float64 in C order.
ReadBuf<double> firstRows(py::handle m) {
    return readBuffer<double>(m[py::slice(py::none(), py::int_(2), py::none())]);
}

// Row r of a (rows x n) float64 matrix of this call's own, as a view.
py::array rowView(py::array& m, size_t r, size_t n) {
    return py::array(py::dtype::of<double>(), {static_cast<py::ssize_t>(n)}, {}, out<double>(m) + r * n, m);
}

// "RI" and "P" when varTypes (under "RI"), ranges and borders are plain
// numeric arrays (isPlainNumeric; borders may be None): the rows of FieldDR
// are written in place and no other array is made.  varTypes as NumPy
// converts it is row 2, and the variables' kinds are read from there.  Same
// values, prints and messages, in the same order, as the steps of
// `rangesow`: the precisions are checked first here, as nothing before them
// can fail or be seen.
py::object plainFieldDR(bool ri, py::handle varTypes, py::handle ranges, py::handle borders, py::object precisions,
                        size_t nvar) {
    const Precisions prec(ri ? riPrecisionsArg(precisions) : py::none());
    py::array field = py::array_t<double>({py::ssize_t{3}, static_cast<py::ssize_t>(nvar)});
    double* lb = out<double>(field);
    double* ub = lb + nvar;
    double* types = ub + nvar;
    if (ri)
        numpy().attr("copyto")(rowView(field, 2, nvar), varTypes);
    else
        std::fill_n(types, nvar, 1.0);  // "P": every variable discrete
    const ReadBuf<double> bounds = firstRows(ranges);
    std::optional<ReadBuf<double>> in;
    if (!borders.is_none()) in = firstRows(borders);
    const double* lowIn = in ? in->data : nullptr;
    const double* highIn = in ? in->data + nvar : nullptr;

    const Screen screen = in ? copySettled<true>(bounds.data, lb, ub, types, lowIn, highIn, nvar)
                             : copySettled<false>(bounds.data, lb, ub, types, lowIn, highIn, nvar);
    BoundCheck check{true, screen.crossed, false};
    if (!screen.settled)
        check = in ? fieldBounds<true>(bounds.data, lb, ub, types, lowIn, highIn, nvar)
                   : fieldBounds<false>(bounds.data, lb, ub, types, lowIn, highIn, nvar);
    if (ri && check.shrinkable) {
        shrinkColumns(lb, ub, types, lowIn, highIn, prec, nvar);
        check.crossed = isCrossed(lb, ub, nvar, false);
    }
    if (!check.whole || check.crossed) boundError(rowView(field, 0, nvar), rowView(field, 1, nvar), kBoundRIP);
    return field;
}

py::object rangesow(py::object Encoding, py::object varTypes, py::object ranges, py::object borders,
                    py::object precisions, py::object codes, py::object scales) {
    py::module_& np = numpy();
    const bool vector =
        py::isinstance<py::array>(varTypes) && py::reinterpret_borrow<py::array>(varTypes).ndim() == 1;
    if (!PyList_Check(varTypes.ptr()) && !vector) fail(kVarTypes);
    const size_t nvar = py::len(varTypes);
    const bool permutation = equalsStr(Encoding, "P");
    if (!shapeAt(ranges, 1).equal(py::int_(nvar))) fail(kRanges);
    if (!borders.is_none() && !shapeAt(borders, 1).equal(py::int_(nvar))) fail(kBorders);

    // A plain string compares without side effects, so its encoding can be
    // known here: "RI" and "P" over plain numeric arrays write FieldDR in
    // place.
    if (PyUnicode_CheckExact(Encoding.ptr()) && isPlainNumeric(ranges, 2, 2) &&
        (borders.is_none() || isPlainNumeric(borders, 2, 2))) {
        if (permutation) return plainFieldDR(false, varTypes, ranges, borders, precisions, nvar);
        if (equalsStr(Encoding, "RI") && isPlainNumeric(varTypes, 1))
            return plainFieldDR(true, varTypes, ranges, borders, precisions, nvar);
    }

    if (permutation) varTypes = np.attr("ones")(nvar, dtypeOf<int32_t>());
    if (borders.is_none()) borders = np.attr("ones")(py::make_tuple(2, nvar));

    Buf<double> lb = rowCopy<double>(ranges, 0, nvar);
    Buf<double> ub = rowCopy<double>(ranges, 1, nvar);
    BorderRow lbin(borders, 0, nvar);
    BorderRow ubin(borders, 1, nvar);
    const VarKinds kinds = varKinds(varTypes, nvar);
    const std::vector<size_t>& disc = kinds.disc;
    const std::vector<size_t>& cont = kinds.cont;

    const std::vector<char> lowExcluded = lbin.excluded(disc);
    const std::vector<char> highExcluded = ubin.excluded(disc);
    const bool wholeBounds = roundInward(lb.data, ub.data, disc, lowExcluded, highExcluded);
    lbin.include(disc, lowExcluded);
    ubin.include(disc, highExcluded);

    if (equalsStr(Encoding, "RI")) {
        const Precisions prec(riPrecisionsArg(precisions));
        shrinkBorders(lb, ub, lbin, ubin, prec, cont);
    }
    if (equalsStr(Encoding, "BG")) {
        if (codes.is_none()) codes = np.attr("zeros")(nvar);
        if (scales.is_none()) scales = np.attr("zeros")(nvar);
        if (!wholeBounds || isCrossed(lb.data, ub.data, nvar, true)) boundError(lb.keep, ub.keep, kBoundBG);
        py::object prec = bgPrecisionsArg(precisions, nvar);
        // One precision per continuous variable, whatever the indexing of a
        // subclass gives.
        ReadBuf<double> prec0 = readVector<double>(astype<double>(prec[indexArray(cont)]), cont.size());
        py::array lens = np.attr("zeros")(nvar);
        double* bits = out<double>(lens);
        for (size_t k = 0; k < cont.size(); ++k) {
            const size_t j = cont[k];
            bits[j] = continuousBits(lb.data[j], ub.data[j], prec0.data[k]);
            if (bits[j] > 31) fail(kCodeLen);
        }
        for (size_t j : disc) {
            bits[j] = discreteBits(lb.data[j], ub.data[j]);
            if (bits[j] > 31) fail(kCodeLen);
        }
        return np.attr("vstack")(
            py::make_tuple(lens, lb.keep, ub.keep, codes, scales, lbin.row(), ubin.row(), varTypes));
    }
    if (equalsStr(Encoding, "RI") || equalsStr(Encoding, "P")) {
        if (!wholeBounds || isCrossed(lb.data, ub.data, nvar, false)) boundError(lb.keep, ub.keep, kBoundRIP);
        return np.attr("vstack")(py::make_tuple(lb.keep, ub.keep, varTypes));
    }
    fail(kEncoding);
}

const std::string kHelp = help::text({R"(
rangesow : function - 译码矩阵生成函数(Create the decoding matrix FieldD or FieldDR)

描述:
    本函数根据决策变量的类型、范围、边界、精度和编码方式生成译码矩阵：
    二进制/格雷编码("BG")生成FieldD，实整数编码("RI")和排列编码("P")生成FieldDR。

语法:
    当Encoding为"RI"或"P"时：
        FieldDR = rangesow(Encoding, varTypes, ranges, borders)
        FieldDR = rangesow(Encoding, varTypes, ranges, borders, precisions)
    当Encoding为"BG"时：
        FieldD = rangesow(Encoding, varTypes, ranges, borders, precisions)
        FieldD = rangesow(Encoding, varTypes, ranges, borders, precisions, codes)
        FieldD = rangesow(Encoding, varTypes, ranges, borders, precisions, codes, scales)

输入参数:
    Encoding   : str   - 染色体编码方式，"BG":二进制/格雷编码；"RI":实整数编码；"P":排列编码。

    varTypes   : list或一维array - 决策变量的类型，元素为0表示对应的决策变量是连续型变量，
                 为1表示对应的决策变量是离散型变量。当Encoding为"P"时所有变量均视为离散型。

    ranges     : array - 决策变量范围矩阵，第一行为下界，第二行为上界，每一列对应一个决策变量。

    borders    : array - 决策变量范围的边界矩阵，第一行对应下边界，第二行对应上边界，
                 1表示包含该边界，0表示不包含该边界，缺省或为None时默认全为1。
                 对于离散型变量，不包含的边界会向范围内取整，例如：
                 varTypes = [0, 1, 1]，ranges = np.array([[1.1, 2, 3.1], [3, 4, 5]])，
                 borders = np.array([[1, 0, 1], [1, 1, 1]])时，
                 实际的范围为[[1.1, 3, 4], [3, 4, 5]]，边界全为1。

    precisions : list  - (可选参数)决策变量的精度。
                 当Encoding为"RI"时，表示对不包含边界的连续型变量进行边界收缩的精度p，
                 不包含的边界向内收缩1/10^p，缺省或为None时p默认为4。例如：
                 varTypes = [0, 0, 0]，ranges = np.array([[1, 2, 3], [3, 4, 5]])，
                 borders = np.array([[1, 0, 1], [0, 1, 1]])，precisions = [1, 1, 1]时，
                 实际的范围为[[1, 2.1, 3], [2.9, 4, 5]]。
                 当Encoding为"BG"时，表示连续型变量编码的十进制精度(可为list或一维array)，
                 只对连续型变量起作用，例如varTypes = [0, 1, 1]时，
                 precisions = [4, 5, 5]与precisions = [4, 0, 0]的结果相同。
                 当Encoding为"P"时，本参数无作用。

    codes      : list或一维array - (可选参数)各决策变量的编码方式，0表示二进制编码，
                 1表示格雷编码，缺省或为None时默认全为0。

    scales     : list或一维array - (可选参数)各决策变量是否采用对数刻度，0表示算术刻度，
                 1表示对数刻度，缺省或为None时默认全为0。

输出参数:
    FieldD     : array - 二进制/格雷编码种群的译码矩阵，结构如下：
                 [lens;      - 每个决策变量编码后在染色体中所占的长度
                  lb;        - 决策变量的下界
                  ub;        - 决策变量的上界
                  codes;     - 决策变量的编码方式 (0:binary | 1:gray)
                  scales;    - 是否采用对数刻度 (0:arithmetic | 1:logarithmic)
                  lbin;      - 是否包含下界 (0:excluded | 1:included)
                  ubin;      - 是否包含上界 (0:excluded | 1:included)
                  varTypes]  - 决策变量的类型 (0:continuous | 1:discrete)

    FieldDR    : array - 实值编码种群的译码矩阵，结构如下：
                 [lb;        - 决策变量的下界
                  ub;        - 决策变量的上界
                  varTypes]  - 决策变量的类型 (0:continuous | 1:discrete)

注意:
    1. codes和scales只在Encoding为"BG"时起作用。
    2. 返回的译码矩阵中的上下界可能与传入的ranges不同。
)"});

}  // namespace

PYBIND11_MODULE(rangesow, m) {
    defOperator(m, "rangesow", &rangesow, kHelp, py::arg("Encoding"), py::arg("varTypes"), py::arg("ranges"),
                py::arg("borders") = py::none(), py::arg("precisions") = py::none(), py::arg("codes") = py::none(),
                py::arg("scales") = py::none());
}
