// The units of a formula (formula_units.cpp): its quantities' units read
// into the code's scales, its dimension derived from the code, the unit
// its value is shown in.
#pragma once

#include <string_view>

#include "decimal.h"
#include "formula.h"
#include "formula_code.h"

// The units of a formula: each quantity's read (a quantity whose unit
// cannot be read is used as it stands, said once, and the formula then has
// no dimension checked), the dimension of the formula's value derived from
// its code, and the unit it is shown in: typed, converted where the
// dimensions agree (a plain number taken in it as it stands); or, none
// typed, its SI unit as a lab writes it. Sets p's scales; false with the
// fault where the dimensions do not agree (a sum of a length and a time,
// sin of a length, a power that is not whole, the typed unit's dimension
// not the formula's). notes: what was done, in sentences (a quantity in °
// or °C converted, a unit not read, a plain number taken in the typed
// unit); unit: the unit shown.
bool formula_units(formula_code& p, std::string_view formula, const quantity* quantities, int count,
                   std::string_view typed, lab_text& unit, lab_text& notes, lab_text& fault);
