// herdpick: selection over several sub-populations at once, by name, with a
// population minimum for every sub-population that the joint selection
// missed.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>
#include <string>

#include "common/dispatch.hpp"
#include "common/help.hpp"
#include "common/module.hpp"
#include "selection/frame.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

// Messages, in check order (NSel: the share-or-count text of
// selection/frame.hpp).
const Err fail{"herdpick"};
constexpr const char* kFitnVs = "FitnVs must be a list. (输入参数FitnVs的类型必须为list。)";
constexpr const char* kMSel = "MSel must be bigger than 0. (输入参数MSel必须不小于0。)";
constexpr const char* kSeparate = "Separate must be True or False. (输入参数Separate必须是True或False。)";
constexpr const char* kSelf = "vemdar.core.herdpick";

// The population minimum of a sub-population of `size` rows: a count MSel
// (rounded up, at most the size) or a share of the size (rounded up).
py::int_ minimumOf(py::handle MSel, bool isCount, py::handle size) {
    if (!isCount) {
        return pick::ceilInt(owned(PyNumber_Multiply(size.ptr(), MSel.ptr())));
    }
    py::int_ wanted = pick::ceilInt(MSel);
    return truth(compare(size, wanted, Py_LT)) ? py::int_(py::reinterpret_borrow<py::object>(size)) : wanted;
}

// numpy.vstack of the sub-populations.  For plain arrays of two or more
// dimensions vstack is concatenate along axis 0, which is called directly.
py::object stacked(const py::tuple& subs) {
    bool plain = subs.size() > 0;
    for (py::handle sub : subs) plain = plain && isPlainArray(sub) && py::reinterpret_borrow<py::array>(sub).ndim() >= 2;
    if (plain) return numpy().attr("concatenate")(subs, 0);
    return numpy().attr("vstack")(subs);
}

// The row count of a sub-population, `sub.shape[0]` (read directly from a
// plain array).
py::object rowsOf(py::handle sub) {
    if (isPlainArray(sub)) {
        auto a = py::reinterpret_borrow<py::array>(sub);
        if (a.ndim() > 0) return py::int_(a.shape(0));
    }
    return shapeAt(sub, 0);
}

// An operator's result as a plain one-dimensional C-contiguous int32 or
// int64 array, read here; anything else goes through NumPy.
struct Picks {
    const void* data = nullptr;
    size_t size = 0;
    bool wide = false;

    static std::optional<Picks> of(py::handle a) {
        if (!isPlainArray(a)) return std::nullopt;
        auto arr = py::reinterpret_borrow<py::array>(a);
        if (arr.ndim() != 1) return std::nullopt;
        const size_t n = static_cast<size_t>(arr.shape(0));
        if (isExact<int64_t>(arr)) return Picks{arr.data(), n, true};
        if (isExact<int32_t>(arr)) return Picks{arr.data(), n, false};
        return std::nullopt;
    }
    int64_t operator[](size_t k) const {
        return wide ? static_cast<const int64_t*>(data)[k] : static_cast<const int32_t*>(data)[k];
    }

    // Whether every entry lies in lo .. hi.
    bool within(int64_t lo, int64_t hi) const {
        for (size_t k = 0; k < size; ++k)
            if ((*this)[k] < lo || (*this)[k] > hi) return false;
        return true;
    }

    // The entries in lo .. hi, in order, minus `shift`, as Python ints.
    py::list between(int64_t lo, int64_t hi, int64_t shift) const {
        size_t count = 0;
        for (size_t k = 0; k < size; ++k) count += (*this)[k] >= lo && (*this)[k] <= hi;
        py::list out(count);
        size_t filled = 0;
        for (size_t k = 0; k < size && filled < count; ++k) {
            const int64_t v = (*this)[k];
            if (v < lo || v > hi) continue;
            PyObject* item = PyLong_FromLongLong(v - shift);
            if (item == nullptr) throw py::error_already_set();
            PyList_SET_ITEM(out.ptr(), static_cast<py::ssize_t>(filled++), item);
        }
        return out;
    }
};

// The picks of sub-population lo .. hi (stacked numbering) from the joint
// result, as a list: the entries within those bounds in the order the joint
// result holds them, counted from lo when `separate`; `own()` when there is
// none.  A joint result that Picks cannot read goes through NumPy: where of
// the two comparisons, indexing, subtraction, tolist.
template <class Own>
py::object split(const py::object& chooseIdxs, int64_t lo, int64_t hi, bool separate, Own&& own) {
    // Read anew for every sub-population: an operator called in between
    // may have changed the array.
    if (const std::optional<Picks> joint = Picks::of(chooseIdxs)) {
        py::list picks = joint->between(lo, hi, separate ? lo : 0);
        return picks.empty() ? own() : picks;
    }
    const py::int_ first(lo), last(hi);
    py::object inside = compare(chooseIdxs, first, Py_GE) & compare(chooseIdxs, last, Py_LE);
    py::object chooseIdx = chooseIdxs[numpy().attr("where")(inside)[py::int_(0)]];
    if (separate) chooseIdx = chooseIdx - first;
    if (py::len(chooseIdx) == 0) return own();
    return chooseIdx.attr("tolist")();
}

