// A measured value with its uncertainty as a lab report writes them.
#pragma once

#include "decimal.h"

// u (finite, above zero) as a result writes it: to two significant digits
// when the rounded figure's first digit is 1 or 2, else to one (JJF
// 1059.1-2012, 5.3.8, permits one or two; this is the lab's choice), half
// to even in one step (GB/T 8170-2008), or up when round_up.
decimal rounded_uncertainty(double u, bool round_up);
// The same rule on u given as a decimal (above zero).
decimal rounded_uncertainty_of(const decimal& u, rounding how);

// "(x ± u)", or "(x ± u) × 10ⁿ": u as rounded_uncertainty rounds it and x
// to the place of u's last digit, half to even in one step; a power of ten
// factored out from 1000 up and below 0.001.
void add_rounded_pair(lab_text& text, double value, double u, bool round_up);
