#!/usr/bin/env bash
# Proves the version floors that pyproject.toml declares: installs the oldest
# allowed NumPy and Matplotlib (each dependency and `plot` extra requirement
# "name>=X" pinned to X in a constraints file) into a fresh venv, builds
# vemdar there and runs the test suite on them.
#
#   tools/floors.sh                        the whole test suite
#   tools/floors.sh tests/test_plotting.py pytest arguments of your choice
#
# Environment: PYTHON (the interpreter the venv is made from, default
# python3; 3.11 or later, for tomllib), FLOORS_VENV (default
# build/floors-venv, made anew on every run).  The build tree
# build/floors/ is kept, so a second run rebuilds only what changed.  The
# test extra's other packages resolve to releases that accept the floors.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
venv=${FLOORS_VENV:-$root/build/floors-venv}
constraints=$root/build/floors-constraints.txt

rm -rf "$venv"
mkdir -p "$root/build"
"${PYTHON:-python3}" -m venv "$venv"
"$venv/bin/python" - "$root/pyproject.toml" >"$constraints" <<'EOF'
import re
import sys
import tomllib

with open(sys.argv[1], "rb") as f:
    project = tomllib.load(f)["project"]
floors = {}
for requirement in project["dependencies"] + project["optional-dependencies"].get("plot", []):
    match = re.fullmatch(r"\s*([A-Za-z0-9_.-]+)\s*>=\s*([0-9][0-9A-Za-z.]*)\s*", requirement)
    if match is None:
        sys.exit(f"floors.sh: no plain floor in {requirement!r}")
    floors[match[1]] = match[2]
for name, version in floors.items():
    print(f"{name}=={version}")
EOF
echo "floors.sh: testing with" $(cat "$constraints")

export PIP_CONSTRAINT=$constraints PIP_DISABLE_PIP_VERSION_CHECK=1
"$venv/bin/python" -m pip install -q scikit-build-core pybind11 numpy
"$venv/bin/python" -m pip install -q --no-build-isolation -C "build-dir=build/floors/{wheel_tag}" "$root[test]"
"$venv/bin/python" -c 'import numpy, matplotlib; print("floors.sh: numpy", numpy.__version__, "matplotlib", matplotlib.__version__)'

cd "$root"
exec "$venv/bin/python" -m pytest -q -p no:cacheprovider "$@"
