// Arbitrary bytes as an indirect measurement's formula, with a few
// quantities (their symbols Latin and Greek, a mean of zero among them, so
// that domains and divisions by zero are met), in process. Besides crashes
// and sanitizer reports (a stack that overflowed among them) it checks what
// must hold of every answer: a fault, alone, or a finite value, a row for
// each quantity the formula names, finite coefficients and contributions,
// shares that sum to one, a finite u_C of at least zero, and an expression.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formula.h"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const quantity quantities[] = {
    {"d", 20.022, 0.01332}, {"h", 50.12, 0.01633}, {"m", 123.45, 0.005774}, {"θ", 30.0, 0.5},
    {"z", 0.0, 0.1},        {"n_1", -2.5, 0.02},   {"big", 1e300, 1e290},   {"d", 1.0, 0.1},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static indirect_result r;
    // The first byte chooses how many quantities are given (the last
    // repeats a symbol: "given twice" when the formula uses it).
    const int count = size > 0 ? data[0] % 9 : 0;
    const std::string_view formula(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
    r = indirect_of(formula, quantities, count, size > 1 && (data[1] & 1) != 0);
    if (r.fault.size > 0) {
        check(r.rows == 0 && r.expression.size == 0);
        return 0;
    }
    check(std::isfinite(r.value) && r.value_text.size > 0);
    check(r.rows >= 0 && r.rows <= count);
    double shares = 0.0;
    for (int k = 0; k < r.rows; ++k) {
        const budget_row& row = r.row[k];
        check(row.quantity >= 0 && row.quantity < count && (k == 0 || row.quantity > r.row[k - 1].quantity));
        check(std::isfinite(row.c) && std::isfinite(row.contribution) && row.contribution >= 0.0);
        if (r.u_c > 0.0) {
            shares += row.share;
        }
    }
    check(std::isfinite(r.u_c) && r.u_c >= 0.0 && r.u_c_text.size > 0);
    check(r.u_c == 0.0 || r.rows == 0 || std::fabs(shares - 1.0) < 1e-9);
    check(r.expression.size > 0 && r.u_c_zero == (r.u_c == 0.0));
    return 0;
}
