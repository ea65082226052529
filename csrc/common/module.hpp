// Module definition helpers: every public function is defined through
// `defFunction`, so its __doc__ is exactly its help text.
#pragma once

#include <utility>

#include "common/pyargs.hpp"

namespace vemdar {

// Defines `name` on `m` with `help` as its whole __doc__ (no generated
// signature line).
template <class F, class... Extra>
void defFunction(py::module_& m, const char* name, F&& f, const char* help, const Extra&... extra) {
    py::options opts;
    opts.disable_function_signatures();
    m.def(name, std::forward<F>(f), help, extra...);
}

// An operator module: binds NumPy as the module's `np`, then the function.
template <class F, class... Extra>
void defOperator(py::module_& m, const char* name, F&& f, const char* help, const Extra&... extra) {
    m.attr("np") = numpy();
    defFunction(m, name, std::forward<F>(f), help, extra...);
}

}  // namespace vemdar
