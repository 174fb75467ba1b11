// The Monte Carlo propagation: the program's own logarithm, draws that are
// the same from the same seed, the inputs' distributions against what they
// must give (a sum of rectangulars, Student's t of n readings, a fitted
// line's pair), the tolerance of two significant digits, the validation.
#include "monte_carlo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "far_line.h"
#include "given_quantity.h"
#include "line_fit.h"
#include "monte_carlo_report.h"
#include "reading.h"
#include "thermometer.h"

namespace {

// The formula parsed over these symbols.
formula_code& formula_code_of(const char* formula, const std::vector<const char*>& symbols) {
    static formula_code p;
    std::vector<quantity> q;
    for (const char* s : symbols) {
        q.push_back({s, 1.0, 0.1});
    }
    lab_text fault;
    EXPECT_TRUE(parse_formula(formula, q.data(), static_cast<int>(q.size()), p, fault)) << fault.view();
    return p;
}

// (A million trials at least unless told: figures to about 0.2 % of u.)
monte_carlo_result run(const char* formula, const std::vector<const char*>& symbols,
                       const std::vector<draw_input>& inputs, std::uint64_t seed = 101,
                       std::int64_t least = 1'000'000) {
    static std::vector<double> values(most_trials);
    monte_carlo_result r;
    monte_carlo_options options;
    options.least = least;
    monte_carlo(formula_code_of(formula, symbols), inputs.data(), static_cast<int>(inputs.size()), seed, values.data(),
                most_trials, r, options);
    return r;
}

}  // namespace

TEST(MonteCarlo, ItsOwnLogarithm) {
    EXPECT_EQ(plain_log(1.0), 0.0);
    // Within two ulps of the C library's, from the subnormals to the top.
    for (const double x : {5e-324, 1e-310, 1e-300, 1e-5, 0.25, 0.7071, 0.7072, 0.999999, 1.000001, 2.0, 10.0, 1234.5,
                           1e100, 1.7976931348623157e308}) {
        const double want = std::log(x);
        EXPECT_LE(std::fabs(plain_log(x) - want), 2.0 * std::fabs(std::nextafter(want, 0.0) - want) + 1e-300)
            << "log " << x;
    }
}

TEST(MonteCarlo, TheSameSeedTheSameValues) {
    const std::vector<draw_input> in = {{draw_kind::readings, 9.8, 0.01, 5.0, 0.005},
                                        {draw_kind::once, 2.0, 0.0, 0.0, 0.01}};
    const monte_carlo_result a = run("g*t^2/2", {"g", "t"}, in, 936, 0);
    const monte_carlo_result b = run("g*t^2/2", {"g", "t"}, in, 936, 0);
    const monte_carlo_result c = run("g*t^2/2", {"g", "t"}, in, 937, 0);
    EXPECT_EQ(std::memcmp(&a.y, &b.y, sizeof a.y), 0);
    EXPECT_EQ(std::memcmp(&a.u, &b.u, sizeof a.u), 0);
    EXPECT_EQ(a.trials, b.trials);
    EXPECT_NE(a.y, c.y);
}

// Y = X1 + X2 + X3 + X4, each rectangular with standard deviation 1
// (half-width √3): u(y) = 2, and the 95 % interval of the sum of four
// rectangulars is ±3.88 (mpmath, from its density: 3.8794), narrower than
// the GUM's ±3.92.
TEST(MonteCarlo, FourRectangulars) {
    const double w = std::sqrt(3.0);
    const std::vector<draw_input> in(4, draw_input{draw_kind::once, 0.0, 0.0, 0.0, w});
    const monte_carlo_result r = run("a + b + c + d", {"a", "b", "c", "d"}, in);
    EXPECT_TRUE(r.stable);
    EXPECT_NEAR(r.y, 0.0, 0.02);
    EXPECT_NEAR(r.u, 2.0, 0.01);
    EXPECT_NEAR(r.high, 3.8794, 0.02);
    EXPECT_NEAR(r.low, -3.8794, 0.02);
    EXPECT_NEAR(r.shortest_high - r.shortest_low, 2 * 3.8794, 0.04);
    // The GUM's ±1.96·2 is validated to two digits of u (δ = 0.05).
    EXPECT_TRUE(validate(0.0, 2.0, 1.96 * 2.0, r.low, r.high).passed);
    // The adaptive procedure alone: stable to two digits of u.
    const monte_carlo_result adaptive = run("a + b + c + d", {"a", "b", "c", "d"}, in, 101, 0);
    EXPECT_TRUE(adaptive.stable);
    EXPECT_GE(adaptive.trials, 10 * trials_in_a_block);
    EXPECT_NEAR(adaptive.u, 2.0, 0.05);
    EXPECT_NEAR(adaptive.high, 3.8794, 0.05);
}

