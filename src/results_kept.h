// What the platform keeps of a run's results beside the printed lines: the
// WebAssembly build keeps where they are, for the page's picture of the
// series (console_wasi.cpp); the console programs keep nothing.
#pragma once

#include <cstdint>

// Called once the mean and the uncertainty are computed, before the exit
// prompt; values (stored of them, count asked for) stay in place until the
// process ends or the run's memory is released after the key wait.
void keep_results(std::int32_t count, const double* values, std::int32_t stored, double mean, double uncertainty);
