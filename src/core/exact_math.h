#pragma once

// Square root and floor worked out with the processor's own instructions, so
// that the program needs no maths library loaded at start. Each gives the
// same bits as std::sqrt / std::floor for every input (the square root is
// correctly rounded in both; the floor is exact).

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline double ExactSqrt(double x) {
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(x)));
#else
    return std::sqrt(x);
#endif
}

// Every float of magnitude 2^23 or more (and every double of 2^52 or more)
// is a whole number already; NaN and the infinities come back as given.
inline float ExactFloor(float x) {
    if (!(std::fabs(x) < 8388608.0f)) return x;
    float t = static_cast<float>(static_cast<int>(x));
    if (t > x) t -= 1.0f;
    return std::copysign(t, x);
}

inline double ExactFloor(double x) {
    if (!(std::fabs(x) < 4503599627370496.0)) return x;
    double t = static_cast<double>(static_cast<long long>(x));
    if (t > x) t -= 1.0;
    return std::copysign(t, x);
}
