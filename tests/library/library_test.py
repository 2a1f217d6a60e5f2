#!/usr/bin/env python3
"""The library quorblend as another program gets it.

install:    installs the build's `library` and `development` components into a fresh prefix,
            checks what lies there (SONAME, the exported symbols, no program), then builds the
            examples against that prefix alone, through find_package (shared, then static) and
            through pkg-config, and checks their output byte for byte against the blur computed
            here from sums of the pictures' bytes.
subproject: a project of its own that takes in the source tree with FetchContent, as a user's
            would: no build type, tests or programs of ours appear in it; it builds the examples
            against the targets quorblend::quorblend and quorblend::quorblend_static."""
import argparse
import os
import pathlib
import random
import shlex
import shutil
import subprocess
import sys


def run(command, **kwargs):
    # A byte of a name that is not UTF-8 (kept as a surrogate) is shown escaped.
    shown = shlex.join(str(c) for c in command).encode(errors="surrogateescape")
    print("+", shown.decode(errors="backslashreplace"), flush=True)
    return subprocess.run([str(c) for c in command], check=True, **kwargs)


def output(command, **kwargs):
    return subprocess.run([str(c) for c in command], check=True, capture_output=True, text=True,
                          **kwargs).stdout


# The test pictures: (file name, header, width, height, bytes a pixel), random bytes.
PICTURES = [
    ("grey.pgm", "P5\n{w} {h}\n255\n", 37, 23, 1),
    ("colour.ppm", "P6\n{w} {h}\n255\n", 41, 29, 3),
    ("grey.pam", "P7\nWIDTH {w}\nHEIGHT {h}\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\n",
     19, 45, 1),
    ("rgba.pam", "P7\nWIDTH {w}\nHEIGHT {h}\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
     33, 27, 4),
]
RADII = [(1, 1), (3, 5), (100, 2)]


def blurred(pixels, width, height, bpp, rx, ry):
    """Each byte the floor of its mean over the box cut to the picture, from summed tables."""
    sums = [[[0] * bpp for _ in range(width + 1)] for _ in range(height + 1)]
    for y in range(height):
        for x in range(width):
            for c in range(bpp):
                sums[y + 1][x + 1][c] = (pixels[(y * width + x) * bpp + c] + sums[y][x + 1][c]
                                         + sums[y + 1][x][c] - sums[y][x][c])
    out = bytearray(len(pixels))
    for y in range(height):
        y0, y1 = max(0, y - ry), min(height, y + ry + 1)
        for x in range(width):
            x0, x1 = max(0, x - rx), min(width, x + rx + 1)
            count = (y1 - y0) * (x1 - x0)
            for c in range(bpp):
                s = sums[y1][x1][c] - sums[y0][x1][c] - sums[y1][x0][c] + sums[y0][x0][c]
                out[(y * width + x) * bpp + c] = s // count
    return bytes(out)


def make_pictures(folder):
    """Writes the pictures; returns (path, expected output for each radius pair)."""
    rng = random.Random(2026)
    made = []
    for name, header, width, height, bpp in PICTURES:
        pixels = bytes(rng.randrange(256) for _ in range(width * height * bpp))
        head = header.format(w=width, h=height).encode()
        path = folder / name
        path.write_bytes(head + pixels)
        expected = {radii: head + blurred(pixels, width, height, bpp, *radii) for radii in RADII}
        made.append((path, expected))
    return made


def check_examples(programs, pictures, folder, env=None):
    for program in programs:
        for path, expected in pictures:
            for radii, bytes_wanted in expected.items():
                result = folder / f"{program.name}-{radii[0]}-{radii[1]}-{path.name}"
                run([program, path, result, *radii], env=env)
                if result.read_bytes() != bytes_wanted:
                    sys.exit(f"{program} {path.name} {radii}: not the blur's bytes")
        # A radius out of range is reported by the library, and nothing is written.
        refused = folder / f"{program.name}-refused.pgm"
        status = subprocess.run([program, pictures[0][0], refused, "0", "3"], env=env,
                                capture_output=True, text=True)
        if status.returncode != 1 or refused.exists() or "radius" not in status.stderr:
            sys.exit(f"{program}: radius 0 gave status {status.returncode}, "
                     f"{status.stderr.strip()!r}")


def configure_and_build(args, source, build, *options):
    shutil.rmtree(build, ignore_errors=True)
    flags = f"-Wall -Wextra -Werror {args.flags}".strip()
    run([args.cmake, "-S", source, "-B", build, "-G", "Ninja", f"-DCMAKE_CXX_COMPILER={args.cxx}",
         f"-DCMAKE_C_FLAGS={flags}", f"-DCMAKE_CXX_FLAGS={flags}",
         f"-DCMAKE_EXE_LINKER_FLAGS={args.flags}", *options])
    run([args.cmake, "--build", build])


def needed_libraries(binary):
    return [line.split("[", 1)[1].rstrip("]") for line in output(["readelf", "-d", binary]).splitlines()
            if "(NEEDED)" in line]


