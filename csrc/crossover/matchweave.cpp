// matchweave: partially matched crossover (PMX) of permutation chromosomes,
// in its two-point and uniform forms.
#include <algorithm>

#include "common/help.hpp"
#include "common/module.hpp"
#include "crossover/blendframe.hpp"
#include "crossover/blendhelp.hpp"
#include "crossover/blendperm.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;
using blend::slot;

const Err fail{"matchweave"};
constexpr const char* kMethod = "Method must be 1 or 2. (传入参数Method必须是1或者2。)";

// Scratch of one call, allocated before the seed draw and reused by every
// pair: the value-position tables of both children and a row for child 2
// where it is not written to the result.
struct Scratch {
    blend::PositionTable t1, t2;
    std::vector<int32_t> row2;
    explicit Scratch(const blend::PermChrom& c, size_t lind)
        : t1(blend::positionTable(c)), t2(blend::positionTable(c)), row2(lind) {}
};

// Two children in the making: c1 from p1, c2 from p2, each with the table of
// where it holds every value.
struct Match {
    int32_t* c1;
    int32_t* c2;
    int32_t* t1;
    int32_t* t2;
    int32_t lb;
    size_t range;

    void start(const int32_t* p1, const int32_t* p2, size_t lind) {
        blend::copyRow(p1, c1, lind);
        blend::copyRow(p2, c2, lind);
        for (size_t k = 0; k < lind; ++k) t1[slot(p1[k], lb)] = static_cast<int32_t>(k);
        for (size_t k = 0; k < lind; ++k) t2[slot(p2[k], lb)] = static_cast<int32_t>(k);
    }

    // The children exchange the values they hold at k now; each child then
    // moves its old value to where the incoming one stood, so neither ever
    // holds a value twice.  A later position can undo an earlier one.
    void exchange(size_t k) {
        const int32_t a = c1[k], b = c2[k];
        const size_t sa = slot(a, lb), sb = slot(b, lb);
        c1[k] = b;
        c2[k] = a;
        const int32_t p = t1[sb];
        if (p != -1) c1[p] = a;
        const int32_t q = t2[sa];
        if (q != -1) c2[q] = b;
        const int32_t t1a = t1[sa], t2b = t2[sb];
        t1[sa] = p;
        t1[sb] = t1a;
        t2[sa] = t2b;
        t2[sb] = q;
    }

    // Clears the tables: whole when they are hardly longer than a row, else
    // the slots of the values the children hold.
    void finish(size_t lind) {
        if (range <= 4 * lind) {
            std::fill(t1, t1 + range, -1);
            std::fill(t2, t2 + range, -1);
            return;
        }
        for (size_t k = 0; k < lind; ++k) t1[slot(c1[k], lb)] = -1;
        for (size_t k = 0; k < lind; ++k) t2[slot(c2[k], lb)] = -1;
    }
};

Match match(Scratch& s, int32_t lb, int32_t* c1, int32_t* c2) {
    return {c1, c2 != nullptr ? c2 : s.row2.data(), s.t1.data(), s.t2.data(), lb, s.t1.size()};
}

// Two-point rule: exchange at every position of the cut segment lo..hi.
void twoPoint(crand::Stream& draws, Match m, const int32_t* p1, const int32_t* p2, size_t lind) {
    m.start(p1, p2, lind);
    const blend::Cuts cut = blend::drawCuts(draws, lind);
    for (size_t k = cut.lo; k <= cut.hi; ++k) m.exchange(k);
    m.finish(lind);
}

// Uniform rule: a unit draw at every position, exchanged when pc > u;
// without draws (the global mode) every position is exchanged.
void uniform(crand::Stream* draws, Match m, const int32_t* p1, const int32_t* p2, size_t lind, double pc) {
    m.start(p1, p2, lind);
    for (size_t k = 0; k < lind; ++k)
        if (draws == nullptr || pc > draws->unit()) m.exchange(k);
    m.finish(lind);
}

// Pairing modes of the two-point form.  With one gene (first children
// only) a crossing pair's child is P2's gene.
void _matchweave(const int32_t* src, size_t nind, size_t lind, int32_t lb, Scratch& scratch, int32_t* dst, bool both,
                 double pc, int32_t seed, bool perPair) {
    blend::pairs(src, nind, lind, dst, both, pc, seed, perPair,
                 [&](crand::Stream& draws, size_t, const int32_t* p1, const int32_t* p2, int32_t* c1, int32_t* c2) {
                     if (lind < 2)
                         c1[0] = p2[0];
                     else
                         twoPoint(draws, match(scratch, lb, c1, c2), p1, p2, lind);
                 });
}

