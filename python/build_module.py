#!/usr/bin/env python3
"""Builds the compiled module of the package quorblend with CMake, for `pip install .`.

    python/build_module.py SOURCE BUILD OUTPUT

meson.build runs this: it configures the source tree SOURCE in the folder BUILD with the
library and the Python package alone (the engine linked into the module), for the interpreter
that runs this script, builds the module and copies it to OUTPUT. CMake's files are the one
description of the build; this only chooses their options. JOBS in the environment limits the
parallel jobs."""
import os
import pathlib
import shutil
import subprocess
import sys
import sysconfig


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    source, build, output = (pathlib.Path(a).resolve() for a in sys.argv[1:])
    configure = [
        "cmake", "-S", str(source), "-B", str(build), "-G", "Ninja",
        "-DCMAKE_BUILD_TYPE=Release",
        "-DQUORBLEND_GUI=OFF", "-DQUORBLEND_TESTS=OFF", "-DQUORBLEND_INSTALL=OFF",
        "-DQUORBLEND_PYTHON=ON", "-DQUORBLEND_PYTHON_STATIC=ON",
        # A user's newer compiler may warn where ours does not; that must not stop the install.
        "-DQUORBLEND_WERROR=OFF",
        f"-DPython3_EXECUTABLE={sys.executable}",
    ]
    subprocess.run(configure, check=True)
    command = ["cmake", "--build", str(build), "--target", "quorblend_python"]
    if os.environ.get("JOBS"):
        command += ["-j", os.environ["JOBS"]]
    subprocess.run(command, check=True)
    module = build / "python" / "quorblend" / ("_quorblend" + sysconfig.get_config_var("EXT_SUFFIX"))
    shutil.copyfile(module, output)


if __name__ == "__main__":
    main()
