/*
 * Decodes binary or Gray chromosome rows into real or discrete phenotypes, and prepares the
 * reverse encoding, both driven by an 8-row FieldD matrix with one column per variable. decoding()
 * and encoding() first check Parallel, then the shapes, then convert the input matrix and make
 * FieldD contiguous, copying only its row 0 (lens) at once. realRows() picks the other rows as
 * typed views, and columns() turns them into raw pointers. decodeReals() then writes one phenotype
 * per individual and variable. helpText() builds the shared help text from a Help record.
 */
#include "common/bitframe.hpp"

#include <cmath>
#include <string>

namespace vemdar::bits {

// Each variable contributes the powers of two of its bits, most significant first, concatenated in
// column order; lens {2, 3} gives {2, 1, 4, 2, 1}.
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
        // With power = 2^len, each Span holds lb, |ub - lb|, 1 when the lower bound is excluded,
        // power - lbin - ubin + 1, and power - 1. For len 3 with both bounds included: 8 - 1 - 1 +
        // 1 = 7 and 7; with both excluded: 9 and 7.
        const int64_t power = pow2(c.lens[j]);
        s[j] = {c.lbs[j], std::fabs(c.ubs[j] - c.lbs[j]), c.lbins[j] == 0 ? 1 : 0,
                power - c.lbins[j] - c.ubins[j] + 1, power - 1};
    }
    return s;
}

void decodeReals(const int32_t* chrom, size_t nind, size_t lind, const Columns& c, double* phen, size_t nvar) {
    const std::vector<Span> span = spans(c, nvar);
    decodeRows(chrom, nind, lind, c.lens, c.codes, nvar, [&](size_t i, size_t j, int32_t w) {
        // A null varTypes (rows read without types) decodes every variable as continuous; a
        // nonzero entry selects discrete.
        const bool discrete = c.varTypes != nullptr && c.varTypes[j] != 0;
        // phen is row-major, nind rows by nvar columns.
        phen[i * nvar + j] = discrete ? span[j].discrete(w) : span[j].continuous(w);
    });
}

const char* const kParallel = kParallelMessage;
const char* const kEight = "FieldD must have 8 rows. (FieldD必须有8行。)";
const char* const kLength =
    "Data in FieldD must agree with chromosome length. (区域描述器的第一行的数之和必须等于染色体长度。)";
const char* const kBits =
    "The elements of the first row of FieldD should not be bigger than 31. (FieldD的第一行的元素不能超过31。)";
const char* const kNegative =
    "The elements of the first row of FieldD must not be negative. (FieldD的第一行的元素不能为负数。)";
const char* const kPhenCols =
    "FieldD and Phen disagree. (译码矩阵FieldD的列数必须等于种群表现型矩阵Phen的列数。)";

int64_t FieldRows::lensSum() const {
    int64_t sum = 0;
    for (size_t j = 0; j < nvar; ++j) sum += lens.data[j];
    return sum;
}

// The upper-limit pass covers every column before the negative pass starts, so the >31 message is
// raised first.
void FieldRows::checkBits(const Err& fail) const {
    for (size_t j = 0; j < nvar; ++j)
        if (lens.data[j] > 31) fail(kBits);
    for (size_t j = 0; j < nvar; ++j)
        if (lens.data[j] < 0) fail(kNegative);
}

FieldRows fieldRows(py::handle FieldD, size_t nvar) {
    // Only row 0 is copied here; the other rows are read later through row<T>() on the kept
    // contiguous matrix.
    py::object m = contiguous(FieldD);
    Buf<int32_t> lens = rowCopy<int32_t>(m, 0, nvar);
    return {m, nvar, lens};
}

RealRows realRows(const FieldRows& f, bool withTypes) {
    // Rows 1, 2, 3, 5 and 6 hold lb, ub, codes, lbin and ubin; row 4 (scales) is not read here,
    // and row 7 (varTypes) only when withTypes.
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
    Decoding d = decoding(Chrom, FieldD, Parallel, fail);
    RealRows rows = realRows(d.field, withTypes);
    py::array phen = d.result<double>();
    decodeReals(d.chrom.data, d.nind, d.lind, rows.columns(d.field), out<double>(phen), d.nvar);
    return {phen, rows};
}

