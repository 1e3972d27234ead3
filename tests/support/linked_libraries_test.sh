#!/usr/bin/env bash
# kristall-run and kristall-report are batch tools for machines without a display: they must link
# no library of Qt, of the X window system, of OpenGL, of fontconfig or of ICU.
# Usage: linked_libraries_test.sh PATH/TO/PROGRAM
set -euo pipefail

program="$1"
name="$(basename "$program")"
libraries="$(ldd "$program")"
forbidden='libQt|libX|libxcb|libGL|libEGL|libOpenGL|libfontconfig|libfreetype|libicu|libdbus'
if grep -E "$forbidden" <<<"$libraries"; then
    echo "$name links the libraries above, which a compute node need not have" >&2
    exit 1
fi
echo "$name links only: $(awk '{print $1}' <<<"$libraries" | tr '\n' ' ')"
