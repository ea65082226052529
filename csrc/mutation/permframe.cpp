/*
 * Implements the argument helpers shared by the rearranging, bit-flip and value-replacing
 * mutations: encoding recognition, FieldDR shape checks, count clamping, probability parsing and
 * population conversion. rearrangeArgs chains these in a fixed order (Parallel, Encoding, shape,
 * FieldDR), so which error a bad call reports depends on that order. The lind < 2 early exit comes
 * before FieldDR is examined.
 */
#include "mutation/permframe.hpp"

namespace vemdar::permjolt {

Encoding encodingArg(py::handle v, const Err& fail, const char* msg) {
    if (equalsStr(v, "RI")) return Encoding::RI;
    if (equalsStr(v, "BG")) return Encoding::BG;
    if (equalsStr(v, "P")) return Encoding::P;
    // Reached only when no encoding matched; fail is relied on not to return, since nothing
    // follows.
    fail(msg);
}

void checkFieldDR(py::handle FieldDR, int32_t lind, const Err& fail, const FieldMessages& m, FieldShape how) {
    if (!py::isinstance<py::array>(FieldDR)) fail(m.type);
    py::object rows, cols;
    // Both shape entries are obtained before either is tested, so a malformed shape raises from
    // reading it, not a row or column message.
    if (how == FieldShape::Unpack) {
        std::tie(rows, cols) = shape2(FieldDR);
    } else {
        rows = shapeAt(FieldDR, 0);
        cols = shapeAt(FieldDR, 1);
    }
    // Rows are tested before columns, so a FieldDR wrong in both reports the row message.
    if (!equalsInt(rows, 3)) fail(m.rows);
    if (!equalsInt(cols, lind)) fail(m.cols);
}

size_t countAtMost(py::handle v, size_t top) {
    int overflow = 0;
    const long long x = PyLong_AsLongLongAndOverflow(v.ptr(), &overflow);
    // A value beyond 64 bits sets overflow and gives top, as does anything above top. For example,
    // v = 5 with top = 3 gives 3, and v = 2**70 also gives 3.
    return overflow != 0 || static_cast<unsigned long long>(x) > top ? top : static_cast<size_t>(x);
}

double probabilityArg(py::handle v, double whenNone, const Err& fail, const char* typeMsg, const char* rangeMsg) {
    // The order None, then type, then range means None never meets the type check.
    if (v.is_none()) return whenNone;
    if (!isNumber(v)) fail(typeMsg);
    if (outsideUnit(v)) fail(rangeMsg);
    return floatOf(v);
}

namespace {
template <class T>
ReadBuf<T> population(py::handle OldChrom, ChromDims d) {
    return readMatrix<T>(OldChrom, static_cast<size_t>(d.nind), static_cast<size_t>(d.lind));
}
}  // namespace

ReadBuf<int32_t> intPopulation(py::handle OldChrom, ChromDims d) { return population<int32_t>(OldChrom, d); }

ReadBuf<double> realPopulation(py::handle OldChrom, ChromDims d) { return population<double>(OldChrom, d); }

std::optional<Rearrange> rearrangeArgs(py::handle encoding, py::handle OldChrom, py::handle FieldDR,
                                       py::handle Parallel, const Err& fail, const RearrangeTexts& texts) {
    const bool parallel = parallelArg(Parallel, fail, texts.parallel);
    const Encoding enc = encodingArg(encoding, fail, texts.encoding);
    const ChromDims dims = chromDims(OldChrom);
    // One gene or none returns no value before FieldDR is touched, so such a call accepts any
    // FieldDR.
    if (dims.lind < 2) return std::nullopt;
    // "BG" skips the FieldDR check entirely.
    if (enc != Encoding::BG) checkFieldDR(FieldDR, dims.lind, fail, texts.field, texts.fieldShape);
    return Rearrange{parallel, enc, dims};
}

}  // namespace vemdar::permjolt
