#pragma once
// Whole numbers from the floating-point values a damaged file can make
// arbitrarily large (durations, rates): converted into the target's range
// instead of past it, which C++ leaves undefined.
#include <QtGlobal>
#include <cmath>
#include <limits>

// `value` truncated toward zero and held within the range of T; NaN gives 0.
template <typename T>
T SaturatedInteger(double value)
{
    if (std::isnan(value)) return 0;
    // The bounds as doubles: the upper one is rounded up to a power of two for
    // 64-bit types, so "at or above it" is the overflow test.
    constexpr double lowest = double(std::numeric_limits<T>::lowest());
    constexpr double beyond = double(std::numeric_limits<T>::max()) + 1.0;
    if (value <= lowest) return std::numeric_limits<T>::lowest();
    if (value >= beyond) return std::numeric_limits<T>::max();
    return T(value);
}
