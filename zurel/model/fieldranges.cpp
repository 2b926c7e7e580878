#include "fieldranges.h"

#include <algorithm>

namespace fieldrange {

Range<int> barIndexes(double barLength)
{
    // A bar lasts at least 1/16 beat, so the count fits an int with room to spare.
    return {0, int(kMaxBeats / std::max(barLength, 1.0 / 16))};
}

} // namespace fieldrange
