/*
 * Binds operator modules as attributes of a dispatcher module. At each call it resolves the
 * operator name against a fixed list and reads the attribute fresh.
 */
#include "common/dispatch.hpp"

#include <string>

namespace vemdar::dispatch {

void importOperators(py::module_& m, std::initializer_list<const char*> names) {
    m.attr("sys") = py::module_::import("sys");
    for (const char* name : names) m.attr(name) = importFrom((std::string("vemdar.core.") + name).c_str(), name);
}

py::object namedOperator(const char* module, py::handle name, std::initializer_list<const char*> operators) {
    py::object mod = loadedModule(module);
    if (!PyUnicode_Check(name.ptr())) {
        // getattr's own TypeError for a name that is not a string.
        Py_XDECREF(PyObject_GetAttr(mod.ptr(), name.ptr()));
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "attribute name must be string");
        throw py::error_already_set();
    }
    // Only an exact ASCII match succeeds; the attribute is read now, so a replaced one is used.
    for (const char* op : operators)
        if (PyUnicode_CompareWithASCIIString(name.ptr(), op) == 0) return mod.attr(op);
    PyErr_Format(PyExc_AttributeError, "module '%s' has no attribute '%U'", module, name.ptr());
    throw py::error_already_set();
}

}  // namespace vemdar::dispatch
