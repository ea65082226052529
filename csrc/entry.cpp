// The entry point PyInit_<name> of every extension module, compiled into
// each one with VEMDAR_MODULE_NAME=<name> (CMakeLists.txt, vemdar_module).
// The module's own PYBIND11_MODULE is compiled with PyInit_<name> renamed
// vemdarPybind11Init_<name>: this entry point calls it in the main
// interpreter only, and in a sub-interpreter raises ImportError before
// pybind11 does anything (its initialisation would wait there, on Python
// 3.11, for a GIL that belongs to another interpreter).
#include <Python.h>

#define VEMDAR_JOIN_(a, b) a##b
#define VEMDAR_JOIN(a, b) VEMDAR_JOIN_(a, b)
#define VEMDAR_TEXT_(a) #a
#define VEMDAR_TEXT(a) VEMDAR_TEXT_(a)

namespace {

// The ImportError of an import in a sub-interpreter (the module's name).
constexpr const char* kSubinterpreters = "%s: sub-interpreters are not supported";

}  // namespace

extern "C" PyObject* VEMDAR_JOIN(vemdarPybind11Init_, VEMDAR_MODULE_NAME)();

PyMODINIT_FUNC VEMDAR_JOIN(PyInit_, VEMDAR_MODULE_NAME)() {
    if (PyInterpreterState_Get() != PyInterpreterState_Main()) {
        PyErr_Format(PyExc_ImportError, kSubinterpreters, VEMDAR_TEXT(VEMDAR_MODULE_NAME));
        return nullptr;
    }
    return VEMDAR_JOIN(vemdarPybind11Init_, VEMDAR_MODULE_NAME)();
}