// Pairing modes of the uniform form: no crossing draw, one unit draw per
// position.  With one gene (first children only) every child is P2's gene.
void _umatchweave(const int32_t* src, size_t nind, size_t lind, int32_t lb, Scratch& scratch, int32_t* dst,
                  bool both, double pc, int32_t seed, bool perPair) {
    blend::everyPair(src, nind, lind, dst, both, seed, perPair,
                     [&](crand::Stream& draws, size_t, const int32_t* p1, const int32_t* p2, int32_t* c1,
                         int32_t* c2) {
                         if (lind < 2)
                             c1[0] = p2[0];
                         else
                             uniform(&draws, match(scratch, lb, c1, c2), p1, p2, lind, pc);
                     });
}

// Global mode: parents r1 and its second pick, then child 1 of the
// two-point rule (cut draws after the parents) or of an exchange at every
// position (uniform form, no further draw); with one gene, row r2's gene.
void _matchweave_gb(const int32_t* src, size_t nind, size_t lind, int32_t lb, Scratch& scratch, int32_t* dst,
                    size_t num, int32_t seed, bool perOffspring, bool uniformForm) {
    blend::offspring(num, seed, perOffspring, blend::Discard::None, [&](crand::Stream& draws, size_t i) {
        const size_t r1 = draws.below(nind);
        const size_t r2 = crand::distinctSecond(draws, r1, nind);
        const int32_t* p1 = src + r1 * lind;
        const int32_t* p2 = src + r2 * lind;
        int32_t* c = dst + i * lind;
        if (lind < 2)
            c[0] = p2[0];
        else if (uniformForm)
            uniform(nullptr, match(scratch, lb, c, nullptr), p1, p2, lind, 0.0);
        else
            twoPoint(draws, match(scratch, lb, c, nullptr), p1, p2, lind);
    });
}

py::object matchweave(py::object OldChrom, py::object XOVR, py::object Half_N, py::object Method,
                      py::object Parallel) {
    const bool parallel = parallelArg(Parallel, fail);
    py::object method = Method.is_none() ? py::int_(1) : Method;
    if (truth(compare(method, py::int_(1), Py_NE)) && truth(compare(method, py::int_(2), Py_NE))) fail(kMethod);
    auto twoPointForm = [&] { return truth(compare(method, py::int_(1), Py_EQ)); };
    return blend::crossPermutation<Scratch>(
        OldChrom, Half_N, parallel, fail,
        [&] {
            // None and NaN both stand for the default.
            py::object prob = XOVR;
            if (prob.is_none() || truth(numpy().attr("isnan")(prob))) prob = py::float_(0.7);
            return blend::toDouble(blend::probabilityArg(prob, fail, blend::msg::kXOVR));
        },
        [&](auto&&... a) { (twoPointForm() ? _matchweave : _umatchweave)(a...); },
        [&](auto&&... a) { _matchweave_gb(a..., !twoPointForm()); });
}

const std::string kHelp = help::sections(
    {R"(
matchweave : function - 部分匹配交叉(Partially matched crossover, PMX)

描述:
    本函数对排列编码的种群染色体矩阵OldChrom进行部分匹配交叉，返回新的种群染色体矩阵。
    配对的两个个体在若干位置上交换基因，每交换一个位置，两个子代都立即把与换入值重复
    的元素换成换出值，因此子代中不会出现重复元素。Method为1时为两点形式：交换两个随机
    切点之间的片段；Method为2时为均匀形式：逐个位置以交叉概率决定是否交换。
)",
     blend::help::kPairing},
    help::callForms("NewChrom", "matchweave", {"OldChrom"}, {"XOVR", "Half_N", "Method", "Parallel"}),
    {blend::help::kOldChromPerm,
     R"(    XOVR     : float - (可选参数)交叉概率，取值范围[0, 1]，缺省、为None或NaN时默认为0.7。
                       两点形式下是每对个体交叉的概率，均匀形式下是每个位置交换的概率。
)",
     blend::help::kHalfNXOVR,
     R"(    Method   : int   - (可选参数)1表示两点形式，2表示均匀形式，缺省或为None时默认为1。
)",
     blend::help::kParallel},
    {blend::help::kNewChromPerm},
    {R"(    [1] Goldberg D E, Lingle R. Alleles, Loci, and the Traveling Salesman Problem[C].
        Proceedings of the First International Conference on Genetic Algorithms and Their
        Applications, 1985: 154-159.
)"});

}  // namespace

PYBIND11_MODULE(matchweave, m) {
    defOperator(m, "matchweave", &matchweave, kHelp, py::arg("OldChrom"), py::arg("XOVR") = 0.7,
                py::arg("Half_N") = false, py::arg("Method") = 1, py::arg("Parallel") = false);
}