// n readings: a t with n − 1 degrees of freedom scaled by s/√n, whose
// standard deviation is √((n − 1)/(n − 3))·s/√n; with ν ≤ 2, none.
TEST(MonteCarlo, ReadingsAsStudentsT) {
    for (const int n : {4, 6, 10}) {
        const double scale = 0.02;
        const monte_carlo_result r = run("x", {"x"}, {{draw_kind::readings, 5.0, scale, n - 1.0, 0.0}});
        const double want = std::sqrt((n - 1.0) / (n - 3.0)) * scale;
        EXPECT_NEAR(r.u, want, 0.01 * want) << n;
        EXPECT_TRUE(r.u_defined);
    }
    const monte_carlo_result r =
        run("2*x + y", {"x", "y"}, {{draw_kind::once, 1.0, 0.0, 0.0, 0.1}, {draw_kind::readings, 5.0, 0.02, 2.0, 0.0}});
    EXPECT_FALSE(r.u_defined);
    EXPECT_EQ(r.undefined_input, 1);
    EXPECT_EQ(r.trials, 100 * trials_in_a_block);
    EXPECT_LT(r.low, 7.0);
    EXPECT_GT(r.high, 7.0);
}

// A fitted line's intercept and slope drawn together (GUM H.3's
// thermometer): the correction at 30 °C has the GUM's u = 0.004139 °C,
// times √(ν/(ν − 2)) for the t of ν = 9, with the covariance; several
// times that without it.
TEST(MonteCarlo, AFittedLinesPair) {
    static line_fit fit;
    fit_line(thermometer_pairs(), "", false, coverage::standard, fit);
    const double rho = fit.cov_ab / fit.u_a / fit.u_b;
    const std::vector<draw_input> pair = {{draw_kind::paired, fit.a, fit.u_a, fit.freedom, 0.0, 1, rho},
                                          {draw_kind::paired, fit.b, fit.u_b, fit.freedom, 0.0, 0, rho}};
    const monte_carlo_result r = run("a + b*30", {"a", "b"}, pair);
    const double want = std::sqrt(9.0 / 7.0) * 0.0041386;
    EXPECT_NEAR(r.u, want, 0.02 * want);
    EXPECT_NEAR(r.y, -0.149377, 0.0002);
    std::vector<draw_input> apart = pair;
    apart[0].kind = apart[1].kind = draw_kind::readings;
    EXPECT_GT(run("a + b*30", {"a", "b"}, apart).u, 5 * want);
}

