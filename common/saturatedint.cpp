/*
 * Converts a double to int by clamping, with a defined result for every input.
 */
#include "common/saturatedint.h"

#include <climits>
#include <cmath>

namespace orvane {

int saturatedInt(double value)
{
    // NaN fails both comparisons below and would reach the cast.
    if (std::isnan(value))
        return 0;
    if (value <= double(INT_MIN))
        return INT_MIN;
    if (value >= double(INT_MAX))
        return INT_MAX;
    return int(value);
}

} // namespace orvane