// The picks of every sub-population at once, when every sub-population is
// a plain array and Picks reads the joint result: each entry goes to the
// sub-population whose stacked rows hold it (counted from its first row when
// `separate`), in the order of the joint result; entries outside every
// sub-population are dropped.  Not ready when the split must go through
// split() instead.
class Presplit {
public:
    Presplit(const py::tuple& subs, const py::object& chooseIdxs, bool separate) {
        starts_.push_back(0);  // starts_[s] .. starts_[s+1]-1: sub-population s
        for (py::handle sub : subs) {
            if (!isPlainArray(sub) || py::reinterpret_borrow<py::array>(sub).ndim() == 0) return;
            starts_.push_back(starts_.back() + py::reinterpret_borrow<py::array>(sub).shape(0));
        }
        const std::optional<Picks> joint = Picks::of(chooseIdxs);
        if (!joint) return;
        values_.resize(joint->size);
        for (size_t k = 0; k < joint->size; ++k) values_[k] = (*joint)[k];
        const size_t nsub = subs.size();
        // The owner of every entry (nsub: none), found without branches that
        // a random order of picks would mispredict.
        std::vector<size_t> owner(values_.size());
        std::vector<size_t> count(nsub + 1, 0);
        for (size_t k = 0; k < values_.size(); ++k) {
            const int64_t v = values_[k];
            size_t s = 0;
            if (nsub <= 16) {
                for (size_t t = 1; t < nsub; ++t) s += v >= starts_[t];
            } else {
                for (size_t len = nsub; len > 1;) {
                    const size_t half = len / 2;
                    s += v >= starts_[s + half] ? half : 0;
                    len -= half;
                }
            }
            s = v < 0 || v >= starts_.back() ? nsub : s;
            owner[k] = s;
            ++count[s];
        }
        lists_.reserve(nsub);
        for (size_t s = 0; s < nsub; ++s) lists_.emplace_back(count[s]);
        std::vector<size_t> filled(nsub, 0);
        for (size_t k = 0; k < values_.size(); ++k) {
            const size_t s = owner[k];
            if (s == nsub) continue;
            PyObject* item = PyLong_FromLongLong(separate ? values_[k] - starts_[s] : values_[k]);
            if (item == nullptr) throw py::error_already_set();
            PyList_SET_ITEM(lists_[s].ptr(), static_cast<py::ssize_t>(filled[s]++), item);
        }
    }

    bool ready() const { return !lists_.empty(); }

    // Whether the split still is what the joint result and the
    // sub-populations give as they stand (an operator that ran in between
    // could have changed either); when not, it is dropped.
    void recheck(const py::tuple& subs, const py::object& chooseIdxs) {
        const std::optional<Picks> joint = Picks::of(chooseIdxs);
        bool holds = joint && joint->size == values_.size();
        for (size_t k = 0; holds && k < values_.size(); ++k) holds = (*joint)[k] == values_[k];
        for (size_t s = 0; holds && s < subs.size(); ++s)
            holds = isPlainArray(subs[s]) && py::reinterpret_borrow<py::array>(subs[s]).ndim() > 0 &&
                    py::reinterpret_borrow<py::array>(subs[s]).shape(0) == starts_[s + 1] - starts_[s];
        if (!holds) lists_.clear();
    }

    const py::list& of(size_t s) const { return lists_[s]; }

private:
    std::vector<int64_t> starts_, values_;
    std::vector<py::list> lists_;
};

