"""The wheel of the Python package kristall: the pure-Python files from python/kristall, and the
binding _kristall with the generated _version.py from a CMake build of the module alone (no
window, no tests, no benchmarks) in a folder of setuptools' build folder. pyproject.toml holds
the package's description; the version is project()'s in CMakeLists.txt, the one the C++
programs and kristall.__version__ carry.

    pip install --no-build-isolation .      (or: pip wheel --no-build-isolation .)
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent
# The binding's target, and the package folder it builds (python/CMakeLists.txt).
MODULE_TARGET = "kristall_python"
PACKAGE_BUILD_DIR = Path("python", "kristall")
# What the CMake build makes that the sources do not hold.
GENERATED_FILES = ("_version.py",)
MODULE_OPTIONS = {
    "CMAKE_BUILD_TYPE": "Release",
    "KRISTALL_BUILD_PYTHON": "ON",
    "KRISTALL_BUILD_WINDOW": "OFF",
    "KRISTALL_BUILD_REPORT": "OFF",
    "KRISTALL_BUILD_TESTS": "OFF",
    "KRISTALL_BUILD_BENCHMARKS": "OFF",
}


def project_version():
    """The VERSION of project() in CMakeLists.txt."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"\bproject\s*\(\s*kristall\b[^)]*?\bVERSION\s+([0-9][0-9.]*)", text)
    if match is None:
        sys.exit("CMakeLists.txt: no VERSION in project(kristall ...)")
    return match.group(1)


class CMakeExtension(Extension):
    """An extension that CMake builds; setuptools compiles nothing of it."""

    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    """Configures and builds the module's target with CMake, for the interpreter running this,
    then copies the binding and the generated files into the package being built."""

    def build_extension(self, ext):
        build_dir = Path(self.build_temp).resolve() / "cmake"
        configure = ["cmake", "-S", str(ROOT), "-B", str(build_dir),
                     f"-DKRISTALL_PYTHON={sys.executable}"]
        configure += [f"-D{name}={value}" for name, value in MODULE_OPTIONS.items()]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", MODULE_TARGET,
                        "-j", str(os.cpu_count() or 1)], check=True)

        package = build_dir / PACKAGE_BUILD_DIR
        bindings = sorted(package.glob(ext.name.rsplit(".", 1)[1] + ".*.so"))
        if len(bindings) != 1:
            sys.exit(f"{package}: the build made {len(bindings)} bindings, not one")
        binding = bindings[0]
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(binding, target)
        for name in GENERATED_FILES:
            shutil.copyfile(package / name, target.parent / name)


setup(
    version=project_version(),
    packages=["kristall"],
    package_dir={"": "python"},
    package_data={"kristall": ["py.typed", "*.pyi"]},
    ext_modules=[CMakeExtension("kristall._kristall")],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