// A fitted line far from zero (x near 3·10⁶, a hundredth apart): a and b
// drawn as ȳ and b, with the intercept's line's centre, give y₀ = a + b·x₀
// a t of ν = n − 2 scaled by s·√(1/n + (x₀ − x̄)²/Sxx); drawn by their
// correlation, −1 to a dozen digits, the draws of a + b·x₀ are mostly the
// rounding of a's.
TEST(MonteCarlo, AFittedLineFarFromZero) {
    static line_fit fit;
    fit_line(far_line_pairs, "", false, coverage::standard, fit);
    ASSERT_EQ(fit.fault.view(), "");
    const double nan = std::nan("");
    given_quantity given[2];
    fitted_pair(fit, "a", "b", given);
    const auto u_of = [&] {
        quantity q[2];
        quantities_of(given, 2, q);
        std::vector<draw_input> inputs(2);
        draw_inputs_of(given, q, 2, inputs.data());
        return run("a + b*3000000.2", {"a", "b"}, inputs).u;
    };
    double sxx = 0.0;
    for (int i = 0; i < fit.n; ++i) {
        sxx += (fit.x[i] - fit.x_mean) * (fit.x[i] - fit.x_mean);
    }
    const double dx = 3000000.2 - fit.x_mean;
    const double want = std::sqrt(8.0 / 6.0) * fit.s * std::sqrt(1.0 / fit.n + dx * dx / sxx);
    EXPECT_NEAR(u_of(), want, 0.01 * want);
    given[0].fit_x_mean = given[0].fit_u_y_mean = nan;
    EXPECT_GT(std::fabs(u_of() - want), 0.05 * want);
}

// Values at the top of the doubles' range: their sum and squares would
// leave it; y, u(y) and the adaptive procedure must not.
TEST(MonteCarlo, ValuesNearTheTopOfTheRange) {
    const struct {
        draw_input in;
        double y, u;
    } cases[] = {
        {{draw_kind::readings, 1e308, 1e306, 4.0, 0.0}, 1e308, std::sqrt(2.0) * 1e306},
        {{draw_kind::once, 0.0, 0.0, 0.0, 1.7e308}, 0.0, 1.7e308 / std::sqrt(3.0)},
    };
    for (const auto& c : cases) {
        const monte_carlo_result r = run("x", {"x"}, {c.in}, 101, 0);
        EXPECT_TRUE(std::isfinite(r.y) && std::isfinite(r.u)) << r.y << " " << r.u;
        EXPECT_NEAR(r.y, c.y, 0.02 * c.u);
        EXPECT_NEAR(r.u, c.u, 0.05 * c.u);
        EXPECT_TRUE(r.stable);
    }
}

TEST(MonteCarlo, ToleranceAndValidation) {
    EXPECT_DOUBLE_EQ(tolerance_of(2.0), 0.05);
    EXPECT_DOUBLE_EQ(tolerance_of(0.0345), 0.0005);
    EXPECT_DOUBLE_EQ(tolerance_of(0.996), 0.05);  // (1.0: c = 10, l = −1)
    const validation v = validate(1.0, 0.1, 0.196, 0.80, 1.20);
    EXPECT_NEAR(v.d_low, 0.004, 1e-12);
    EXPECT_NEAR(v.d_high, 0.004, 1e-12);
    EXPECT_TRUE(v.passed);
    EXPECT_FALSE(validate(1.0, 0.1, 0.196, 0.79, 1.20).passed);
    // JCGM 101 9.3: the linear propagation's 1.2340 mg with u = 0.0539 mg
    // (√(0.050² + 0.020²)) against the draw's [1.0834, 1.3825]: d_low 0.0451,
    // d_high 0.0430, far beyond the tolerance of 0.054's two digits.
    const validation mass = validate(1.2340, std::hypot(0.050, 0.020), 1.96 * std::hypot(0.050, 0.020), 1.0834, 1.3825);
    EXPECT_NEAR(mass.d_low, 0.0451, 0.00005);
    EXPECT_NEAR(mass.d_high, 0.0430, 0.00005);
    EXPECT_DOUBLE_EQ(mass.tolerance, 0.0005);
    EXPECT_FALSE(mass.passed);
}

