#!/usr/bin/env python3
"""The library quorblend as another program gets it.

install:    installs the build's `library` and `development` components into a fresh prefix,
            checks what lies there (SONAME, the exported symbols, no program), then builds the
            examples against that prefix alone, through find_package (shared, then static) and
            through pkg-config, and checks their output byte for byte against the blur computed
            here from sums of the pictures' bytes. Then a CMake project and a Meson project of a
            user's find the library with this version, through its CMake package and through
            pkg-config, and build the examples with each.
subproject: a project of its own that takes in the source tree with FetchContent, as a user's
            would: no build type, tests or programs of ours appear in it; the engine is built
            optimised all the same, the user's own code is not; it builds the examples against
            the targets quorblend::quorblend and quorblend::quorblend_static.
make-install: `make install PREFIX=/usr DESTDIR=...` of the library alone, in a build folder of
            its own: the library lands in lib/<multiarch triplet>, as the system keeps it under
            /usr, and quorblend.pc says so; `make uninstall` then removes every file."""
import json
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
    """Configures and builds; returns what the configuration printed."""
    shutil.rmtree(build, ignore_errors=True)
    flags = f"-Wall -Wextra -Werror {args.flags}".strip()
    configured = run([args.cmake, "-S", source, "-B", build, "-G", "Ninja",
                      f"-DCMAKE_CXX_COMPILER={args.cxx}", f"-DCMAKE_C_FLAGS={flags}",
                      f"-DCMAKE_CXX_FLAGS={flags}", f"-DCMAKE_EXE_LINKER_FLAGS={args.flags}",
                      "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", *options],
                     stdout=subprocess.PIPE, text=True).stdout
    print(configured)
    run([args.cmake, "--build", build])
    return configured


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

    # What pkg-config tells a user: this version, the headers' folder alone (the public headers
    # include nothing of Highway), and Highway only for static linking.
    def pkg_config(*options):
        raw = subprocess.run(["pkg-config", *options, "quorblend"], check=True,
                             capture_output=True, env=env).stdout
        # Each byte of 0x80 and more comes escaped, so each is split alone; joined again as
        # bytes, a word reads as the file name it is.
        return [word.encode(errors="surrogateescape").decode(errors="surrogateescape")
                for word in shlex.split(raw.decode(errors="surrogateescape"))]

    version = " ".join(pkg_config("--modversion"))
    cflags = pkg_config("--cflags")
    static_libs = pkg_config("--static", "--libs")
    if (version != args.version or cflags != [f"-I{prefix / 'include'}"]
            or "-lhwy" not in static_libs):
        sys.exit(f"pkg-config: version {version}, --cflags {cflags}, --static --libs {static_libs}")

    downstream_cmake(args, work, prefix, pictures, env)
    downstream_meson(args, work, prefix, libdir, pictures, env)


def downstream_cmake(args, work, prefix, pictures, env):
    """A user's CMake project asks for exactly this version through the CMake package and
    through pkg-config (FindPkgConfig), and builds the C example with each."""
    project = work / "cmake-user"
    project.mkdir()
    (project / "CMakeLists.txt").write_text(f"""
cmake_minimum_required(VERSION 3.16)
project(user LANGUAGES C CXX)
find_package(quorblend {args.version} EXACT REQUIRED)
if(NOT quorblend_VERSION STREQUAL "{args.version}")
    message(FATAL_ERROR "find_package(quorblend) gave version ${{quorblend_VERSION}}")
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(quorblend_pc REQUIRED IMPORTED_TARGET quorblend={args.version})
add_executable(blur-c-cmake "{args.source / 'examples/blur.c'}")
target_link_libraries(blur-c-cmake PRIVATE quorblend::quorblend)
add_executable(blur-c-pkg-config "{args.source / 'examples/blur.c'}")
target_link_libraries(blur-c-pkg-config PRIVATE PkgConfig::quorblend_pc)
""")
    build = work / "cmake-user-build"
    configure_and_build(args, project, build, f"-DCMAKE_PREFIX_PATH={prefix}")
    check_examples([build / "blur-c-cmake", build / "blur-c-pkg-config"], pictures, build, env)


