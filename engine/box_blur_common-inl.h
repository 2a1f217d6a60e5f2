// SPDX-License-Identifier: LGPL-2.1-or-later
// What every part of the box blur's fast form shares, for each SIMD target: the namespace
// alias hn, the vectors of 32-bit window sums and their byte and 64-bit views, and a loop
// over indices known at compile time. Each engine/*-inl.h includes this first; the file that
// includes them (engine/box_blur.cpp) includes Highway's headers and then any of them, in any
// order, once per target.
//
// ENGINE_BLUR_HAS_VECTORS() is true on the targets that blur with vectors: one lane is no
// vector, and vectors of unknown length (SVE, RVV) do not fit the fixed shuffles of the
// horizontal pass, so those targets blur with the scalar form instead. It is a function-like
// macro so that a file using it without including this one fails to compile.
#ifndef ENGINE_BLUR_HAS_VECTORS
#define ENGINE_BLUR_HAS_VECTORS() (HWY_TARGET != HWY_SCALAR && !HWY_HAVE_SCALABLE)
#endif

#if defined(ENGINE_BOX_BLUR_COMMON_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef ENGINE_BOX_BLUR_COMMON_INL_H_
#undef ENGINE_BOX_BLUR_COMMON_INL_H_
#else
#define ENGINE_BOX_BLUR_COMMON_INL_H_
#endif

#include <hwy/highway.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

HWY_BEFORE_NAMESPACE();
namespace engine::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

template <class F, int... k>
HWY_INLINE void ForEachIndexOf(F& f, std::integer_sequence<int, k...>) {
    (f(std::integral_constant<int, k>()), ...);
}

// Calls f(std::integral_constant<int, k>()) for k = 0..kCount-1.
template <int kCount, class F>
HWY_INLINE void ForEachIndex(F&& f) {
    ForEachIndexOf(f, std::make_integer_sequence<int, kCount>());
}

#if ENGINE_BLUR_HAS_VECTORS()

// 32-bit lanes for the window sums, whole vectors: one 128-bit block (SSE4, SSSE3, NEON), two
// (AVX2) or four (AVX-512).
using D32 = hn::ScalableTag<std::uint32_t>;
using V32 = hn::Vec<D32>;
using D64 = hn::Repartition<std::uint64_t, D32>;
using V64 = hn::Vec<D64>;
using DBytes = hn::Repartition<std::uint8_t, D32>;
using VBytes = hn::Vec<DBytes>;
constexpr std::size_t kLanes = hn::MaxLanes(D32());
static_assert(kLanes == 4 || kLanes == 8 || kLanes == 16, "vectors of 1, 2 or 4 blocks");

#endif  // ENGINE_BLUR_HAS_VECTORS

}  // namespace engine::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // include guard
