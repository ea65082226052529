#include "common/bitframe.hpp"

#include <cmath>
#include <string>

namespace vemdar::bits {

std::vector<int32_t> placeValues(const int32_t* lens, size_t nvar, size_t lind) {
    std::vector<int32_t> place(lind);
    size_t k = 0;
    for (size_t j = 0; j < nvar; ++j)
        for (int32_t p = lens[j] - 1; p >= 0; --p) place[k++] = static_cast<int32_t>(pow2(p));
    return place;
}

std::vector<Span> spans(const int32_t* lens, const double* lbs, const double* ubs, const int32_t* lbins,
                        const int32_t* ubins, size_t nvar) {
    std::vector<Span> s(nvar);
    for (size_t j = 0; j < nvar; ++j) {
        const int64_t power = pow2(lens[j]);
        s[j] = {lbs[j], std::fabs(ubs[j] - lbs[j]), lbins[j] == 0 ? 1 : 0,
                power - lbins[j] - ubins[j] + 1, power - 1};
    }
    return s;
}

void decodeReals(const int32_t* chrom, size_t nind, size_t lind, const int32_t* lens, const double* lbs,
                 const double* ubs, const int32_t* codes, const int32_t* lbins, const int32_t* ubins,
                 const int32_t* varTypes, double* phen, size_t nvar) {
    const std::vector<Span> span = spans(lens, lbs, ubs, lbins, ubins, nvar);
    decodeRows(chrom, nind, lind, lens, codes, nvar, [&](size_t i, size_t j, int32_t w) {
        const bool discrete = varTypes != nullptr && varTypes[j] != 0;
        phen[i * nvar + j] = discrete ? span[j].discrete(w) : span[j].continuous(w);
    });
}

const char* const kParallel = "Parallel must be None, True or False. (传入参数Parallel必须是None,True或者False。)";
const char* const kEight = "FieldD must have 8 rows. (FieldD必须有8行。)";
const char* const kLength =
    "Data in FieldD must agree with chromosome length. (区域描述器的第一行的数之和必须等于染色体长度。)";
const char* const kBits =
    "The elements of the first row of FieldD should not be bigger than 31. (FieldD的第一行的元素不能超过31。)";
const char* const kNegative =
    "The elements of the first row of FieldD must not be negative. (FieldD的第一行的元素不能为负数。)";
const char* const kPhenCols =
    "FieldD and Phen disagree. (译码矩阵FieldD的列数必须等于种群表现型矩阵Phen的列数。)";

void requireMatrix(const py::array& a, size_t rows, size_t cols) {
    if (a.ndim() != 2)
        throw py::value_error("Buffer has wrong number of dimensions (expected 2, got " + std::to_string(a.ndim()) +
                              ")");
    if (static_cast<size_t>(a.shape(0)) != rows || static_cast<size_t>(a.shape(1)) != cols)
        throw py::value_error("Buffer has wrong shape");
}

int64_t FieldRows::lensSum() const {
    int64_t sum = 0;
    for (size_t j = 0; j < nvar; ++j) sum += lens.data[j];
    return sum;
}

void FieldRows::checkBits(const Err& fail) const {
    for (size_t j = 0; j < nvar; ++j)
        if (lens.data[j] > 31) fail(kBits);
    for (size_t j = 0; j < nvar; ++j)
        if (lens.data[j] < 0) fail(kNegative);
}

FieldRows fieldRows(py::handle FieldD, size_t nvar) {
    py::object m = contiguous(FieldD);
    Buf<int32_t> lens = rowCopy<int32_t>(m, 0, nvar);
    return {m, nvar, lens};
}

namespace {
// Row count and column count of FieldD, the rows checked against 8.
size_t fieldColumns(py::handle FieldD, const Err& fail) {
    const int32_t eight = toInt32(shapeAt(FieldD, 0));
    const int32_t nvar = toInt32(shapeAt(FieldD, 1));
    if (eight != 8) fail(kEight);
    return static_cast<size_t>(nvar);
}
}  // namespace

Decoding decoding(py::handle Chrom, py::handle FieldD, py::handle Parallel, const Err& fail) {
    parallelArg(Parallel, fail, kParallel);
    const int32_t nind = toInt32(shapeAt(Chrom, 0));
    const int32_t lind = toInt32(shapeAt(Chrom, 1));
    const size_t nvar = fieldColumns(FieldD, fail);
    Buf<int32_t> chrom = matrixAs<int32_t>(Chrom, static_cast<size_t>(nind), static_cast<size_t>(lind));
    return {fail, static_cast<size_t>(nind), static_cast<size_t>(lind), nvar, chrom, fieldRows(FieldD, nvar)};
}

py::array Encoding::result() const {
    const int64_t lind = field.lensSum();
    field.checkBits(fail);
    return empty2<int32_t>(py::int_(nind), py::int_(lind));
}

Encoding encoding(py::handle Phen, py::handle FieldD, py::handle Parallel, const Err& fail) {
    parallelArg(Parallel, fail, kParallel);
    const int32_t nind = toInt32(shapeAt(Phen, 0));
    const size_t nvar = fieldColumns(FieldD, fail);
    if (!shapeAt(Phen, 1).equal(py::int_(nvar))) fail(kPhenCols);
    Buf<double> phen = matrixAs<double>(Phen, static_cast<size_t>(nind), nvar);
    return {fail, static_cast<size_t>(nind), nvar, phen, fieldRows(FieldD, nvar)};
}

}  // namespace vemdar::bits
