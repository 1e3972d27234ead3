#!/usr/bin/env bash
# cmake --install --component python installs the Python package and kristall-plot alone, under
# the install prefix: staged (DESTDIR) with the prefix /usr, the package lies in the folder where
# the interpreter's packages go under /usr (Debian's python3: /usr/lib/python3/dist-packages),
# nothing else but kristall-plot is installed, the interpreter imports the package from there and
# plays a run, and kristall-plot, installed with it, draws a figure through it.
#   install_test.sh BUILD_DIR PYTHON
set -euo pipefail

BUILD="$(cd "$1" && pwd)"
PYTHON="$2"
STAGE="$(mktemp -d)"
trap 'rm -rf "$STAGE"' EXIT

if "$PYTHON" -c 'import sys, sysconfig; sys.exit("deb_system" not in sysconfig.get_scheme_names())'
then
    SITE=/usr/lib/python3/dist-packages
else
    SITE="/usr/lib/python$("$PYTHON" -c 'import sys; print("%d.%d" % sys.version_info[:2])')/site-packages"
fi

DESTDIR="$STAGE" cmake --install "$BUILD" --prefix /usr --component python >/dev/null
for file in __init__.py _arguments.py _caption.py _field.py _figure.py _figure_content.py \
    _figure_layout.py _figure_panels.py _figure_style.py _figure_words.py _plot.py \
    _setting_choice.py _study.py _sweep.py _tables.py _version.py _kristall.pyi py.typed; do
    test -f "$STAGE$SITE/kristall/$file"
done
ls "$STAGE$SITE"/kristall/_kristall.*.so >/dev/null
PLOT="$STAGE/usr/bin/kristall-plot"
test -x "$PLOT"
# The component holds the package and its command, nothing of the other pieces.
others="$(cd "$STAGE" && find . -type f ! -path "./${SITE#/}/kristall/*" ! -path ./usr/bin/kristall-plot)"
if [ -n "$others" ]; then
    echo "installed beside the package: $others" >&2
    exit 1
fi

cd "$STAGE"
PYTHONPATH="$STAGE$SITE" PYTHONDONTWRITEBYTECODE=1 "$PYTHON" -c "
import kristall
assert kristall.__file__.startswith('$STAGE$SITE/kristall/'), kristall.__file__
result = kristall.Field().run()
assert (result.steps, result.crystals, result.cells, result.finished) == (377, 100, 250000, True)
"
# The command runs from where it was installed, with the package installed beside it.
tables="$STAGE/tables"
mkdir "$tables"
"$BUILD/bin/kristall-run" --seed 1..5 --runs-csv "$tables/runs.csv" --steps-csv "$tables/steps.csv" \
    >/dev/null
PYTHONPATH="$STAGE$SITE" PYTHONDONTWRITEBYTECODE=1 MPLCONFIGDIR="$STAGE/matplotlib" \
    "$PLOT" "$tables/runs.csv" "$tables/steps.csv" -o "$tables/figure.svg"
grep -q "kristall-plot" "$tables/figure.svg"
test -s "$tables/figure.svg.caption.txt"
echo "installed into $SITE and imported from there"
