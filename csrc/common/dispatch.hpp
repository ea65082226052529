// Name dispatch: a dispatcher binds the operators it serves as attributes of
// its own module at import, and finds them by name at each call.
#pragma once

#include <initializer_list>

#include "common/pyargs.hpp"

namespace vemdar::dispatch {

// Binds the interpreter's `sys` as the attribute `sys` of `m`, then each
// operator `name`, imported from the module vemdar.core.<name>, as the
// attribute `name`, in the order given.
void importOperators(py::module_& m, std::initializer_list<const char*> names);

// The attribute `name` of the loaded module `module`, as it stands now (a
// replaced attribute is honoured).  Only the names in `operators` resolve:
// any other string raises the interpreter's AttributeError for a missing
// module attribute, so that a dispatcher never calls its module's other
// attributes (NumPy, sys, itself); a name that is not a string raises the
// interpreter's TypeError.
py::object namedOperator(const char* module, py::handle name, std::initializer_list<const char*> operators);

}  // namespace vemdar::dispatch
