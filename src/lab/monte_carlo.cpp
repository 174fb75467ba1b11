#include "monte_carlo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "formula_group.h"

double plain_log(double x) {
    // x = m·2^e with m in [√½, √2); log m = 2·atanh(f), f = (m − 1)/(m + 1),
    // |f| ≤ 0.1716: its series to f²³ (the next term below 1e-18); ln 2 in
    // two parts (the first exact times any e).
    int e = 0;
    double m = std::frexp(x, &e);
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        --e;
    }
    const double f = (m - 1.0) / (m + 1.0);
    const double f2 = f * f;
    double s = 1.0 / 23.0;
    for (int k = 21; k >= 1; k -= 2) {
        s = s * f2 + 1.0 / k;
    }
    const double ln2_hi = 6.93147180369123816490e-01;
    const double ln2_lo = 1.90821492927058770002e-10;
    return e * ln2_hi + (e * ln2_lo + 2.0 * f * s);
}

struct draw_source {
    std::mt19937_64 engine;
    bool has_spare = false;
    double spare = 0.0;

    // [0, 1), and (0, 1), from the top 53 bits.
    double uniform() { return static_cast<double>(engine() >> 11) * 0x1p-53; }
    double uniform_open() { return (static_cast<double>(engine() >> 11) + 0.5) * 0x1p-53; }

    // Marsaglia's polar method: two at a time.
    double normal() {
        if (has_spare) {
            has_spare = false;
            return spare;
        }
        double u, v, s;
        do {
            u = 2.0 * uniform() - 1.0;
            v = 2.0 * uniform() - 1.0;
            s = u * u + v * v;
        } while (s >= 1.0 || s == 0.0);
        const double m = std::sqrt(-2.0 * plain_log(s) / s);
        spare = v * m;
        has_spare = true;
        return u * m;
    }

    // Marsaglia and Tsang's method, shape a ≥ 1.
    double gamma(double a) {
        const double d = a - 1.0 / 3.0;
        const double c = 1.0 / std::sqrt(9.0 * d);
        for (;;) {
            double z, v;
            do {
                z = normal();
                v = 1.0 + c * z;
            } while (v <= 0.0);
            v = v * v * v;
            const double u = uniform_open();
            if (u < 1.0 - 0.0331 * (z * z) * (z * z) || plain_log(u) < 0.5 * z * z + d * (1.0 - v + plain_log(v))) {
                return d * v;
            }
        }
    }

    // χ² with ν degrees of freedom (a whole number, at least 1): for the
    // few of a handful of readings, −2·ln of ⌊ν/2⌋ uniforms' product (each
    // pair of degrees an exponential), and z² for an odd one; beyond, twice
    // a gamma of shape ν/2.
    double chi_squared(double freedom) {
        if (freedom <= 10.0) {
            const int pairs = static_cast<int>(freedom) / 2;
            double product = 1.0;
            for (int k = 0; k < pairs; ++k) {
                product *= uniform_open();
            }
            double sum = pairs > 0 ? -2.0 * plain_log(product) : 0.0;
            if (static_cast<int>(freedom) % 2 == 1) {
                const double z = normal();
                sum += z * z;
            }
            return sum;
        }
        return 2.0 * gamma(freedom / 2.0);
    }

    // Student's t with ν degrees of freedom, and the factor √(ν/χ²) that
    // turns a standard normal into one (for a pair, shared).
    double t_factor(double freedom) { return std::sqrt(freedom / chi_squared(freedom)); }
};

void add_to_place_of(lab_text& text, double v, double u) {
    const int place = lead_place(round_significant(shortest(u), 2, rounding::half_even)) - 1;
    const decimal rounded = round_at(shortest(v), place, rounding::half_even);
    if (is_zero(rounded)) {
        add_plain(text, rounded, 0);  // (0.0, to the place)
        return;
    }
    // Every digit to the place, its zeros too (0.0996 to the place of
    // 0.012's last digit is 0.100; 9.19 to the tens is 10), in plain
    // decimals or with a power of ten as add_significant writes them (at
    // most 17 digits).
    add_significant_decimal(text, rounded, 17);
}

