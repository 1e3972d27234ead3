#!/usr/bin/env bash
# kristall-run is a batch tool for machines without a display: it must link no library of Qt,
# of the X window system, of OpenGL, of fontconfig or of ICU.
# Usage: linked_libraries_test.sh PATH/TO/kristall-run
set -euo pipefail

program="$1"
libraries="$(ldd "$program")"
forbidden='libQt|libX|libxcb|libGL|libEGL|libOpenGL|libfontconfig|libfreetype|libicu|libdbus'
if grep -E "$forbidden" <<<"$libraries"; then
    echo "kristall-run links the libraries above, which a compute node need not have" >&2
    exit 1
fi
echo "kristall-run links only: $(awk '{print $1}' <<<"$libraries" | tr '\n' ' ')"
