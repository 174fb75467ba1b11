// A measured value with its uncertainty as a lab report writes them.
#pragma once

#include "decimal.h"

// "(x ± u)", or "(x ± u) × 10ⁿ": u (finite, above zero) to two significant
// digits when its first is 1 or 2, else one, and x to the place of u's last
// digit (JJF 1059.1-2012, 5.3.8), each rounding half to even in one step
// (GB/T 8170-2008) but u's when round_up; a power of ten factored out from
// 1000 up and below 0.001.
void add_rounded_pair(lab_text& text, double value, double u, bool round_up);
