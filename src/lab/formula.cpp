#include "formula.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>

#include "lab_result.h"
#include "utf8.h"

namespace {

// One character of the formula and the bytes it takes (a byte that begins
// no UTF-8 character stands for itself, U+FFFD).
struct character {
    char32_t code;
    std::size_t bytes;
};

character character_at(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = utf8_length(lead);
    if (n == 0 || i + n > text.size()) {
        return {0xfffd, 1};
    }
    char32_t code = n == 1 ? lead : lead & (0x3fu >> (n - 1));
    for (std::size_t k = 1; k < n; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xc0) != 0x80) {
            return {0xfffd, 1};
        }
        code = code << 6 | (next & 0x3fu);
    }
    return {code, n};
}

bool is_letter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 0x391 && c <= 0x3a9) ||
           (c >= 0x3b1 && c <= 0x3c9) || c == 0xb5;
}

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

bool is_space(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

enum class function : unsigned char { sqrt, sin, cos, tan, asin, acos, atan, ln, lg, exp, abs };

constexpr std::string_view function_names[] = {"sqrt", "sin", "cos", "tan", "asin", "acos",
                                               "atan", "ln",  "lg",  "exp", "abs"};

// A name's function, or -1.
int function_of(std::string_view name) {
    for (int f = 0; f < static_cast<int>(std::size(function_names)); ++f) {
        if (name == function_names[f]) {
            return f;
        }
    }
    return -1;
}

// A name's constant: true with its value, or false.
bool constant_of(std::string_view name, double& value) {
    if (name == "pi" || name == "π") {
        value = std::numbers::pi;
        return true;
    }
    if (name == "e") {
        value = std::numbers::e;
        return true;
    }
    return false;
}

// "第 k 个字符" and what follows, into a sentence.
void add_number(lab_text& text, int k) {
    char digits[12];
    const char* const end = std::to_chars(digits, digits + sizeof digits, k).ptr;
    text.add({digits, static_cast<std::size_t>(end - digits)});
}

void add_place(lab_text& text, int at) {
    text.add("公式第 ");
    add_number(text, at);
    text.add(" 个字符");
}

// The program a formula is parsed into: its steps in postfix order.
enum class op : unsigned char {
    number,
    quantity,
    add,
    subtract,
    multiply,
    divide,
    power,
    power_of,
    negate,
    degrees,
    call
};

struct step {
    op code;
    function f = function::sqrt;  // op::call
    int at = 0;                   // the character it stands at, counted from 1, for what goes wrong there
    int index = 0;                // op::quantity: which
    double value = 0.0;           // op::number; op::power_of: the exponent
};

// (A character makes at most one step: ° one of its own, not a product;
// the name on the left and the end none.)
struct program {
    step steps[formula_most_characters + 1];
    int count = 0;
};

// An operator waiting for its right operand, or a parenthesis for its
// closing one.
enum class waiting : unsigned char { open, call, negate, binary };

struct pending {
    waiting kind;
    op code = op::add;
    function f = function::sqrt;
    int at = 0;
    int precedence = 0;
};

int precedence_of(op code) {
    switch (code) {
        case op::add:
        case op::subtract:
            return 1;
        case op::multiply:
        case op::divide:
            return 2;
        case op::power:
            return 4;
        default:
            return 3;  // the unary minus
    }
}

// What a binary operator's character is, or false.
bool binary_of(char32_t c, op& code) {
    switch (c) {
        case '+':
            code = op::add;
            return true;
        case '-':
        case U'−':
            code = op::subtract;
            return true;
        case '*':
        case U'×':
        case U'·':
            code = op::multiply;
            return true;
        case '/':
        case U'÷':
            code = op::divide;
            return true;
        case '^':
            code = op::power;
            return true;
        default:
            return false;
    }
}

// The parse of one formula: its characters one at a time (at counts them
// from 1), into a program, by the operators' precedence with a stack of
// its own (no recursion); the first fault found ends it.
struct parse {
    std::string_view text;
    const quantity* quantities;
    int count;
    program* out;
    lab_text* fault;
    pending* stack;     // room for one entry per character
    std::size_t i = 0;  // the next byte
    int at = 0;         // the characters up to i
    bool uses[most_quantities] = {};
    int depth = 0;  // on the stack
    int open = 0;   // parentheses open

    bool failed() const { return fault->size > 0; }

    void emit(const step& s) { out->steps[out->count++] = s; }

    void unwind(const pending& p) {
        if (p.kind == waiting::call) {
            emit({op::call, p.f, p.at});
        } else {
            emit({p.code, function::sqrt, p.at});
        }
    }

    // Pops the operators that bind at least as tightly as one of
    // precedence p (more tightly, for ^, which groups from the right).
    void pop_for(int p, bool right) {
        while (depth > 0) {
            const pending& top = stack[depth - 1];
            if (top.kind == waiting::open || top.kind == waiting::call) {
                return;
            }
            if (top.precedence < p || (top.precedence == p && right)) {
                return;
            }
            unwind(top);
            --depth;
        }
    }

    void push(const pending& p) { stack[depth++] = p; }

    void missing_operand(int where, std::string_view what) {
        if (what.empty()) {
            fault->add("公式在末尾缺少一个数或量。");
            return;
        }
        add_place(*fault, where);
        fault->add("“");
        fault->add(what);
        fault->add("”前缺少一个数或量。");
    }

    // Reads a name (a symbol, a function, a constant) that begins at i.
    std::string_view read_name() {
        const std::size_t from = i;
        while (i < text.size()) {
            const character c = character_at(text, i);
            if (!is_letter(c.code) && !is_digit(c.code)) {
                break;
            }
            i += c.bytes;
            ++at;
        }
        return {text.data() + from, i - from};
    }

    // An operand that begins with a name; true when it is a function's,
    // whose argument follows.
    bool name_operand(std::string_view name, int where) {
        const int f = function_of(name);
        if (f >= 0) {
            skip_spaces();
            if (i >= text.size() || text[i] != '(') {
                fault->add("函数 ");
                fault->add(name);
                fault->add(" 的自变量要写在括号里，例如 ");
                fault->add(name);
                fault->add("(x)（");
                add_place(*fault, where);
                fault->add("）。");
                return false;
            }
            ++i;
            ++at;
            open_parenthesis({waiting::call, op::add, static_cast<function>(f), where});
            return true;
        }
        double value = 0.0;
        if (constant_of(name, value)) {
            emit({op::number, function::sqrt, where, 0, value});
            return false;
        }
        int found = -1;
        for (int k = 0; k < count; ++k) {
            if (quantities[k].symbol == name) {
                if (found >= 0) {
                    fault->add("符号 ");
                    fault->add(name);
                    fault->add(" 给了两个量：请删除其中一个，或给它另起一个符号。");
                    return false;
                }
                found = k;
            }
        }
        if (found < 0) {
            fault->add("公式里的 ");
            fault->add(name);
            fault->add("（");
            add_place(*fault, where);
            fault->add("）不是已保存的量的符号，也不是常数或函数。");
            return false;
        }
        uses[found] = true;
        emit({op::quantity, function::sqrt, where, found});
        return false;
    }

    void open_parenthesis(const pending& p) {
        if (open == formula_most_depth) {
            fault->add("公式的括号套得太深：最多 ");
            add_number(*fault, formula_most_depth);
            fault->add(" 层。");
            return;
        }
        ++open;
        push(p);
    }

    void skip_spaces() {
        while (i < text.size() && is_space(static_cast<unsigned char>(text[i]))) {
            ++i;
            ++at;
        }
    }

    // A number, by the program's own number rules, at i.
    void number_operand(int where) {
        double value = 0.0;
        const std::size_t used = number_at({text.data() + i, text.size() - i}, value);
        if (used == 0) {
            add_place(*fault, where);
            fault->add("“.”不是一个数。");
            return;
        }
        // (The number's characters are ASCII: one byte each.)
        i += used;
        at += static_cast<int>(used);
        if (!std::isfinite(value)) {
            add_place(*fault, where);
            fault->add("起的数超出了双精度的范围。");
            return;
        }
        emit({op::number, function::sqrt, where, 0, value});
    }

    void run() {
        bool operand = true;  // an operand is expected next
        for (;;) {
            skip_spaces();
            if (failed()) {
                return;
            }
            if (i >= text.size()) {
                break;
            }
            const int where = at + 1;
            const character c = character_at(text, i);
            const std::string_view shown(text.data() + i, c.bytes);
            op code = op::add;
            if (operand) {
                if (is_letter(c.code)) {
                    operand = name_operand(read_name(), where);
                } else if (is_digit(c.code) || c.code == '.') {
                    number_operand(where);
                    operand = false;
                } else if (c.code == '(') {
                    i += c.bytes;
                    ++at;
                    open_parenthesis({waiting::open, op::add, function::sqrt, where});
                } else if (c.code == '-' || c.code == U'−') {
                    i += c.bytes;
                    ++at;
                    push({waiting::negate, op::negate, function::sqrt, where, precedence_of(op::negate)});
                } else if (binary_of(c.code, code) || c.code == ')' || c.code == U'²' || c.code == U'³' ||
                           c.code == U'°') {
                    missing_operand(where, shown);
                } else {
                    unexpected(where, shown);
                }
                continue;
            }
            i += c.bytes;
            ++at;
            if (binary_of(c.code, code)) {
                pop_for(precedence_of(code), code == op::power);
                push({waiting::binary, code, function::sqrt, where, precedence_of(code)});
                operand = true;
            } else if (c.code == U'²' || c.code == U'³') {
                emit({op::power_of, function::sqrt, where, 0, c.code == U'²' ? 2.0 : 3.0});
            } else if (c.code == U'°') {
                emit({op::degrees, function::sqrt, where});
            } else if (c.code == ')') {
                close_parenthesis(where);
            } else if (is_letter(c.code) || is_digit(c.code) || c.code == '.' || c.code == '(') {
                add_place(*fault, where);
                fault->add("“");
                fault->add(shown);
                fault->add("”前缺少运算符：乘号要写出来，例如 2*m。");
            } else {
                unexpected(where, shown);
            }
        }
        if (operand) {
            missing_operand(0, {});
            return;
        }
        while (depth > 0) {
            const pending& top = stack[--depth];
            if (top.kind == waiting::open || top.kind == waiting::call) {
                add_place(*fault, top.at);
                fault->add("的“(”没有对应的“)”。");
                return;
            }
            unwind(top);
        }
    }

    void close_parenthesis(int where) {
        pop_for(0, false);
        if (depth == 0) {
            add_place(*fault, where);
            fault->add("的“)”没有对应的“(”。");
            return;
        }
        const pending opened = stack[--depth];
        --open;
        if (opened.kind == waiting::call) {
            unwind(opened);
        }
    }

    void unexpected(int where, std::string_view shown) {
        add_place(*fault, where);
        fault->add("“");
        fault->add(shown);
        fault->add("”不能用在公式里。");
    }
};

// A value and its derivative with respect to one quantity (the one the run
// is for, or none); varies: it depends on some quantity at all.
struct dual {
    double v;
    double d;
    bool varies;
};

// f'(a) times a's derivative; nothing when a has none (so that an infinite
// f'(a) of a constant argument is no fault).
double chain(double f_prime, double d) { return d == 0.0 ? 0.0 : f_prime * d; }

void add_at_means(lab_text& fault, int at, std::string_view what) {
    fault.add("在各量的平均值处，");
    add_place(fault, at);
    fault.add(what);
}

// Runs the program with the derivative taken with respect to quantity seed
// (-1: none): its value and derivative, or a fault.
dual run(const program& p, const quantity* quantities, int seed, lab_text& fault) {
    static dual stack[formula_most_characters + 1];
    int depth = 0;
    for (int s = 0; s < p.count; ++s) {
        const step& x = p.steps[s];
        if (x.code == op::number) {
            stack[depth++] = {x.value, 0.0, false};
            continue;
        }
        if (x.code == op::quantity) {
            stack[depth++] = {quantities[x.index].mean, x.index == seed ? 1.0 : 0.0, true};
            continue;
        }
        // The operands: a, whose place takes the result, and b (none for
        // the unary steps).
        const bool unary =
            x.code == op::negate || x.code == op::degrees || x.code == op::call || x.code == op::power_of;
        const dual b = unary ? dual{0.0, 0.0, false} : stack[--depth];
        dual& a = stack[depth - 1];
        const bool varies = a.varies || b.varies;
        switch (x.code) {
            case op::add:
                a = {a.v + b.v, a.d + b.d, varies};
                break;
            case op::subtract:
                a = {a.v - b.v, a.d - b.d, varies};
                break;
            case op::multiply:
                a = {a.v * b.v, a.d * b.v + a.v * b.d, varies};
                break;
            case op::divide: {
                if (b.v == 0.0) {
                    add_at_means(fault, x.at, "的“/”除以零。");
                    return {};
                }
                const double q = a.v / b.v;
                a = {q, (a.d - q * b.d) / b.v, varies};
                break;
            }
            case op::negate:
                a = {-a.v, -a.d, a.varies};
                break;
            case op::degrees: {
                constexpr double radians_per_degree = std::numbers::pi / 180.0;
                a = {a.v * radians_per_degree, a.d * radians_per_degree, a.varies};
                break;
            }
            case op::power:
            case op::power_of: {
                const double n = x.code == op::power_of ? x.value : b.v;
                if (a.v == 0.0 && n < 0.0) {
                    add_at_means(fault, x.at, "的乘方是零的负数次幂（除以零）。");
                    return {};
                }
                if (a.v < 0.0 && n != std::trunc(n)) {
                    add_at_means(fault, x.at, "的乘方是负数的非整数次幂。");
                    return {};
                }
                if (b.varies && a.v <= 0.0) {
                    add_at_means(fault, x.at, "的乘方，指数里有量，底数却不是正数。");
                    return {};
                }
                const double v = std::pow(a.v, n);
                double d = n == 0.0 ? 0.0 : chain(n * std::pow(a.v, n - 1.0), a.d);
                if (b.d != 0.0) {
                    d = d + v * std::log(a.v) * b.d;
                }
                a = {v, d, varies};
                break;
            }
            case op::call: {
                const double v = a.v;
                const auto outside = [&](std::string_view why) {
                    add_at_means(fault, x.at, "的 ");
                    fault.add(function_names[static_cast<int>(x.f)]);
                    fault.add(why);
                };
                switch (x.f) {
                    case function::sqrt:
                        if (v < 0.0) {
                            outside(" 的自变量是负数。");
                            return {};
                        }
                        a = {std::sqrt(v), chain(0.5 / std::sqrt(v), a.d), a.varies};
                        break;
                    case function::sin:
                        a = {std::sin(v), chain(std::cos(v), a.d), a.varies};
                        break;
                    case function::cos:
                        a = {std::cos(v), chain(-std::sin(v), a.d), a.varies};
                        break;
                    case function::tan: {
                        const double c = std::cos(v);
                        a = {std::tan(v), chain(1.0 / (c * c), a.d), a.varies};
                        break;
                    }
                    case function::asin:
                    case function::acos: {
                        if (v < -1.0 || v > 1.0) {
                            outside(" 的自变量超出了 −1 到 1。");
                            return {};
                        }
                        const double r = 1.0 / std::sqrt(1.0 - v * v);
                        a = x.f == function::asin ? dual{std::asin(v), chain(r, a.d), a.varies}
                                                  : dual{std::acos(v), chain(-r, a.d), a.varies};
                        break;
                    }
                    case function::atan:
                        a = {std::atan(v), chain(1.0 / (1.0 + v * v), a.d), a.varies};
                        break;
                    case function::ln:
                    case function::lg:
                        if (v <= 0.0) {
                            outside(" 的自变量不是正数。");
                            return {};
                        }
                        a = x.f == function::ln
                                ? dual{std::log(v), chain(1.0 / v, a.d), a.varies}
                                : dual{std::log10(v), chain(1.0 / (v * std::numbers::ln10), a.d), a.varies};
                        break;
                    case function::exp: {
                        const double e = std::exp(v);
                        a = {e, chain(e, a.d), a.varies};
                        break;
                    }
                    case function::abs:
                        if (v == 0.0 && a.varies) {
                            outside(" 的自变量是零：abs 在零处不可导。");
                            return {};
                        }
                        a = {std::fabs(v), chain(v < 0.0 ? -1.0 : 1.0, a.d), a.varies};
                        break;
                }
                break;
            }
            default:
                break;
        }
    }
    return stack[0];
}

}  // namespace

