// slidejolt: segment-moving mutation of binary/Gray, real-integer and
// permutation populations.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/crand.hpp"
#include "common/help.hpp"
#include "common/module.hpp"
#include "mutation/help.hpp"
#include "mutation/permframe.hpp"
#include "mutation/permhelp.hpp"
#include "mutation/permrepair.hpp"

namespace {
namespace py = pybind11;
using namespace vemdar;

const Err fail{"slidejolt"};
// Parallel: vemdar::kParallelMessage
constexpr const char* kEncoding = "Encoding must be RI, BG or P. (染色体编码必须是是RI, BG 或P。)";
// FieldDR: permjolt::msg::kFieldDR
constexpr const char* kMoveLenInt =
    "When MoveLen is a scalar, it must be a integer bigger than 0. (当MoveLen是一个标量时，它必须是大于0的整数。)";
constexpr const char* kMoveLenList =
    "When MoveLen is a list, it must have only one element which is a integer that bigger than 0. "
    "(当MoveLen是个list列表时，它必须只包含一个元素且该元素是个大于0的整数。)";
constexpr const char* kMoveLen = "MoveLen illegal. (输入参数MoveLen不合法，详见help(slidejolt)帮助文档。)";
// Pm: permjolt::msg::kPmType, kPmRange
constexpr const char* kPrType = "The type of Pr must be int or float. (逆转概率Pr必须是float或int类型。)";
constexpr const char* kPrRange = "Pr must be in [0, 1]. (逆转概率Pr必须在[0, 1]之间。)";

// ------------------------------------------------------------------ routines

// The drawn segment length, 1 to m (0 for a draw of exactly 0): length k
// comes with probability proportional to lind - k + 1, the number of
// segments of that length, so that every segment is equally likely.  All
// sizes are 64-bit, so any row length is exact.
class LengthDraw {
public:
    LengthDraw(size_t lind, size_t m)
        : n_(static_cast<double>(2 * lind + 1)),
          p_(static_cast<double>(m * (2 * lind + 1 - m))),
          nn_(n_ * n_),
          m_(m) {}

