#!/usr/bin/env bash
# Installs what the window needs and is missing, builds the window alone (the preset window:
# no tests, no benchmarks, no Python module) and starts it.
# Works from any folder: /path/to/kristall/scripts/run.sh

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages "${WINDOW_PACKAGES[@]}"
cd "$PROJECT_ROOT"
build_preset window
exec "$PROJECT_ROOT/build/window/bin/kristall" "$@"
