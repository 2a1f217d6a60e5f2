# How the engine is built and linked into the programs.
#
# The programs (the window, quorblend-cli) run on the shared library libquorblend.so.<major>,
# the one the library's package ships, rather than on a copy of the engine of their own. The
# tests, the fuzz target and the benchmark, which reach the engine's internal functions too,
# keep the static library. The image buffer, which goes into both, links the engine for the
# program that takes it in: QUORBLEND_ENGINE_LIBRARY is the shared library for a program marked
# with quorblend_use_shared_engine(), the static one for any other.
set(QUORBLEND_ENGINE_LIBRARY
    "$<IF:$<BOOL:$<TARGET_PROPERTY:QUORBLEND_SHARED_ENGINE>>,quorblend_shared,quorblend_static>")

# quorblend_use_shared_engine(program): the program links the shared library (Linux; on Windows
# there is only the static one). Installed where the library's folder is not one the system's
# loader searches (/usr/local/lib, a prefix of one's own), the program finds it through a run
# path relative to itself.
function(quorblend_use_shared_engine program)
    if(NOT TARGET quorblend_shared)
        return()
    endif()
    set_target_properties(${program} PROPERTIES QUORBLEND_SHARED_ENGINE ON)
    target_link_libraries(${program} PRIVATE quorblend_shared)
    set(system_folders ${CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES}
                       ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})
    if(NOT CMAKE_INSTALL_FULL_LIBDIR IN_LIST system_folders)
        file(RELATIVE_PATH libdir ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
        set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${libdir}")
    endif()
endfunction()

# quorblend_optimise_without_build_type(target): the engine's speed is what the program shows.
# Taken into another project (add_subdirectory, FetchContent) that sets no build type, CMake
# would compile it without optimisation; there the target alone gets the flags of a Release
# build, and one status line says so. The parent's build type and its own code are left alone,
# and so are flags it gives for every build (an -O in CMAKE_CXX_FLAGS is its choice).
function(quorblend_optimise_without_build_type target)
    if(PROJECT_IS_TOP_LEVEL OR CMAKE_BUILD_TYPE OR CMAKE_CONFIGURATION_TYPES
       OR " ${CMAKE_CXX_FLAGS} " MATCHES " -O")
        return()
    endif()
    separate_arguments(flags NATIVE_COMMAND "${CMAKE_CXX_FLAGS_RELEASE}")
    target_compile_options(${target} PRIVATE ${flags})
    message(STATUS "quorblend: no build type set, the engine is built optimised "
                   "(${CMAKE_CXX_FLAGS_RELEASE})")
endfunction()
