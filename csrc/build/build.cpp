// The version marker: one function that takes nothing and does nothing.
// It must load nothing either, NumPy included.
#include "common/module.hpp"

namespace {

constexpr const char* kHelp =
    "\n    This file is set up as a key to control the version of the core.\n    ";

}  // namespace

PYBIND11_MODULE(build, m) {
    vemdar::defFunction(m, "build", [] {}, kHelp);
}
