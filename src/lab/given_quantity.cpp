#include "given_quantity.h"

#include <cmath>
#include <limits>

#include "reading.h"

void fitted_pair(const line_fit& fit, std::string_view a_symbol, std::string_view b_symbol, given_quantity* out) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double n = fit.n;
    out[0] = {a_symbol, fit.a, fit.u_a, fit.u_a, n, fit.freedom, b_symbol, fit.cov_ab, "", fit.x_mean, fit.u_y_mean};
    out[1] = {b_symbol, fit.b, fit.u_b, fit.u_b, n, fit.freedom, a_symbol, fit.cov_ab, "", nan, nan};
}

int quantities_of(const given_quantity* given, int count, quantity* out) {
    count = count < most_quantities ? count : most_quantities;
    for (int k = 0; k < count; ++k) {
        const given_quantity& g = given[k];
        const bool own_freedom = !std::isnan(g.freedom);
        const int readings = static_cast<int>(g.count);
        quantity& q = out[k];
        q = quantity{};
        q.symbol = g.symbol;
        q.mean = g.mean;
        q.u = g.u;
        q.freedom = own_freedom ? g.freedom : freedom_of_measured(g.u, g.u_type_a, readings);
        q.covariance = g.covariance;
        q.precision = own_freedom ? plain_precision : precision_of_measured(g.mean, g.u_type_a, readings);
        q.fit_x_mean = g.fit_x_mean;
        q.fit_u_y_mean = g.fit_u_y_mean;
        q.unit = g.unit;
    }
    for (int k = 0; k < count; ++k) {
        for (int j = 0; j < count && !given[k].partner.empty(); ++j) {
            if (j != k && given[j].symbol == given[k].partner) {
                out[k].partner = j;
            }
        }
    }
    return count;
}

void draw_inputs_of(const given_quantity* given, const quantity* quantities, int count, draw_input* out) {
    double scale[most_quantities];
    double freedom[most_quantities];
    double limits[most_quantities];
    for (int k = 0; k < count; ++k) {
        const given_quantity& g = given[k];
        // A fitted line's slope or intercept kept alone: a t with the fit's
        // own ν (n − 2), scaled by its u; readings: a t of n − 1 degrees,
        // scaled by their Type A part.
        const bool fitted_alone = !std::isnan(g.freedom) && quantities[k].partner < 0;
        scale[k] = fitted_alone ? g.u : g.u_type_a;
        freedom[k] = fitted_alone ? g.freedom : g.count - 1.0;
        double limit = 0.0;
        limits[k] = read_limit(g.limit, limit) == limit_reading::number ? limit : 0.0;
    }
    inputs_of(quantities, scale, freedom, limits, count, out);
}