// A run made a piece at a time (blocks a call, as the page makes it where
// it must not wait, and its finish in pieces of finish_steps), and one that
// fills its room and goes on in more, give the same results as one run
// with all the room, finished whole.
TEST(MonteCarlo, InPiecesTheSameAsWhole) {
    const std::vector<draw_input> inputs = {{draw_kind::readings, 20.022, 0.007, 4.0, 0.0}};
    formula_code& p = formula_code_of("d", {"d"});
    static std::vector<double> values(most_trials);
    monte_carlo_result whole;
    monte_carlo(p, inputs.data(), 1, 2, values.data(), most_trials, whole);
    ASSERT_GT(whole.trials, 200 * trials_in_a_block);  // (beyond the first room below)
    monte_carlo_result pieces;
    monte_carlo_options options;
    options.blocks = 7;
    static std::vector<double> scratch(most_trials);
    options.scratch = scratch.data();  // (the finish in pieces too)
    int calls = 0;
    for (std::int64_t room = 200 * trials_in_a_block;; ++calls) {
        monte_carlo(p, inputs.data(), 1, 2, values.data(), room, pieces, options);
        options.resume = true;
        if (pieces.finished) {
            break;
        }
        if (pieces.room_full) {
            room = most_trials;
        }
    }
    EXPECT_GT(calls, 30);
    EXPECT_EQ(pieces.trials, whole.trials);
    for (const auto field :
         {&monte_carlo_result::y, &monte_carlo_result::u, &monte_carlo_result::low, &monte_carlo_result::high,
          &monte_carlo_result::shortest_low, &monte_carlo_result::shortest_high, &monte_carlo_result::histogram_low,
          &monte_carlo_result::histogram_high}) {
        EXPECT_EQ(pieces.*field, whole.*field);
    }
    EXPECT_TRUE(std::equal(std::begin(pieces.histogram), std::end(pieces.histogram), std::begin(whole.histogram)));
}

// v to the place of u's two digits, the zeros there too, a carry into a
// new leading digit too.
TEST(MonteCarlo, ToThePlaceOfU) {
    const struct {
        double v, u;
        const char* text;
    } cases[] = {
        {9.19, 176.8, "10"},       {0.99996, 0.0099, "1.0000"}, {2.5, 0.012, "2.500"},       {-9.19, 176.8, "-10"},
        {0.0996, 0.0123, "0.100"}, {1234.5, 12.0, "1234"},      {0.01234, 0.0011, "0.0123"}, {0.004, 176.8, "0"},
        {99.7, 31.0, "100"},       {99.7, 3.1, "99.7"},
    };
    for (const auto& c : cases) {
        lab_text text;
        add_to_place_of(text, c.v, c.u);
        EXPECT_EQ(text.view(), c.text) << c.v << " " << c.u;
    }
}

// The Monte Carlo method beside the GUM's result, as the page shows it.
// Given as the page gives them: readings (mean, u, u_A, count), a limit.
given_quantity readings_of(const char* symbol, const std::vector<double>& values, const char* limit = "") {
    const double nan = std::nan("");
    const double n = static_cast<double>(values.size());
    double sum = 0.0;
    for (const double v : values) {
        sum += v;
    }
    const double mean = sum / n;
    double squares = 0.0;
    for (const double v : values) {
        squares += (v - mean) * (v - mean);
    }
    const double u_type_a = std::sqrt(squares / n / (n - 1.0));
    double delta = 0.0;
    const double u_type_b = number_at(limit, delta) > 0 ? delta / std::sqrt(3.0) : 0.0;
    return {symbol, mean, std::sqrt(u_type_a * u_type_a + u_type_b * u_type_b), u_type_a, n, nan, "", 0.0, limit,
            nan,    nan};
}

monte_carlo_report& report_of(const char* formula, const std::vector<given_quantity>& given) {
    static std::vector<double> values(most_trials);
    static monte_carlo_report report;
    report_monte_carlo(formula, given.data(), static_cast<int>(given.size()), 11, values.data(), most_trials, report);
    return report;
}

// y = 1/(d − 20), d of five readings near 20: the pole within d's t, so
// u(y) has no meaning (it runs to 10⁵ and beyond); the ends written to the
// interval's own digits, not to u(y)'s (which made them [0, 0]); the GUM's
// interval fails, the draws' off to one side of it.
TEST(MonteCarlo, APoleWithinAnInputsSpread) {
    const monte_carlo_report& r = report_of("y = 1/(d - 20)", {readings_of("d", {20.01, 20.03, 19.99, 20.02, 20.00})});
    ASSERT_EQ(r.fault.view(), "");
    EXPECT_TRUE(r.digits_from_interval);
    EXPECT_GT(r.run.u, 100.0 * (r.run.high - r.run.low));
    EXPECT_NE(r.low_text.view(), "0");
    EXPECT_NE(r.high_text.view(), "0");
    EXPECT_LT(r.run.low, 0.0);
    EXPECT_GT(r.run.high, 300.0);
    EXPECT_EQ(r.verdict_given, verdict::not_validated);
    EXPECT_EQ(r.compared_to_gum, compared::shifted);
    ASSERT_EQ(r.inputs, 1);
    EXPECT_EQ(r.input[0].kind, draw_kind::readings);
    EXPECT_EQ(r.input[0].freedom_text.view(), "4");
}

