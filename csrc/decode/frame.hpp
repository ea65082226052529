// The frame shared by the binary/Gray decoders (unbitmix, unbitfloat,
// unbitwhole) and the encoder (tobitmix): substring layout, place values,
// substring values, the per-variable scales, the argument handling around a
// FieldD and its message texts.
//
// Substring layout: variable j owns lens[j] consecutive genes, the variables
// following each other in column order; the first gene of a substring is the
// most significant.  Every routine here assumes what the Python part has
// checked: each lens entry lies in 0 .. 31 and the entries add up to the
// chromosome length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/numeric.hpp"
#include "common/pyargs.hpp"

namespace vemdar::bits {

// ------------------------------------------------------------ numeric part

// 2^n for n = 0 .. 31; 2^31 does not fit an int32, so every power, and the
// denominators made from it, are 64-bit.
inline int64_t pow2(int32_t n) { return int64_t{1} << n; }

// Place value of every gene position of a row (lind entries, at most 2^30).
std::vector<int32_t> placeValues(const int32_t* lens, size_t nvar, size_t lind);

// Substring value of the n genes at `genes`.  Any gene value is taken with
// its sign: binary substrings weigh each gene by its place value, Gray ones
// weigh the remainder (sign of the dividend) of the running gene sum.  Sums
// wrap modulo 2^32, which is the 32-bit result wherever that does not
// overflow, and defined where it would.  A gene wider than 32 bits counts by
// its low 32 bits, exactly as its conversion to int32 keeps them, so an
// int64 chromosome decodes as its int32 copy does.
template <class Gene>
int32_t substringValue(const Gene* genes, const int32_t* place, size_t n, bool gray) {
    uint32_t w = 0;
    if (!gray) {
        for (size_t p = 0; p < n; ++p) w += static_cast<uint32_t>(genes[p]) * static_cast<uint32_t>(place[p]);
    } else {
        uint32_t t = 0;
        for (size_t p = 0; p < n; ++p) {
            t += static_cast<uint32_t>(genes[p]);
            const int32_t bit = static_cast<int32_t>(t) % 2;
            w += static_cast<uint32_t>(bit) * static_cast<uint32_t>(place[p]);
        }
    }
    return static_cast<int32_t>(w);
}

// Calls store(i, j, w) with the substring value w of variable j in row i,
// rows in order and variables in column order within a row.  Gene is
// int32_t or int64_t.
template <class Gene, class Store>
void decodeRows(const Gene* chrom, size_t nind, size_t lind, const int32_t* lens, const int32_t* codes, size_t nvar,
                Store&& store) {
    const std::vector<int32_t> place = placeValues(lens, nvar, lind);
    for (size_t i = 0; i < nind; ++i) {
        const Gene* row = chrom + i * lind;
        size_t k = 0;
        for (size_t j = 0; j < nvar; ++j) {
            const size_t n = static_cast<size_t>(lens[j]);
            store(i, j, substringValue(row + k, place.data() + k, n, codes[j] != 0));
            k += n;
        }
    }
}

// How one variable maps substring values into its range.  The denominators
// are exact integers (up to 2^31 + 1) that enter divisions as float64.
struct Span {
    double lb;
    double range;    // |ub - lb|: bounds given the wrong way round still decode upward from lb
    int64_t off;     // 1 when the lower border is excluded
    int64_t denomC;  // 2^n - lbin - ubin + 1
    int64_t denomD;  // 2^n - 1

    // lb + ((w + off) * range) / denomC, in that order: the order fixes the
    // last digits.  A 0-gene variable with both borders included gives 0/0.
    double continuous(int32_t w) const {
        return lb + (static_cast<double>(w + off) * range) / static_cast<double>(denomC);
    }

