# The SIMD targets Highway builds our kernels for, in one place: each kernel's list is an
# INTERFACE target that the kernel links, and so do the tests that enumerate its targets, so
# that they test exactly what is built.
#
# No SVE anywhere: the kernels are laid out in 128-bit blocks, which SVE's vectors of unknown
# length do not give; SVE processors take the NEON form.
set(quorblend_without_sve "HWY_SVE|HWY_SVE2|HWY_SVE_256|HWY_SVE2_128")

# The blur (engine/): every x86 target of the installed Highway, AVX-512 (AVX3, and AVX3_DL for
# processors with VBMI, VBMI2 and the rest of Ice Lake's) included. Nothing else that uses the
# image buffer sees it.
add_library(engine_simd_targets INTERFACE)
target_compile_definitions(engine_simd_targets INTERFACE
    HWY_WANT_AVX3_DL
    "HWY_DISABLED_TARGETS=(${quorblend_without_sve})")

# The row conversions of drawing a picture and of BitBlt (platform/soft/pixel_rows.cpp): the
# blur's targets without AVX-512.
add_library(pixel_rows_simd_targets INTERFACE)
target_compile_definitions(pixel_rows_simd_targets INTERFACE
    "HWY_DISABLED_TARGETS=(HWY_AVX3|HWY_AVX3_DL|${quorblend_without_sve})")
