#!/usr/bin/env bash
# cmake --install puts everything under the prefix it is given, with or without DESTDIR: the
# programs, the Python package in the folder where the interpreter's packages go under that
# prefix, the desktop entry, the icons, the job script, the notebook, the README and the licence
# (installed_files.txt). --strip strips every ELF file. Installed under the prefix, kristall-plot
# finds the package installed with it, and the interpreter imports it through PYTHONPATH.
#   prefix_install_test.sh BUILD_DIR PYTHON VERSION
set -euo pipefail

BUILD="$(cd "$1" && pwd)"
PYTHON="$2"
VERSION="$3"
source "$(dirname "${BASH_SOURCE[0]}")/installed_files.sh"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export PYTHONDONTWRITEBYTECODE=1 MPLCONFIGDIR="$WORK/matplotlib"

python_version="$("$PYTHON" -c 'import sys; print("%d.%d" % sys.version_info[:2])')"
# Debian's python3 reads its own packages from /usr/lib/python3/dist-packages and those of
# /usr/local from /usr/local/lib/python3.X/dist-packages; any other prefix gets the standard
# layout. Another interpreter knows no such folders.
if "$PYTHON" -c 'import sys, sysconfig; sys.exit("deb_system" not in sysconfig.get_scheme_names())'
then
    usr_site=lib/python3/dist-packages
    usr_local_site="lib/python$python_version/dist-packages"
else
    usr_site="lib/python$python_version/site-packages"
    usr_local_site="$usr_site"
fi
other_site="lib/python$python_version/site-packages"

# Each case: the prefix, DESTDIR or none, the folder the package goes to under the prefix, and
# whether installed with --strip.
cases=(
    "$WORK/prefix|-|$other_site|strip"
    "/usr|$WORK/staged-usr|$usr_site|-"
    "/usr/local|$WORK/staged-usr-local|$usr_local_site|-"
)
for case in "${cases[@]}"; do
    IFS='|' read -r prefix destdir site strip <<<"$case"
    options=(--prefix "$prefix")
    [ "$strip" = strip ] && options+=(--strip)
    root="$prefix"
    if [ "$destdir" = - ]; then
        cmake --install "$BUILD" "${options[@]}" >/dev/null
    else
        DESTDIR="$destdir" cmake --install "$BUILD" "${options[@]}" >/dev/null
        root="$destdir$prefix"
    fi
    echo "prefix $prefix (DESTDIR $destdir): package in $site"
    check_installed_files "$root" "$site"
    [ "$strip" = strip ] && check_stripped "$root"
done

# The installation in its own prefix at work.
prefix="$WORK/prefix"
site="$prefix/$other_site"
PYTHONPATH="$site" "$PYTHON" -c "
import kristall
assert kristall.__file__ == '$site/kristall/__init__.py', kristall.__file__
assert kristall.__version__ == '$VERSION', kristall.__version__
"
# kristall-plot finds the package installed beside it by itself, and through PYTHONPATH.
check_programs_play "$prefix/bin" "$WORK/tables" "" "$site"
echo "installed into prefixes, each under its own"