namespace {
// Row count and column count of FieldD, the rows checked against 8.
size_t fieldColumns(py::handle FieldD, const Err& fail) {
    const int32_t eight = toInt32(shapeAt(FieldD, 0));
    const int32_t nvar = toInt32(shapeAt(FieldD, 1));
    // Only the row count is checked; the column count is returned as nvar.
    if (eight != 8) fail(kEight);
    return static_cast<size_t>(nvar);
}
}  // namespace

Decoding decoding(py::handle Chrom, py::handle FieldD, py::handle Parallel, const Err& fail) {
    // Parallel is checked before any shape is read.
    parallelArg(Parallel, fail, kParallel);
    const int32_t nind = toInt32(shapeAt(Chrom, 0));
    const int32_t lind = toInt32(shapeAt(Chrom, 1));
    const size_t nvar = fieldColumns(FieldD, fail);
    Buf<int32_t> chrom = matrixAs<int32_t>(Chrom, static_cast<size_t>(nind), static_cast<size_t>(lind));
    return {fail, static_cast<size_t>(nind), static_cast<size_t>(lind), nvar, chrom, fieldRows(FieldD, nvar)};
}

py::array Encoding::result() const {
    // The encoded width is the sum of lens, and the bit limits are checked before the nind by lind
    // int32 result is allocated.
    const int64_t lind = field.lensSum();
    field.checkBits(fail);
    return empty2<int32_t>(py::int_(nind), py::int_(lind));
}

Encoding encoding(py::handle Phen, py::handle FieldD, py::handle Parallel, const Err& fail) {
    parallelArg(Parallel, fail, kParallel);
    const int32_t nind = toInt32(shapeAt(Phen, 0));
    const size_t nvar = fieldColumns(FieldD, fail);
    // Phen's column count is compared with nvar as Python ints.
    if (!shapeAt(Phen, 1).equal(py::int_(nvar))) fail(kPhenCols);
    Buf<double> phen = matrixAs<double>(Phen, static_cast<size_t>(nind), nvar);
    return {fail, static_cast<size_t>(nind), nvar, phen, fieldRows(FieldD, nvar)};
}

const char* const kHelpChrom = "种群染色体矩阵，每一行对应一个个体的二进制/格雷编码串。";
const char* const kHelpPhen = "种群表现型矩阵。";
const char* const kHelpScales = "是否采用对数刻度 (0:arithmetic | 1:logarithmic)";
const char* const kHelpTypes = "决策变量的类型 (0:continuous | 1:discrete)";

namespace {
// "    <name>   : ", the argument column of the help texts.
std::string label(const char* name) {
    // Pads to 13 characters, so "FieldD" gives "    FieldD   : "; a name longer than nine
    // characters is cut.
    std::string l = std::string("    ") + name;
    l.resize(13, ' ');
    return l + ": ";
}
}  // namespace

std::string helpText(const Help& h) {
    // The first FieldD line uses one blank less, so its "[" sits left of the names below it.
    const std::string indent = "                        ";
    std::string t = std::string("\n") + h.name + " : function - " + h.title + "\n\n";
    t += std::string("描述:\n") + h.describe + "\n\n语法:\n";
    // This emits two syntax lines, without and with Parallel.
    for (const char* parallel : {"", ", Parallel"})
        t += std::string("    ") + h.out + " = " + h.name + "(" + h.in + ", FieldD" + parallel + ")\n";
    t += "\n输入参数:\n" + label(h.in) + "array - " + h.inText + "\n\n";
    t += label("FieldD") + "array - 二进制/格雷编码(\"BG\")种群的译码矩阵，结构如下：\n";
    t += indent.substr(1) + "[lens;      - 每个决策变量编码后在染色体中所占的长度\n";
    t += indent + "lb;        - 决策变量的下界\n";
    t += indent + "ub;        - 决策变量的上界\n";
    t += indent + "codes;     - 决策变量的编码方式 (0:binary | 1:gray)\n";
    t += indent + "scales;    - " + h.scales + "\n";
    t += indent + "lbin;      - 是否包含下界 (0:excluded | 1:included)\n";
    t += indent + "ubin;      - 是否包含上界 (0:excluded | 1:included)\n";
    t += indent + "varTypes]  - " + h.varTypes + "\n" + h.notes + "\n";
    t += label("Parallel") + "bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n\n";
    t += "输出参数:\n" + label(h.out) + "array - " + h.outText + "\n\nCore version: 2.7";
    return t;
}

}  // namespace vemdar::bits
