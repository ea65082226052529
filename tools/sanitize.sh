#!/usr/bin/env bash
# Builds vemdar with AddressSanitizer + UndefinedBehaviorSanitizer into a
# venv of its own and runs the tests under it.  Any report ends the run
# with a failure: undefined behaviour aborts at its first report, and so
# does every memory error ASan finds.
#
#   tools/sanitize.sh                       the whole test suite
#   tools/sanitize.sh tests/test_field.py   pytest arguments of your choice
#   tools/sanitize.sh --fuzz 10000          the long fuzz run: 10000 calls
#                                           per public function (see
#                                           tests/fuzz_calls.py)
#   tools/sanitize.sh --fuzz 10000 -j 4 -- rangesow tour
#                                           four workers, two modules
#
# Environment: PYTHON (the interpreter the venv is made from, default
# python3), SANITIZE_VENV (default build/sanitize-venv), CXX (the compiler
# whose runtimes are preloaded; the build uses the same one).
#
# Tests that lower RLIMIT_AS skip themselves under the sanitizer (ASan
# reserves terabytes of shadow address space); nothing else is skipped.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
venv=${SANITIZE_VENV:-$root/build/sanitize-venv}
cxx=${CXX:-c++}

if [ ! -x "$venv/bin/python" ]; then
    "${PYTHON:-python3}" -m venv --system-site-packages "$venv"
fi
# Its own build directory, so the normal build stays incremental too.
CXX=$cxx "$venv/bin/python" -m pip install -q --no-build-isolation \
    -C cmake.define.VEMDAR_SANITIZE=ON -C install.strip=false -C "build-dir=build/sanitize/{wheel_tag}" "$root[plot]"

# The interpreter is not instrumented: the ASan runtime must come first in
# the process, and libstdc++ with it so that exceptions thrown across the
# modules pass through ASan's interceptors.
libasan=$("$cxx" -print-file-name=libasan.so)
libstdcxx=$("$cxx" -print-file-name=libstdc++.so)
for lib in "$libasan" "$libstdcxx"; do
    [ -e "$lib" ] || { echo "sanitize.sh: $lib not found" >&2; exit 2; }
done
export LD_PRELOAD="$libasan $libstdcxx"
# detect_leaks: the interpreter keeps its own objects at exit;
# allocator_may_return_null: a huge request is MemoryError, as without ASan;
# detect_odr_violation: every module links its own copy of the common code.
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:detect_odr_violation=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The C generator probe of tests/test_crand.py is built with these too.
export VEMDAR_PROBE_FLAGS="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer -g"

cd "$root"
if [ "${1:-}" = "--fuzz" ]; then
    shift
    exec "$venv/bin/python" tests/fuzz_calls.py --calls "$@"
fi
exec "$venv/bin/python" -m pytest -q -p no:cacheprovider "$@"
