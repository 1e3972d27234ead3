#!/usr/bin/env bash
# cpack -G DEB makes a Debian package of the build that lintian finds no error in: unpacked, it
# holds the installation under /usr (installed_files.txt, the Python package in
# /usr/lib/python3/dist-packages) with Debian's copyright file and changelog, every ELF file
# stripped; its dependencies name the libraries the binaries link and the Python packages; and
# each program runs from the unpacked tree: kristall-run plays a short sweep, kristall-report
# summarises its tables, kristall-plot draws them, and all four name their version.
#   debian_package_test.sh BUILD_DIR VERSION
set -euo pipefail

BUILD="$(cd "$1" && pwd)"
VERSION="$2"
source "$(dirname "${BASH_SOURCE[0]}")/installed_files.sh"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export PYTHONDONTWRITEBYTECODE=1 MPLCONFIGDIR="$WORK/matplotlib" QT_QPA_PLATFORM=offscreen

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/package" >/dev/null
mapfile -t packages < <(find "$WORK/package" -maxdepth 1 -name 'kristall_*.deb')
if [ "${#packages[@]}" -ne 1 ]; then
    echo "cpack made ${#packages[@]} packages, not one" >&2
    exit 1
fi
package="${packages[0]}"

root="$WORK/root"
dpkg-deb -x "$package" "$root"
site=lib/python3/dist-packages
check_installed_files "$root/usr" "$site" share/doc/kristall/copyright \
    share/doc/kristall/changelog.Debian.gz
check_stripped "$root"

depends="$(dpkg-deb -f "$package" Depends)"
for dependency in python3 python3-numpy python3-pandas python3-matplotlib libc6 libzstd1; do
    if ! grep -qE "(^|, )$dependency( |,|$)" <<<"$depends"; then
        echo "Depends lacks $dependency: $depends" >&2
        exit 1
    fi
done
test "$(dpkg-deb -f "$package" Version)" = "$VERSION-1"
test "$(dpkg-deb -f "$package" Section)" = science

bin="$root/usr/bin"
# The window last: a window that knew no --version would open instead of answering.
for program in kristall-run kristall-report kristall-plot kristall; do
    PYTHONPATH="$root/usr/$site" check_version "$bin/$program" "$program" "$VERSION"
done
check_programs_play "$bin" "$WORK/tables" "$root/usr/$site"

# Errors fail the test; warnings are shown.
lintian --fail-on error "$package"
echo "$(basename "$package"): installs, runs, and lintian finds no error"
