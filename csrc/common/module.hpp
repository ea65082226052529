// Module definition helpers: every public function is defined through
// `defFunction`, so its __doc__ is exactly its help text and
// inspect.signature reads the parameters it was bound with.
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "common/pyargs.hpp"

namespace vemdar {

namespace detail {

inline void appendParameter(std::string& s, const py::arg& a) { s += a.name; }

inline void appendParameter(std::string& s, const py::arg_v& a) {
    s += a.name;
    s += '=';
    s += py::repr(a.value).cast<std::string>();
}

}  // namespace detail

// The first docstring line from which CPython takes a builtin's
// __text_signature__ ("name(a, b=2)\n--\n\n"); CPython strips it from
// __doc__, which stays the help text alone.  The parameters are rendered
// from the very py::arg list that binds them, so the two cannot drift.
template <class... Args>
std::string signatureLine(const char* name, const Args&... args) {
    std::string s(name);
    s += '(';
    bool first = true;
    [[maybe_unused]] auto add = [&](const auto& a) {  // unused for a function without parameters
        if (!first) s += ", ";
        first = false;
        detail::appendParameter(s, a);
    };
    (add(args), ...);
    s += ")\n--\n\n";
    return s;
}

// Defines `name` on `m`: __doc__ is exactly `help`, inspect.signature gives
// the bound parameters with their defaults.
template <class F, class... Args>
void defFunction(py::module_& m, const char* name, F&& f, const std::string& help, const Args&... args) {
    py::options opts;
    opts.disable_function_signatures();
    const std::string doc = signatureLine(name, args...) + help;
    m.def(name, std::forward<F>(f), doc.c_str(), args...);  // pybind11 keeps its own copy of doc
}

// An operator module: binds NumPy as the module's `np`, then the function.
template <class F, class... Args>
void defOperator(py::module_& m, const char* name, F&& f, const std::string& help, const Args&... args) {
    m.attr("np") = numpy();
    defFunction(m, name, std::forward<F>(f), help, args...);
}

}  // namespace vemdar
