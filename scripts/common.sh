# Shared by run.sh and test.sh: installs the Debian packages the project needs and builds it.
# Sourced, not run.

set -euo pipefail

PROJECT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Everything the build, the program and the tests need, from Debian 12's own packages.
REQUIRED_PACKAGES=(
    cmake               # the build system (3.25)
    clang-format        # the layout check that the test command runs first
    ninja-build         # the generator the presets use
    g++                 # C++20 compiler
    qt6-base-dev        # Qt 6 Core, Gui, Widgets, Test and their tools (moc, uic, rcc)
    qt6-qpa-plugins     # the xcb platform plugin that shows windows under X11
    fonts-liberation2   # Liberation Sans, the window's font and the tests' openbox's
    libgtest-dev        # GoogleTest for the engine tests
    libbenchmark-dev    # Google Benchmark for bench/
    xvfb                # an X server without a screen, for the window tests
    xauth               # needed by xvfb-run
    pkg-config          # finds the X11 client libraries below
    libxcb1-dev         # the end-to-end test drives the program through the X server...
    libxcb-xtest0-dev   # ...with real mouse input (XTEST)
    openbox             # a window manager: the window tests run once more under one
    poppler-utils       # pdftotext and pdfinfo read kristall-plot's PDF figures in the tests
    libgif-dev          # kristall-run writes its movies with giflib
    libspng-dev         # ...its pictures with libspng
    libtiff-dev         # ...and its 32-bit label images with libtiff
    libcli11-dev        # kristall-run and kristall-report read their command lines with CLI11
    zlib1g-dev          # tables stored as gzip are written and read with zlib...
    libzstd-dev         # ...and those stored as zstd with libzstd
    gzip                # the tests make compressed tables with the gzip tool...
    zstd                # ...and the zstd tool, and read the program's own back with them
    parallel            # GNU parallel, for the test that splits a sweep into jobs
    imagemagick         # an independent decoder for the tests of the movies
    hyperfine           # times kristall-run's command lines side by side in bench/
    slurmctld           # a one-node Slurm cluster that the cluster test brings up itself:...
    slurmd              # ...its controller, its node daemon,...
    slurm-client        # ...sbatch, squeue and scontrol,...
    munge               # ...and the authentication its daemons and commands share
    python3-pandas      # the report's summary is checked against pandas; bench/ compares with it;
                        # the Python module's tables are DataFrames
    pybind11-dev        # the Python module binds the engine and the study with pybind11...
    python3-dev         # ...against Debian's python3 headers
    python3-matplotlib  # kristall-plot and the notebook docs/study.ipynb draw with matplotlib...
    jupyter-nbconvert   # ...and the tests execute it headless with nbconvert,...
    python3-nbclient    # ...which runs its cells through nbclient...
    python3-ipykernel   # ...in an IPython kernel of Debian's python3
    python3-numpy       # the label images are checked with NumPy; the Python module's arrays
    python3-pytest      # the Python tests
    python3-skimage     # label images read as scikit-image reads them; the notebook's regionprops
    python3-tifffile    # 32-bit TIFF label images read as scikit-image and tifffile read them
    python3-pil         # ...and as PIL reads them
    python3-scipy       # Student's t of the summary's intervals checked against SciPy's
    python3-zstandard   # pandas reads zstd tables through it
    time                # GNU time -v: the peak memory of the report and of pandas in bench/
    libssl-dev          # SHA-256 of the outputs in kristall-run's manifests, checked by kristall-report
    nlohmann-json3-dev  # kristall-run writes its manifests and kristall-report reads them as JSON
)

install_missing_packages() {
    local missing=()
    local package
    for package in "${REQUIRED_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return
    fi
    echo "Installing missing Debian packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    # Services that a package installs (munge, slurmd, slurmctld) stay stopped: the tests start
    # their own daemons, and one started by the install would hold their ports. A policy-rc.d
    # that refuses every start does that while the install runs; one already there is kept.
    local policy=/usr/sbin/policy-rc.d
    local own_policy=false
    if [ ! -e "$policy" ]; then
        printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$policy" >/dev/null
        "${sudo[@]}" chmod 755 "$policy"
        own_policy=true
    fi
    local status=0
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${missing[@]}" || status=$?
    if [ "$own_policy" = true ]; then
        "${sudo[@]}" rm -f "$policy"
    fi
    return "$status"
}

# Configures and builds one of the presets in CMakePresets.json (release or asan).
build_preset() {
    local preset="$1"
    cmake -S "$PROJECT_ROOT" --preset "$preset"
    cmake --build --preset "$preset"
}