double tolerance_of(double u) {
    // u = c × 10^l with c of two digits: 10 ≤ c < 100.
    int l = static_cast<int>(std::floor(std::log10(u))) - 1;
    const double scaled = u / std::pow(10.0, l);
    if (scaled >= 99.5) {  // (0.996 rounds to 1.0: c is 10)
        ++l;               // (rounds to 100: c is 10)
    }
    return 0.5 * std::pow(10.0, l);
}

validation validate(double y, double u_c, double expanded, double low, double high) {
    validation v;
    v.d_low = std::fabs(y - expanded - low);
    v.d_high = std::fabs(y + expanded - high);
    v.tolerance = tolerance_of(u_c);
    v.passed = v.d_low <= v.tolerance && v.d_high <= v.tolerance;
    return v;
}

bool validation_settled(const gum_interval& gum, double low, double high, double low_spread, double high_spread,
                        double margin) {
    if (!(gum.tolerance > 0.0)) {
        return true;  // (nothing to validate)
    }
    const double delta = gum.tolerance;
    if (std::max(low_spread, high_spread) <= delta / 5.0) {
        return true;
    }
    const double d_low = std::fabs(gum.low - low);
    const double d_high = std::fabs(gum.high - high);
    const bool surely_within = d_low + margin * low_spread <= delta && d_high + margin * high_spread <= delta;
    const bool surely_beyond = d_low - margin * low_spread > delta || d_high - margin * high_spread > delta;
    return surely_within || surely_beyond;
}