// λ = d·sin θ with θ dominated by its limit of error, 1′ (a rectangular):
// the draws' interval narrower than the GUM's, which fails; each input's
// distribution said.
TEST(MonteCarlo, ARectangularDominates) {
    const monte_carlo_report& r =
        report_of("λ = d*sin(θ°)", {readings_of("d", {1666.67, 1666.66, 1666.68, 1666.67, 1666.66}, "0.001"),
                                    readings_of("θ", {19.11, 19.11, 19.11, 19.11}, "0.0166667")});
    ASSERT_EQ(r.fault.view(), "");
    EXPECT_FALSE(r.digits_from_interval);
    EXPECT_EQ(r.verdict_given, verdict::not_validated);
    EXPECT_EQ(r.compared_to_gum, compared::narrower);
    EXPECT_TRUE(r.rectangular_dominates);
    ASSERT_EQ(r.inputs, 2);
    // (θ's readings all equal: no t, its rectangular alone.)
    EXPECT_EQ(r.input[1].freedom_text.view(), "");
    EXPECT_EQ(r.input[1].half_width_text.view(), "0.0166667");
    EXPECT_EQ(r.input[0].freedom_text.view(), "4");
    EXPECT_EQ(r.input[0].half_width_text.view(), "0.001");
}

// y = 2·x, x of two readings: a t of one degree, whose ends a million
// draws (fixed, u(y) having no meaning) do not put near enough to the GUM's
// to tell: the verdict cannot be given yet.
TEST(MonteCarlo, AVerdictNotYet) {
    const monte_carlo_report& r = report_of("y = 2*x", {readings_of("x", {3.1, 3.4})});
    ASSERT_EQ(r.fault.view(), "");
    EXPECT_FALSE(r.run.u_defined);
    EXPECT_EQ(r.run.trials, 1'000'000);
    EXPECT_EQ(r.verdict_given, verdict::not_yet);
}

// Four normals (JCGM 101 9.2.2): validated, settled long before the cap.
TEST(MonteCarlo, ValidatedAndSettled) {
    std::vector<given_quantity> normals;
    for (const char* s : {"a", "b", "c", "d"}) {
        normals.push_back({s, 0.0, 1.0, 1.0, 1000001.0, std::nan(""), "", 0.0, "", std::nan(""), std::nan("")});
    }
    const monte_carlo_report& r = report_of("a + b + c + d", normals);
    EXPECT_EQ(r.verdict_given, verdict::validated);
    EXPECT_LT(r.run.trials, most_trials);
}

// A fitted pair whose covariance is the product of their u's, typed to its
// decimals (0.0047 = 0.01 × 0.47): cov/(u_a·u_b) is 1.0000000000000002 in
// doubles, which would leave √(1 − ρ²) not-a-number in every draw; drawn
// with ρ = ±1, y = a ± b has u = u_a + u_b or |u_a − u_b| (ν = 10⁶: all but
// normal).
TEST(MonteCarlo, ACorrelationOfOneBeyondOneByRounding) {
    ASSERT_GT(0.0047 / 0.01 / 0.47, 1.0);  // (the rounding this is about)
    const double nan = std::nan("");
    const struct {
        const char* formula;
        double covariance;
        double u;
    } cases[] = {{"a + b", 0.0047, 0.48}, {"a + b", -0.0047, 0.46}, {"a - b", 0.0047, 0.46}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.formula) + (c.covariance > 0.0 ? ", ρ = 1" : ", ρ = −1"));
        const monte_carlo_report& r =
            report_of(c.formula, {{"a", 1.0, 0.01, 0.01, 1e6 + 2, 1e6, "b", c.covariance, "", nan, nan},
                                  {"b", 2.0, 0.47, 0.47, 1e6 + 2, 1e6, "a", c.covariance, "", nan, nan}});
        ASSERT_EQ(r.fault.view(), "");
        EXPECT_EQ(r.run.undefined, 0);
        EXPECT_NEAR(r.run.u, c.u, 0.01 * c.u);
        EXPECT_EQ(r.u_text.view(), c.u > 0.47 ? "0.48" : "0.46");
    }
}

