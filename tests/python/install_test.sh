#!/usr/bin/env bash
# cmake --install puts the Python package into the interpreter's site-packages: installed into a
# staging folder (DESTDIR) of its own, it lies under the site-packages folder the build named,
# and the interpreter imports it from there and plays a run; kristall-plot, installed with it,
# draws a figure through it.
#   install_test.sh BUILD_DIR PYTHON SITE_PACKAGES
set -euo pipefail

BUILD="$(cd "$1" && pwd)"
PYTHON="$2"
SITE="$3"
STAGE="$(mktemp -d)"
trap 'rm -rf "$STAGE"' EXIT

DESTDIR="$STAGE" cmake --install "$BUILD" --component python >/dev/null
for file in __init__.py _arguments.py _caption.py _field.py _figure.py _figure_content.py \
    _figure_layout.py _figure_panels.py _figure_style.py _figure_words.py _plot.py \
    _setting_choice.py _study.py _sweep.py _tables.py; do
    test -f "$STAGE$SITE/kristall/$file"
done
PLOT="$(find "$STAGE" -path "*/bin/kristall-plot" -type f)"
test -x "$PLOT"
ls "$STAGE$SITE"/kristall/_kristall.*.so >/dev/null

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
