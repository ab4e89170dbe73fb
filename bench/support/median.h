#pragma once
// The median of a benchmark's repeated measurements (0 for none).
#include <algorithm>

template <class List>
double Median(List values)
{
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    if (n == 0) return 0;
    return n % 2 ? double(values[n / 2]) : (double(values[n / 2 - 1]) + double(values[n / 2])) / 2;
}
