// A fit's parameters kept as a group with their covariance matrix: a
// quadratic's prediction y(x₀) = b0 + b1·x₀ + b2·x₀² through the budget
// against the fit's own prediction variance, every pair's covariance row,
// a formula that uses some of the group, the groups that no fit could give
// refused in words, terms that cancel beyond what the matrix's doubles
// determine, and the Monte Carlo method's joint draws against the
// multivariate t's own u.
#include "fit_group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "formula.h"
#include "formula_group.h"
#include "given_quantity.h"
#include "model_fit.h"
#include "monte_carlo_report.h"

namespace {

// A quadratic's points at x = −5 … 5 (y = 1.2 + 0.8·x − 0.05·x² and some
// scatter): n = 11, p = 3, ν = 8; with x symmetric about zero, XᵀX has
// Σ1 = 11, Σx² = 110, Σx⁴ = 1958, and the prediction variance at x₀ is
// s²·h(x₀), h(x₀) = (1958 − 220·x₀² + 11·x₀⁴)/9438 + x₀²/110.
constexpr char quadratic_points[] =
    "-5 -4.045\n-4 -2.737\n-3 -1.697\n-2 -0.550\n-1 0.337\n0 1.187\n1 2.045\n2 2.608\n3 3.148\n4 3.636\n5 4.006\n";

double leverage(double x0) { return (1958.0 - 220.0 * x0 * x0 + 11.0 * x0 * x0 * x0 * x0) / 9438.0 + x0 * x0 / 110.0; }

const model_fit& quadratic() {
    static model_fit f;
    static bool made = false;
    if (!made) {
        fit_model(quadratic_points, model_kind::polynomial, 2, "", "", weighting::none, false, coverage::standard, f);
        made = true;
    }
    return f;
}

// The quadratic's parameters as the fit panel keeps them.
std::vector<given_quantity> kept_quadratic() {
    const model_fit& f = quadratic();
    std::vector<given_quantity> given(static_cast<std::size_t>(f.p));
    kept_group(f, "fit-1", given.data());
    return given;
}

indirect_result& budget_of(const std::string& formula, const std::vector<given_quantity>& given,
                           coverage kind = coverage::standard) {
    static indirect_result r;
    static quantity q[most_quantities];
    r = indirect_result{};
    r.fault = group_fault(given.data(), static_cast<int>(given.size()));
    if (r.fault.size == 0) {
        const int count = quantities_of(given.data(), static_cast<int>(given.size()), q);
        r = indirect_of(formula, q, count, false, kind);
    }
    return r;
}

double covariance(int i, int j) { return quadratic().covariance[i * quadratic().p + j]; }

}  // namespace

