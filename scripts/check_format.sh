#!/usr/bin/env bash
# Checks that every C++ file of the project is laid out as .clang-format says; prints the files
# that are not and fails. Works from any folder.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${sources[@]}"; then
    echo "Some files are not formatted: run clang-format -i on them (see .clang-format)." >&2
    exit 1
fi
echo "All ${#sources[@]} C++ files follow .clang-format."
