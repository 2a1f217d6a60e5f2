# Highway for the Windows build. Debian packages Highway's headers and run-time library for
# Linux only, so the Windows build compiles the run-time library (the processor detection and
# target choice behind HWY_DYNAMIC_DISPATCH, and its few helpers) from Debian's source package
# of the same version as the installed libhwy-dev, which scripts/fetch-highway-source puts
# into the build folder. Its headers are the package's own, identical to libhwy-dev's.
set(QUORBLEND_HWY_DIR ${CMAKE_BINARY_DIR}/highway)
execute_process(
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-highway-source ${QUORBLEND_HWY_DIR}
    RESULT_VARIABLE fetch_result)
if(NOT fetch_result EQUAL 0)
    message(FATAL_ERROR "Highway's source could not be fetched (scripts/fetch-highway-source)")
endif()
file(GLOB QUORBLEND_HWY_SOURCE ${QUORBLEND_HWY_DIR}/highway-*/hwy/targets.cc)
cmake_path(GET QUORBLEND_HWY_SOURCE PARENT_PATH hwy_dir)
cmake_path(GET hwy_dir PARENT_PATH hwy_root)

add_library(hwy STATIC
    ${hwy_dir}/aligned_allocator.cc
    ${hwy_dir}/per_target.cc
    ${hwy_dir}/print.cc
    ${hwy_dir}/targets.cc
)
target_include_directories(hwy SYSTEM PUBLIC ${hwy_root})
# A static library: no dllexport/dllimport.
target_compile_definitions(hwy PUBLIC HWY_STATIC_DEFINE)
add_library(hwy::hwy ALIAS hwy)