def downstream_meson(args, work, prefix, libdir, pictures, env):
    """A user's Meson project asks for exactly this version through pkg-config and through
    Meson's CMake lookup (which reads the version the CMake package leaves behind), and builds
    both examples with each."""
    project = work / "meson-user"
    project.mkdir()
    for name in ("blur.c", "blur.cpp"):
        shutil.copy(args.source / "examples" / name, project / name)
    (project / "meson.build").write_text(f"""
project('user', 'c', 'cpp', default_options: ['c_std=c99', 'cpp_std=c++17', 'werror=true',
                                              'warning_level=2'])
foreach method : ['pkg-config', 'cmake']
  quorblend = dependency('quorblend', method: method, version: '=={args.version}',
                         modules: method == 'cmake' ? ['quorblend::quorblend'] : [])
  if quorblend.version() != '{args.version}'
    error('@0@ found quorblend @1@'.format(method, quorblend.version()))
  endif
  executable('blur-c-' + method, 'blur.c', dependencies: quorblend)
  executable('blur-cpp-' + method, 'blur.cpp', dependencies: quorblend)
endforeach
""")
    # Debian 12's Meson (1.0) fails on the escaped bytes pkg-config writes for a name that is
    # not ASCII, so the Meson project takes the same components installed under an ASCII name.
    prefix = work / "prefix"
    for component in ("library", "development"):
        run([args.cmake, "--install", args.build, "--prefix", prefix, "--component", component])
    libdir = prefix / libdir.relative_to(work / "前缀")
    env = dict(env, LD_LIBRARY_PATH=str(libdir))
    build = work / "meson-user-build"
    flags = shlex.split(args.flags)
    meson_env = dict(env, CC="cc", CXX=args.cxx, CFLAGS=" ".join(flags),
                     CXXFLAGS=" ".join(flags), LDFLAGS=" ".join(flags))
    run(["meson", "setup", build, project, f"-Dcmake_prefix_path={prefix}",
         f"-Dpkg_config_path={libdir / 'pkgconfig'}"], env=meson_env)
    run(["meson", "compile", "-C", build], env=meson_env)
    check_examples([build / f"blur-{language}-{method}" for method in ("pkg-config", "cmake")
                    for language in ("c", "cpp")], pictures, build, env)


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
    configured = configure_and_build(args, parent, build)
    # Without a build type the engine is optimised as a Release build is, and says so once; the
    # user's own code is compiled as the user asked.
    said = [line for line in configured.splitlines() if "the engine is built optimised" in line]
    if len(said) != 1:
        sys.exit(f"the configuration said {said} of the engine's optimisation")
    commands = json.loads((build / "compile_commands.json").read_text())
    engine = [command for command in commands if "quorblend_engine.dir" in command["command"]]
    for command in commands:
        words = shlex.split(command["command"])
        optimised = "-O3" in words and "-DNDEBUG" in words
        if (command in engine) != optimised:
            sys.exit(f"{command['file']} compiled with {words}")
    if not engine:
        sys.exit("no compile command of the engine")
    check_examples([build / "examples/blur-cpp", build / "examples/blur-c",
                    build / "examples-static/blur-cpp-static",
                    build / "examples-static/blur-c-static"],
                   pictures, build)


def make_install(args, work, pictures):
    build, root = work / "build", work / "root"
    make = ["make", "-C", args.source, "-o", "deps", f"BUILD={build}", "JOBS=2",
            "CMAKE_FLAGS=-DQUORBLEND_GUI=OFF -DQUORBLEND_TESTS=OFF"]
    run([*make, "install", "PREFIX=/usr", f"DESTDIR={root}"], stdout=subprocess.DEVNULL)
    triplet = output([args.cxx, "-print-multiarch"]).strip()
    libdir = root / "usr" / "lib" / triplet
    for name in ("libquorblend.so.1", "libquorblend.a", "cmake/quorblend/quorblendConfig.cmake"):
        if not (libdir / name).exists():
            sys.exit(f"make install PREFIX=/usr: no {libdir / name}; installed: "
                     f"{sorted(str(p.relative_to(root)) for p in root.rglob('*') if p.is_file())}")
    pc = (libdir / "pkgconfig" / "quorblend.pc").read_text()
    if f"libdir=${{prefix}}/lib/{triplet}\n" not in pc or "prefix=/usr\n" not in pc:
        sys.exit(f"quorblend.pc: {pc}")
    run([*make, "uninstall"])
    left = [p for p in root.rglob("*") if not p.is_dir()]
    if left:
        sys.exit(f"make uninstall left {left}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["install", "subproject", "make-install"])
    parser.add_argument("--source", type=pathlib.Path, required=True)
    parser.add_argument("--build", type=pathlib.Path, required=True)
    parser.add_argument("--work", type=pathlib.Path, required=True)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--cxx", required=True)
    parser.add_argument("--flags", default="")
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    args.work.mkdir(parents=True)
    pictures = make_pictures(args.work)
    modes = {"install": install, "subproject": subproject, "make-install": make_install}
    modes[args.mode](args, args.work, pictures)
    print("ok")


if __name__ == "__main__":
    main()
