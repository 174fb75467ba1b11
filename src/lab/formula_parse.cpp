#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "formula_code.h"
#include "reading.h"
#include "utf8.h"

namespace {

bool is_letter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 0x391 && c <= 0x3a9) ||
           (c >= 0x3b1 && c <= 0x3c9) || c == 0xb5;
}

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

// Whether a character shows as nothing, or as a space that is not one: a
// control character, a space but ASCII's (no-break, ideographic …), a
// zero-width one, a joiner, a direction mark, a byte order mark and the
// other default-ignorable code points. The page's invisible_in
// (web/shared/keyboard.js) holds the same list.
bool is_invisible(char32_t c) {
    static constexpr char32_t ranges[][2] = {
        {0x0000, 0x001f},   {0x007f, 0x00a0}, {0x00ad, 0x00ad}, {0x034f, 0x034f},   {0x061c, 0x061c},
        {0x115f, 0x1160},   {0x1680, 0x1680}, {0x17b4, 0x17b5}, {0x180b, 0x180f},   {0x2000, 0x200f},
        {0x2028, 0x202f},   {0x205f, 0x206f}, {0x3000, 0x3000}, {0x3164, 0x3164},   {0xfe00, 0xfe0f},
        {0xfeff, 0xfeff},   {0xffa0, 0xffa0}, {0xfff0, 0xfff8}, {0x1bca0, 0x1bca3}, {0x1d173, 0x1d17a},
        {0xe0000, 0xe0fff},
    };
    for (const auto& r : ranges) {
        if (c >= r[0] && c <= r[1]) {
            return true;
        }
    }
    return false;
}

// The micro sign (U+00B5, which keyboards type for µ) is the Greek mu
// (U+03BC), which Greek keyboards type: one letter, one symbol.
char32_t as_symbol_letter(char32_t c) { return c == 0xb5 ? 0x3bc : c; }

// Whether two names are one symbol: the same characters, but for the two mus.
bool same_symbol(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const utf8_character x = utf8_character_at(a, i);
        const utf8_character y = utf8_character_at(b, j);
        if (as_symbol_letter(x.code) != as_symbol_letter(y.code) || (x.code == 0xfffd && a[i] != b[j])) {
            return false;
        }
        i += x.bytes;
        j += y.bytes;
    }
    return i == a.size() && j == b.size();
}

bool is_space(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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

}  // namespace

void add_place(lab_text& text, int at) {
    text.add("公式第 ");
    add_number(text, at);
    text.add(" 个字符");
}

void add_invisible(lab_text& sentence, std::string_view text) {
    char32_t named[5];
    int count = 0;
    bool more = false;
    for (std::size_t i = 0; i < text.size();) {
        const utf8_character c = utf8_character_at(text, i);
        i += c.bytes;
        if (!is_invisible(c.code) || std::find(named, named + count, c.code) != named + count) {
            continue;
        }
        if (count == 5) {
            more = true;
        } else {
            named[count++] = c.code;
        }
    }
    if (count == 0) {
        return;
    }
    sentence.add("（含不可见字符 ");
    for (int k = 0; k < count; ++k) {
        // U+ and at least four hexadecimal digits.
        char digits[8];
        int n = 0;
        for (char32_t v = named[k]; v != 0 || n < 4; v >>= 4) {
            digits[n++] = "0123456789ABCDEF"[v & 0xf];
        }
        sentence.add(k == 0 ? "U+" : "、U+");
        while (n > 0) {
            sentence.add({&digits[--n], 1});
        }
    }
    sentence.add(more ? " 等）" : "）");
}

void add_quoted(lab_text& sentence, std::string_view text) {
    sentence.add("“");
    sentence.add(text);
    sentence.add("”");
    add_invisible(sentence, text);
}

namespace {

// An operator waiting for its right operand, or a parenthesis for its
// closing one.
enum class waiting : unsigned char { open, call, negate, binary };

struct pending {
    waiting kind;
    op code = op::add;
    function f = function::sqrt;
    int at = 0;
    int precedence = 0;
    int byte = 0;       // where it stands in the formula
    int arguments = 0;  // a call's, before the last: those ended by a comma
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

// Whether a character has no place in a formula after an operand: not an
// operator, a parenthesis, a superscript, the degree sign or what begins
// an operand (a missing operator).
bool foreign(char32_t c) {
    op code = op::add;
    return !binary_of(c, code) && c != U'²' && c != U'³' && c != U'°' && c != ')' && c != '(' && c != '.' && c != ',' &&
           !is_letter(c) && !is_digit(c);
}

// The parse of one formula: its characters one at a time (at counts them
// from 1), into its code, by the operators' precedence with a stack of
// its own (no recursion); the first fault found ends it.
struct parse {
    std::string_view text;
    const quantity* quantities;
    int count;
    formula_code* out;
    lab_text* fault;
    pending* stack;     // room for one entry per character
    std::size_t i = 0;  // the next byte
    int at = 0;         // the characters up to i
    bool uses[most_quantities] = {};
    int depth = 0;  // on the stack
    int open = 0;   // parentheses open
    // The bytes each value the code leaves stands for, as the code will
    // leave them: [from, to) of the formula.
    struct span {
        int from;
        int to;
    };
    span* spans = nullptr;  // room for one per character
    int span_depth = 0;