// y(x₀) through all three: u_C = s·√h(x₀), inside the points, at their
// ends and far beyond them, where the terms are some 10⁸ times u_C² and of
// both signs; a covariance row for each pair, in the order given, each its
// 2·c_i·c_j·cov_ij; the shares of u_C² summing to one.
TEST(FitGroup, AQuadraticsPredictionThroughItsGroup) {
    const model_fit& f = quadratic();
    ASSERT_EQ(f.fault.view(), "");
    ASSERT_EQ(f.p, 3);
    ASSERT_EQ(f.freedom, 8);
    const std::vector<given_quantity> given = kept_quadratic();
    for (const char* x0 : {"0", "2.5", "-5", "7", "100", "-3000"}) {
        SCOPED_TRACE(x0);
        const double x = std::strtod(x0, nullptr);
        const indirect_result& r = budget_of(std::string("y0 = b0 + b1*(") + x0 + ") + b2*(" + x0 + ")^2", given);
        ASSERT_EQ(r.fault.view(), "");
        const double want = f.s * std::sqrt(leverage(x));
        EXPECT_NEAR(r.u_c, want, 1e-13 * want);
        ASSERT_EQ(r.rows, 3);
        ASSERT_EQ(r.covariance_rows, 3);
        const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        double shares = 0.0;
        for (int k = 0; k < 3; ++k) {
            const covariance_row& row = r.covariance[k];
            EXPECT_EQ(row.first, pairs[k][0]);
            EXPECT_EQ(row.second, pairs[k][1]);
            const double c_i = r.row[row.first].c;
            const double c_j = r.row[row.second].c;
            const double term = 2.0 * c_i * c_j * covariance(row.first, row.second);
            EXPECT_NEAR(row.term, term, 1e-13 * std::fabs(term) + 1e-300);
            lab_text cov;
            add_significant(cov, covariance(row.first, row.second), 4);
            EXPECT_EQ(row.cov_text.view(), cov.view());
            EXPECT_EQ(row.intercept, -1);
            EXPECT_TRUE(row.grouped);
            shares += row.share;
        }
        for (int k = 0; k < r.rows; ++k) {
            shares += r.row[k].share;
        }
        EXPECT_NEAR(shares, 1.0, 1e-6);
    }
    // Correlated inputs: ν_eff is not Welch–Satterthwaite's to give.
    EXPECT_TRUE(budget_of("b0 + b1*2 + b2*4", given, coverage::student).freedom_undefined);
    EXPECT_NE(budget_of("b0 + b1*2 + b2*4", given, coverage::two).expression.view(), "");
}

// A formula may use any of a group: those it uses enter with their
// covariances, those it does not use are left out, whether given or not;
// one alone has no covariance, and its ν is the fit's.
TEST(FitGroup, ASubsetOfAGroup) {
    const std::vector<given_quantity> all = kept_quadratic();
    const auto u_of = [](double c0, double c1, double c2) {
        const double c[3] = {c0, c1, c2};
        double sum = 0.0;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                sum += c[i] * c[j] * covariance(i, j);
            }
        }
        return std::sqrt(sum);
    };
    const struct {
        const char* formula;
        std::vector<int> given;  // which of b0, b1, b2 are given
        double c0, c1, c2;
        int covariance_rows;
    } cases[] = {
        {"b1 + 6*b2", {0, 1, 2}, 0.0, 1.0, 6.0, 1}, {"b2*6 + b1", {2, 1, 0}, 0.0, 1.0, 6.0, 1},
        {"b0 + 4*b2", {0, 2}, 1.0, 0.0, 4.0, 1},    {"b0 - 2*b1", {1, 0}, 1.0, -2.0, 0.0, 1},
        {"b2", {0, 1, 2}, 0.0, 0.0, 1.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        std::vector<given_quantity> given;
        for (const int k : c.given) {
            given.push_back(all[static_cast<std::size_t>(k)]);
        }
        const indirect_result& r = budget_of(c.formula, given);
        ASSERT_EQ(r.fault.view(), "");
        const double want = u_of(c.c0, c.c1, c.c2);
        EXPECT_NEAR(r.u_c, want, 1e-14 * want);
        EXPECT_EQ(r.covariance_rows, c.covariance_rows);
    }
    const indirect_result& alone = budget_of("2*b2", all, coverage::student);
    EXPECT_FALSE(alone.freedom_undefined);
    EXPECT_EQ(alone.coverage.freedom_text.view(), "8");
}