void check_symbol(std::string_view text, lab_text& why) {
    why.size = 0;
    int characters = 0;
    bool first = true;
    for (std::size_t i = 0; i < text.size(); ++characters) {
        const character c = character_at(text, i);
        if (!is_letter(c.code) && (first || !is_digit(c.code))) {
            why.add("符号“");
            why.add(text);
            why.add(first ? "”要以字母（也可以是希腊字母）或 _ 开头。" : "”只能由字母、数字和 _ 组成。");
            return;
        }
        first = false;
        i += c.bytes;
    }
    if (characters == 0) {
        why.add("符号是空的。");
        return;
    }
    if (characters > symbol_most_characters) {
        why.add("符号太长：最多 ");
        add_number(why, symbol_most_characters);
        why.add(" 个字符。");
        return;
    }
    double value = 0.0;
    if (function_of(text) >= 0 || constant_of(text, value)) {
        why.add("符号不能是函数或常数的名字：");
        why.add(text);
        why.add(function_of(text) >= 0 ? " 是函数。" : " 是常数。");
    }
}

void clear(indirect_result& r) {
    r.fault.size = 0;
    r.name.size = 0;
    r.value = 0.0;
    r.value_text.size = 0;
    r.rows = 0;
    r.u_c = 0.0;
    r.u_c_text.size = 0;
    r.relative_text.size = 0;
    r.expression.size = 0;
    r.u_c_zero = false;
}

