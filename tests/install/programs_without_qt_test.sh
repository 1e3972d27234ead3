#!/usr/bin/env bash
# kristall-run and kristall-report configure where neither Qt nor pybind11 nor Python is found,
# as on a bare compute node: with the window, the module, the tests and the benchmarks left out,
# CMake never looks for them (each is refused to it here); with the window in, it does. Included
# by another project, kristall builds neither its tests nor its benchmarks unless asked, and
# leaves CPack to that project.
#   programs_without_qt_test.sh SOURCE_DIR
set -euo pipefail

SOURCE="$(cd "$1" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

missing=(-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_DISABLE_FIND_PACKAGE_pybind11=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_Python=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
pieces=(-DKRISTALL_BUILD_WINDOW=OFF -DKRISTALL_BUILD_PYTHON=OFF -DKRISTALL_BUILD_TESTS=OFF
    -DKRISTALL_BUILD_BENCHMARKS=OFF)

cmake -S "$SOURCE" -B "$WORK/programs" -G Ninja "${missing[@]}" "${pieces[@]}" >"$WORK/log" 2>&1 || {
    cat "$WORK/log" >&2
    echo "kristall-run and kristall-report do not configure without Qt and pybind11" >&2
    exit 1
}
targets="$(cmake --build "$WORK/programs" --target help)"
for target in kristall-run kristall-report; do
    grep -q "^$target:" <<<"$targets"
done
for target in kristall kristall_python; do
    if grep -q "^$target:" <<<"$targets"; then
        echo "$target is built though left out" >&2
        exit 1
    fi
done
# The refusal is real: the window asks for Qt.
if cmake -S "$SOURCE" -B "$WORK/window" -G Ninja "${missing[@]}" "${pieces[@]}" \
    -DKRISTALL_BUILD_WINDOW=ON >"$WORK/log" 2>&1 || ! grep -q Qt6 "$WORK/log"; then
    cat "$WORK/log" >&2
    echo "the window configured without Qt, or failed for another reason" >&2
    exit 1
fi

mkdir "$WORK/outer"
cat >"$WORK/outer/CMakeLists.txt" <<OUTER
cmake_minimum_required(VERSION 3.25)
project(outer LANGUAGES CXX)
add_subdirectory("$SOURCE" kristall)
OUTER
cmake -S "$WORK/outer" -B "$WORK/outer/build" -G Ninja "${missing[@]}" \
    -DKRISTALL_BUILD_WINDOW=OFF -DKRISTALL_BUILD_PYTHON=OFF >"$WORK/log" 2>&1 || {
    cat "$WORK/log" >&2
    echo "kristall included by another project does not configure without the tests' libraries" >&2
    exit 1
}
targets="$(cmake --build "$WORK/outer/build" --target help)"
grep -q "^kristall-run:" <<<"$targets"
for target in engine_tests kristall_bench; do
    if grep -q "^$target:" <<<"$targets"; then
        echo "$target is built for the including project" >&2
        exit 1
    fi
done
test ! -e "$WORK/outer/build/CPackConfig.cmake"
echo "kristall-run and kristall-report configure without Qt, pybind11 and Python, also included"