// A group no fit could give, said in words that name its symbols: nothing
// of it is used.
TEST(FitGroup, AGroupNoFitCouldGiveIsRefused) {
    static double rows[3][3];
    const auto made = [](void (*change)(std::vector<given_quantity>&)) {
        std::vector<given_quantity> given = kept_quadratic();
        for (int k = 0; k < 3; ++k) {
            for (int j = 0; j < 3; ++j) {
                rows[k][j] = covariance(k, j);
            }
            given[static_cast<std::size_t>(k)].fit_covariances = rows[k];
        }
        change(given);
        return given;
    };
    const struct {
        const char* what;
        void (*change)(std::vector<given_quantity>&);
        const char* said;
    } cases[] = {
        {"a p of its own", [](std::vector<given_quantity>& g) { g[1].fit_covariance_count = 2; },
         "b0、b1、b2 标为同一次拟合的参数，但它们的参数个数、数据点数或自由度不一致或不合理：无法使用。"},
        {"a ν of its own", [](std::vector<given_quantity>& g) { g[2].freedom = 7; },
         "b0、b1、b2 标为同一次拟合的参数，但它们的参数个数、数据点数或自由度不一致或不合理：无法使用。"},
        {"an n of its own", [](std::vector<given_quantity>& g) { g[0].count = 12; },
         "b0、b1、b2 标为同一次拟合的参数，但它们的参数个数、数据点数或自由度不一致或不合理：无法使用。"},
        {"no ν",
         [](std::vector<given_quantity>& g) {
             for (given_quantity& q : g) {
                 q.freedom = std::nan("");
             }
         },
         "b0、b1、b2 标为同一次拟合的参数，但它们的参数个数、数据点数或自由度不一致或不合理：无法使用。"},
        {"a place beyond p", [](std::vector<given_quantity>& g) { g[2].fit_index = 3; },
         "b2 在其拟合的协方差矩阵中的位置不是 0 到 2 的整数：无法使用。"},
        {"a place not whole", [](std::vector<given_quantity>& g) { g[1].fit_index = 0.5; },
         "b1 在其拟合的协方差矩阵中的位置不是 0 到 2 的整数：无法使用。"},
        {"one place twice", [](std::vector<given_quantity>& g) { g[2].fit_index = 1; },
         "b1、b2 在同一次拟合的协方差矩阵中占同一个位置：无法使用。"},
        {"a covariance not finite", [](std::vector<given_quantity>&) { rows[2][0] = std::nan(""); },
         "b0、b1、b2 的协方差矩阵含有不是有限数的元素：无法使用。"},
        {"not symmetric", [](std::vector<given_quantity>&) { rows[2][0] *= 1.001; },
         "b0、b1、b2 的协方差矩阵不对称（b0 与 b2 的协方差两处不同）：无法使用。"},
        {"a u that is not its variance's root", [](std::vector<given_quantity>& g) { g[1].u *= 1.01; },
         "b1 的 u 不是它在协方差矩阵中的方差的平方根：无法使用。"},
        {"a correlation beyond one",
         [](std::vector<given_quantity>&) { rows[0][1] = rows[1][0] = 1.5 * std::sqrt(rows[0][0] * rows[1][1]); },
         "b0、b1、b2 的协方差矩阵不是半正定的（有的线性组合方差为负），不是一次拟合能给出的：无法使用。"},
        {"a negative variance",
         [](std::vector<given_quantity>& g) {
             rows[1][1] = -rows[1][1];
             g[1].u = std::nan("");
         },
         "b0、b1、b2 的协方差矩阵不是半正定的（有的线性组合方差为负），不是一次拟合能给出的：无法使用。"},
        {"each correlation within one, yet not semi-definite",
         [](std::vector<given_quantity>&) {
             // (ρ01 = ρ12 = 0.9, ρ02 = −0.9: no three quantities have these.)
             const double s[3] = {std::sqrt(rows[0][0]), std::sqrt(rows[1][1]), std::sqrt(rows[2][2])};
             rows[0][1] = rows[1][0] = 0.9 * s[0] * s[1];
             rows[1][2] = rows[2][1] = 0.9 * s[1] * s[2];
             rows[0][2] = rows[2][0] = -0.9 * s[0] * s[2];
         },
         "b0、b1、b2 的协方差矩阵不是半正定的（有的线性组合方差为负），不是一次拟合能给出的：无法使用。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<given_quantity> given = made(c.change);
        EXPECT_EQ(group_fault(given.data(), 3).view(), c.said);
    }
    // As given: nothing to say.
    EXPECT_EQ(group_fault(made([](std::vector<given_quantity>&) {}).data(), 3).view(), "");
    // Thirteen of one group, more than any fit has.
    std::vector<given_quantity> many(13, kept_quadratic()[0]);
    static const std::string names[13] = {"c0", "c1", "c2", "c3",  "c4",  "c5", "c6",
                                          "c7", "c8", "c9", "c10", "c11", "c12"};
    for (int k = 0; k < 13; ++k) {
        many[static_cast<std::size_t>(k)].symbol = names[k];
        many[static_cast<std::size_t>(k)].fit_index = k;
    }
    EXPECT_EQ(group_fault(many.data(), 13).view(),
              "c0、c1、c2、c3、c4、c5、c6、c7、c8、c9、c10、c11、c12 标为同一次拟合的参数：一次拟合最多 12 个参数。");
}

// A cubic through x from 1000 to 1010: its parameters in x's powers are
// correlated to within 10⁻¹⁵ of ±1, and y(x₀)'s terms some 10¹⁶ times its
// u_C², beyond what the doubles of the covariance matrix can carry (they
// give it only to a digit, or below zero): said so, no result. The same
// points in x − 1000 give it.
TEST(FitGroup, TermsThatCancelBeyondTheMatrixsDoubles) {
    std::string points, shifted;
    for (int i = 0; i <= 10; ++i) {
        const double t = i;
        const std::string y = std::to_string(2.0 + 0.3 * t - 0.02 * t * t + 0.001 * t * t * t + 0.01 * ((i * 7) % 5));
        points += std::to_string(1000 + i) + " " + y + "\n";
        shifted += std::to_string(i) + " " + y + "\n";
    }
    static model_fit f, g;
    fit_model(points, model_kind::polynomial, 3, "", "", weighting::none, false, coverage::standard, f);
    fit_model(shifted, model_kind::polynomial, 3, "", "", weighting::none, false, coverage::standard, g);
    ASSERT_EQ(f.fault.view(), "");
    ASSERT_EQ(g.fault.view(), "");
    std::vector<given_quantity> far(4), near(4);
    kept_group(f, "far", far.data());
    kept_group(g, "near", near.data());
    EXPECT_EQ(group_fault(far.data(), 4).view(), "");
    const indirect_result& r = budget_of("y = b0 + b1*1005 + b2*1005^2 + b3*1005^3", far);
    EXPECT_EQ(r.fault.view(),
              "b0、b1、b2、b3 的协方差项在这个公式里几乎全部相互抵消：以双精度保存的协方差矩阵定不出 u_C "
              "的四位有效数字。把 x 减去一个接近其平均值的数再拟合，可以避免这种抵消。");
    const indirect_result& fine = budget_of("y = b0 + b1*5 + b2*5^2 + b3*5^3", near);
    ASSERT_EQ(fine.fault.view(), "");
    EXPECT_GT(fine.u_c, 0.0);
}

// The factor of a group's matrix: P·L·Lᵀ·Pᵀ is the correlations, to
// double-double's rounding, where the pivots come in an order of their own
// and for a matrix of rank 2 (one member the sum of the others); a member
// of zero variance has no column, and may have no covariance.
TEST(FitGroup, TheFactorOfAGroupsMatrix) {
    // A·Aᵀ, its rows' lengths far apart: the largest pivot left is not the
    // next member's.
    const double a[4][4] = {{3.0, 0.0, 0.0, 0.0}, {0.9, 0.1, 0.0, 0.0}, {0.4, 1.0, 1.6, 0.0}, {95.0, 5.0, 30.0, 1.0}};
    std::vector<double> product(16);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            for (int k = 0; k < 4; ++k) {
                product[static_cast<std::size_t>(i * 4 + j)] += a[i][k] * a[j][k];
            }
        }
    }
    const std::vector<double> sum = {4.0, 2.0, 6.0, 2.0, 9.0, 11.0, 6.0, 11.0, 17.0};  // x, y, x + y
    for (const std::vector<double>& v : {product, sum}) {
        const int n = v.size() == 16 ? 4 : 3;
        SCOPED_TRACE(n);
        group_factor f;
        ASSERT_TRUE(factor_group(v.data(), n, group_tolerance, f));
        int at[4];  // each member's row of L
        bool reordered = false;
        for (int k = 0; k < n; ++k) {
            at[f.order[k]] = k;
            reordered = reordered || (k > 0 && f.order[k] != k);
        }
        EXPECT_TRUE(reordered || n == 3);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                dd total;
                for (int k = 0; k < f.rank; ++k) {
                    total = total + f.l[at[i]][k] * f.l[at[j]][k];
                }
                const double want =
                    v[static_cast<std::size_t>(i * n + j)] /
                    std::sqrt(v[static_cast<std::size_t>(i * n + i)] * v[static_cast<std::size_t>(j * n + j)]);
                EXPECT_NEAR(total.hi, want, 1e-15) << i << ", " << j;
            }
        }
        // (The sum's third pivot is zero but for double-double's rounding.)
        EXPECT_TRUE(n == 4 ? f.rank == 4 : f.rank == 2 || std::fabs(f.l[2][2].hi) < 1e-15);
    }
    group_factor f;
    const double zero[4] = {0.0, 0.0, 0.0, 1.0};
    ASSERT_TRUE(factor_group(zero, 2, group_tolerance, f));
    EXPECT_EQ(f.rank, 1);
    const double zero_covaried[4] = {0.0, 1e-30, 1e-30, 1.0};
    EXPECT_FALSE(factor_group(zero_covaried, 2, group_tolerance, f));
}

