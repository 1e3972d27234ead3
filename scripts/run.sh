#!/usr/bin/env bash
# Installs what is missing, builds the program and starts its window.
# Works from any folder: /path/to/kristall/scripts/run.sh

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages
cd "$PROJECT_ROOT"
build_preset release
exec "$PROJECT_ROOT/build/release/bin/kristall" "$@"
