// The public cosine functions of the environmental-selection modules
// (nichepick binds cos_simularity; guidepick binds cos_spanmeter and
// cos_simularity_self_and_modify_the_eye_elements) and their routines.
//
// Unlike the operators they check nothing of their own: A and B are taken as
// NumPy gives them (float64 by `astype`, then C order), with the
// interpreter's and NumPy's own exceptions for what does not fit, and
// `Parallel` is any object whose product with 1 has an integer conversion;
// its value changes nothing.
#pragma once

#include <cstddef>

#include "common/pyargs.hpp"

namespace vemdar::envsel {

// ------------------------------------------------------------ numeric part

// The n diagonal entries of the n x n matrix c set to +0.0.
void modify_the_eye_elements(double* c, size_t n);

// ------------------------------------------------------------- Python part

// The cosine of every row of A with every row of B: (rows of A) x (rows of B).
py::object cos_simularity(py::object A, py::object B, py::object Parallel);

// (1 - the cosine of every row of A with every row of B, the norm of every
// row of A).
py::object cos_spanmeter(py::object A, py::object B, py::object Parallel);

// The cosine of every row of A with every row of A, with a zero diagonal.
py::object cos_simularity_self_and_modify_the_eye_elements(py::object A, py::object Parallel);

}  // namespace vemdar::envsel
