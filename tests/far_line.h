// Paired readings far from zero, for the unit suites of the budget and the
// Monte Carlo method: x near 3·10⁶ a hundredth apart (a length in μm, a
// frequency in Hz), y rising 25 a unit of x.
#pragma once

constexpr char far_line_pairs[] =
    "3000000.00 1.513\n3000000.01 1.748\n3000000.02 2.011\n3000000.03 2.262\n3000000.04 2.497\n"
    "3000000.05 2.760\n3000000.06 3.002\n3000000.07 3.254\n3000000.08 3.495\n3000000.09 3.761\n";
