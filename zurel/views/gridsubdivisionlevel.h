#pragma once

// The piano roll's snap grid, chosen on the ribbon or in the grid menu.
enum class GridSubdivisionLevel {
    Beat = 0,    // the beat (1.5 beats in a compound meter)
    Half = 1,    // half a beat
    Quarter = 2, // a quarter of a beat
};