namespace {

constexpr int least_blocks = 10;

struct block_result {
    double y, u, low, high;
};

// The mean and standard deviation of n values, the mean first.
void mean_and_deviation(const double* v, std::int64_t n, double& mean, double& deviation) {
    // Values beyond 2^500 are summed scaled by 2^-600 (exactly), so that
    // neither their sum nor their squares leave the doubles' range.
    double largest = 0.0;
    for (std::int64_t k = 0; k < n; ++k) {
        largest = std::max(largest, std::fabs(v[k]));
    }
    const double scale = largest > 0x1p500 ? 0x1p-600 : 1.0;
    double sum = 0.0;
    for (std::int64_t k = 0; k < n; ++k) {
        sum += v[k] * scale;
    }
    const double scaled_mean = sum / static_cast<double>(n);
    double squares = 0.0;
    for (std::int64_t k = 0; k < n; ++k) {
        const double d = v[k] * scale - scaled_mean;
        squares = d * d + squares;
    }
    mean = scaled_mean / scale;
    deviation = std::sqrt(squares / static_cast<double>(n - 1)) / scale;
}

// The 95 % coverage interval's ends among M sorted values: probabilistically
// symmetric, [y_(r), y_(r+q)], q = pM rounded, r = (M − q)/2 (7.7.1), and
// the shortest of every [y_(r), y_(r+q)] (7.7.2).
void intervals(const double* sorted, std::int64_t m, double& low, double& high, double& shortest_low,
               double& shortest_high) {
    const auto q = static_cast<std::int64_t>(0.95 * static_cast<double>(m) + 0.5);
    const std::int64_t r = std::max<std::int64_t>(1, (m - q) / 2);
    low = sorted[r - 1];
    high = sorted[std::min(m, r + q) - 1];
    shortest_low = low;
    shortest_high = high;
    for (std::int64_t k = 0; k + q < m; ++k) {
        if (sorted[k + q] - sorted[k] < shortest_high - shortest_low) {
            shortest_low = sorted[k];
            shortest_high = sorted[k + q];
        }
    }
}

// The fits' groups as a formula uses them: for each, its members that
// the formula uses (inputs, in the group's order; drawn where the first
// of them among the inputs would be) and the factor of their covariance
// matrix; for each input, its group here (−1: none).
struct drawn_groups {
    int count = 0;
    int first[most_quantities];  // the member that comes first among the inputs
    int members[most_quantities][most_group_members];
    group_factor factor[most_quantities];
    int of[most_quantities];
};

// The groups of the inputs the formula p uses, into groups; false where a
// group's matrix is not a covariance matrix (or has more members than a
// fit can).
bool groups_of(const formula_code& p, const draw_input* inputs, int count, drawn_groups& groups) {
    groups.count = 0;
    for (int k = 0; k < count; ++k) {
        groups.of[k] = -1;
    }
    for (int k = 0; k < count; ++k) {
        if (!p.uses[k] || inputs[k].kind != draw_kind::grouped || groups.of[k] >= 0) {
            continue;
        }
        const int g = groups.count++;
        groups.first[g] = k;
        int* members = groups.members[g];
        int m = 0;
        for (int j = k; j < count; ++j) {
            if (p.uses[j] && inputs[j].kind == draw_kind::grouped && inputs[j].group == inputs[k].group) {
                if (m == most_group_members) {
                    return false;
                }
                int at = m++;
                for (; at > 0 && inputs[members[at - 1]].group_index > inputs[j].group_index; --at) {
                    members[at] = members[at - 1];
                }
                members[at] = j;
                groups.of[j] = g;
            }
        }
        double v[most_group_members * most_group_members];
        for (int a = 0; a < m; ++a) {
            for (int b = 0; b < m; ++b) {
                v[a * m + b] = inputs[members[a]].covariances[inputs[members[b]].group_index];
            }
        }
        if (!factor_group(v, m, group_tolerance, groups.factor[g])) {
            return false;
        }
    }
    return true;
}

// A group's members at one draw, into at: z standard normals, one for each
// of its factor's columns in their order, then w (its t's factor, one
// for all), each member μ + D·(L·z)·w.
void draw_group(draw_source& source, const draw_input* inputs, const int* members, const group_factor& f, double* at) {
    double z[most_group_members];
    for (int k = 0; k < f.rank; ++k) {
        z[k] = source.normal();
    }
    const double freedom = inputs[members[0]].freedom;
    const double w = f.rank == 0 ? 0.0 : std::isfinite(freedom) ? source.t_factor(freedom) : 1.0;
    for (int i = 0; i < f.count; ++i) {
        double sum = 0.0;
        for (int k = 0; k <= i && k < f.rank; ++k) {
            sum += f.l[i][k].hi * z[k];
        }
        const int member = members[f.order[i]];
        at[member] = inputs[member].mean + f.scale[f.order[i]].hi * sum * w;
    }
}

// The inputs at one draw, into at (those the formula uses).
void draw(draw_source& source, const formula_code& p, const draw_input* inputs, int count, const drawn_groups& groups,
          double* at) {
    for (int k = 0; k < count; ++k) {
        const draw_input& in = inputs[k];
        if (!p.uses[k]) {
            continue;
        }
        if (groups.of[k] >= 0) {
            const int g = groups.of[k];
            if (groups.first[g] == k) {
                draw_group(source, inputs, groups.members[g], groups.factor[g], at);
            }
            continue;  // (drawn with its group where it is not the first)
        }
        if (in.kind == draw_kind::paired && in.partner >= 0 && p.uses[in.partner]) {
            if (in.partner < k) {
                continue;  // (drawn with its partner)
            }
            const draw_input& other = inputs[in.partner];
            const double z1 = source.normal();
            const double z2 = source.normal();
            const double w = source.t_factor(in.freedom);
            if (in.u_centre > 0.0 || other.u_centre > 0.0) {
                // ȳ and b apart; a moves by ȳ's step less x̄ times b's.
                const int a = in.u_centre > 0.0 ? k : in.partner;
                const int b = a == k ? in.partner : k;
                const double y_step = inputs[a].u_centre * z1 * w;
                const double b_step = inputs[b].scale * z2 * w;
                at[a] = inputs[a].mean + (y_step - inputs[a].centre * b_step);
                at[b] = inputs[b].mean + b_step;
                continue;
            }
            const double rho = in.correlation;
            at[k] = in.mean + in.scale * z1 * w;
            at[in.partner] = other.mean + other.scale * (rho * z1 + std::sqrt(1.0 - rho * rho) * z2) * w;
            continue;
        }
        double x = in.mean;
        if (in.kind != draw_kind::once && in.scale > 0.0) {
            x += in.scale * source.normal() * source.t_factor(in.freedom);
        }
        if (in.half_width > 0.0) {
            x += in.half_width * (2.0 * source.uniform() - 1.0);
        }
        at[k] = x;
    }
}

// The finish of a run whose draws are made (each block sorted where it
// lies): the values sorted, y and u(y) as mean_and_deviation takes them
// (in sorted order, scaled alike), the intervals and the histogram; in
// pieces of at most finish_steps values' work where scratch (room for as
// many values) is given, so that a run made in a page never holds it for
// long, else whole (the sort by std::sort). The same results either way:
// the sorted values are one sequence, and every sum runs over it in the
// same order.
void finish(double* values, double* scratch, monte_carlo_result& r) {
    monte_carlo_result::finish_state& f = r.finish;
    const std::int64_t n = r.trials;
    std::int64_t steps = scratch != nullptr ? finish_steps : std::numeric_limits<std::int64_t>::max();
    const auto next_pass = [&](int phase) {
        f.phase = phase;
        f.at = 0;
    };
    while (!r.finished && steps > 0) {
        switch (f.phase) {
            case 1:  // begin
                if (scratch == nullptr) {
                    std::sort(values, values + n);
                    next_pass(4);
                    break;
                }
                f.width = trials_in_a_block;
                f.low = f.out = f.left = 0;
                f.right = std::min(f.width, n);
                f.in_scratch = false;
                f.phase = 2;
                break;
            case 2: {  // the sorted runs merged in pairs, from one buffer into the other
                if (f.width >= n) {
                    next_pass(f.in_scratch ? 3 : 4);
                    break;
                }
                if (f.low >= n) {
                    f.width *= 2;
                    f.in_scratch = !f.in_scratch;
                    f.low = f.out = f.left = 0;
                    f.right = std::min(f.width, n);
                    break;
                }
                const double* from = f.in_scratch ? scratch : values;
                double* to = f.in_scratch ? values : scratch;
                const std::int64_t middle = std::min(f.low + f.width, n);
                const std::int64_t high = std::min(f.low + 2 * f.width, n);
                for (; f.out < high && steps > 0; --steps) {
                    const bool take_left = f.right >= high || (f.left < middle && from[f.left] <= from[f.right]);
                    to[f.out++] = take_left ? from[f.left++] : from[f.right++];
                }
                if (f.out == high) {
                    f.low = f.out = f.left = high;
                    f.right = std::min(high + f.width, n);
                }
                break;
            }
            case 3: {  // the sorted values back where they belong
                const std::int64_t end = std::min(n, f.at + steps);
                std::copy(scratch + f.at, scratch + end, values + f.at);
                steps -= end - f.at;
                f.at = end;
                if (f.at == n) {
                    next_pass(4);
                }
                break;
            }
            case 4: {  // the largest (values beyond 2^500 summed scaled by 2^-600, exactly)
                for (; f.at < n && steps > 0; ++f.at, --steps) {
                    f.largest = std::max(f.largest, std::fabs(values[f.at]));
                }
                if (f.at == n) {
                    f.scale = f.largest > 0x1p500 ? 0x1p-600 : 1.0;
                    next_pass(5);
                }
                break;
            }
            case 5: {  // their sum
                for (; f.at < n && steps > 0; ++f.at, --steps) {
                    f.sum += values[f.at] * f.scale;
                }
                if (f.at == n) {
                    next_pass(6);
                }
                break;
            }
            case 6: {  // the squares of their deviations
                const double scaled_mean = f.sum / static_cast<double>(n);
                for (; f.at < n && steps > 0; ++f.at, --steps) {
                    const double d = values[f.at] * f.scale - scaled_mean;
                    f.squares = d * d + f.squares;
                }
                if (f.at == n) {
                    r.y = scaled_mean / f.scale;
                    r.u = std::sqrt(f.squares / static_cast<double>(n - 1)) / f.scale;
                    intervals(values, n, r.low, r.high, r.shortest_low, r.shortest_high);
                    r.histogram_low = values[n / 1000];
                    r.histogram_high = values[n - 1 - n / 1000];
                    std::fill(std::begin(r.histogram), std::end(r.histogram), 0.0);
                    next_pass(7);
                }
                break;
            }
            case 7: {  // the histogram over the middle 99.8 % of the values
                constexpr int bins = sizeof r.histogram / sizeof r.histogram[0];
                const double from = r.histogram_low;
                const double to = r.histogram_high;
                if (!(to > from)) {
                    r.finished = true;
                    break;
                }
                for (; f.at < n && steps > 0; ++f.at, --steps) {
                    const double at = (values[f.at] - from) / (to - from) * bins;
                    if (at >= 0.0 && at < bins) {
                        r.histogram[static_cast<int>(at)] += 1.0;
                    } else if (at == bins) {
                        r.histogram[bins - 1] += 1.0;
                    }
                }
                r.finished = f.at == n;
                break;
            }
            default:
                r.finished = true;
        }
    }
}

}  // namespace