// The histogram: equal bins from the values' 0.1 % point to their 99.9 %
// point, every value between them (both ends too) in one of them, held to
// the distribution's own: y = x², x rectangular on [0, 2], has P(y ≤ v) =
// √v/2, so a bin [v₁, v₂) holds about M·(√v₂ − √v₁)/2 of the values.
TEST(MonteCarlo, TheHistogramsBins) {
    static std::vector<double> values(most_trials);
    const std::vector<draw_input> inputs = {{draw_kind::once, 1.0, 0.0, 0.0, 1.0}};
    monte_carlo_result r;
    monte_carlo_options options;
    options.least = 1'000'000;
    monte_carlo(formula_code_of("x^2", {"x"}), inputs.data(), 1, 5, values.data(), most_trials, r, options);
    ASSERT_TRUE(r.finished);
    const double m = static_cast<double>(r.trials);
    const double cdf_low = std::sqrt(r.histogram_low) / 2.0;
    const double cdf_high = std::sqrt(r.histogram_high) / 2.0;
    EXPECT_NEAR(cdf_low, 0.001, 0.0002);
    EXPECT_NEAR(cdf_high, 0.999, 0.0002);
    // (The values are left sorted: those from the low end to the high.)
    const double* first = values.data();
    const double* last = values.data() + r.trials;
    const auto between =
        std::upper_bound(first, last, r.histogram_high) - std::lower_bound(first, last, r.histogram_low);
    double total = 0.0;
    const double width = (r.histogram_high - r.histogram_low) / histogram_bins;
    for (int k = 0; k < histogram_bins; ++k) {
        total += r.histogram[k];
        const double from = r.histogram_low + k * width;
        const double expected = m * (std::sqrt(from + width) - std::sqrt(from)) / 2.0;
        EXPECT_NEAR(r.histogram[k], expected, 5.0 * std::sqrt(expected) + 2.0) << "bin " << k;
    }
    EXPECT_EQ(total, static_cast<double>(between));
}

// A fitted line's slope or intercept kept without its partner: a t with
// the fit's own ν = n − 2 (not the n − 1 of n readings), scaled by its u;
// y = b then has u(y) = √(ν/(ν − 2))·u(b).
TEST(MonteCarlo, AFittedSlopeKeptAlone) {
    static line_fit fit;
    fit_line(thermometer_pairs(), "", false, coverage::standard, fit);
    given_quantity pair[2];
    fitted_pair(fit, "a", "b", pair);
    for (given_quantity alone : pair) {
        SCOPED_TRACE(alone.symbol);
        alone.partner = "";
        quantity q[1];
        quantities_of(&alone, 1, q);
        draw_input in[1];
        draw_inputs_of(&alone, q, 1, in);
        EXPECT_EQ(in[0].kind, draw_kind::readings);
        EXPECT_EQ(in[0].freedom, 9.0);
        EXPECT_EQ(in[0].scale, alone.u);
        EXPECT_EQ(in[0].half_width, 0.0);
    }
    given_quantity slope = pair[1];
    slope.partner = "";
    const monte_carlo_report& r = report_of("b", {slope});
    ASSERT_EQ(r.fault.view(), "");
    ASSERT_EQ(r.inputs, 1);
    EXPECT_EQ(r.input[0].freedom_text.view(), "9");
    const double want = std::sqrt(9.0 / 7.0) * fit.u_b;
    EXPECT_NEAR(r.run.u, want, 0.02 * want);
}

