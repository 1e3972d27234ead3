#!/usr/bin/env bash
# The package kristall as pip builds and installs it, offline and without build isolation, with
# Debian's pip, setuptools and wheel: pip wheel makes a wheel of a copy of the sources (setup.py
# builds the module alone with CMake), pip installs it into a fresh venv that sees Debian's NumPy,
# pandas and matplotlib, and the venv imports the package, names one version in
# kristall.__version__ and its metadata, plays a field, and runs its kristall-plot; then
# pip install . from the same sources does the same.
#   python_wheel_test.sh SOURCE_DIR PYTHON VERSION [COMPILER_LAUNCHER]
set -euo pipefail

SOURCE="$(cd "$1" && pwd)"
PYTHON="$2"
VERSION="$3"
LAUNCHER="${4:-}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export PYTHONDONTWRITEBYTECODE=1 MPLCONFIGDIR="$WORK/matplotlib" PIP_NO_INDEX=1 \
    PIP_DISABLE_PIP_VERSION_CHECK=1 PIP_NO_CACHE_DIR=1
# The build of the sources keeps its own folders to itself: they are copied, without any build.
tar -C "$SOURCE" --exclude=./build --exclude=./.git --exclude=./.cache --exclude='*.egg-info' \
    -cf - . | (mkdir "$WORK/source" && tar -C "$WORK/source" -xf -)
# A compiler launcher (ccache) of the build speeds up the module's build here too; paths under
# the copy count as the same on every run.
if [ -n "$LAUNCHER" ]; then
    export CMAKE_CXX_COMPILER_LAUNCHER="$LAUNCHER" CCACHE_BASEDIR="$WORK"
fi

"$PYTHON" -m pip wheel --no-build-isolation --no-deps -w "$WORK/wheels" "$WORK/source" >/dev/null
wheel="$(find "$WORK/wheels" -name "kristall-$VERSION-*.whl")"
test -f "$wheel"
"$PYTHON" - "$wheel" <<'CHECK'
import sys
import zipfile

names = set(zipfile.ZipFile(sys.argv[1]).namelist())
for name in ("kristall/__init__.py", "kristall/_version.py", "kristall/py.typed",
             "kristall/_kristall.pyi", "kristall/_plot.py"):
    assert name in names, f"the wheel lacks {name}"
assert any(n.startswith("kristall/_kristall.") and n.endswith(".so") for n in names), names
CHECK

venv="$WORK/venv"
"$PYTHON" -m venv --system-site-packages "$venv"
# What the venv's own package gives, from outside the sources.
check_venv() {
    (cd "$WORK" && "$venv/bin/python" - "$venv" "$VERSION" <<'CHECK'
import importlib.metadata
import sys

import kristall

venv, version = sys.argv[1:]
assert kristall.__file__.startswith(venv + "/"), kristall.__file__
assert kristall.__version__ == importlib.metadata.version("kristall") == version, (
    kristall.__version__, importlib.metadata.version("kristall"), version)
result = kristall.Field().run()
assert result == kristall.RunResult(steps=377, crystals=100, cells=250000, finished=True), result
CHECK
    )
    "$venv/bin/kristall-plot" --help | grep -q "kristall-run"
}
"$venv/bin/python" -m pip install --no-build-isolation "$wheel" >/dev/null
check_venv
"$venv/bin/python" -m pip install --no-build-isolation --force-reinstall --no-deps \
    "$WORK/source" >/dev/null
check_venv
echo "$(basename "$wheel"): built, installed into a venv and imported there; pip install . too"