void inputs_of(const quantity* quantities, const double* scale, const double* freedom, const double* limit, int count,
               draw_input* out) {
    for (int k = 0; k < count; ++k) {
        const quantity& q = quantities[k];
        draw_input& in = out[k];
        in = draw_input{};
        in.mean = q.mean;
        if (q.group >= 0) {
            in.kind = draw_kind::grouped;
            in.scale = q.u;
            in.freedom = q.freedom;
            in.group = q.group;
            in.group_index = q.group_index;
            in.covariances = q.group_covariances;
        } else if (q.partner >= 0) {
            const quantity& other = quantities[q.partner];
            in.kind = draw_kind::paired;
            in.scale = q.u;
            in.freedom = q.freedom;
            in.partner = q.partner;
            in.correlation = correlation_of(q.covariance, q.u, other.u);
            if (has_centre(q) && q.fit_u_y_mean > 0.0) {
                in.centre = q.fit_x_mean;
                in.u_centre = q.fit_u_y_mean;
            }
        } else if (std::isnan(scale[k]) || freedom[k] < 1.0) {
            in.kind = draw_kind::once;
            in.half_width = limit[k];
        } else {
            in.kind = draw_kind::readings;
            in.scale = scale[k];
            in.freedom = freedom[k];
            in.half_width = limit[k];
        }
    }
}

