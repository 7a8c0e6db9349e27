/*
 * Checks ExactFloor and ExactSqrt against std::floor and std::sqrt by comparing result bits, so
 * even a wrong sign on zero fails. Inputs come from a fixed list of edge values, from random bit
 * patterns reinterpreted as floating-point numbers, and from uniform draws over a limited range.
 * The random generators have fixed seeds, so a run can be repeated.
 */
#include "core/exact_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Bits must be an unsigned integer exactly as wide as T, since memcpy copies sizeof b bytes out of
// v; copying avoids the undefined behaviour of a pointer cast.
template <typename T, typename Bits>
Bits BitsOf(T v) {
    Bits b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

template <typename T, typename Bits>
T FromBits(Bits b) {
    T v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// Inputs where a floor or a root goes wrong first: signed zeros, fractions
// on each side of zero, whole numbers, the edges of exact whole numbers,
// subnormals, the largest finite values, infinities and NaN.
template <typename T>
std::vector<T> EdgeCases() {
    using L = std::numeric_limits<T>;
    // 2^23 for float and 2^52 for double: from here up neighbouring values are at least 1 apart,
    // so no fraction exists, while big - 0.5 just below is still representable.
    const T big = static_cast<T>(sizeof(T) == 4 ? 8388608.0 : 4503599627370496.0);
    std::vector<T> v = {T(0),   -T(0),    T(0.3),  T(-0.3),   T(0.5),     T(-0.5),
                        T(1),   T(-1),    T(1.5),  T(-1.5),   T(2.999),   T(-2.999),
                        T(99.9999), T(100.0001), T(-7),    T(12345.678),
                        big,    -big,     big - 1, -(big - 1), big - T(0.5), -(big - T(0.5)),
                        big * 2, -(big * 2), T(2147483647.0), T(-2147483648.0),
                        T(9.2e18), T(-9.2e18), L::min(), -L::min(), L::denorm_min(),
                        -L::denorm_min(), L::max(), L::lowest(), L::epsilon(),
                        std::nextafter(T(1), T(0)), std::nextafter(T(-1), T(0)),
                        L::infinity(), -L::infinity(), L::quiet_NaN(), -L::quiet_NaN()};
    return v;
}

template <typename T, typename Bits>
void ExpectFloorMatches(T x) {
    // The volatile read keeps the compiler from working out std::floor at compile time, so the
    // library's result is computed at run time.
    volatile T in = x;
    const T want = std::floor(in);
    const T got = ExactFloor(static_cast<T>(in));
    // NaN never equals itself and its payload may differ, so only being NaN and the sign are
    // compared.
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << x;
        EXPECT_EQ(std::signbit(want), std::signbit(got)) << x;
    } else {
        EXPECT_EQ((BitsOf<T, Bits>(want)), (BitsOf<T, Bits>(got))) << x;
    }
}

// For float the cast keeps the low 32 bits of each draw. About one pattern in 256 then has an
// all-ones exponent, giving infinity or NaN.
template <typename T, typename Bits>
void FloorsOverRandomBits(std::mt19937_64& rng, int count) {
    for (int i = 0; i < count; ++i)
        ExpectFloorMatches<T, Bits>(FromBits<T, Bits>(static_cast<Bits>(rng())));
}

TEST(ExactMathTest, FloorOfEdgeCasesEqualsTheLibrarysBitForBit) {
    for (float x : EdgeCases<float>())
        ExpectFloorMatches<float, std::uint32_t>(x);
    for (double x : EdgeCases<double>())
        ExpectFloorMatches<double, std::uint64_t>(x);
}

TEST(ExactMathTest, FloorOfRandomBitPatternsAndSmallValuesEqualsTheLibrarys) {
    std::mt19937_64 rng(20261221);
    FloorsOverRandomBits<float, std::uint32_t>(rng, 200000);
    FloorsOverRandomBits<double, std::uint64_t>(rng, 200000);
    // The range the program floors: scores and sums of a few thousand.
    std::uniform_real_distribution<double> near(-5000.0, 5000.0);
    for (int i = 0; i < 200000; ++i) {
        const double d = near(rng);
        ExpectFloorMatches<double, std::uint64_t>(d);
        ExpectFloorMatches<float, std::uint32_t>(static_cast<float>(d / 5.0));
    }
}

TEST(ExactMathTest, SquareRootEqualsTheLibrarysBitForBit) {
    std::mt19937_64 rng(7);
    std::vector<double> inputs = EdgeCases<double>();
    // Clearing bit 63 makes the sign positive, as negative inputs would nearly all just give NaN;
    // the edge cases still supply some.
    for (int i = 0; i < 200000; ++i)
        inputs.push_back(FromBits<double, std::uint64_t>(rng() & ~(std::uint64_t{1} << 63)));
    std::uniform_real_distribution<double> variances(0.0, 2500.0);
    for (int i = 0; i < 200000; ++i)
        inputs.push_back(variances(rng));
    for (double x : inputs) {
        volatile double in = x;
        const double want = std::sqrt(in);
        const double got = ExactSqrt(in);
        // Unlike the floor check, the sign of a NaN is not compared here.
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(got)) << x;
        else
            EXPECT_EQ((BitsOf<double, std::uint64_t>(want)), (BitsOf<double, std::uint64_t>(got)))
                << x;
    }
}

} // namespace
