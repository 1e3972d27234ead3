#!/usr/bin/env bash
# cmake --install puts the Python package into the interpreter's site-packages: installed into a
# staging folder (DESTDIR) of its own, it lies under the site-packages folder the build named,
# and the interpreter imports it from there and plays a run.
#   install_test.sh BUILD_DIR PYTHON SITE_PACKAGES
set -euo pipefail

BUILD="$1"
PYTHON="$2"
SITE="$3"
STAGE="$(mktemp -d)"
trap 'rm -rf "$STAGE"' EXIT

DESTDIR="$STAGE" cmake --install "$BUILD" --component python >/dev/null
for file in __init__.py _arguments.py _field.py _sweep.py _tables.py; do
    test -f "$STAGE$SITE/kristall/$file"
done
ls "$STAGE$SITE"/kristall/_kristall.*.so >/dev/null

cd "$STAGE"
PYTHONPATH="$STAGE$SITE" PYTHONDONTWRITEBYTECODE=1 "$PYTHON" -c "
import kristall
assert kristall.__file__.startswith('$STAGE$SITE/kristall/'), kristall.__file__
result = kristall.Field().run()
assert (result.steps, result.crystals, result.cells, result.finished) == (377, 100, 250000, True)
"
echo "installed into $SITE and imported from there"