void monte_carlo(const formula_code& p, const draw_input* inputs, int count, std::uint64_t seed, double* values,
                 std::int64_t room, monte_carlo_result& r, const monte_carlo_options& options) {
    // (What a paused run goes on from: the engine where it stopped and the
    // blocks' figures so far; values holds the draws.)
    static draw_source source;
    static block_result blocks[most_trials / trials_in_a_block];
    static drawn_groups groups;
    if (!options.resume) {
        r = monte_carlo_result{};
        if (!groups_of(p, inputs, count, groups)) {
            r.fault.add("同一次拟合的参数的协方差矩阵不是半正定的：无法用蒙特卡洛法计算。");
            r.finished = true;
            return;
        }
        for (int k = 0; k < count; ++k) {
            const draw_input& in = inputs[k];
            if (p.uses[k] && in.kind != draw_kind::once && in.scale > 0.0) {
                r.least_freedom = std::min(r.least_freedom, in.freedom);
                if (in.freedom <= 2.0 && r.u_defined) {
                    r.u_defined = false;
                    r.undefined_input = k;
                }
            }
        }
        source = draw_source{};
        source.engine.seed(seed);
    }
    r.finished = false;
    r.room_full = false;
    static double at[most_quantities];
    lab_text fault;
    // (Every block holds trials_in_a_block values.)
    int h = static_cast<int>(r.trials / trials_in_a_block);
    // (Without a finite variance, no tolerance from u: a million draws.)
    const std::int64_t fixed = r.u_defined ? most_trials : 100 * trials_in_a_block;
    const bool in_pieces = options.blocks > 0 && options.scratch != nullptr;
    if (r.finish.phase == 0) {
        bool done = options.finish;
        for (int drawn = 0; !done && r.trials < std::min(room, fixed); ++drawn) {
            if (options.blocks > 0 && drawn == options.blocks) {
                return;  // (paused: the next call goes on)
            }
            std::int64_t start = r.trials;
            for (std::int64_t attempts = 0; r.trials - start < trials_in_a_block; ++attempts) {
                if (attempts > 100 * trials_in_a_block) {
                    r.fault.add("在各量的分布中抽样时，公式几乎总是没有定义（例如负数开方）：无法用蒙特卡洛法计算。");
                    r.finished = true;
                    return;
                }
                draw(source, p, inputs, count, groups, at);
                fault.size = 0;
                const double y = run_dual(p, at, -1, fault).v;
                if (fault.size > 0 || !std::isfinite(y)) {
                    ++r.undefined;
                    continue;
                }
                values[r.trials++] = y;
            }
            if (options.after_block != nullptr) {
                options.after_block(r.trials);
            }
            block_result& b = blocks[h++];
            mean_and_deviation(values + start, trials_in_a_block, b.y, b.u);
            // (Each block sorted where it lies: the finish merges them.)
            std::sort(values + start, values + r.trials);
            double shortest_low, shortest_high;
            intervals(values + start, trials_in_a_block, b.low, b.high, shortest_low, shortest_high);
            // (Ten blocks at least, so that their spread is itself known to
            // about a quarter.)
            if (h < least_blocks) {
                continue;
            }
            // Stable: twice the standard deviation of the blocks' average, for
            // each of y, u, low and high, within the tolerance of u (7.9.4);
            // and the validation settled, twice over (8.2).
            double mean_y, s_y, mean_u, s_u, mean_low, s_low, mean_high, s_high;
            double column[most_trials / trials_in_a_block];
            const auto spread = [&](double block_result::*field, double& mean, double& s) {
                for (int k = 0; k < h; ++k) {
                    column[k] = blocks[k].*field;
                }
                mean_and_deviation(column, h, mean, s);
                s /= std::sqrt(static_cast<double>(h));
            };
            spread(&block_result::low, mean_low, s_low);
            spread(&block_result::high, mean_high, s_high);
            r.low_spread = 2.0 * s_low;
            r.high_spread = 2.0 * s_high;
            r.ends_stable = validation_settled(options.gum, mean_low, mean_high, r.low_spread, r.high_spread, 2.0);
            if (!r.u_defined || r.trials < options.least) {
                continue;  // (no tolerance from u without a finite variance: the draws fixed)
            }
            spread(&block_result::y, mean_y, s_y);
            spread(&block_result::u, mean_u, s_u);
            if (!std::isfinite(mean_u)) {
                done = true;  // (u beyond the doubles' range: no tolerance to reach)
            } else if (!(mean_u > 0.0)) {
                r.stable = r.ends_stable = done = true;  // (every value the same)
            } else {
                r.stable = 2.0 * std::max({s_y, s_u, s_low, s_high}) <= tolerance_of(mean_u);
                done = r.stable && r.ends_stable;
            }
        }
        if (!done && r.trials == room && room < fixed) {
            r.room_full = true;  // (more room, and the next call goes on; or finish)
            return;
        }
        r.finish.phase = 1;
        if (in_pieces) {
            return;  // (the draws' last piece done: the finish from the next call)
        }
    }
    finish(values, in_pieces ? options.scratch : nullptr, r);
}
