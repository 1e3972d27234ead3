# Shared by run.sh and test.sh: installs the Debian packages the project needs and builds it.
# Sourced, not run.

set -euo pipefail

PROJECT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# What building and running the window needs (scripts/run.sh), from Debian 12's own packages.
# kristall-run is in every build, so its libraries are here too.
WINDOW_PACKAGES=(
    cmake               # the build system (3.25)
    ninja-build         # the generator the presets use
    g++                 # C++20 compiler
    qt6-base-dev        # Qt 6 Core, Gui, Widgets, Test and their tools (moc, uic, rcc)
    qt6-qpa-plugins     # the xcb platform plugin that shows windows under X11
    fonts-liberation2   # Liberation Sans, the window's font and the tests' openbox's
    pkg-config          # finds libspng and the X11 client libraries
    libgif-dev          # kristall-run writes its movies with giflib
    libspng-dev         # ...its pictures with libspng
    libtiff-dev         # ...and its 32-bit label images with libtiff
    libcli11-dev        # kristall-run and kristall-report read their command lines with CLI11
    zlib1g-dev          # tables stored as gzip are written and read with zlib...
    libzstd-dev         # ...and those stored as zstd with libzstd
    nlohmann-json3-dev  # kristall-run's manifests, kristall-report's reading of them and the
                        # manual's generator's declarations are JSON
    python3             # ...from which a Python script writes the manual pages and completion
)

# What the rest of the build (kristall-report, the Python module, the benchmarks), the tests and
# the packaging need beyond the window's (scripts/test.sh).
TEST_PACKAGES=(
    clang-format        # the layout check that the test command runs first
    libgtest-dev        # GoogleTest for the engine tests
    libbenchmark-dev    # Google Benchmark for bench/
    xvfb                # an X server without a screen, for the window tests
    xauth               # needed by xvfb-run
    libxcb1-dev         # the end-to-end test drives the program through the X server...
    libxcb-xtest0-dev   # ...with real mouse input (XTEST)
    openbox             # a window manager: the window tests run once more under one
    poppler-utils       # pdftotext and pdfinfo read kristall-plot's PDF figures in the tests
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
    python3-pil         # ...and as PIL reads them; the installed icons read back
    python3-scipy       # Student's t of the summary's intervals checked against SciPy's
    python3-zstandard   # pandas reads zstd tables through it
    time                # GNU time -v: the peak memory of the report and of pandas in bench/
    groff-base          # the manual pages are rendered in the tests with groff -ww...
    man-db              # ...and with man -l, as a user reads them
    python3-pip         # pip wheel and pip install of the Python package (pyproject.toml)...
    python3-setuptools  # ...built by setuptools (setup.py runs CMake)...
    python3-wheel       # ...into a wheel...
    python3-venv        # ...and installed into a venv in the tests
    python3-mypy        # stubtest holds the binding's stubs to it; mypy --strict checks the package
    dpkg-dev            # dpkg-shlibdeps: the Debian package's library dependencies (CPack)
    lintian             # checks the Debian package
)

# Everything the build, the programs, the tests and the packaging need.
REQUIRED_PACKAGES=("${WINDOW_PACKAGES[@]}" "${TEST_PACKAGES[@]}")

# Installs those of the packages named (default: REQUIRED_PACKAGES) that are missing.
install_missing_packages() {
    local wanted=("$@")
    if [ ${#wanted[@]} -eq 0 ]; then
        wanted=("${REQUIRED_PACKAGES[@]}")
    fi
    local missing=()
    local package
    for package in "${wanted[@]}"; do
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

# Configures and builds one of the presets in CMakePresets.json (release, asan, window, ...): the
# targets its build preset names, or all.
build_preset() {
    local preset="$1"
    cmake -S "$PROJECT_ROOT" --preset "$preset"
    cmake --build --preset "$preset"
}
