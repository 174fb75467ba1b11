#include "model_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "double_double.h"
#include "formula.h"
#include "formula_code.h"
#include "rounded_pair.h"
#include "utf8.h"

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

bool is_space_byte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space_byte(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space_byte(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

void add_line_number(lab_text& text, long long line) {
    text.add("第 ");
    add_number(text, line);
    text.add(" 行");
}

// The points in text, each line's numbers as the weights say (x y, then
// u(y), then u(x)): true, or false with the fault.
bool points_read(std::string_view text, weighting weights, model_fit& f) {
    const int columns = weights == weighting::none ? 2 : weights == weighting::u_y ? 3 : 4;
    long long line_number = 0;
    while (!text.empty()) {
        const std::string_view line = next_line(text);
        ++line_number;
        if (trimmed(line).empty()) {
            continue;
        }
        double v[4] = {};
        if (read_numbers(line, v, columns) != columns) {
            add_line_number(f.fault, line_number);
            f.fault.add(columns == 2   ? "不是两个数（x 和 y，用空格、制表符或逗号隔开）："
                        : columns == 3 ? "不是三个数（x、y 和 u(y)，用空格、制表符或逗号隔开）："
                                       : "不是四个数（x、y、u(y) 和 u(x)，用空格、制表符或逗号隔开）：");
            add_line_excerpt(f.fault, line);
            f.fault.add("。");
            return false;
        }
        for (int c = 0; c < columns; ++c) {
            if (!std::isfinite(v[c])) {
                add_line_number(f.fault, line_number);
                f.fault.add("的数超出了双精度的范围。");
                return false;
            }
        }
        if (columns >= 3 && !(v[2] > 0.0)) {
            add_line_number(f.fault, line_number);
            f.fault.add("的 u(y) 不是正数：加权拟合的权 1/u(y)² 要大于零。");
            return false;
        }
        if (columns == 4 && v[3] < 0.0) {
            add_line_number(f.fault, line_number);
            f.fault.add("的 u(x) 是负数：u(x) 要是零或正数。");
            return false;
        }
        if (f.n == model_most_points) {
            f.fault.add("数据超过 ");
            add_number(f.fault, model_most_points);
            f.fault.add(" 行：请分成几组。");
            return false;
        }
        f.x[f.n] = v[0];
        f.y[f.n] = v[1];
        f.u_y[f.n] = columns >= 3 ? v[2] : 0.0;
        f.u_x[f.n] = columns == 4 ? v[3] : 0.0;
        ++f.n;
    }
    return true;
}

// A symbol as said in a fault, with the invisible characters it holds.
void add_symbol(lab_text& text, std::string_view symbol) {
    text.add(symbol);
    add_invisible(text, symbol);
}

// Whether one character can begin a symbol, and whether it can be part of
// one: as the formula's grammar says (check_symbol).
bool begins_name(std::string_view character) {
    fixed_text<8> t;
    t.add(character);
    t.add("_");
    return check_symbol(t.view()).size == 0;
}

bool within_name(std::string_view character) {
    fixed_text<8> t;
    t.add("_");
    t.add(character);
    return check_symbol(t.view()).size == 0;
}

// Whether two symbols are one (the micro sign is the Greek mu, as the
// grammar takes it).
bool same_name(std::string_view a, std::string_view b) {
    const auto next = [](std::string_view text, std::size_t& i) {
        const utf8_character c = utf8_character_at(text, i);
        i += c.bytes;
        return c.code == 0xb5 ? char32_t{0x3bc} : c.code;
    };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (next(a, i) != next(b, j)) {
            return false;
        }
    }
    return i == a.size() && j == b.size();
}

// The starting values as typed, "b1 = 500, b2 = 1e-4" (apart by commas,
// semicolons or lines): each parameter's symbol and its value's text, into
// parameters; true, or false with the fault.
bool starts_read(std::string_view text, curve_parameter* parameters, int& p, lab_text& fault) {
    p = 0;
    while (!text.empty()) {
        std::size_t end = text.size();
        std::size_t after = text.size();
        for (const std::string_view separator : {",", "，", "、", ";", "；", "\n"}) {
            const std::size_t at = text.find(separator);
            if (at < end) {
                end = at;
                after = at + separator.size();
            }
        }
        const std::string_view piece = trimmed(text.substr(0, end));
        text.remove_prefix(after);
        if (piece.empty()) {
            continue;
        }
        std::size_t equals = piece.find('=');
        std::size_t equals_size = 1;
        if (const std::size_t wide = piece.find("＝"); wide < equals) {
            equals = wide;
            equals_size = std::string_view("＝").size();
        }
        if (equals == std::string_view::npos) {
            fault.add("初值");
            add_quoted(fault, piece);
            fault.add("不是“参数 = 数值”的形式，例如 b1 = 500。");
            return false;
        }
        const std::string_view symbol = trimmed(piece.substr(0, equals));
        const lab_text why = check_symbol(symbol);
        if (why.size > 0) {
            fault.add("初值里的参数名不能用：");
            fault.add(why.view());
            return false;
        }
        for (int k = 0; k < p; ++k) {
            if (same_name(parameters[k].symbol, symbol)) {
                fault.add("参数 ");
                add_symbol(fault, symbol);
                fault.add(" 的初值给了两次。");
                return false;
            }
        }
        if (p == model_most_parameters) {
            fault.add("参数最多 ");
            add_number(fault, model_most_parameters);
            fault.add(" 个。");
            return false;
        }
        parameters[p++] = {symbol, trimmed(piece.substr(equals + equals_size))};
    }
    return true;
}

// The first name the formula uses that is neither x, nor a function or a
// constant, nor a parameter given a starting value, nor its name on the
// left (empty where there is none).
std::string_view name_without_start(std::string_view formula, const curve_parameter* parameters, int p) {
    std::size_t i = 0;
    bool first = true;
    const auto character = [&](std::size_t at) { return formula.substr(at, utf8_character_at(formula, at).bytes); };
    while (i < formula.size()) {
        const std::string_view c = character(i);
        if (c[0] >= '0' && c[0] <= '9') {
            // A number: its digits and point, and its exponent (1.5e-3).
            while (i < formula.size() && ((formula[i] >= '0' && formula[i] <= '9') || formula[i] == '.')) {
                ++i;
            }
            if (i < formula.size() && (formula[i] == 'e' || formula[i] == 'E')) {
                std::size_t k = i + 1;
                if (k < formula.size() && (formula[k] == '+' || formula[k] == '-')) {
                    ++k;
                }
                if (k < formula.size() && formula[k] >= '0' && formula[k] <= '9') {
                    i = k;
                    while (i < formula.size() && formula[i] >= '0' && formula[i] <= '9') {
                        ++i;
                    }
                }
            }
            first = false;
            continue;
        }
        if (!begins_name(c)) {
            i += c.size();
            first = first && trimmed(c).empty();
            continue;
        }
        const std::size_t from = i;
        while (i < formula.size() && within_name(character(i))) {
            i += character(i).size();
        }
        const std::string_view name = formula.substr(from, i - from);
        const bool on_left = first && trimmed(formula.substr(i)).substr(0, 1) == "=";
        first = false;
        if (on_left || name == "x" || check_symbol(name).size > 0) {
            continue;
        }
        bool given = false;
        for (int k = 0; k < p; ++k) {
            given = given || same_name(parameters[k].symbol, name);
        }
        if (!given) {
            return name;
        }
    }
    return {};
}

// A parameter's texts: its line and its result's expression (with the
// coverage factor at ν = freedom).
void set_parameter(model_parameter& m, std::string_view symbol, double value, double u, int freedom, bool round_up,
                   coverage kind) {
    m.symbol.add(symbol);
    m.value = value;
    m.u = u;
    m.line.add(symbol);
    m.line.add(" = ");
    add_significant(m.line, value, 6);
    m.line.add("，u = ");
    add_significant(m.line, u, 4);
    if (u > 0.0) {
        m.coverage = coverage_of(kind, u, freedom);
    }
    if (!m.coverage.overflows) {
        m.expression.add(symbol);
        m.expression.add(" = ");
        if (u == 0.0) {
            add_significant(m.expression, value, 6);
        } else {
            add_rounded_pair(m.expression, value, m.coverage.expanded, round_up);
        }
    }
}

// The correlations of every pair, from the covariance matrix and the u.
void set_correlations(model_fit& f) {
    f.correlations = 0;
    for (int i = 0; i < f.p; ++i) {
        for (int j = i + 1; j < f.p; ++j) {
            model_correlation& c = f.correlation[f.correlations++];
            c.first = i;
            c.second = j;
            c.r = correlation_of(f.covariance[i * f.p + j], f.parameter[i].u, f.parameter[j].u);
            add_correlation(c.r_text, c.r);
        }
    }
}

void set_chi_square(model_fit& f, const chi_square_test& test) {
    f.weighted = true;
    f.s = not_a_number;
    f.chi_square = test;
    add_significant(f.chi_square_text, test.chi_square, 4);
    add_significant(f.per_freedom_text, test.per_freedom, 4);
    add_significant(f.probability_text, test.probability, 3);
}

void set_s(model_fit& f, double s) {
    f.s = s;
    add_significant(f.s_text, s, 4);
}

// The x across the data's range: its two ends, or count of them.
void set_curve_x(model_fit& f, int count) {
    double low = f.x[0];
    double high = f.x[0];
    for (int i = 1; i < f.n; ++i) {
        low = std::min(low, f.x[i]);
        high = std::max(high, f.x[i]);
    }
    f.curve_points = count;
    for (int k = 0; k < count; ++k) {
        f.curve_x[k] = k == count - 1 ? high : low + (high - low) * k / (count - 1);
    }
}

// A parameter of the line as line_fit gives it: "name = value，u = …".
void line_parameter(model_parameter& p, std::string_view name, double value, double u, const lab_text& value_text,
                    const lab_text& u_text, const lab_text& expression, const coverage_result& coverage) {
    p.symbol.add(name);
    p.value = value;
    p.u = u;
    p.line.add(name);
    p.line.add(" = ");
    p.line.add(value_text.view());
    p.line.add("，u = ");
    p.line.add(u_text.view());
    p.expression = expression;
    p.coverage = coverage;
}

void fit_straight(model_fit& f) {
    const line_fit& l = f.line;
    f.n = l.n;
    f.p = 2;
    f.freedom = l.n - 2;
    std::copy(l.x, l.x + l.n, f.x);
    std::copy(l.y, l.y + l.n, f.y);
    std::fill(f.u_y, f.u_y + l.n, 0.0);
    std::fill(f.u_x, f.u_x + l.n, 0.0);
    std::copy(l.residual, l.residual + l.n, f.residual);
    // (line_fit's own texts, figure for figure.)
    line_parameter(f.parameter[0], "a", l.a, l.u_a, l.a_text, l.u_a_text, l.a_expression, l.a_coverage);
    line_parameter(f.parameter[1], "b", l.b, l.u_b, l.b_text, l.u_b_text, l.b_expression, l.b_coverage);
    f.covariance[0] = l.u_a * l.u_a;
    f.covariance[1] = l.cov_ab;
    f.covariance[2] = l.cov_ab;
    f.covariance[3] = l.u_b * l.u_b;
    f.s = l.s;
    f.s_text = l.s_text;
    f.r_text = l.r_text;
    set_curve_x(f, 2);
    for (int k = 0; k < 2; ++k) {
        f.curve_y[k] = (dd{l.a, 0.0} + two_product(l.b, f.curve_x[k])).hi;
    }
}

void fit_linear(model_fit& f, int degree, bool round_up, coverage kind) {
    polynomial_fit& q = f.polynomial;
    const bool weighted = f.weights == weighting::u_y;
    fit_polynomial(f.x, f.y, weighted ? f.u_y : nullptr, f.n, degree, f.model == model_kind::origin, q);
    if (q.fault.size > 0) {
        f.fault = q.fault;
        return;
    }
    f.p = q.p;
    f.freedom = q.freedom;
    for (int j = 0; j < q.p; ++j) {
        const int power = q.lowest + j;
        fixed_text<8> symbol;
        if (f.model == model_kind::polynomial) {
            const char digit = static_cast<char>('0' + power);
            symbol.add("b");
            symbol.add({&digit, 1});
        } else {
            symbol.add(f.model == model_kind::origin || power == 1 ? "b" : "a");
        }
        set_parameter(f.parameter[j], symbol.view(), q.b[power], q.u[power], q.freedom, round_up, kind);
        for (int k = 0; k < q.p; ++k) {
            f.covariance[j * q.p + k] = q.covariance[power][q.lowest + k];
        }
    }
    std::copy(q.residual, q.residual + f.n, f.residual);
    if (weighted) {
        set_chi_square(f, q.chi_square);
        for (int i = 0; i < f.n; ++i) {
            f.weighted_residual[i] = q.residual[i] / f.u_y[i];
        }
    } else {
        set_s(f, q.s);
    }
    // The curve: the line's two ends, or 200 points, by Horner's rule in
    // the fit's own t = (x − c)/h, in double-double (in x's powers, x far
    // from zero, the coefficients' rounding alone would cancel to nothing).
    set_curve_x(f, degree == 1 ? 2 : model_curve_points);
    for (int k = 0; k < f.curve_points; ++k) {
        const dd t = (dd{f.curve_x[k], 0.0} - dd{q.centre, 0.0}) / dd{q.scale, 0.0};
        dd v;
        for (int j = q.p - 1; j >= 0; --j) {
            v = v * t + dd{q.b_t[j], 0.0};
        }
        f.curve_y[k] = (q.lowest == 1 ? v * t : v).hi;
    }
}

void fit_york_line(model_fit& f, bool round_up, coverage kind) {
    york_fit& y = f.york;
    fit_york(f.x, f.y, f.u_x, f.u_y, f.n, y);
    if (y.fault.size > 0) {
        f.fault = y.fault;
        return;
    }
    f.p = 2;
    f.freedom = y.freedom;
    set_parameter(f.parameter[0], "a", y.a, y.u_a, y.freedom, round_up, kind);
    set_parameter(f.parameter[1], "b", y.b, y.u_b, y.freedom, round_up, kind);
    f.covariance[0] = y.u_a * y.u_a;
    f.covariance[1] = y.cov_ab;
    f.covariance[2] = y.cov_ab;
    f.covariance[3] = y.u_b * y.u_b;
    set_chi_square(f, y.chi_square);
    // The residuals, and each over its point's u(y − a − b·x) = 1/√W_i.
    for (int i = 0; i < f.n; ++i) {
        const double e = (dd{f.y[i], 0.0} - two_product(y.b, f.x[i]) - dd{y.a, 0.0}).hi;
        f.residual[i] = e;
        f.weighted_residual[i] = e / std::sqrt(f.u_y[i] * f.u_y[i] + y.b * y.b * (f.u_x[i] * f.u_x[i]));
    }
    set_curve_x(f, 2);
    for (int k = 0; k < 2; ++k) {
        f.curve_y[k] = (dd{y.a, 0.0} + two_product(y.b, f.curve_x[k])).hi;
    }
}

bool blank(std::string_view text) {
    for (const char c : text) {
        if (!is_space_byte(c) && c != '\n') {
            return false;
        }
    }
    return true;
}

void fit_formula(model_fit& f, std::string_view formula, std::string_view starts, bool round_up, coverage kind) {
    if (blank(formula)) {
        f.fault.add("拟合公式是空的：请写出要拟合的公式，例如 y = b1*(1-exp(-b2*x))。");
        return;
    }
    curve_parameter parameters[model_most_parameters];
    int p = 0;
    if (!starts_read(starts, parameters, p, f.fault)) {
        return;
    }
    const std::string_view missing = name_without_start(formula, parameters, p);
    if (!missing.empty()) {
        f.fault.add("公式里的 ");
        add_symbol(f.fault, missing);
        f.fault.add(" 既不是自变量 x，也没有初值：它若是参数，请在初值里给出它，例如 ");
        add_symbol(f.fault, missing);
        f.fault.add(" = 1。");
        return;
    }
    if (p == 0) {
        f.fault.add("初值是空的：请给出公式里每个参数的初值，例如 b1 = 500, b2 = 1e-4。");
        return;
    }
    const bool weighted = f.weights == weighting::u_y;
    curve_fit& c = f.curve;
    fit_curve(formula, "x", parameters, p, f.x, f.y, weighted ? f.u_y : nullptr, f.n, c);
    f.iterations = c.iterations;
    f.evaluations = c.evaluations;
    if (c.fault.size > 0) {
        f.fault = c.fault;
        return;
    }
    // (The formula again, for its name and the curve: it was read once.)
    static formula_code code;
    quantity q[model_most_parameters + 1];
    q[0].symbol = "x";
    for (int k = 0; k < p; ++k) {
        q[1 + k].symbol = parameters[k].symbol;
    }
    lab_text unused;
    parse_formula(formula, q, p + 1, code, unused);
    f.name = code.name;
    f.p = p;
    f.freedom = c.freedom;
    for (int k = 0; k < p; ++k) {
        set_parameter(f.parameter[k], parameters[k].symbol, c.value[k], c.u[k], c.freedom, round_up, kind);
        for (int j = 0; j < p; ++j) {
            f.covariance[k * p + j] = c.covariance[k][j];
        }
    }
    std::copy(c.residual, c.residual + f.n, f.residual);
    if (weighted) {
        set_chi_square(f, c.chi_square);
        for (int i = 0; i < f.n; ++i) {
            f.weighted_residual[i] = c.residual[i] / f.u_y[i];
        }
    } else {
        set_s(f, c.s);
    }
    set_curve_x(f, model_curve_points);
    double at[model_most_parameters + 1];
    std::copy(c.value, c.value + p, at + 1);
    for (int k = 0; k < f.curve_points; ++k) {
        at[0] = f.curve_x[k];
        lab_text fault;
        const dual v = run_dual(code, at, -1, fault);
        f.curve_y[k] = fault.size > 0 || !std::isfinite(v.v) ? not_a_number : v.v;
    }
}

void reset(model_fit& f) {
    for (lab_text* t :
         {&f.fault, &f.name, &f.s_text, &f.r_text, &f.chi_square_text, &f.per_freedom_text, &f.probability_text}) {
        t->size = 0;
    }
    f.n = 0;
    f.p = 0;
    f.freedom = 0;
    f.correlations = 0;
    f.weighted = false;
    f.s = not_a_number;
    f.chi_square = {};
    f.chi_square.chi_square = not_a_number;
    f.chi_square.per_freedom = not_a_number;
    f.chi_square.probability = not_a_number;
    f.weighted_residuals = 0;
    f.curve_points = 0;
    f.iterations = 0;
    f.evaluations = 0;
    for (model_parameter& m : f.parameter) {
        m.symbol.size = 0;
        m.value = 0.0;
        m.u = 0.0;
        m.line.size = 0;
        m.expression.size = 0;
        m.coverage = {};
    }
    for (model_correlation& c : f.correlation) {
        c.r_text.size = 0;
    }
}

// Everything but the fault, gone: an answer with a fault has nothing else.
void fault_alone(model_fit& f) {
    const lab_text fault = f.fault;
    reset(f);
    f.fault = fault;
}

}  // namespace

