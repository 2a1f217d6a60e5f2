// The portable 128-bit integer against the exact results, on products of the size the pixel
// picture's scaling forms and across the halves' boundary.
#include "platform/wide_int.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

namespace platform {
namespace {

using P = PortableInt128;

// The portable value's two halves, for comparing with a reference in the same form.
struct Halves {
    // Bits 0 to 63 are in lo and bits 64 to 127 in hi, in two's complement: -1 is all ones in both
    // halves, and 2^64 is {0, 1}.
    std::uint64_t lo;
    std::uint64_t hi;
    bool operator==(const Halves&) const = default;
};

Halves Of(P value) {
    return {value.Low(), value.High()};
}

#if defined(__SIZEOF_INT128__)
// The cast to unsigned keeps the two's complement bits, so negative values can be compared half by
// half too.
Halves Of(__int128 value) {
    const auto u = static_cast<unsigned __int128>(value);
    return {static_cast<std::uint64_t>(u), static_cast<std::uint64_t>(u >> 64)};
}

TEST(PortableInt128, AgreesWithTheCompilersOnRandomProductsQuotientsAndRemainders) {
    std::mt19937_64 random(12345);
    std::uniform_int_distribution<std::int32_t> any32(std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max());
    // Values from -3 to 3 make zeros, ones and small negative operands common, which the full
    // 32-bit range would almost never produce.
    std::uniform_int_distribution<std::int32_t> small(-3, 3);
    for (int round = 0; round < 20000; ++round) {
        // Like 2 * xSrc * cx * pixelWidth over 2 * cx * himetricWidth: up to 96 bits over 64.
        const std::int64_t a = round % 7 == 0 ? small(random) : any32(random);
        const std::int64_t b = any32(random);
        const std::int64_t c = round % 5 == 0 ? small(random) : any32(random);
        const std::int64_t d = any32(random);
        const std::int64_t e = round % 3 == 0 ? small(random) : any32(random);
        // Widening the first factor makes the whole product 128 bits wide. Its size is at most 2 *
        // 2^31 * 2^31 * 2^31 = 2^94, so the reference value cannot overflow.
        const __int128 n = 2 * __int128{a} * b * c + e;
        const P pn = 2 * P{a} * b * c + e;
        ASSERT_EQ(Of(pn), Of(n)) << a << " " << b << " " << c << " " << e;
        const __int128 m = d == 0 ? __int128{7} : 2 * __int128{d} * e + (round % 2 ? 0 : a);
        const P pm = d == 0 ? P{7} : 2 * P{d} * e + (round % 2 ? 0 : a);
        // The divisor can still be 0 with a nonzero d, for instance when e is 0 in an odd round.
        // Division by it is undefined for the built-in type, so the round ends here.
        if (m == 0) {
            continue;
        }
        ASSERT_EQ(Of(pn / pm), Of(n / m)) << a << " " << b << " " << c << " " << d << " " << e;
        ASSERT_EQ(Of(pn % pm), Of(n % m)) << a << " " << b << " " << c << " " << d << " " << e;
        ASSERT_EQ(pn < pm, n < m);
        ASSERT_EQ(pn >= pm, n >= m);
        ASSERT_EQ(Of(pn - pm), Of(n - m));
        ASSERT_EQ(Of(-pn), Of(-n));
    }
}
#endif

TEST(PortableInt128, CarriesAndBorrowsAcrossTheHalves) {
    const P maxLow = P{std::numeric_limits<std::int64_t>::max()};
    // The sum 2^63 sets the top bit of the low half but is still positive in 128 bits, so the high
    // half must stay 0 and not take on a sign.
    EXPECT_EQ(Of(maxLow + 1), (Halves{std::uint64_t{1} << 63, 0}));
    EXPECT_EQ(Of(P{0} - 1), (Halves{~std::uint64_t{0}, ~std::uint64_t{0}}));
    EXPECT_EQ(Of(P{-1} + 1), (Halves{0, 0}));
    // 2^32 * 2^32 = 2^64, and its quotient by 2^33 is 2^31.
    const P twoTo64 = P{std::int64_t{1} << 32} * (std::int64_t{1} << 32);
    EXPECT_EQ(Of(twoTo64), (Halves{0, 1}));
    EXPECT_EQ(static_cast<std::int64_t>(twoTo64 / (std::int64_t{1} << 33)), std::int64_t{1} << 31);
    // As unsigned halves -1 is the largest value there is, so this holds only if the high half is
    // compared as signed.
    EXPECT_TRUE(P{-1} < P{0});
    EXPECT_TRUE(twoTo64 > maxLow);
}

TEST(PortableInt128, DividesTowardsZeroLikeTheBuiltInTypes) {
    struct Case {
        std::int64_t n, d, q, r;
    };
    // The quotient drops its fraction and the remainder takes the sign of the dividend, so that n
    // = q * d + r holds: -7 = -3 * 2 + -1, and 7 = -3 * -2 + 1.
    for (const Case& c : {Case{7, 2, 3, 1}, Case{-7, 2, -3, -1}, Case{7, -2, -3, 1},
                          Case{-7, -2, 3, -1}, Case{0, 5, 0, 0}, Case{6, 3, 2, 0}}) {
        EXPECT_EQ(static_cast<std::int64_t>(P{c.n} / c.d), c.q) << c.n << " / " << c.d;
        EXPECT_EQ(static_cast<std::int64_t>(P{c.n} % c.d), c.r) << c.n << " % " << c.d;
    }
}

}  // namespace
}  // namespace platform
