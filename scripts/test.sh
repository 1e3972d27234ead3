#!/usr/bin/env bash
# Installs what is missing, checks the layout of the C++ files, builds the optimised and the sanitizer configuration (warnings are
# errors in both) and runs every test of both, the window tests in an X server of their own:
# first on the bare server, then once more under the window manager openbox, which moves,
# decorates, focuses, maximises and minimises windows as a desktop does.
# Works from any folder: /path/to/kristall/scripts/test.sh

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages "${REQUIRED_PACKAGES[@]}"
cd "$PROJECT_ROOT"
"$PROJECT_ROOT/scripts/check_format.sh"
build_preset release
build_preset asan

# Runs in the X server: every test of both presets, then the window tests under openbox. Openbox
# runs its --startup command once it manages the screen; the tests wait for that.
run_in_x_server() {
    set -euo pipefail
    ctest --preset release -j "$(nproc)"
    ctest --preset asan -j "$(nproc)"

    ready="$(mktemp -d)"
    openbox --sm-disable --startup "touch $ready/managing" &
    openbox_pid=$!
    trap 'kill "$openbox_pid" 2>/dev/null; wait "$openbox_pid" 2>/dev/null; rm -rf "$ready"' EXIT
    local tries=0
    until [ -e "$ready/managing" ]; do
        if ! kill -0 "$openbox_pid" 2>/dev/null || [ $((tries += 1)) -gt 300 ]; then
            echo "openbox did not start" >&2
            return 1
        fi
        sleep 0.1
    done
    echo "Window tests once more, under openbox:"
    ctest --preset release -L window
}

# One Xvfb for all runs, on a free display, large enough for the window at (813, 144).
xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24 -nolisten tcp" \
    bash -c "$(declare -f run_in_x_server); run_in_x_server"