def install(args, work, pictures):
    # A name that is not ASCII, whose bytes pkg-config writes escaped.
    prefix = work / "前缀"
    for component in ("library", "development"):
        run([args.cmake, "--install", args.build, "--prefix", prefix, "--component", component])
    if (prefix / "bin").exists() or (prefix / "share").exists():
        sys.exit("the library's components install more than the library")
    libraries = list(prefix.rglob("libquorblend.so.*.*.*"))
    if len(libraries) != 1:
        sys.exit(f"expected one libquorblend.so.<version>, found {libraries}")
    library = libraries[0]
    libdir = library.parent
    soname = [line for line in output(["readelf", "-d", library]).splitlines() if "SONAME" in line]
    if not soname or "[libquorblend.so.1]" not in soname[0]:
        sys.exit(f"SONAME: {soname}")
    for name in ("libquorblend.so", "libquorblend.so.1", "libquorblend.a",
                 "pkgconfig/quorblend.pc", "cmake/quorblend/quorblendConfig.cmake",
                 "cmake/quorblend/quorblendConfigVersion.cmake"):
        if not (libdir / name).exists():
            sys.exit(f"{libdir / name} is missing")
    # Only the C interface is seen from outside: the engine and Highway's tables stay inside.
    exported = [line.split()[-1] for line in
                output(["nm", "-D", "--defined-only", library]).splitlines()]
    foreign = [name for name in exported if not name.startswith("quorblend_")]
    if foreign or not exported:
        sys.exit(f"the shared library exports {foreign[:10] or 'nothing'}")
    # Nothing installed names the build or the source tree (the prefix lies in the build tree).
    for path in prefix.rglob("*"):
        if path.is_file() and path.suffix in (".cmake", ".pc", ".h", ".hpp"):
            text = path.read_bytes().decode(errors="surrogateescape").replace(str(prefix),
                                                                            "<prefix>")
            for tree in (args.build, args.source):
                if str(tree) in text:
                    sys.exit(f"{path} names {tree}")

    # find_package, with the shared library, then the static one.
    for static in ("OFF", "ON"):
        build = work / f"find-package-static-{static}"
        configure_and_build(args, args.source / "examples", build, f"-DCMAKE_PREFIX_PATH={prefix}",
                            f"-DQUORBLEND_EXAMPLES_STATIC={static}")
        suffix = "-static" if static == "ON" else ""
        programs = [build / f"blur-cpp{suffix}", build / f"blur-c{suffix}"]
        for program in programs:
            shared = "libquorblend.so.1" in needed_libraries(program)
            if shared != (static == "OFF"):
                sys.exit(f"{program} needs {needed_libraries(program)}")
        check_examples(programs, pictures, build)

    # pkg-config: the compilers alone, the flags the .pc file gives.
    env = dict(os.environ, PKG_CONFIG_PATH=str(libdir / "pkgconfig"))
    # pkg-config writes each byte of 0x80 and more after a backslash, as a shell reads it: the
    # bytes are kept as they are (as file names are) through the shell's splitting.
    raw = subprocess.run(["pkg-config", "--cflags", "--libs", "quorblend"], check=True,
                         capture_output=True, env=env).stdout
    flags = shlex.split(raw.decode(errors="surrogateescape"))
    build = work / "pkg-config"
    build.mkdir()
    sanitize = shlex.split(args.flags)
    strict = ["-Wall", "-Wextra", "-Werror"]
    run([args.cxx, "-std=c++17", *strict, *sanitize, args.source / "examples/blur.cpp",
         "-o", build / "blur-cpp", *flags])
    run(["cc", "-std=c99", *strict, *sanitize, args.source / "examples/blur.c", "-o",
         build / "blur-c", *flags])
    env["LD_LIBRARY_PATH"] = str(libdir)
    check_examples([build / "blur-cpp", build / "blur-c"], pictures, build, env)


def subproject(args, work, pictures):
    parent = work / "parent"
    parent.mkdir()
    (parent / "CMakeLists.txt").write_text(f"""
cmake_minimum_required(VERSION 3.25)
project(parent LANGUAGES C CXX)
include(FetchContent)
FetchContent_Declare(quorblend SOURCE_DIR "{args.source}")
FetchContent_MakeAvailable(quorblend)
if(CMAKE_BUILD_TYPE)
    message(FATAL_ERROR "the build type was set to ${{CMAKE_BUILD_TYPE}}")
endif()
foreach(target image platform window quorblend quorblend-cli test_main box_blur_test
               quorblend_api_test)
    if(TARGET ${{target}})
        message(FATAL_ERROR "the target ${{target}} was made")
    endif()
endforeach()
get_property(tests DIRECTORY ${{quorblend_SOURCE_DIR}} PROPERTY TESTS)
if(tests)
    message(FATAL_ERROR "tests were added: ${{tests}}")
endif()
add_subdirectory("{args.source / 'examples'}" examples)
set(QUORBLEND_EXAMPLES_STATIC ON)
add_subdirectory("{args.source / 'examples'}" examples-static)
""")
    build = work / "build"
    configure_and_build(args, parent, build)
    check_examples([build / "examples/blur-cpp", build / "examples/blur-c",
                    build / "examples-static/blur-cpp-static",
                    build / "examples-static/blur-c-static"],
                   pictures, build)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["install", "subproject"])
    parser.add_argument("--source", type=pathlib.Path, required=True)
    parser.add_argument("--build", type=pathlib.Path, required=True)
    parser.add_argument("--work", type=pathlib.Path, required=True)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--cxx", required=True)
    parser.add_argument("--flags", default="")
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    args.work.mkdir(parents=True)
    pictures = make_pictures(args.work)
    (install if args.mode == "install" else subproject)(args, args.work, pictures)
    print("ok")


if __name__ == "__main__":
    main()