void indirect_of(std::string_view formula, const quantity* quantities, int count, bool round_up, indirect_result& r,
                 coverage kind) {
    clear(r);
    count = count < most_quantities ? count : most_quantities;

    // Its length, in characters.
    int characters = 0;
    bool blank = true;
    for (std::size_t i = 0; i < formula.size(); ++characters) {
        const character c = character_at(formula, i);
        blank = blank && is_space(c.code);
        i += c.bytes;
    }
    if (blank) {
        r.fault.add("公式是空的：请写出测量函数，例如 ρ = 4*m/(pi*d^2*h)。");
        return;
    }
    if (characters > formula_most_characters) {
        r.fault.add("公式太长：最多 ");
        add_number(r.fault, formula_most_characters);
        r.fault.add(" 个字符。");
        return;
    }

    // (The program and the parser's stack are as large as the longest
    // formula needs: kept apart from the stack.)
    static program p;
    static pending waiting_stack[formula_most_characters + 1];
    p.count = 0;
    parse reader{formula, quantities, count, &p, &r.fault, waiting_stack};

    // A name on the left: "ρ = ...".
    reader.skip_spaces();
    const std::size_t name_from = reader.i;
    const int name_at = reader.at;
    if (reader.i < formula.size() && is_letter(character_at(formula, reader.i).code)) {
        const std::string_view name = reader.read_name();
        reader.skip_spaces();
        if (reader.i < formula.size() && formula[reader.i] == '=') {
            lab_text why;
            check_symbol(name, why);
            if (why.size > 0) {
                r.fault.add("等号左边的名字不能用：");
                r.fault.add(why.view());
                return;
            }
            r.name.add(name);
            ++reader.i;
            ++reader.at;
        } else {
            reader.i = name_from;
            reader.at = name_at;
        }
    }
    if (r.name.size == 0) {
        r.name.add("y");
    }
    reader.run();
    if (r.fault.size > 0) {
        return;
    }

    const dual y = run(p, quantities, -1, r.fault);
    if (r.fault.size > 0) {
        return;
    }
    if (!std::isfinite(y.v)) {
        r.fault.add("在各量的平均值处，公式的值不是有限数（超出了双精度的范围）。");
        return;
    }
    r.value = y.v;
    add_significant(r.value_text, y.v, 6);

    // Each quantity it uses: its coefficient, its contribution; u_C.
    double contributions[most_quantities];
    for (int k = 0; k < count; ++k) {
        if (!reader.uses[k]) {
            continue;
        }
        const dual dk = run(p, quantities, k, r.fault);
        if (r.fault.size == 0 && !std::isfinite(dk.d)) {
            r.fault.add("在各量的平均值处，∂");
            r.fault.add(r.name.view());
            r.fault.add("/∂");
            r.fault.add(quantities[k].symbol);
            r.fault.add(" 不是有限数。");
        }
        if (r.fault.size > 0) {
            r.rows = 0;
            return;
        }
        budget_row& row = r.row[r.rows++];
        row.quantity = k;
        row.c = dk.d;
        row.contribution = std::fabs(dk.d) * quantities[k].u;
        contributions[r.rows - 1] = row.contribution;
    }
    double shares[most_quantities];
    r.u_c = root_sum_of_squares(contributions, r.rows, shares);
    if (!std::isfinite(r.u_c)) {
        r.fault.add("合成不确定度 u_C 超出了双精度的范围。");
        r.rows = 0;
        return;
    }
    for (int k = 0; k < r.rows; ++k) {
        budget_row& row = r.row[k];
        row.c_text.size = 0;
        row.u_text.size = 0;
        row.contribution_text.size = 0;
        row.share_text.size = 0;
        add_significant(row.c_text, row.c, 4);
        add_significant(row.u_text, quantities[row.quantity].u, 4);
        add_significant(row.contribution_text, row.contribution, 4);
        if (r.u_c > 0.0) {
            row.share = shares[k];
            add_significant(row.share_text, row.share * 100.0, 3);
        } else {
            row.share = std::numeric_limits<double>::quiet_NaN();
        }
    }
    add_significant(r.u_c_text, r.u_c, 4);
    if (y.v != 0.0) {
        add_significant(r.relative_text, r.u_c / std::fabs(y.v) * 100.0, 2);
    }
    r.expression.add(r.name.view());
    r.expression.add(" = ");
    if (r.u_c == 0.0) {
        r.u_c_zero = true;
        r.expression.add(r.value_text.view());
        return;
    }
    double freedom[most_quantities];
    for (int j = 0; j < r.rows; ++j) {
        freedom[j] = quantities[r.row[j].quantity].freedom;
    }
    coverage_of(kind, r.u_c, kind == coverage::student ? effective_freedom(shares, freedom, r.rows) : 0.0, r.coverage);
    if (r.coverage.overflows) {
        r.expression.size = 0;
        return;
    }
    add_rounded_pair(r.expression, y.v, r.coverage.expanded, round_up);
}