    size_t operator()(crand::Stream& draws) const {
        const double t = ((draws.next() * -crand::kUnit) * p_) * 4 + nn_;
        const double len = std::ceil((n_ - std::sqrt(t)) * 0.5);
        // The formula stays within [0, m]; the bounds only guard against a
        // rounding step at sizes no population reaches, which would leave no
        // second start for the segment.
        if (!(len > 0)) return 0;
        return len < static_cast<double>(m_) ? static_cast<size_t>(len) : m_;
    }

private:
    double n_, p_, nn_;
    size_t m_;
};

// One row: with probability pm the segment x[s, s + len) moves to start at
// d != s; put(to, from, n, reversed) writes y[to, to + n) from x[from, from
// + n), backwards when reversed.  Positions are written in increasing order
// and the reversal draw falls between y[d - 1] and y[d], which fixes where
// the repair draws of the real-integer rows fall.
template <class Put>
void slideRow(crand::Stream& draws, size_t lind, size_t m, bool drawLength, const LengthDraw& lengths, double pm,
              double pr, Put&& put) {
    if (!(pm > draws.unit())) {
        put(0, 0, lind, false);
        return;
    }
    const size_t len = drawLength ? lengths(draws) : m;
    const size_t k = lind - len + 1;
    const auto [s, d] = crand::distinctPair(draws, k);
    if (d < s) {
        put(0, 0, d, false);
        const bool reversed = pr > draws.unit();
        put(d, s, len, reversed);
        put(d + len, d, s - d, false);
        put(s + len, s + len, lind - s - len, false);
    } else {
        put(0, 0, s, false);
        put(s, s + len, d - s, false);
        const bool reversed = pr > draws.unit();
        put(d, s, len, reversed);
        put(d + len, d + len, lind - d - len, false);
    }
}

// "BG" and "P": genes are copied unchanged, in at most four runs a row.
void slideInts(const int32_t* src, size_t nind, size_t lind, int32_t* dst, size_t m, bool drawLength, int32_t seed,
               double pm, double pr, bool perRow) {
    const LengthDraw lengths(lind, m);
    crand::forEachSeeded(nind, seed, perRow, [&](crand::Stream& draws, size_t i) {
        const int32_t* x = src + i * lind;
        int32_t* y = dst + i * lind;
        slideRow(draws, lind, m, drawLength, lengths, pm, pr, [&](size_t to, size_t from, size_t n, bool reversed) {
            if (reversed)
                std::reverse_copy(x + from, x + from + n, y + to);
            else if (n > 0)
                std::memcpy(y + to, x + from, n * sizeof(int32_t));
        });
    });
}

void _slidejolt_p_max(const int32_t* src, size_t nind, size_t lind, int32_t* dst, size_t m, int32_t seed, double pm,
                      double pr, bool perRow) {
    slideInts(src, nind, lind, dst, m, true, seed, pm, pr, perRow);
}

void _slidejolt_p_len(const int32_t* src, size_t nind, size_t lind, int32_t* dst, size_t m, int32_t seed, double pm,
                      double pr, bool perRow) {
    slideInts(src, nind, lind, dst, m, false, seed, pm, pr, perRow);
}

// "RI": every gene written passes through the random repair of the column
// it lands in, moved or not.
void slideReals(const double* src, size_t nind, size_t lind, double* lb, double* ub, const int32_t* varTypes,
                double pm, double pr, double* dst, size_t m, bool drawLength, int32_t seed, bool perRow) {
    const permjolt::RandomRepair repair(lb, ub, varTypes, lind);
    const LengthDraw lengths(lind, m);
    crand::forEachSeeded(nind, seed, perRow, [&](crand::Stream& draws, size_t i) {
        const double* x = src + i * lind;
        double* y = dst + i * lind;
        slideRow(draws, lind, m, drawLength, lengths, pm, pr, [&](size_t to, size_t from, size_t n, bool reversed) {
            for (size_t k = 0; k < n; ++k)
                y[to + k] = repair(draws, to + k, x[reversed ? from + n - 1 - k : from + k]);
        });
    });
}

void _slidejolt_ri_max(const double* src, size_t nind, size_t lind, double* lb, double* ub, const int32_t* varTypes,
                       double pm, double pr, double* dst, size_t m, int32_t seed, bool perRow) {
    slideReals(src, nind, lind, lb, ub, varTypes, pm, pr, dst, m, true, seed, perRow);
}

void _slidejolt_ri_len(const double* src, size_t nind, size_t lind, double* lb, double* ub, const int32_t* varTypes,
                       double pm, double pr, double* dst, size_t m, int32_t seed, bool perRow) {
    slideReals(src, nind, lind, lb, ub, varTypes, pm, pr, dst, m, false, seed, perRow);
}

// ------------------------------------------------------------------ function

// MoveLen as the routines take it: the length or maximum length, already
// lowered to lind - 1, and whether it is drawn (an int) or fixed (a list).
struct MoveLength {
    size_t m;
    bool drawn;
};

MoveLength moveLenArg(py::handle MoveLen, int32_t lind) {
    const size_t top = static_cast<size_t>(lind) - 1;
    if (MoveLen.is_none()) return {top, true};
    if (PyLong_Check(MoveLen.ptr())) {
        if (!isPositiveInt(MoveLen)) fail(kMoveLenInt);
        return {permjolt::countAtMost(MoveLen, top), true};
    }
    if (PyList_Check(MoveLen.ptr())) {
        if (py::len(MoveLen) != 1) fail(kMoveLenList);
        py::object item = MoveLen[py::int_(0)];
        if (Py_TYPE(item.ptr()) != &PyLong_Type || !isPositiveInt(item)) fail(kMoveLenList);
        return {permjolt::countAtMost(item, top), false};
    }
    fail(kMoveLen);
}

const permjolt::RearrangeTexts kTexts{kParallelMessage, kEncoding, permjolt::msg::kFieldDR,
                                      permjolt::FieldShape::Unpack};

py::object slidejolt(py::object Encoding, py::object OldChrom, py::object FieldDR, py::object Pm, py::object MoveLen,
                     py::object Pr, py::object Parallel, py::object /*params7*/) {
    const auto call = permjolt::rearrangeArgs(Encoding, OldChrom, FieldDR, Parallel, fail, kTexts);
    if (!call) return OldChrom;
    const MoveLength move = moveLenArg(MoveLen, call->dims.lind);
    const double pm = permjolt::probabilityArg(Pm, 1.0, fail, permjolt::msg::kPmType, permjolt::msg::kPmRange);
    const double pr = permjolt::probabilityArg(Pr, 0.0, fail, kPrType, kPrRange);
    const int32_t seed = drawSeed();
    const size_t nind = static_cast<size_t>(call->dims.nind), lind = static_cast<size_t>(call->dims.lind);
    const bool parallel = call->parallel;
    return permjolt::rearrange(
        OldChrom, FieldDR, *call,
        [&](const int32_t* src, int32_t* dst) {
            (move.drawn ? _slidejolt_p_max : _slidejolt_p_len)(src, nind, lind, dst, move.m, seed, pm, pr, parallel);
        },
        [&](const double* src, double* dst, double* lb, double* ub, const int32_t* varTypes) {
            (move.drawn ? _slidejolt_ri_max : _slidejolt_ri_len)(src, nind, lind, lb, ub, varTypes, pm, pr, dst,
                                                                  move.m, seed, parallel);
        });
}

const std::string kHelp = help::sections(
    {R"(
slidejolt : function - 片段移动变异(Segment-moving mutation)

描述:
    本函数对种群染色体进行片段移动变异：每条染色体以概率Pm发生变异，变异时从染色体中
    截取一段连续的基因片段，把它插入到另一个位置，原位置与新位置之间的基因依次平移以
    填补空缺；被移动的片段以概率Pr逆转后再插入。片段长度由MoveLen控制：为整数时表示
    最大长度，每条变异的染色体都随机抽取长度，所有长度不超过它的片段被选中的概率相等；
    为只含一个整数的list时表示固定长度。'BG'与'P'编码只改变基因的排列顺序，
    因此排列编码的染色体变异后仍是排列。
)",
     permjolt::help::kRepair},
    help::callForms("NewChrom", "slidejolt", {"Encoding", "OldChrom", "FieldDR"},
                    {"Pm", "MoveLen", "Pr", "Parallel", "params7"}),
    {permjolt::help::encodings("本函数支持以上三种编码。"),
     permjolt::help::kOldChrom, permjolt::help::kFieldDR,
     R"(    Pm       : float - (可选参数)变异概率，即变异算子作用的最小单元(此处为整条染色体)
                       发生变异的概率，取值范围为[0, 1]。缺省或为None时为1，
                       即同域片段长度除以染色体长度(整条染色体为一个片段时为1)。

    MoveLen  : int   - (可选参数)大于0的整数，表示被移动片段的最大长度；
               list  - 或只含一个大于0的整数的list，表示被移动片段的固定长度。
                       大于染色体长度减1时按染色体长度减1处理。缺省或为None时为
                       染色体长度。染色体长度为1时不发生变异。

    Pr       : float - (可选参数)被移动片段的逆转概率，取值范围为[0, 1]，缺省或为None时为0。
)",
     permjolt::help::kParallel, permjolt::help::unused({"params7"})},
    {permjolt::help::kNewChrom},
    {mutation::refs::kMichalewicz});

}  // namespace

PYBIND11_MODULE(slidejolt, m) {
    defOperator(m, "slidejolt", &slidejolt, kHelp, py::arg("Encoding"), py::arg("OldChrom"), py::arg("FieldDR"),
                py::arg("Pm") = py::none(), py::arg("MoveLen") = py::none(), py::arg("Pr") = 0,
                py::arg("Parallel") = false, py::arg("params7") = py::none());
}
