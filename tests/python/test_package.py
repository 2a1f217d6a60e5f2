"""The package as a user meets it: its version, its documentation, its type stubs."""
import ast
import inspect
import os
import pathlib
import re

import quorblend

SOURCE = pathlib.Path(os.environ["QUORBLEND_SOURCE_DIR"])
PACKAGE = pathlib.Path(quorblend.__file__).parent


def test_the_version_is_the_projects_in_every_place_that_states_it():
    version = os.environ["QUORBLEND_PROJECT_VERSION"]
    assert quorblend.__version__ == version
    meson = (SOURCE / "meson.build").read_text(encoding="utf-8")
    assert re.search(r"project\('quorblend',.*?version: '([^']+)'", meson, re.S)[1] == version


def test_the_package_holds_its_stubs_and_marker():
    assert {"__init__.py", "__init__.pyi", "_quorblend.pyi", "py.typed"} <= {
        p.name for p in PACKAGE.iterdir()}


def _stub_functions(path):
    tree = ast.parse(path.read_text(encoding="utf-8"))
    functions = {}
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            arguments = node.args
            functions[node.name] = (
                [a.arg for a in arguments.posonlyargs + arguments.args],
                [a.arg for a in arguments.kwonlyargs])
    return functions


def test_the_stubs_name_the_functions_and_their_parameters():
    stubs = _stub_functions(PACKAGE / "__init__.pyi")
    assert set(stubs) == {"box_blur", "box_blur_inplace"}
    for name, (positional, keyword) in stubs.items():
        parameters = inspect.signature(getattr(quorblend, name)).parameters.values()
        assert positional == [p.name for p in parameters if p.kind == p.POSITIONAL_OR_KEYWORD]
        assert keyword == [p.name for p in parameters if p.kind == p.KEYWORD_ONLY]
        assert getattr(quorblend, name).__doc__
    assert set(quorblend.__all__) == set(stubs) | {"MIN_RADIUS", "MAX_RADIUS"}
    compiled = _stub_functions(PACKAGE / "_quorblend.pyi")
    assert set(compiled) == {n for n in dir(quorblend._quorblend)
                             if callable(getattr(quorblend._quorblend, n))
                             and not n.startswith("_")}


def test_the_example_of_the_package_documentation_runs():
    import doctest
    assert doctest.testmod(quorblend).failed == 0


USE = '''
import numpy as np
import numpy.typing as npt
import quorblend

picture: npt.NDArray[np.uint8] = np.zeros((4, 4, 3), np.uint8)
reveal_type(quorblend.box_blur(picture, 3, rx=2, threads=0))
reveal_type(quorblend.box_blur(memoryview(bytearray(48)).cast("B", (4, 4, 3))))
out = bytearray(48)
reveal_type(quorblend.box_blur(picture, out=out))
reveal_type(quorblend.box_blur_inplace(picture, 5))
reveal_type(quorblend.__version__)
quorblend.box_blur(picture, rx="3")
quorblend.box_blur_inplace(picture, out=picture)
'''


def test_the_stubs_type_a_users_calls(tmp_path, monkeypatch):
    import mypy.api
    use = tmp_path / "use.py"
    use.write_text(USE, encoding="utf-8")
    monkeypatch.setenv("MYPYPATH", str(PACKAGE.parent))
    report, _, _ = mypy.api.run(["--strict", "--ignore-missing-imports", "--no-error-summary",
                                 f"--cache-dir={tmp_path / 'cache'}", str(use)])
    # "use.py:LINE: note: Revealed type is ..." and "use.py:LINE: error: ..."
    found = [line[len(str(use)) + 1:].split(": ", 2) for line in report.splitlines()
             if line.startswith(f"{use}:")]
    revealed = [text for _, kind, text in found if kind == "note" and "Revealed" in text]
    errors = [int(line) for line, kind, _ in found if kind == "error"]
    assert len(revealed) == 5, report
    assert "ndarray" in revealed[0] and "unsignedinteger" in revealed[0], report
    assert "ndarray" in revealed[1], report
    assert "bytearray" in revealed[2], report
    assert '"None"' in revealed[3], report
    assert "str" in revealed[4], report
    assert errors == [13, 14], report  # the two wrong calls, and nothing else
