// Mean and Type A standard uncertainty of the mean of a series of measurements.
#pragma once

#include <cstdint>

// Arithmetic mean of values[0] .. values[n - 1], summed in entry order.
// No value is read when n <= 0; the result is then +0 / n.
double mean_of(std::int32_t n, const double* values);

// Type A standard uncertainty of the mean by Bessel's formula,
// sqrt(sum((x - mean)^2) / n / (n - 1)), with mean exactly as mean_of returned it.
double type_a_uncertainty(std::int32_t n, const double* values, double mean);