// The room for a run's values, as the page's module gives it
// (run_monte_carlo): the first room refused, the smaller one given, a run
// that fills it goes on in room for every draw, with the same results as
// one run with all the room, whole or in pieces (then its finish in
// scratch room of its own); with no more room to be had, the results from
// the draws made; with none at all, the fault said.
std::int64_t refused_room = 0;  // (resized's: a count it refuses)
std::int64_t most_room = 0;     // (and the most it gives)

double* resized(double* values, std::int64_t count) {
    if (count == refused_room || count > most_room) {
        return nullptr;
    }
    return static_cast<double*>(std::realloc(values, static_cast<std::size_t>(count) * sizeof(double)));
}

TEST(MonteCarlo, ARunThatOutgrowsItsRoom) {
    const std::vector<given_quantity> given = {readings_of("d", {20.01, 20.03, 19.99, 20.02, 20.00})};
    const std::int64_t least = smaller_first_room + 30 * trials_in_a_block;  // (beyond the smaller room)
    static std::vector<double> values(most_trials);
    static monte_carlo_report whole;
    monte_carlo_options options;
    options.least = least;
    report_monte_carlo("y = 2*d", given.data(), 1, 7, values.data(), most_trials, whole, options);
    ASSERT_EQ(whole.fault.view(), "");
    ASSERT_GE(whole.run.trials, least);
    static monte_carlo_report grown;
    const auto run_in = [&](monte_carlo_room& room, std::int64_t blocks) {
        monte_carlo_request request{.least = least, .blocks = blocks};
        int calls = 0;
        do {
            run_monte_carlo("y = 2*d", given.data(), 1, 7, request, room, grown);
            request.resume = true;
            ++calls;
        } while (grown.fault.size == 0 && !grown.run.finished);
        return calls;
    };
    for (const std::int64_t blocks : {0, 9}) {
        SCOPED_TRACE(blocks);
        refused_room = first_room;
        most_room = most_trials;
        monte_carlo_room room{.resize = resized};
        const int calls = run_in(room, blocks);
        EXPECT_EQ(room.count, most_trials);
        EXPECT_EQ(room.scratch_count, blocks > 0 ? most_trials : 0);
        EXPECT_EQ(calls > 1, blocks > 0);
        ASSERT_EQ(grown.fault.view(), "");
        EXPECT_EQ(grown.run.trials, whole.run.trials);
        for (const auto field :
             {&monte_carlo_result::y, &monte_carlo_result::u, &monte_carlo_result::low, &monte_carlo_result::high,
              &monte_carlo_result::shortest_low, &monte_carlo_result::shortest_high}) {
            EXPECT_EQ(grown.run.*field, whole.run.*field);
        }
        EXPECT_TRUE(std::equal(std::begin(grown.histogram), std::end(grown.histogram), std::begin(whole.histogram)));
        EXPECT_EQ(grown.y_text.view(), whole.y_text.view());
        EXPECT_EQ(grown.low_text.view(), whole.low_text.view());
        EXPECT_EQ(grown.verdict_given, whole.verdict_given);
        std::free(room.values);
        std::free(room.scratch);
    }
    // No more room than the smaller first: the results from its draws.
    refused_room = first_room;
    most_room = smaller_first_room;
    monte_carlo_room smaller{.resize = resized};
    run_in(smaller, 0);
    EXPECT_EQ(grown.fault.view(), "");
    EXPECT_TRUE(grown.run.finished);
    EXPECT_EQ(grown.run.trials, smaller_first_room);
    EXPECT_NE(grown.y_text.view(), "");
    std::free(smaller.values);
    // No room at all.
    most_room = 0;
    monte_carlo_room none{.resize = resized};
    run_in(none, 0);
    EXPECT_EQ(grown.fault.view(), no_room_for_values);
    EXPECT_FALSE(grown.run.finished);
    EXPECT_EQ(grown.run.trials, 0);
}