void fit_model(std::string_view data, model_kind model, double degree, std::string_view formula,
               std::string_view starts, weighting weights, bool round_up, coverage kind, model_fit& f) {
    reset(f);
    f.model = model;
    f.weights = weights;
    f.name.add("y");
    if (model == model_kind::polynomial &&
        !(degree >= 1 && degree <= polynomial_most_degree && degree == std::floor(degree))) {
        f.fault.add("多项式的次数要是 1 到 ");
        add_number(f.fault, polynomial_most_degree);
        f.fault.add(" 之间的整数。");
    } else if (weights == weighting::u_x_u_y && model != model_kind::line) {
        f.fault.add("按 u(x) 和 u(y) 加权（约克法）只用于直线 y = a + b·x：其他模型请按 u(y) 加权，或不加权。");
    } else if (model == model_kind::line && weights == weighting::none) {
        fit_line(data, "", round_up, kind, f.line);
        if (f.line.fault.size > 0) {
            f.fault = f.line.fault;
        } else {
            fit_straight(f);
        }
    } else if (points_read(data, weights, f)) {
        if (model == model_kind::formula) {
            fit_formula(f, formula, starts, round_up, kind);
        } else if (weights == weighting::u_x_u_y) {
            fit_york_line(f, round_up, kind);
        } else {
            fit_linear(f, model == model_kind::polynomial ? static_cast<int>(degree) : 1, round_up, kind);
        }
    }
    if (f.fault.size > 0) {
        fault_alone(f);
        return;
    }
    f.weighted_residuals = f.weighted ? f.n : 0;
    set_correlations(f);
}
