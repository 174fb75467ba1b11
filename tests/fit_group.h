// A fit's parameters kept as the page's fit panel keeps them: each a
// quantity of its fit's group, its u and ν = n − p the fit's, with its row
// of the fit's covariance matrix (which the fit must outlive), for the
// unit suites and the native programs of the budget and the Monte Carlo
// method.
#pragma once

#include <cmath>
#include <string_view>

#include "given_quantity.h"
#include "model_fit.h"

// The p parameters of f as quantities of the group `group`, into out.
inline void kept_group(const model_fit& f, std::string_view group, given_quantity* out) {
    const double nan = std::nan("");
    for (int k = 0; k < f.p; ++k) {
        const model_parameter& m = f.parameter[k];
        out[k] = {m.symbol.view(),
                  m.value,
                  m.u,
                  m.u,
                  static_cast<double>(f.n),
                  static_cast<double>(f.freedom),
                  "",
                  0.0,
                  "",
                  nan,
                  nan,
                  "",
                  group,
                  static_cast<double>(k),
                  f.covariance + k * f.p,
                  f.p};
    }
}