namespace {

double* resized(double* values, std::int64_t count) {
    return static_cast<double*>(std::realloc(values, static_cast<std::size_t>(count) * sizeof(double)));
}

monte_carlo_report& drawn(const std::string& formula, const std::vector<given_quantity>& given, std::uint64_t seed) {
    static monte_carlo_report report;
    monte_carlo_room room{.resize = resized};
    run_monte_carlo(formula, given.data(), static_cast<int>(given.size()), seed, {.least = 1'000'000}, room, report);
    std::free(room.values);
    std::free(room.scratch);
    return report;
}

}  // namespace

// The group drawn jointly, a multivariate t with ν = n − p = 8 scaled by
// the fit's covariance matrix: y(x₀)'s u is √(ν/(ν − 2)) times the GUM's
// u_C, which the draws give to their own tolerance (two digits of u), for
// the whole group and for some of it; each member said to be drawn with
// its group.
TEST(FitGroup, TheMonteCarloMethodDrawsAGroupJointly) {
    const std::vector<given_quantity> given = kept_quadratic();
    const double widen = std::sqrt(8.0 / 6.0);
    const struct {
        const char* formula;
        std::uint64_t seed;
    } cases[] = {
        {"y0 = b0 + b1*2.5 + b2*2.5^2", 2026}, {"y0 = b0 + b1*7 + b2*49", 7}, {"b1 + 6*b2", 57}, {"b0*b2", 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        const monte_carlo_report& r = drawn(c.formula, given, c.seed);
        ASSERT_EQ(r.fault.view(), "");
        ASSERT_TRUE(r.run.u_defined);
        const double want = widen * r.gum_u;
        EXPECT_NEAR(r.run.u, want, tolerance_of(want));
        EXPECT_NEAR(r.run.y, r.gum_y, tolerance_of(want));
        for (int k = 0; k < r.inputs; ++k) {
            EXPECT_EQ(r.input[k].kind, draw_kind::grouped);
            EXPECT_EQ(r.input[k].freedom_text.view(), "8");
        }
    }
    // A group no fit could give: the GUM's result refused, and the draws.
    std::vector<given_quantity> wrong = given;
    wrong[2].fit_index = 1;
    EXPECT_EQ(drawn("b0 + b1", wrong, 1).fault.view(), "b1、b2 在同一次拟合的协方差矩阵中占同一个位置：无法使用。");
}
