# Cross-building the program for 32-bit Windows (i686) with Debian's mingw-w64 compilers.
# The -posix variants: their C++ library has std::thread and std::mutex (over winpthreads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QUORBLEND_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${QUORBLEND_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORBLEND_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORBLEND_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORBLEND_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# SSE2 arithmetic for float and double, as on x86-64, rather than the x87's extended precision:
# the picture's size in pixels is computed in floating point and must come out as on Linux.
# Windows does not promise callers a stack aligned to more than 4 bytes (window procedures,
# thread starts), so functions that keep vectors on the stack align it themselves.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
# One file to copy: the C and C++ run-time libraries and winpthreads linked in, nothing but the
# system's DLLs needed. Large-address aware: on 64-bit Windows the program has 4 GiB of address
# space instead of 2, room for the largest picture's copies (file, decoded picture, persistent
# image, image buffer).
#
# The header declares Windows Vista (6.0) as the oldest system: the threads library calls
# GetTickCount64, which older kernels lack, and Windows then refuses the program plainly.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--large-address-aware \
-Wl,--major-os-version,6,--minor-os-version,0,--major-subsystem-version,6,--minor-subsystem-version,0")
# The release build's executable without its symbol table.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