    // lb plus the step w * range / denomD rounded half up (truncated after
    // adding 0.5).  A 0-gene variable has no step: it is lb.
    double discrete(int32_t w) const {
        if (denomD == 0) return lb;
        const double step = static_cast<double>(w) * range / static_cast<double>(denomD) + 0.5;
        return lb + static_cast<double>(num::castInt32(step));
    }
};

// The FieldD rows that the real-valued decoding and the encoding read, one
// entry per variable.
struct Columns {
    const int32_t* lens;
    const double* lbs;
    const double* ubs;
    const int32_t* codes;
    const int32_t* lbins;
    const int32_t* ubins;
    const int32_t* varTypes;  // null: every variable continuous
};

std::vector<Span> spans(const Columns& c, size_t nvar);

// Decodes every variable continuously, or discretely where varTypes is given
// and its entry is not 0; phen is nind x nvar, row-major.  unbitmix and
// unbitfloat share it, so their continuous values agree bit for bit.
template <class Gene>
void decodeReals(const Gene* chrom, size_t nind, size_t lind, const Columns& c, double* phen, size_t nvar) {
    const std::vector<Span> span = spans(c, nvar);
    decodeRows(chrom, nind, lind, c.lens, c.codes, nvar, [&](size_t i, size_t j, int32_t w) {
        const bool discrete = c.varTypes != nullptr && c.varTypes[j] != 0;
        phen[i * nvar + j] = discrete ? span[j].discrete(w) : span[j].continuous(w);
    });
}

// ------------------------------------------------------------- Python part

// The texts of the four modules, raised under each module's own name.  A
// decoder checks the usual Parallel text, kEight, kLength, kBits, kNegative
// in that order; the encoder the Parallel text, kEight, kPhenCols, kBits,
// kNegative.
namespace msg {
inline constexpr const char* kEight = "FieldD must have 8 rows. (FieldD必须有8行。)";
inline constexpr const char* kLength =
    "Data in FieldD must agree with chromosome length. (区域描述器的第一行的数之和必须等于染色体长度。)";
inline constexpr const char* kBits =
    "The elements of the first row of FieldD should not be bigger than 31. (FieldD的第一行的元素不能超过31。)";
inline constexpr const char* kNegative =
    "The elements of the first row of FieldD must not be negative. (FieldD的第一行的元素不能为负数。)";
inline constexpr const char* kPhenCols =
    "FieldD and Phen disagree. (译码矩阵FieldD的列数必须等于种群表现型矩阵Phen的列数。)";
}  // namespace msg

// A matrix as a C-contiguous array of T, only read: the caller's own when it
// already is one, else ascontiguousarray, then astype.  A routine reads it as
// rows x cols, so it must come out two-dimensional with exactly that shape.
template <class T>
ReadBuf<T> matrixAs(py::handle a, size_t rows, size_t cols) {
    py::object m = contiguous(a);
    if (!py::isinstance<py::array_t<T, py::array::c_style>>(m)) m = astype<T>(m);
    return readMatrix<T>(m, rows, cols);
}

// Chrom as a decoder reads it: its int32 elements, or the int64 elements of
// a plain ndarray (NumPy's default integers) read as they are, each gene
// counting by the low 32 bits that astype(int32) would keep.  Every other
// element type, and an int64 subclass (whose astype may be its own), is
// converted to int32 as before.
struct Genes {
    py::array keep;
    const void* data;
    bool wide;  // int64 elements

    // f(const int32_t*) or f(const int64_t*).
    template <class F>
    decltype(auto) visit(F&& f) const {
        if (wide) return f(static_cast<const int64_t*>(data));
        return f(static_cast<const int32_t*>(data));
    }
};

Genes genesArg(py::handle Chrom, size_t rows, size_t cols);

// FieldD once its row count has passed: C-contiguous, lens copied first.
struct FieldRows {
    py::object m;
    size_t nvar;
    Buf<int32_t> lens;

    // Row r as a new vector of T (astype truncates toward zero for int32).
    template <class T>
    Buf<T> row(size_t r) const {
        return rowCopy<T>(m, r, nvar);
    }

    // Sum of lens, without overflow.
    int64_t lensSum() const;

    // No entry above 31, then none below 0: a negative entry would let the
    // other substrings run past the row.
    void checkBits(const Err& fail) const;
};

FieldRows fieldRows(py::handle FieldD, size_t nvar);

// Copies of rows 1, 2, 3, 5, 6 and, when asked, 7, made in that order.
struct RealRows {
    Buf<double> lbs, ubs;
    Buf<int32_t> codes, lbins, ubins;
    std::optional<Buf<int32_t>> varTypes;

    Columns columns(const FieldRows& f) const;
};

RealRows realRows(const FieldRows& f, bool withTypes);

// A whole real-valued decoder call (the frame, rows 1, 2, 3, 5, 6 and, with
// `withTypes`, 7, the float64 result filled by decodeReals).
struct RealDecode {
    py::array phen;
    RealRows rows;
};

RealDecode decodeRealCall(py::handle Chrom, py::handle FieldD, py::handle Parallel, const Err& fail,
                          bool withTypes);

// A decoder call once the shapes, Chrom and lens are read.
struct DecoderCall {
    Err fail;
    size_t nind, lind, nvar;
    Genes chrom;
    FieldRows field;

    // The lens checks, then the uninitialised (Nind, Nvar) result.
    template <class T>
    py::array result() const {
        if (field.lensSum() != static_cast<int64_t>(lind)) fail(msg::kLength);
        field.checkBits(fail);
        return empty2<T>(py::int_(nind), py::int_(nvar));
    }
};

// Checks Parallel and the 8 rows of FieldD, then reads Chrom (genesArg)
// and copies lens.  Parallel is checked but selects nothing: no decoding
// depends on it.
DecoderCall decoderCall(py::handle Chrom, py::handle FieldD, py::handle Parallel, const Err& fail);

// An encoder call once the shapes, Phen and lens are read.
struct EncoderCall {
    Err fail;
    size_t nind, nvar;
    ReadBuf<double> phen;
    FieldRows field;

    // The lens checks, then the uninitialised (Nind, sum of lens) result.
    py::array result() const;
};

// Checks Parallel, the 8 rows of FieldD and the columns of Phen, then
// converts Phen to float64 and copies lens.
EncoderCall encoderCall(py::handle Phen, py::handle FieldD, py::handle Parallel, const Err& fail);

}  // namespace vemdar::bits
