// How a layout is run besides what the report says: what tests and benchmarks vary.
#pragma once

struct LayoutOptions
{
    // The count that page-count texts show instead of the real one (0: the real one).
    int pageCountOverride = 0;
    // Whether a line segment that continues a line joins it; the pages draw the same
    // either way.
    bool mergeLines = true;
};
