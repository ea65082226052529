/*
 * Turns the Python arguments of the bit decoders and encoders into checked buffers and
 * per-variable tables. decoderCall and encoderCall check Parallel, read Nind from the shape,
 * require FieldD to have 8 rows, and copy its first row as bit lengths. decodeRealCall then takes
 * further FieldD rows as the decoding columns and runs decodeReals over the chromosome's int32 or
 * int64 genes into a new float64 matrix. placeValues and spans precompute per-gene place values
 * and per-variable ranges.
 */
#include "decode/frame.hpp"

#include <cmath>

namespace vemdar::bits {

// Each variable's bits run from most to least significant: lengths {2, 3} give place values 2, 1,
// 4, 2, 1.
std::vector<int32_t> placeValues(const int32_t* lens, size_t nvar, size_t lind) {
    std::vector<int32_t> place(lind);
    size_t k = 0;
    for (size_t j = 0; j < nvar; ++j)
        for (int32_t p = lens[j] - 1; p >= 0; --p) place[k++] = static_cast<int32_t>(pow2(p));
    return place;
}

std::vector<Span> spans(const Columns& c, size_t nvar) {
    std::vector<Span> s(nvar);
    for (size_t j = 0; j < nvar; ++j) {
        const int64_t power = pow2(c.lens[j]);
        // With power = 2^len, the fourth field is power - lbin - ubin + 1 and the last is power -
        // 1; len 3 with lbin 1 and ubin 1 gives 7 and 7.
        s[j] = {c.lbs[j], std::fabs(c.ubs[j] - c.lbs[j]), c.lbins[j] == 0 ? 1 : 0,
                power - c.lbins[j] - c.ubins[j] + 1, power - 1};
    }
    return s;
}

Genes genesArg(py::handle Chrom, size_t rows, size_t cols) {
    py::object m = contiguous(Chrom);
    // A plain C-ordered int64 matrix is read as it is (flag true); any other dtype is cast to
    // int32.
    if (isPlainArray(m) && py::isinstance<py::array_t<int64_t, py::array::c_style>>(m)) {
        ReadBuf<int64_t> b = readMatrix<int64_t>(m, rows, cols);
        return {b.keep, b.data, true};
    }
    if (!py::isinstance<py::array_t<int32_t, py::array::c_style>>(m)) m = astype<int32_t>(m);
    ReadBuf<int32_t> b = readMatrix<int32_t>(m, rows, cols);
    return {b.keep, b.data, false};
}

int64_t FieldRows::lensSum() const {
    int64_t sum = 0;
    for (size_t j = 0; j < nvar; ++j) sum += lens.data[j];
    return sum;
}

void FieldRows::checkBits(const Err& fail) const {
    // Lengths above 31 are reported before negative ones, whichever variable comes first.
    for (size_t j = 0; j < nvar; ++j)
        if (lens.data[j] > 31) fail(msg::kBits);
    for (size_t j = 0; j < nvar; ++j)
        if (lens.data[j] < 0) fail(msg::kNegative);
}

FieldRows fieldRows(py::handle FieldD, size_t nvar) {
    py::object m = contiguous(FieldD);
    Buf<int32_t> lens = rowCopy<int32_t>(m, 0, nvar);
    return {m, nvar, lens};
}

RealRows realRows(const FieldRows& f, bool withTypes) {
    // FieldD rows 1 and 2 are read as float64; rows 3, 5 and 6 (and 7 with types) as int32. Row 4
    // is not read.
    RealRows r{f.row<double>(1), f.row<double>(2), f.row<int32_t>(3), f.row<int32_t>(5), f.row<int32_t>(6), {}};
    if (withTypes) r.varTypes = f.row<int32_t>(7);
    return r;
}

Columns RealRows::columns(const FieldRows& f) const {
    return {f.lens.data, lbs.data, ubs.data, codes.data, lbins.data, ubins.data,
            varTypes ? varTypes->data : nullptr};
}

RealDecode decodeRealCall(py::handle Chrom, py::handle FieldD, py::handle Parallel, const Err& fail,
                          bool withTypes) {
    DecoderCall d = decoderCall(Chrom, FieldD, Parallel, fail);
    RealRows rows = realRows(d.field, withTypes);
    py::array phen = d.result<double>();
    d.chrom.visit([&](const auto* genes) {
        decodeReals(genes, d.nind, d.lind, rows.columns(d.field), out<double>(phen), d.nvar);
    });
    return {phen, rows};
}

namespace {
// The column count of FieldD, once its row count (read first) has passed
// the test against 8.
size_t fieldDColumnsArg(py::handle FieldD, const Err& fail) {
    // Both shape entries are converted before the row test, so their conversion errors come first.
    const int32_t eight = toInt32(shapeAt(FieldD, 0));
    const int32_t nvar = toInt32(shapeAt(FieldD, 1));
    if (eight != 8) fail(msg::kEight);
    return static_cast<size_t>(nvar);
}
}  // namespace

DecoderCall decoderCall(py::handle Chrom, py::handle FieldD, py::handle Parallel, const Err& fail) {
    parallelArg(Parallel, fail);
    const int32_t nind = toInt32(shapeAt(Chrom, 0));
    const int32_t lind = toInt32(shapeAt(Chrom, 1));
    const size_t nvar = fieldDColumnsArg(FieldD, fail);
    Genes chrom = genesArg(Chrom, static_cast<size_t>(nind), static_cast<size_t>(lind));
    return {fail, static_cast<size_t>(nind), static_cast<size_t>(lind), nvar, chrom, fieldRows(FieldD, nvar)};
}

py::array EncoderCall::result() const {
    // The width is summed in int64 before the bit checks run.
    const int64_t lind = field.lensSum();
    field.checkBits(fail);
    return empty2<int32_t>(py::int_(nind), py::int_(lind));
}

EncoderCall encoderCall(py::handle Phen, py::handle FieldD, py::handle Parallel, const Err& fail) {
    parallelArg(Parallel, fail);
    const int32_t nind = toInt32(shapeAt(Phen, 0));
    const size_t nvar = fieldDColumnsArg(FieldD, fail);
    if (!shapeAt(Phen, 1).equal(py::int_(nvar))) fail(msg::kPhenCols);
    ReadBuf<double> phen = matrixAs<double>(Phen, static_cast<size_t>(nind), nvar);
    return {fail, static_cast<size_t>(nind), nvar, phen, fieldRows(FieldD, nvar)};
}

}  // namespace vemdar::bits