py::object herdpick(py::object SEL_F, py::object FitnVs, py::object NSel, py::object MSel, py::object Separate) {
    if (!PyList_Check(FitnVs.ptr())) fail(kFitnVs);
    py::tuple subs(FitnVs);  // the sub-populations as they stand at the call
    py::object fitnVAll = stacked(subs);
    py::object nindAll = shapeAt(fitnVAll, 0);
    py::int_ count = pick::shareOrCountArg(NSel, nindAll, fail);
    py::object mSel = MSel.is_none() ? py::float_(0.1) : MSel;
    if (truth(compare(mSel, py::int_(0), Py_LE))) fail(kMSel);
    const bool isCount = truth(compare(mSel, py::int_(1), Py_GE));
    py::list mSels;
    for (py::handle sub : subs) mSels.append(minimumOf(mSel, isCount, rowsOf(sub)));
    // Every minimum is at most its sub-population's size, so the sum is
    // what NumPy's int64 sum gives.
    py::object least = py::int_(0);
    for (py::handle m : mSels) {
        least = owned(PyNumber_Add(least.ptr(), m.ptr()));
    }
    if (truth(compare(least, count, Py_GT))) count = py::int_(least);
    if (!PyBool_Check(Separate.ptr())) fail(kSeparate);
    const bool separate = Separate.ptr() == Py_True;

    py::object fselect = dispatch::namedOperator(kSelf, SEL_F, pick::kOperators);
    py::object chooseIdxs = fselect(fitnVAll, count);
    py::object indices;  // numpy.arange(Nind_All), made when NumPy needs it
    auto stacked = [&]() -> py::object {
        if (!indices) indices = numpy().attr("arange")(nindAll);
        return indices;
    };
    // Plain sub-populations are split by one pass over the joint result,
    // checked again after an operator has run for a sub-population of its
    // own; otherwise each is split from the result as it stands.
    Presplit presplit(subs, chooseIdxs, separate);
    bool ownRan = false;
    py::list newChrIxs;
    size_t idx = 0;
    for (size_t i = 0; i < subs.size(); ++i) {
        if (presplit.ready() && ownRan) presplit.recheck(subs, chooseIdxs);
        ownRan = false;
        if (presplit.ready()) {
            const size_t rows = toSize(rowsOf(subs[i]));
            if (PyList_GET_SIZE(presplit.of(i).ptr()) > 0 || rows == 0) {
                newChrIxs.append(presplit.of(i));
                idx += rows;
                continue;
            }
        }
        const size_t popsize = toSize(rowsOf(subs[i]));
        // A sub-population without rows has no index to receive: it gets no
        // pick and no selection of its own.
        if (popsize == 0) {
            newChrIxs.append(py::list());
            continue;
        }
        const int64_t lo = static_cast<int64_t>(idx), hi = lo + static_cast<int64_t>(popsize) - 1;
        newChrIxs.append(split(chooseIdxs, lo, hi, separate, [&] {
            py::object own = fselect(subs[i], mSels[i]);
            ownRan = true;
            if (separate) return py::object(own.attr("tolist")());
            // Each own pick k becomes idx + k, the entry k of the slice of
            // the stacked numbering.
            const std::optional<Picks> picks = Picks::of(own);
            if (picks && picks->within(0, hi - lo)) return py::object(picks->between(0, hi - lo, -lo));
            py::object idxs = stacked()[py::slice(py::int_(lo), py::int_(hi + 1), py::none())];
            return py::object(idxs[own].attr("tolist")());
        }));
        idx += popsize;
    }
    return newChrIxs;
}

const std::string kHelp = help::text({R"(
herdpick : function - 多种群选择(Multi-population selection)，按名称调用低级选择函数（高级函数）

描述:
    本函数对多个子种群同时进行选择。它把各子种群的适应度列向量纵向拼接(vstack)成一列，
    以(拼接后的适应度, 总选择个数)两个位置参数调用名为SEL_F的低级选择函数，
    再把选中的下标按子种群拆分。若某个子种群一个个体也没有被选中，
    则单独对它调用选择函数，选出它的最少个体数；已有被选中个体的子种群保留所得的个体。
    没有个体(0行)的子种群得到空列表。因此结果中的下标总数可以多于总选择个数。

语法:
    NewChrIxs = herdpick(SEL_F, FitnVs)
    NewChrIxs = herdpick(SEL_F, FitnVs, NSel)
    NewChrIxs = herdpick(SEL_F, FitnVs, NSel, MSel)
    NewChrIxs = herdpick(SEL_F, FitnVs, NSel, MSel, Separate)

输入参数:
    SEL_F    : str   - 低级选择函数的名称，可以是"wheelpick"、"combpick"、"duelpick"、"tour"、
                       "keepbout"、"copypick"、"crownpick"、"permpick"、"shiftpick"或"blindpick"
                       (含义见help(selecting))。

    FitnVs   : list  - 各子种群适应度列向量(n行1列的Numpy ndarray)组成的列表。

    NSel     : int/float - (可选参数)全部子种群总共要选择的个体数或比例，缺省或为None时等于总个体数：
                       NSel ≥ 1时表示个数，向上取整；0 < NSel < 1时表示比例，
                       个数为总个体数 * NSel向上取整；NSel ≤ 0时报错。
                       总选择个数至少为各子种群最少个体数之和。

    MSel     : int/float - (可选参数)每个子种群最少要选择的个体数或比例，缺省或为None时为0.1：
                       MSel ≥ 1时表示个数，向上取整，且不超过子种群的个体数；
                       0 < MSel < 1时表示比例，个数为子种群个体数 * MSel向上取整；MSel ≤ 0时报错。

    Separate : bool  - (可选参数)缺省为True，此时各子种群的下标从0开始在子种群内部计数；
                       为False时下标按拼接后的整个种群计数。

输出参数:
    NewChrIxs : list - 由各子种群被选中个体的下标列表组成的列表，顺序与FitnVs相同，
                       每个下标列表保持选择函数结果中的顺序。
)"});

}  // namespace

PYBIND11_MODULE(herdpick, m) {
    dispatch::importOperators(m, pick::kOperators);
    defOperator(m, "herdpick", &herdpick, kHelp, py::arg("SEL_F"), py::arg("FitnVs"), py::arg("NSel") = py::none(),
                py::arg("MSel") = py::none(), py::arg("Separate") = true);
}
