# Cross-building for 64-bit ARM Linux with Debian's aarch64-linux-gnu compilers, against the
# arm64 development packages that Debian's multiarch installs beside the build machine's own
# (scripts/install-deps arm). Programs built for the target run under QEMU user mode, which is
# how CTest runs the tests and how GoogleTest's test discovery lists them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The arm64 libraries live in the multiarch folders of the build machine's own /usr: programs
# are taken from the build machine, libraries, headers and CMake packages from both (with ONLY,
# the package files under /usr/lib/aarch64-linux-gnu/cmake are not found).
set(CMAKE_FIND_ROOT_PATH /usr/lib/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config reads the arm64 package files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# QEMU_CPU in the environment chooses the emulated processor; QEMU's own default otherwise.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L /usr/aarch64-linux-gnu)
