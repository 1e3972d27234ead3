"""The package's types as a type checker sees them: mypy --strict over the package itself and over
a notebook's use of it (typed_notebook.py) finds nothing, the types it infers for the public
names are the package's, not Any, and calls of the wrong kinds are refused. ctest puts the
package of the build on PYTHONPATH."""

import os
import pathlib
import subprocess
import sys

import pytest

HERE = pathlib.Path(__file__).parent
CONFIG = HERE / "mypy.ini"


def _mypy(folder, *arguments, sources=False):
    """mypy's report on arguments (files or -p PACKAGE), with this folder's configuration and a
    cache in folder. The package of the build, on PYTHONPATH, is found as installed, or with
    sources, as sources whose every module is checked, not only read."""
    environment = dict(os.environ)
    if sources:
        environment["MYPYPATH"] = environment["PYTHONPATH"]
    return subprocess.run(
        [sys.executable, "-m", "mypy", "--config-file", str(CONFIG),
         "--cache-dir", str(folder / "mypy-cache"), *arguments],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, cwd=folder, env=environment)


def _mypy_on_lines(tmp_path_factory, name, lines):
    """mypy's report on a script name.py that imports kristall, then holds lines, one a line
    from its line 2 on."""
    folder = tmp_path_factory.mktemp(name)
    script = folder / f"{name}.py"
    script.write_text("import kristall\n" + "".join(f"{line}\n" for line in lines))
    return _mypy(folder, str(script)).stdout


def _said_on(report, name, line):
    """What mypy's report says on line of the script name.py."""
    return [said for said in report.splitlines() if said.startswith(f"{name}.py:{line}:")]


def test_the_package_checks_strictly(tmp_path):
    checked = _mypy(tmp_path, "-p", "kristall", sources=True)
    assert checked.returncode == 0, checked.stdout


def test_a_notebook_checks_strictly(tmp_path):
    checked = _mypy(tmp_path, str(HERE / "typed_notebook.py"))
    assert checked.returncode == 0, checked.stdout


# What mypy infers for an expression of the public API: the package's types, never Any (but for
# pandas' and matplotlib's own, which are Any without their stubs).
REVEALED = [
    ("kristall.Field()", "kristall._field.Field"),
    ("kristall.Field().run()", "kristall._kristall.RunResult"),
    ("kristall.Field().run(stop_after=5).steps", "builtins.int"),
    ("kristall.Field().picture",
     "numpy.ndarray[Any, numpy.dtype[numpy.unsignedinteger[numpy._typing._8Bit]]]"),
    ("kristall.Field().result.finished", "builtins.bool"),
    ("kristall.Field().labels",
     "Union[numpy.ndarray[Any, numpy.dtype[numpy.unsignedinteger[numpy._typing._16Bit]]], "
     "numpy.ndarray[Any, numpy.dtype[numpy.unsignedinteger[numpy._typing._32Bit]]]]"),
    ("kristall.sweep(seed=range(3))", "builtins.dict[builtins.str, Any]"),
    ("kristall.study('runs.csv')", "kristall._study.Study"),
    ("kristall.study('runs.csv').setting_columns", "builtins.list[builtins.str]"),
    ("kristall.figure_and_caption(kristall.study('runs.csv'))[1]", "builtins.str"),
    ("kristall.TABLE_NAMES", "builtins.tuple[builtins.str, ...]"),
    ("kristall.__version__", "builtins.str"),
]


@pytest.fixture(scope="module")
def revealed(tmp_path_factory):
    """mypy's report on a script revealing each expression of REVEALED, line by line."""
    return _mypy_on_lines(tmp_path_factory, "revealed",
                          [f"reveal_type({expression})" for expression, _ in REVEALED])


@pytest.mark.parametrize("line, expression, expected",
                         [(line, *case) for line, case in enumerate(REVEALED, start=2)])
def test_the_types_are_the_packages(revealed, line, expression, expected):
    said = _said_on(revealed, "revealed", line)
    assert said == [f'revealed.py:{line}: note: Revealed type is "{expected}"'], revealed


# Calls that fail at run time with TypeError, which mypy refuses before: each argument's type
# says what the package takes (an int, a series of ints, a size, a path).
REFUSED = [
    ('kristall.Field(speed="5")', 'Argument "speed" to "Field"'),
    ("kristall.Field(size=[256, 128])", 'Argument "size" to "Field"'),
    ('kristall.Field().run(stop_after="3")', 'Argument "stop_after" to "run" of "Field"'),
    ("kristall.sweep(seed=1.5)", 'Argument "seed" to "sweep"'),
    ("kristall.sweep(tables=3)", 'Argument "tables" to "sweep"'),
    ("kristall.study(3)", 'Argument 1 to "study"'),
]


@pytest.fixture(scope="module")
def refused(tmp_path_factory):
    """mypy's report on a script making each call of REFUSED, line by line."""
    return _mypy_on_lines(tmp_path_factory, "refused", [call for call, _ in REFUSED])


@pytest.mark.parametrize("line, call, error",
                         [(line, *case) for line, case in enumerate(REFUSED, start=2)])
def test_a_wrong_call_is_refused(refused, line, call, error):
    said = _said_on(refused, "refused", line)
    assert len(said) == 1 and f"error: {error}" in said[0], refused
