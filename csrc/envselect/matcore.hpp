// Matrix routines of the environmental selections, over row-major float64
// buffers of `rows` x `cols` elements (64-bit offsets throughout).
//
// Common rules: loops run row by row and, within a row, column by column; a
// reduction starts from the first element of its line and a later element
// replaces the running value only when strictly smaller (strictly greater
// for maxima), so ties keep the earliest position, a NaN further down the
// line is passed over and a NaN at its start stays the result.  An output
// may be the same buffer as an input of the same shape.
#pragma once

#include <cstddef>

namespace vemdar::envsel {

// Minimum of every column (rows >= 1): out[j], j < cols.
inline void m_min_axis0(const double* a, size_t rows, size_t cols, double* out) {
    for (size_t j = 0; j < cols; ++j) out[j] = a[j];
    for (size_t i = 1; i < rows; ++i) {
        const double* row = a + i * cols;
        for (size_t j = 0; j < cols; ++j)
            if (row[j] < out[j]) out[j] = row[j];
    }
}

// Maximum of every column (rows >= 1): out[j], j < cols.
inline void m_max_axis0(const double* a, size_t rows, size_t cols, double* out) {
    for (size_t j = 0; j < cols; ++j) out[j] = a[j];
    for (size_t i = 1; i < rows; ++i) {
        const double* row = a + i * cols;
        for (size_t j = 0; j < cols; ++j)
            if (row[j] > out[j]) out[j] = row[j];
    }
}

// c(i, j) = a(i, j) - b(j).
inline void m_sub_row(const double* a, const double* b, double* c, size_t rows, size_t cols) {
    for (size_t i = 0; i < rows; ++i) {
        const double* x = a + i * cols;
        double* y = c + i * cols;
        for (size_t j = 0; j < cols; ++j) y[j] = x[j] - b[j];
    }
}

// c(i, j) = a(i, j) * b(j).
inline void m_mul_row(const double* a, const double* b, double* c, size_t rows, size_t cols) {
    for (size_t i = 0; i < rows; ++i) {
        const double* x = a + i * cols;
        double* y = c + i * cols;
        for (size_t j = 0; j < cols; ++j) y[j] = x[j] * b[j];
    }
}

// Position of the first minimum of one row of n elements (0 when n < 2).
inline size_t argminRow(const double* row, size_t n) {
    size_t best = 0;
    double least = n > 0 ? row[0] : 0.0;
    for (size_t j = 1; j < n; ++j)
        if (row[j] < least) {
            least = row[j];
            best = j;
        }
    return best;
}

// c[k] = x / a[k].
inline void m_num_1d_div(const double* a, double* c, size_t k, double x) {
    for (size_t i = 0; i < k; ++i) c[i] = x / a[i];
}

}  // namespace vemdar::envsel
