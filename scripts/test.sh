#!/usr/bin/env bash
# Installs what is missing, builds the optimised and the sanitizer configuration (warnings are
# errors in both) and runs every test of both, the window tests in an X server of their own.
# Works from any folder: /path/to/kristall/scripts/test.sh

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages
cd "$PROJECT_ROOT"
build_preset release
build_preset asan

# One Xvfb for both runs, on a free display, large enough for the window at (813, 144).
xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24 -nolisten tcp" \
    bash -c 'ctest --preset release -j "$(nproc)" && ctest --preset asan -j "$(nproc)"'
