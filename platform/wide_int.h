// A signed 128-bit integer for exact products of 32-bit coordinates and sizes (up to 96 bits):
// the compiler's own where it has one (x86-64, AArch64), else PortableInt128 (32-bit x86, where
// GCC has none).
#pragma once

#include <cstdint>

namespace platform {

// Two's complement in two 64-bit halves, with the operations the picture object's scaling
// needs; / and % truncate towards zero, as the built-in types do.
class PortableInt128 {
  public:
    constexpr PortableInt128() = default;
    constexpr PortableInt128(std::int64_t value)  // NOLINT: converts like an integer does
        : lo_(static_cast<std::uint64_t>(value)), hi_(value < 0 ? ~std::uint64_t{0} : 0) {}

    explicit constexpr operator std::int64_t() const { return static_cast<std::int64_t>(lo_); }
    explicit constexpr operator std::int32_t() const { return static_cast<std::int32_t>(lo_); }

    friend constexpr PortableInt128 operator+(PortableInt128 a, PortableInt128 b) {
        PortableInt128 r;
        r.lo_ = a.lo_ + b.lo_;
        r.hi_ = a.hi_ + b.hi_ + (r.lo_ < a.lo_ ? 1 : 0);
        return r;
    }
    friend constexpr PortableInt128 operator-(PortableInt128 a) {
        PortableInt128 r;
        r.lo_ = ~a.lo_ + 1;
        r.hi_ = ~a.hi_ + (r.lo_ == 0 ? 1 : 0);
        return r;
    }
    friend constexpr PortableInt128 operator-(PortableInt128 a, PortableInt128 b) { return a + -b; }
    // Modulo 2^128, which is the signed product wherever that fits.
    friend constexpr PortableInt128 operator*(PortableInt128 a, PortableInt128 b) {
        PortableInt128 r = MultiplyHalves(a.lo_, b.lo_);
        r.hi_ += a.hi_ * b.lo_ + a.lo_ * b.hi_;
        return r;
    }
    friend constexpr PortableInt128 operator/(PortableInt128 a, PortableInt128 b) {
        return DivMod(a, b, false);
    }
    friend constexpr PortableInt128 operator%(PortableInt128 a, PortableInt128 b) {
        return DivMod(a, b, true);
    }
    friend constexpr bool operator==(PortableInt128 a, PortableInt128 b) {
        return a.lo_ == b.lo_ && a.hi_ == b.hi_;
    }
    friend constexpr bool operator<(PortableInt128 a, PortableInt128 b) {
        const auto ah = static_cast<std::int64_t>(a.hi_);
        const auto bh = static_cast<std::int64_t>(b.hi_);
        return ah != bh ? ah < bh : a.lo_ < b.lo_;
    }
    friend constexpr bool operator>(PortableInt128 a, PortableInt128 b) { return b < a; }
    friend constexpr bool operator<=(PortableInt128 a, PortableInt128 b) { return !(b < a); }
    friend constexpr bool operator>=(PortableInt128 a, PortableInt128 b) { return !(a < b); }
    PortableInt128& operator--() { return *this = *this - 1; }

    constexpr std::uint64_t Low() const { return lo_; }
    constexpr std::uint64_t High() const { return hi_; }

  private:
    constexpr bool Negative() const { return (hi_ >> 63) != 0; }

    // The full 128-bit product of two 64-bit numbers, from four 32-bit products.
    static constexpr PortableInt128 MultiplyHalves(std::uint64_t a, std::uint64_t b) {
        const std::uint64_t a0 = a & 0xFFFFFFFF, a1 = a >> 32, b0 = b & 0xFFFFFFFF, b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
        PortableInt128 r;
        r.lo_ = (middle << 32) | (p00 & 0xFFFFFFFF);
        r.hi_ = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
        return r;
    }

    // Quotient or remainder of the magnitudes by shifting and subtracting, then the signs of
    // truncating division: the quotient negative when the signs differ, the remainder with the
    // dividend's sign. A zero divisor gives 0.
    static constexpr PortableInt128 DivMod(PortableInt128 a, PortableInt128 b, bool remainder) {
        const bool negativeA = a.Negative();
        const bool negativeB = b.Negative();
        const PortableInt128 n = negativeA ? -a : a;
        const PortableInt128 d = negativeB ? -b : b;
        if (d == PortableInt128()) {
            return PortableInt128();
        }
        PortableInt128 q;
        PortableInt128 r;
        for (int bit = 127; bit >= 0; --bit) {
            r.hi_ = (r.hi_ << 1) | (r.lo_ >> 63);
            r.lo_ = (r.lo_ << 1) | (((bit >= 64 ? n.hi_ >> (bit - 64) : n.lo_ >> bit)) & 1);
            if (!UnsignedLess(r, d)) {
                r = r - d;
                if (bit >= 64) {
                    q.hi_ |= std::uint64_t{1} << (bit - 64);
                } else {
                    q.lo_ |= std::uint64_t{1} << bit;
                }
            }
        }
        if (remainder) {
            return negativeA ? -r : r;
        }
        return negativeA != negativeB ? -q : q;
    }

    static constexpr bool UnsignedLess(PortableInt128 a, PortableInt128 b) {
        return a.hi_ != b.hi_ ? a.hi_ < b.hi_ : a.lo_ < b.lo_;
    }

    std::uint64_t lo_ = 0;
    std::uint64_t hi_ = 0;
};

#if defined(__SIZEOF_INT128__)
using Int128 = __int128;
#else
using Int128 = PortableInt128;
#endif

}  // namespace platform
