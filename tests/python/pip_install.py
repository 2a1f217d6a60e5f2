#!/usr/bin/env python3
"""`pip install --no-build-isolation .` of the source tree into a fresh virtual environment, as
a user on Debian 12 does it, with no index to fetch from; then the package imported there,
from its own folder, and one blur checked.

    pip_install.py SOURCE WORK

WORK is emptied first; the environment (WORK/venv) sees the system's packages (numpy,
meson-python). JOBS in the environment limits the build's parallel jobs."""
import os
import pathlib
import shutil
import subprocess
import sys

CHECK = """
import pathlib, sys
import numpy as np
import quorblend
package = pathlib.Path(quorblend.__file__).parent
assert package.is_relative_to(sys.prefix), package
names = {p.name for p in package.iterdir()}
assert {"py.typed", "__init__.pyi", "_quorblend.pyi"} <= names, names
picture = np.zeros((5, 5, 3), np.uint8)
picture[2, 2] = 255
result = quorblend.box_blur(picture, 1)
assert (result[1:4, 1:4] == 28).all() and result.sum() == 9 * 28 * 3, result
print("quorblend", quorblend.__version__, "from", package)
"""


def run(command, **kwargs):
    print("+", " ".join(str(c) for c in command), flush=True)
    subprocess.run([str(c) for c in command], check=True, **kwargs)


def main():
    source, work = (pathlib.Path(a).resolve() for a in sys.argv[1:3])
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    venv = work / "venv"
    run([sys.executable, "-m", "venv", "--system-site-packages", venv])
    python = venv / "bin" / "python"
    env = dict(os.environ, PIP_NO_INDEX="1", PIP_NO_CACHE_DIR="1",
               PIP_DISABLE_PIP_VERSION_CHECK="1")
    env.pop("PYTHONPATH", None)
    # meson-python builds in a temporary folder of the working folder, WORK. (Given a build
    # folder of its own, version 0.12 reconfigures one it did not make when its file of the
    # interpreter's path, .mesonpy-native-file.ini in the source tree, is already there.)
    run([python, "-m", "pip", "install", "--no-build-isolation", source], env=env, cwd=work)
    run([python, "-c", CHECK], env=env, cwd=work)


if __name__ == "__main__":
    main()
