/*
 * Works out a centred start position on one axis from a screen extent and a window extent.
 */
#include "forms/centring.h"

#include <cmath>
#include <limits>

namespace kestrava {
namespace {

double RoundHalfToEven(double value)
{
    const double nearest = std::round(value); // halves away from zero
    // Exact halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4, where std::round
    // alone gives 3 and 4.
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return nearest;
}

} // namespace

int CentredPosition(double screen, double window)
{
    const double difference = RoundHalfToEven(screen - window);
    constexpr double limit = std::numeric_limits<int>::max();
    // A NaN or an out-of-range difference fails these tests and gives 0, so the cast below always
    // gets a value that fits.
    if (!(difference > -limit) || !(difference < limit))
        return 0;
    return static_cast<int>(difference) / 2; // integer division truncates toward zero
}

} // namespace kestrava