    bool failed() const { return fault->size > 0; }

    int byte() const { return static_cast<int>(i); }

    // A step, with the bytes it stands for: a number's or a quantity's
    // own; an operator's and its operands' (a prefix's from its own byte, a
    // postfix's to its own end, a call's from its name to its ")").
    void emit(step s) {
        const auto pop = [&]() { return span_depth > 0 ? spans[--span_depth] : span{s.from, s.to}; };
        if (s.code == op::number || s.code == op::quantity) {
            // (its own)
        } else if (s.code == op::negate) {
            s.to = pop().to;
        } else if (s.code == op::power_of || s.code == op::degrees) {
            s.from = pop().from;
        } else if (s.code == op::call) {
            pop();
            if (s.f == function::adiff) {
                pop();
            }
        } else {
            const span b = pop();
            const span a = pop();
            s.from = a.from;
            s.to = b.to;
        }
        spans[span_depth++] = {s.from, s.to};
        out->steps[out->count++] = s;
    }

    void unwind(const pending& p) {
        if (p.kind == waiting::call) {
            emit({op::call, p.f, p.at, 0, 0.0, p.byte, byte()});
        } else {
            emit({p.code, function::sqrt, p.at, 0, 0.0, p.byte, p.byte + 1});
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
        add_quoted(*fault, what);
        fault->add("前缺少一个数或量。");
    }

    // Reads a name (a symbol, a function, a constant) that begins at i.
    std::string_view read_name() {
        const std::size_t from = i;
        while (i < text.size()) {
            const utf8_character c = utf8_character_at(text, i);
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
        const int name_from = static_cast<int>(name.data() - text.data());
        const int name_to = name_from + static_cast<int>(name.size());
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
            open_parenthesis({waiting::call, op::add, static_cast<function>(f), where, 0, name_from});
            return true;
        }
        double value = 0.0;
        if (constant_of(name, value)) {
            emit({op::number, function::sqrt, where, 0, value, name_from, name_to});
            return false;
        }
        int found = -1;
        for (int k = 0; k < count; ++k) {
            if (same_symbol(quantities[k].symbol, name)) {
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
        emit({op::quantity, function::sqrt, where, found, 0.0, name_from, name_to});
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
        const int from = byte();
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
        emit({op::number, function::sqrt, where, 0, value, from, byte()});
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
            const utf8_character c = utf8_character_at(text, i);
            const std::string_view shown(text.data() + i, c.bytes);
            op code = op::add;
            if (operand) {
                if (is_letter(c.code)) {
                    const std::string_view name = read_name();
                    operand = !foreign_next() && name_operand(name, where);
                } else if (is_digit(c.code) || c.code == '.') {
                    number_operand(where);
                    operand = false;
                } else if (c.code == '(') {
                    open_parenthesis({waiting::open, op::add, function::sqrt, where, 0, byte()});
                    i += c.bytes;
                    ++at;
                } else if (c.code == '-' || c.code == U'−') {
                    push({waiting::negate, op::negate, function::sqrt, where, precedence_of(op::negate), byte()});
                    i += c.bytes;
                    ++at;
                } else if (binary_of(c.code, code) || c.code == ')' || c.code == U'²' || c.code == U'³' ||
                           c.code == U'°' || c.code == ',') {
                    missing_operand(where, shown);
                } else {
                    unexpected(where, shown);
                }
                continue;
            }
            const int from = byte();
            i += c.bytes;
            ++at;
            if (binary_of(c.code, code)) {
                pop_for(precedence_of(code), code == op::power);
                push({waiting::binary, code, function::sqrt, where, precedence_of(code), from});
                operand = true;
            } else if (c.code == U'²' || c.code == U'³') {
                emit({op::power_of, function::sqrt, where, 0, c.code == U'²' ? 2.0 : 3.0, from, byte()});
            } else if (c.code == U'°') {
                emit({op::degrees, function::sqrt, where, 0, 0.0, from, byte()});
            } else if (c.code == ')') {
                close_parenthesis(where, from);
            } else if (c.code == ',') {
                operand = comma(where);
            } else if (!foreign(c.code)) {
                add_place(*fault, where);
                add_quoted(*fault, shown);
                fault->add("前缺少运算符：乘号要写出来，例如 2*m。");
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

    // A ")" at byte `from`: its group, or its call, ends (its value stands
    // for the parentheses too).
    void close_parenthesis(int where, int from) {
        pop_for(0, false);
        if (depth == 0) {
            add_place(*fault, where);
            fault->add("的“)”没有对应的“(”。");
            return;
        }
        const pending opened = stack[--depth];
        --open;
        if (opened.kind == waiting::call) {
            const bool two = opened.f == function::adiff;
            if (two != (opened.arguments == 1)) {
                fault->add("函数 adiff 要两个自变量，用逗号隔开，例如 adiff(θ1, θ2)（");
                add_place(*fault, opened.at);
                fault->add("）。");
                return;
            }
            unwind(opened);
        } else if (span_depth > 0) {
            spans[span_depth - 1] = {opened.byte, from + 1};
        }
    }

    // A "," between a two-argument call's arguments: true (an operand
    // follows), or the fault.
    bool comma(int where) {
        pop_for(0, false);
        if (depth == 0 || stack[depth - 1].kind != waiting::call || stack[depth - 1].f != function::adiff ||
            stack[depth - 1].arguments > 0) {
            add_place(*fault, where);
            fault->add("的“,”只能用在 adiff 的两个自变量之间，例如 adiff(θ1, θ2)。");
            return false;
        }
        ++stack[depth - 1].arguments;
        return true;
    }

    // Whether the character after a name (past spaces) is one no formula
    // uses: the fault names it rather than the name (ρ＝…, x@2).
    bool foreign_next() {
        skip_spaces();
        if (i >= text.size()) {
            return false;
        }
        const utf8_character c = utf8_character_at(text, i);
        if (!foreign(c.code)) {
            return false;
        }
        unexpected(at + 1, {text.data() + i, c.bytes});
        return true;
    }

    void unexpected(int where, std::string_view shown) {
        add_place(*fault, where);
        add_quoted(*fault, shown);
        fault->add("不能用在公式里。");
    }
};

}  // namespace

lab_text check_symbol(std::string_view text) {
    lab_text why;
    int characters = 0;
    bool first = true;
    for (std::size_t i = 0; i < text.size(); ++characters) {
        const utf8_character c = utf8_character_at(text, i);
        if (!is_letter(c.code) && (first || !is_digit(c.code))) {
            why.add("符号");
            add_quoted(why, text);
            why.add(first ? "要以字母（也可以是希腊字母）或 _ 开头。" : "只能由字母、数字和 _ 组成。");
            return why;
        }
        first = false;
        i += c.bytes;
    }
    if (characters == 0) {
        why.add("符号是空的。");
        return why;
    }
    if (characters > symbol_most_characters) {
        why.add("符号太长：最多 ");
        add_number(why, symbol_most_characters);
        why.add(" 个字符。");
        return why;
    }
    double value = 0.0;
    if (function_of(text) >= 0 || constant_of(text, value)) {
        why.add("符号不能是函数或常数的名字：");
        why.add(text);
        why.add(function_of(text) >= 0 ? " 是函数。" : " 是常数。");
    }
    return why;
}

bool parse_formula(std::string_view formula, const quantity* quantities, int count, formula_code& p, lab_text& fault) {
    p.count = 0;
    p.name.size = 0;
    count = count < most_quantities ? count : most_quantities;
    for (int k = 0; k < most_quantities; ++k) {
        p.scale[k] = 1.0;
        p.celsius[k] = false;
    }
    p.result_scale = 1.0;
    p.result_celsius = false;

    // Its length, in characters.
    int characters = 0;
    bool blank = true;
    for (std::size_t i = 0; i < formula.size(); ++characters) {
        const utf8_character c = utf8_character_at(formula, i);
        blank = blank && is_space(c.code);
        i += c.bytes;
    }
    if (blank) {
        fault.add("公式是空的：请写出测量函数，例如 ρ = 4*m/(pi*d^2*h)。");
        return false;
    }
    if (characters > formula_most_characters) {
        fault.add("公式太长：最多 ");
        add_number(fault, formula_most_characters);
        fault.add(" 个字符。");
        return false;
    }

    // (The parser's stack is as large as the longest formula needs: kept
    // apart from the stack.)
    static pending waiting_stack[formula_most_characters + 1];
    static parse::span spans[formula_most_characters + 1];
    parse reader{formula, quantities, count, &p, &fault, waiting_stack};
    reader.spans = spans;

    // A name on the left: "ρ = ...".
    reader.skip_spaces();
    const std::size_t name_from = reader.i;
    const int name_at = reader.at;
    if (reader.i < formula.size() && is_letter(utf8_character_at(formula, reader.i).code)) {
        const std::string_view name = reader.read_name();
        reader.skip_spaces();
        if (reader.i < formula.size() && formula[reader.i] == '=') {
            const lab_text why = check_symbol(name);
            if (why.size > 0) {
                fault.add("等号左边的名字不能用：");
                fault.add(why.view());
                return false;
            }
            p.name.add(name);
            ++reader.i;
            ++reader.at;
        } else {
            reader.i = name_from;
            reader.at = name_at;
        }
    }
    if (p.name.size == 0) {
        p.name.add("y");
    }
    reader.run();
    for (int k = 0; k < most_quantities; ++k) {
        p.uses[k] = reader.uses[k];
    }
    return fault.size == 0;
}
