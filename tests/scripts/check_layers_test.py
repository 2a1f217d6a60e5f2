#!/usr/bin/env python3
"""scripts/check-layers on a small tree of its own: the repository's layer table and README,
and one C++ file whose includes are the case. Each case says whether the check must pass."""
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]

# (file, its text, whether check-layers accepts it)
CASES = [
    ("engine/blur.cpp", '#include <quorblend/quorblend.h>\n#include "engine/box_blur.h"\n', True),
    ("engine/blur.cpp", "#include <hwy/highway.h>\n#include <vector>\n", True),
    ("engine/blur.cpp", '#include "platform/gdi.h"\n', False),
    ("engine/blur.cpp", "#include <platform/gdi.h>\n", False),
    ("engine/blur.cpp", '#include "image/cimage.h"\n', False),
    ("engine/blur.cpp", '#include "tests/support/reference_blur.h"\n', False),
    ("image/cimage_extra.cpp", '#include "platform/gdi.h"\n#include <quorblend/quorblend.hpp>\n',
     True),
    ("image/cimage_extra.cpp", '#include "engine/box_blur.h"\n', False),
    ("platform/common/extra.cpp", '#include "window/main_window.h"\n', False),
    ("nowhere/extra.cpp", "\n", False),
]


def run_case(work, name, text):
    tree = work / "tree"
    shutil.rmtree(tree, ignore_errors=True)
    (tree / "scripts").mkdir(parents=True)
    for part in ("scripts/check-layers", "scripts/layers.txt", "README.md"):
        shutil.copy(ROOT / part, tree / part)
    path = tree / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)
    subprocess.run(["git", "init", "-q", str(tree)], check=True)
    subprocess.run(["git", "-C", str(tree), "add", "-A"], check=True)
    return subprocess.run([sys.executable, str(tree / "scripts/check-layers")],
                          capture_output=True, text=True)


def main():
    if shutil.which("git") is None:
        print("check_layers_test: skipped: check-layers reads git's list of files, and git is "
              "not installed")
        return 77
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, text, accepted in CASES:
            result = run_case(pathlib.Path(folder), name, text)
            if (result.returncode == 0) != accepted:
                failures += 1
                print(f"FAILED: {name} with {text.strip()!r}: expected "
                      f"{'acceptance' if accepted else 'a refusal'}, got status "
                      f"{result.returncode}: {result.stdout.strip()}")
            elif not accepted and name not in result.stdout:
                failures += 1
                print(f"FAILED: {name} refused without naming it: {result.stdout.strip()}")
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
