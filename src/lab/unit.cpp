#include "unit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>

#include "formula.h"
#include "rounded_pair.h"
#include "utf8.h"

namespace {

// A space: ASCII's, a tab, and the spaces a unit is set with (no-break,
// thin, narrow no-break, ideographic: a Chinese keyboard's).
bool is_space(char32_t c) {
    return c == ' ' || c == '\t' || c == 0xa0 || (c >= 0x2000 && c <= 0x200a) || c == 0x202f || c == 0x205f ||
           c == 0x3000;
}

// The bytes of the spaces at i, if any.
std::size_t spaces_at(std::string_view text, std::size_t i) {
    std::size_t n = 0;
    while (i + n < text.size() && is_space(utf8_character_at(text, i + n).code)) {
        n += utf8_character_at(text, i + n).bytes;
    }
    return n;
}

std::string_view trimmed(std::string_view text) {
    text.remove_prefix(spaces_at(text, 0));
    while (!text.empty()) {
        // The last character's first byte: up to three continuation bytes back.
        std::size_t j = text.size() - 1;
        while (j > 0 && text.size() - j < 4 && (static_cast<unsigned char>(text[j]) & 0xc0) == 0x80) {
            --j;
        }
        const utf8_character c = utf8_character_at(text, j);
        if (j + c.bytes != text.size() || !is_space(c.code)) {
            break;
        }
        text.remove_suffix(c.bytes);
    }
    return text;
}

int characters_in(std::string_view text) {
    int n = 0;
    for (std::size_t i = 0; i < text.size(); i += utf8_character_at(text, i).bytes) {
        ++n;
    }
    return n;
}

// ---- Whole numbers of any size the factors need, and the one rounding.

// A whole number in 32-bit limbs, least significant first. The bounds on a
// unit's powers keep every number here below some 7000 bits (a conversion's
// ratio: 3⁶⁰⁰, 5⁶⁰⁰, 89009813¹⁸ and π¹⁸ to 128 bits each side, a double's
// mantissa and its exponent for °C's offset); beyond the room, overflow is
// set and the rounding gives not-a-number.
struct big {
    static constexpr int room = 384;
    std::uint32_t limb[room];
    int size = 0;
    bool overflow = false;
};

big big_of(std::uint64_t v) {
    big b;
    for (; v != 0; v >>= 32) {
        b.limb[b.size++] = static_cast<std::uint32_t>(v);
    }
    return b;
}

bool is_zero(const big& b) { return b.size == 0; }

void trim(big& b) {
    while (b.size > 0 && b.limb[b.size - 1] == 0) {
        --b.size;
    }
}

void multiply_small(big& b, std::uint32_t k) {
    std::uint64_t carry = 0;
    for (int i = 0; i < b.size; ++i) {
        const std::uint64_t t = static_cast<std::uint64_t>(b.limb[i]) * k + carry;
        b.limb[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    if (carry != 0) {
        if (b.size == big::room) {
            b.overflow = true;
            return;
        }
        b.limb[b.size++] = static_cast<std::uint32_t>(carry);
    }
    trim(b);
}

void add_small(big& b, std::uint32_t k) {
    std::uint64_t carry = k;
    for (int i = 0; i < b.size && carry != 0; ++i) {
        const std::uint64_t t = b.limb[i] + carry;
        b.limb[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    if (carry != 0) {
        if (b.size == big::room) {
            b.overflow = true;
            return;
        }
        b.limb[b.size++] = static_cast<std::uint32_t>(carry);
    }
}

big multiply(const big& a, const big& b) {
    big r;
    r.overflow = a.overflow || b.overflow;
    if (a.size + b.size > big::room) {
        r.overflow = true;
        return r;
    }
    r.size = a.size + b.size;
    std::memset(r.limb, 0, sizeof(std::uint32_t) * static_cast<std::size_t>(r.size));
    for (int i = 0; i < a.size; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < b.size; ++j) {
            const std::uint64_t t = static_cast<std::uint64_t>(a.limb[i]) * b.limb[j] + r.limb[i + j] + carry;
            r.limb[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        r.limb[i + b.size] = static_cast<std::uint32_t>(carry);
    }
    trim(r);
    return r;
}

int compare(const big& a, const big& b) {
    if (a.size != b.size) {
        return a.size < b.size ? -1 : 1;
    }
    for (int i = a.size - 1; i >= 0; --i) {
        if (a.limb[i] != b.limb[i]) {
            return a.limb[i] < b.limb[i] ? -1 : 1;
        }
    }
    return 0;
}

// a + b.
void add(big& a, const big& b) {
    std::uint64_t carry = 0;
    for (int i = 0; i < b.size || carry != 0; ++i) {
        if (i == a.size) {
            if (a.size == big::room) {
                a.overflow = true;
                return;
            }
            a.limb[a.size++] = 0;
        }
        const std::uint64_t t = a.limb[i] + carry + (i < b.size ? b.limb[i] : 0u);
        a.limb[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    a.overflow = a.overflow || b.overflow;
}

// a − b, b no larger than a.
void subtract(big& a, const big& b) {
    std::int64_t borrow = 0;
    for (int i = 0; i < a.size; ++i) {
        std::int64_t t = static_cast<std::int64_t>(a.limb[i]) - borrow - (i < b.size ? b.limb[i] : 0);
        borrow = t < 0 ? 1 : 0;
        a.limb[i] = static_cast<std::uint32_t>(t + (borrow << 32));
    }
    trim(a);
}

int bit_length(const big& b) { return b.size == 0 ? 0 : 32 * (b.size - 1) + 32 - std::countl_zero(b.limb[b.size - 1]); }

void shift_left(big& b, int bits) {
    if (b.size == 0 || bits == 0) {
        return;
    }
    const int limbs = bits / 32;
    const int rest = bits % 32;
    if (b.size + limbs + 1 > big::room) {
        b.overflow = true;
        return;
    }
    b.limb[b.size + limbs] = 0;
    for (int i = b.size - 1; i >= 0; --i) {
        const std::uint64_t t = static_cast<std::uint64_t>(b.limb[i]) << rest;
        b.limb[i + limbs + 1] |= static_cast<std::uint32_t>(t >> 32);
        b.limb[i + limbs] = static_cast<std::uint32_t>(t);
    }
    for (int i = 0; i < limbs; ++i) {
        b.limb[i] = 0;
    }
    b.size += limbs + 1;
    trim(b);
}

void shift_right_one(big& b) {
    for (int i = 0; i < b.size; ++i) {
        b.limb[i] = b.limb[i] >> 1 | (i + 1 < b.size ? b.limb[i + 1] << 31 : 0u);
    }
    trim(b);
}

// b / k, the remainder returned.
std::uint32_t divide_small(big& b, std::uint32_t k) {
    std::uint64_t rest = 0;
    for (int i = b.size - 1; i >= 0; --i) {
        const std::uint64_t t = rest << 32 | b.limb[i];
        b.limb[i] = static_cast<std::uint32_t>(t / k);
        rest = t % k;
    }
    trim(b);
    return static_cast<std::uint32_t>(rest);
}

void add_decimal(lab_text& text, big b) {
    // Nine digits at a time, the lowest first.
    char digits[big::room * 10 + 1];
    int n = 0;
    do {
        std::uint32_t chunk = divide_small(b, 1000000000);
        for (int k = 0; k < 9 && (chunk != 0 || !is_zero(b) || n == 0); ++k) {
            digits[n++] = static_cast<char>('0' + chunk % 10);
            chunk /= 10;
        }
    } while (!is_zero(b));
    while (n > 1 && digits[n - 1] == '0') {
        --n;
    }
    while (n > 0) {
        text.add({&digits[--n], 1});
    }
}

// The double nearest to ±(n/d)·2^two, a tie to the even one (d not zero):
// the quotient to 55 or 56 bits and whether anything is left, rounded once,
// to 53 bits or, among the subnormals, to fewer.
double rounded_quotient(big n, big d, int two, bool negative) {
    if (n.overflow || d.overflow || is_zero(d)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (is_zero(n)) {
        return negative ? -0.0 : 0.0;
    }
    const int s = 55 - (bit_length(n) - bit_length(d));  // n·2^s/d from 2^54 to 2^56
    if (s > 0) {
        shift_left(n, s);
    } else {
        shift_left(d, -s);
    }
    big t = d;
    shift_left(t, 56);
    if (n.overflow || t.overflow) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    std::uint64_t q = 0;
    for (int i = 56; i >= 0; --i) {
        if (compare(n, t) >= 0) {
            subtract(n, t);
            q |= std::uint64_t{1} << i;
        }
        shift_right_one(t);
    }
    const bool sticky = !is_zero(n);
    const int e = two - s;  // the value is (q + what is left)·2^e
    int drop = 64 - std::countl_zero(q) - 53;
    if (e + drop < -1074) {
        drop = -1074 - e;  // the last bit kept weighs 2^-1074
    }
    if (drop >= 64) {
        return negative ? -0.0 : 0.0;  // below half the least subnormal
    }
    std::uint64_t m = q >> drop;
    const std::uint64_t rest = q & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    if (rest > half || (rest == half && (sticky || (m & 1) != 0))) {
        ++m;
    }
    const double r = std::ldexp(static_cast<double>(m), e + drop);
    return negative ? -r : r;
}

// π to 128 bits: floor(π·2^126), and one more for the bound above.
big pi_bound(bool above) {
    big p;
    p.size = 4;
    p.limb[0] = 0x80dc1cd1;
    p.limb[1] = 0xc4c6628b;
    p.limb[2] = 0x2168c234;
    p.limb[3] = 0xc90fdaa2;
    if (above) {
        add_small(p, 1);
    }
    return p;
}

// A factor as n/d·2^two: its powers of 3, 5 and 89009813, and of π (the
// bound below or above), on either side.
struct ratio {
    big n = big_of(1);
    big d = big_of(1);
    int two = 0;
};

ratio ratio_of(const unit_factor& f, bool pi_above) {
    ratio r;
    r.two = f.power[0];
    for (int k = 1; k < unit_factor_bases - 1; ++k) {
        big& side = f.power[k] > 0 ? r.n : r.d;
        for (int i = 0; i < std::abs(f.power[k]); ++i) {
            multiply_small(side, unit_factor_base[k]);
        }
    }
    const int pi = f.power[unit_factor_bases - 1];
    const big p = pi_bound(pi_above);
    for (int i = 0; i < std::abs(pi); ++i) {
        big& side = pi > 0 ? r.n : r.d;
        side = multiply(side, p);
    }
    r.two -= 126 * pi;
    return r;
}

// |v| = m·2^e, m whole (v finite, not zero).
void split(double v, std::uint64_t& m, int& e) {
    const double fraction = std::frexp(std::fabs(v), &e);
    m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    e -= 53;
}

// v·f rounded once (π from its bound below or above).
double times_factor_with(double v, const unit_factor& f, bool pi_above) {
    std::uint64_t m = 0;
    int e = 0;
    split(v, m, e);
    ratio r = ratio_of(f, pi_above);
    r.n = multiply(r.n, big_of(m));
    return rounded_quotient(r.n, r.d, r.two + e, v < 0);
}

// v·f correctly rounded: where π is in f, the two bounds of π round alike
// unless the exact value lies within 2^-120 or so of a tie, which no unit's
// factor comes near; the bound below is then taken.
double times_factor(double v, const unit_factor& f) {
    if (v == 0 || !std::isfinite(v)) {
        return v;  // (the factor is above zero)
    }
    const double below = times_factor_with(v, f, false);
    if (f.power[unit_factor_bases - 1] == 0) {
        return below;
    }
    const double above = times_factor_with(v, f, true);
    return above == below ? above : below;
}

// ---- The units.

struct amount {
    int dimension[unit_bases] = {};
    int factor[unit_factor_bases] = {};
};

void add_to(amount& a, const amount& b, int times) {
    for (int k = 0; k < unit_bases; ++k) {
        a.dimension[k] += times * b.dimension[k];
    }
    for (int k = 0; k < unit_factor_bases; ++k) {
        a.factor[k] += times * b.factor[k];
    }
}

bool within_bounds(const amount& a) {
    for (const int p : a.dimension) {
        if (std::abs(p) > unit_most_power) {
            return false;
        }
    }
    for (int k = 0; k < unit_factor_bases; ++k) {
        if (std::abs(a.factor[k]) > (k < 3 ? unit_most_small_power : unit_most_large_power)) {
            return false;
        }
    }
    return true;
}

enum class takes : unsigned char { prefixes, none, celsius };

struct unit_entry {
    std::string_view symbol;
    amount value;
    takes kind;
};

// The dimension's order: m kg s A K mol cd angle; the factor's: 2 3 5
// 89009813 π.
constexpr unit_entry units[] = {
    {"m", {{1}, {}}, takes::prefixes},
    {"g", {{0, 1}, {-3, 0, -3}}, takes::prefixes},
    {"s", {{0, 0, 1}, {}}, takes::prefixes},
    {"A", {{0, 0, 0, 1}, {}}, takes::prefixes},
    {"K", {{0, 0, 0, 0, 1}, {}}, takes::prefixes},
    {"mol", {{0, 0, 0, 0, 0, 1}, {}}, takes::prefixes},
    {"cd", {{0, 0, 0, 0, 0, 0, 1}, {}}, takes::prefixes},
    {"Hz", {{0, 0, -1}, {}}, takes::prefixes},
    {"N", {{1, 1, -2}, {}}, takes::prefixes},
    {"Pa", {{-1, 1, -2}, {}}, takes::prefixes},
    {"J", {{2, 1, -2}, {}}, takes::prefixes},
    {"W", {{2, 1, -3}, {}}, takes::prefixes},
    {"C", {{0, 0, 1, 1}, {}}, takes::prefixes},
    {"V", {{2, 1, -3, -1}, {}}, takes::prefixes},
    {"F", {{-2, -1, 4, 2}, {}}, takes::prefixes},
    {"Ω", {{2, 1, -3, -2}, {}}, takes::prefixes},       // U+03A9
    {"\u2126", {{2, 1, -3, -2}, {}}, takes::prefixes},  // U+2126, the ohm sign
    {"ohm", {{2, 1, -3, -2}, {}}, takes::prefixes},
    {"S", {{-2, -1, 3, 2}, {}}, takes::prefixes},
    {"Wb", {{2, 1, -2, -1}, {}}, takes::prefixes},
    {"T", {{0, 1, -2, -1}, {}}, takes::prefixes},
    {"H", {{2, 1, -2, -2}, {}}, takes::prefixes},
    {"lm", {{0, 0, 0, 0, 0, 0, 1, 2}, {}}, takes::prefixes},
    {"lx", {{-2, 0, 0, 0, 0, 0, 1, 2}, {}}, takes::prefixes},
    {"Bq", {{0, 0, -1}, {}}, takes::prefixes},
    {"Gy", {{2, 0, -2}, {}}, takes::prefixes},
    {"Sv", {{2, 0, -2}, {}}, takes::prefixes},
    {"kat", {{0, 0, -1, 0, 0, 1}, {}}, takes::prefixes},
    {"rad", {{0, 0, 0, 0, 0, 0, 0, 1}, {}}, takes::prefixes},
    {"sr", {{0, 0, 0, 0, 0, 0, 0, 2}, {}}, takes::prefixes},
    {"L", {{3}, {-3, 0, -3}}, takes::prefixes},
    {"l", {{3}, {-3, 0, -3}}, takes::prefixes},
    {"eV", {{2, 1, -2}, {-27, 2, -28, 1}}, takes::prefixes},  // 1602176634·10⁻²⁸ = 2·3²·89009813·10⁻²⁸
    {"min", {{0, 0, 1}, {2, 1, 1}}, takes::none},             // 60 = 2²·3·5
    {"h", {{0, 0, 1}, {4, 2, 2}}, takes::none},               // 3600 = 2⁴·3²·5²
    {"t", {{0, 1}, {3, 0, 3}}, takes::none},
    {"°", {{0, 0, 0, 0, 0, 0, 0, 1}, {-2, -2, -1, 0, 1}}, takes::none},  // π/180, 180 = 2²·3²·5
    {"deg", {{0, 0, 0, 0, 0, 0, 0, 1}, {-2, -2, -1, 0, 1}}, takes::none},
    {"°C", {{0, 0, 0, 0, 1}, {}}, takes::celsius},
    {"℃", {{0, 0, 0, 0, 1}, {}}, takes::celsius},
};

// The minute and the second of arc, by each mark they are typed with (a
// Chinese keyboard's quotation marks among them: its ' and " give ‘ ’ and
// “ ” in turn).
constexpr std::string_view minute_marks[] = {"′", "'", "’", "‘", "＇"};
constexpr std::string_view second_marks[] = {"″", "\"", "”", "“", "＂", "''", "′′", "’’", "‘’"};
constexpr amount arc_minute = {{0, 0, 0, 0, 0, 0, 0, 1}, {-4, -3, -2, 0, 1}};  // π/10800, 10800 = 2⁴·3³·5²
constexpr amount arc_second = {{0, 0, 0, 0, 0, 0, 0, 1}, {-6, -4, -3, 0, 1}};  // π/648000, 648000 = 2⁶·3⁴·5³

struct prefix_entry {
    std::string_view symbol;
    int ten;
};

// "da" before "d", so that "dam" is a decametre.
constexpr prefix_entry prefixes[] = {
    {"da", 1}, {"q", -30}, {"r", -27}, {"y", -24}, {"z", -21}, {"a", -18}, {"f", -15}, {"p", -12}, {"n", -9},
    {"μ", -6}, {"µ", -6},  {"u", -6},  {"m", -3},  {"c", -2},  {"d", -1},  {"h", 2},   {"k", 3},   {"M", 6},
    {"G", 9},  {"T", 12},  {"P", 15},  {"E", 18},  {"Z", 21},  {"Y", 24},  {"R", 27},  {"Q", 30},
};

bool is_one_of(std::string_view symbol, const std::string_view* list, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        if (list[k] == symbol) {
            return true;
        }
    }
    return false;
}

// The unit a symbol is a prefix glued to (one that takes prefixes), with
// the prefix's power of ten; null where it is not so ("da" before "d").
const unit_entry* prefixed_unit(std::string_view symbol, int& ten) {
    for (const prefix_entry& p : prefixes) {
        if (symbol.size() <= p.symbol.size() || symbol.substr(0, p.symbol.size()) != p.symbol) {
            continue;
        }
        const std::string_view rest = symbol.substr(p.symbol.size());
        for (const unit_entry& u : units) {
            if (u.symbol == rest && u.kind == takes::prefixes) {
                ten = p.ten;
                return &u;
            }
        }
    }
    return nullptr;
}

// The unit a symbol names, whole, or as a prefix and a unit that takes
// one; whether it is °C.
bool unit_named(std::string_view symbol, amount& value, bool& celsius) {
    for (const unit_entry& u : units) {
        if (u.symbol == symbol) {
            value = u.value;
            celsius = u.kind == takes::celsius;
            return true;
        }
    }
    if (is_one_of(symbol, minute_marks, std::size(minute_marks))) {
        value = arc_minute;
        return true;
    }
    if (is_one_of(symbol, second_marks, std::size(second_marks))) {
        value = arc_second;
        return true;
    }
    int ten = 0;
    if (const unit_entry* u = prefixed_unit(symbol, ten)) {
        value = u->value;
        value.factor[0] += ten;
        value.factor[2] += ten;
        return true;
    }
    return false;
}

// ---- The reader.

bool is_symbol_character(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == 0xb5 || c == 0x3bc || c == 0x3a9 || c == 0x2126 ||
           c == 0xb0 || c == 0x2103 || c == 0x2032 || c == 0x2033 || c == '\'' || c == '"' || c == 0x2018 ||
           c == 0x2019 || c == 0x201c || c == 0x201d || c == 0xff07 || c == 0xff02;
}

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_times(char32_t c) { return c == 0xb7 || c == 0x22c5 || c == '*' || c == 0xd7; }
bool is_slash(char32_t c) { return c == '/' || c == 0xff0f; }
bool is_open(char32_t c) { return c == '(' || c == 0xff08; }
bool is_close(char32_t c) { return c == ')' || c == 0xff09; }

// A superscript digit's value, or −1.
int superscript_digit(char32_t c) {
    if (c == 0x2070) {
        return 0;
    }
    if (c == 0xb9) {
        return 1;
    }
    if (c == 0xb2 || c == 0xb3) {
        return static_cast<int>(c - 0xb0);
    }
    return c >= 0x2074 && c <= 0x2079 ? static_cast<int>(c - 0x2070) : -1;
}

bool is_superscript_sign(char32_t c) { return c == 0x207b || c == 0x207a; }

struct reader {
    std::string_view whole;  // as typed
    std::string_view text;   // without the spaces around it
    std::size_t at = 0;
    lab_text* fault = nullptr;
    bool celsius = false;  // °C met
};

bool at_end(const reader& r) { return r.at >= r.text.size(); }

char32_t next_code(const reader& r) { return at_end(r) ? 0 : utf8_character_at(r.text, r.at).code; }

void step(reader& r) { r.at += utf8_character_at(r.text, r.at).bytes; }

void skip_spaces(reader& r) {
    while (!at_end(r) && is_space(next_code(r))) {
        step(r);
    }
}

// "单位“text”" + middle + "，不作换算。", the first fault kept.
bool refuse(reader& r, std::string_view middle) {
    if (r.fault->size == 0) {
        r.fault->add("单位");
        add_quoted(*r.fault, r.whole);
        r.fault->add(middle);
        r.fault->add("，不作换算。");
    }
    return false;
}

bool unreadable(reader& r, std::string_view why) {
    lab_text middle;
    middle.add("读不懂：");
    middle.add(why);
    return refuse(r, middle.view());
}

// "“X”用错了", X the character at hand.
bool misplaced(reader& r) {
    lab_text why;
    add_quoted(why, r.text.substr(r.at, utf8_character_at(r.text, r.at).bytes));
    why.add("用错了");
    return unreadable(r, why.view());
}

bool unknown(reader& r, std::string_view symbol) {
    if (r.fault->size == 0) {
        r.fault->add("未识别的单位：");
        add_quoted(*r.fault, symbol);
        r.fault->add("，不作换算。");
    }
    return false;
}

bool checked(reader& r, const amount& a) { return within_bounds(a) || refuse(r, "的幂次太大"); }

// A power after a factor, if there is one: ^2, ^-2, ^(-2), ², ⁻².
bool read_power(reader& r, bool& present, int& power) {
    present = false;
    if (at_end(r)) {
        return true;
    }
    const char32_t c = next_code(r);
    int sign = 1;
    int digits = 0;
    power = 0;
    if (c == '^') {
        present = true;
        step(r);
        const bool parenthesis = !at_end(r) && is_open(next_code(r));
        if (parenthesis) {
            step(r);
        }
        if (!at_end(r) && (next_code(r) == '-' || next_code(r) == 0x2212 || next_code(r) == '+')) {
            sign = next_code(r) == '+' ? 1 : -1;
            step(r);
        }
        for (; !at_end(r) && is_digit(next_code(r)); step(r)) {
            power = power * 10 + static_cast<int>(next_code(r) - '0');
            ++digits;
        }
        if (parenthesis && digits > 0) {
            if (at_end(r) || !is_close(next_code(r))) {
                return unreadable(r, "“^(”没有对应的“)”");
            }
            step(r);
        }
    } else if (is_superscript_sign(c) || superscript_digit(c) >= 0) {
        present = true;
        if (is_superscript_sign(c)) {
            sign = c == 0x207b ? -1 : 1;
            step(r);
        }
        for (; !at_end(r) && superscript_digit(next_code(r)) >= 0; step(r)) {
            power = power * 10 + superscript_digit(next_code(r));
            ++digits;
        }
    } else {
        return true;
    }
    if (digits == 0) {
        return unreadable(r, "幂次要写成整数，例如 m^2、s^-2、m²、s⁻²");
    }
    if (digits > 2) {
        return refuse(r, "的幂次太大");
    }
    power *= sign;
    return true;
}

// What begins a factor: anything but an operator, a parenthesis closing
// or a power.
bool begins_factor(char32_t c) {
    return !is_times(c) && !is_slash(c) && !is_close(c) && c != '^' && !is_superscript_sign(c) &&
           superscript_digit(c) < 0;
}

bool read_quotient(reader& r, int depth, amount& a, bool top);

// A run of characters that stand together: a symbol (its letters and marks,
// and digits glued to them), a number, or anything else up to an operator,
// a parenthesis, a power or a space.
std::string_view run_at(reader& r, bool (*belongs)(char32_t)) {
    const std::size_t from = r.at;
    while (!at_end(r) && belongs(next_code(r))) {
        step(r);
    }
    return r.text.substr(from, r.at - from);
}

bool in_symbol(char32_t c) { return is_symbol_character(c) || is_digit(c); }
bool in_number(char32_t c) { return is_digit(c) || c == '.'; }
bool in_other(char32_t c) { return begins_factor(c) && !is_open(c) && !is_space(c); }

// One factor with its power; after: what stands before it ("“/”"), for the
// fault where it is missing.
bool read_factor(reader& r, int depth, amount& a, std::string_view after) {
    a = {};
    if (at_end(r) || !begins_factor(next_code(r))) {
        if (!after.empty()) {
            lab_text why;
            why.add(after);
            why.add("后面缺少单位");
            return unreadable(r, why.view());
        }
        return at_end(r) ? unreadable(r, "缺少单位") : misplaced(r);
    }
    const char32_t c = next_code(r);
    if (is_open(c)) {
        if (depth == unit_most_depth) {
            return unreadable(r, "括号套得太深：最多 4 层");
        }
        step(r);
        skip_spaces(r);
        if (!read_quotient(r, depth + 1, a, false)) {
            return false;
        }
        skip_spaces(r);
        if (at_end(r)) {
            return unreadable(r, "“(”没有对应的“)”");
        }
        if (!is_close(next_code(r))) {
            return misplaced(r);
        }
        step(r);
    } else if (is_symbol_character(c)) {
        const std::string_view symbol = run_at(r, in_symbol);
        bool celsius = false;
        if (!unit_named(symbol, a, celsius)) {
            return unknown(r, symbol);
        }
        r.celsius = r.celsius || celsius;
    } else {
        return unknown(r, run_at(r, is_digit(c) ? in_number : in_other));
    }
    bool present = false;
    int power = 0;
    if (!read_power(r, present, power)) {
        return false;
    }
    if (present) {
        const amount once = a;
        a = {};
        add_to(a, once, power);
    }
    return checked(r, a);
}

// Factors one after another: "1" first, or on top at the very start a power
// of ten (10^-3 m), then factors apart by · ⋅ * × or spaces.
bool read_product(reader& r, int depth, amount& a, bool top) {
    a = {};
    if (!at_end(r) && is_digit(next_code(r))) {
        const std::size_t from = r.at;
        const std::string_view number = run_at(r, in_number);
        bool present = false;
        int power = 0;
        if (number == "10" && top && from == 0) {
            if (!read_power(r, present, power)) {
                return false;
            }
        }
        if (present) {
            a.factor[0] = power;
            a.factor[2] = power;
        } else if (number != "1") {
            return unknown(r, number);
        }
    } else if (!read_factor(r, depth, a, "")) {
        return false;
    }
    for (;;) {
        const std::size_t before = r.at;
        skip_spaces(r);
        if (at_end(r)) {
            return true;
        }
        const char32_t c = next_code(r);
        amount b;
        if (is_times(c)) {
            const std::string_view sign = r.text.substr(r.at, utf8_character_at(r.text, r.at).bytes);
            step(r);
            skip_spaces(r);
            lab_text after;
            add_quoted(after, sign);
            if (!read_factor(r, depth, b, after.view())) {
                return false;
            }
        } else if (r.at > before && begins_factor(c)) {
            if (!read_factor(r, depth, b, "")) {
                return false;
            }
        } else {
            r.at = before;
            return true;
        }
        add_to(a, b, 1);
        if (!checked(r, a)) {
            return false;
        }
    }
}

// A product, then at most one "/" and one factor after it.
bool read_quotient(reader& r, int depth, amount& a, bool top) {
    if (!read_product(r, depth, a, top)) {
        return false;
    }
    skip_spaces(r);
    if (at_end(r) || !is_slash(next_code(r))) {
        return true;
    }
    step(r);
    skip_spaces(r);
    amount below;
    if (!read_factor(r, depth, below, "“/”")) {
        return false;
    }
    add_to(a, below, -1);
    if (!checked(r, a)) {
        return false;
    }
    const std::size_t before = r.at;
    skip_spaces(r);
    if (!at_end(r)) {
        const char32_t c = next_code(r);
        if (is_slash(c)) {
            return unreadable(r, "有不止一个“/”：要加括号，例如 J/(kg·K)");
        }
        if (is_times(c) || (r.at > before && begins_factor(c))) {
            return unreadable(r, "“/”后面的乘积要加括号，例如 W/(m·K)");
        }
    }
    r.at = before;
    return true;
}

// ---- The writer.

void add_superscript(lab_text& text, int n) {
    static constexpr std::string_view digit[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    if (n < 0) {
        text.add("⁻");
        n = -n;
    }
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>(n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) {
        text.add(digit[static_cast<int>(digits[--count])]);
    }
}

// The base units in the order a lab writes them: kg first (kg·m²).
constexpr int written_order[unit_bases] = {1, 0, 2, 3, 4, 5, 6, 7};

// The base units whose power has the sign asked for, apart by "·"; how many.
int add_powers(lab_text& text, const unit_dimension& d, int sign) {
    int count = 0;
    for (const int k : written_order) {
        const int p = d.power[k] * sign;
        if (p <= 0) {
            continue;
        }
        if (count++ > 0) {
            text.add("·");
        }
        text.add(unit_base_symbol[k]);
        if (p != 1) {
            add_superscript(text, p);
        }
    }
    return count;
}

int count_of_sign(const unit_dimension& d, int sign) {
    int count = 0;
    for (const int p : d.power) {
        count += p * sign > 0 ? 1 : 0;
    }
    return count;
}

struct named_dimension {
    std::string_view text;
    unit_dimension dimension;
};

// m kg s A K mol cd angle.
constexpr named_dimension named[] = {
    {"Hz", {{0, 0, -1}}},
    {"N", {{1, 1, -2}}},
    {"Pa", {{-1, 1, -2}}},
    {"J", {{2, 1, -2}}},
    {"W", {{2, 1, -3}}},
    {"C", {{0, 0, 1, 1}}},
    {"V", {{2, 1, -3, -1}}},
    {"F", {{-2, -1, 4, 2}}},
    {"Ω", {{2, 1, -3, -2}}},
    {"S", {{-2, -1, 3, 2}}},
    {"Wb", {{2, 1, -2, -1}}},
    {"T", {{0, 1, -2, -1}}},
    {"H", {{2, 1, -2, -2}}},
    {"lm", {{0, 0, 0, 0, 0, 0, 1, 2}}},
    {"lx", {{-2, 0, 0, 0, 0, 0, 1, 2}}},
    {"rad", {{0, 0, 0, 0, 0, 0, 0, 1}}},
    {"sr", {{0, 0, 0, 0, 0, 0, 0, 2}}},
    {"N/m", {{0, 1, -2}}},
    {"Pa·s", {{-1, 1, -1}}},
    {"J/K", {{2, 1, -2, 0, -1}}},
    {"J/kg", {{2, 0, -2}}},
    {"J/(kg·K)", {{2, 0, -2, 0, -1}}},
    {"J/(mol·K)", {{2, 1, -2, 0, -1, -1}}},
    {"W/(m·K)", {{1, 1, -3, 0, -1}}},
    {"W/m²", {{0, 1, -3}}},
    {"V/m", {{1, 1, -3, -1}}},
    {"Ω·m", {{3, 1, -3, -2}}},
    {"F/m", {{-3, -1, 4, 2}}},
    {"H/m", {{1, 1, -2, -2}}},
    {"J·s", {{2, 1, -1}}},
};

// ---- Angles.

struct angle_part {
    std::string_view whole;     // digits before the point
    std::string_view fraction;  // digits after it
    bool present = false;
};

bool is_minute_mark(char32_t c) { return c == 0x2032 || c == '\'' || c == 0x2019 || c == 0x2018 || c == 0xff07; }
bool is_second_mark(char32_t c) { return c == 0x2033 || c == '"' || c == 0x201d || c == 0x201c || c == 0xff02; }

bool below_sixty(const angle_part& p) {
    std::string_view w = p.whole;
    while (!w.empty() && w.front() == '0') {
        w.remove_prefix(1);
    }
    return w.size() < 2 || (w.size() == 2 && w < "60");
}

void add_digits(big& b, std::string_view digits) {
    for (const char c : digits) {
        multiply_small(b, 10);
        add_small(b, static_cast<std::uint32_t>(c - '0'));
    }
}

// "角度“text”" + the rest of the sentence.
angle_reading angle_fault(std::string_view text, std::string_view rest) {
    angle_reading a;
    a.fault.add("角度");
    add_quoted(a.fault, text);
    a.fault.add(rest);
    return a;
}

constexpr int angle_most_digits = 30;

// d × k, exactly (k small).
decimal times_small(const decimal& d, int k) {
    decimal r = d;
    int carry = 0;
    for (int i = d.count - 1; i >= 0; --i) {
        const int t = (d.digits[i] - '0') * k + carry;
        r.digits[i] = static_cast<char>('0' + t % 10);
        carry = t / 10;
    }
    if (carry != 0 && r.count < static_cast<int>(sizeof r.digits)) {
        std::memmove(r.digits + 1, r.digits, static_cast<std::size_t>(r.count));
        r.digits[0] = static_cast<char>('0' + carry);
        ++r.count;
    }
    return r;
}

decimal times_sixty(const decimal& d) {
    decimal r = times_small(d, 6);
    if (!is_zero(r)) {
        ++r.exponent;
    }
    return r;
}

}  // namespace

unit_reading read_unit(std::string_view text) {
    unit_reading u;
    reader r;
    r.whole = text;
    r.text = trimmed(text);
    r.fault = &u.fault;
    if (characters_in(r.text) > unit_most_characters) {
        refuse(r, "太长：最多 60 个字符");
        return u;
    }
    amount a;
    if (!r.text.empty()) {
        if (!read_quotient(r, 0, a, true)) {
            return u;
        }
        skip_spaces(r);
        if (!at_end(r)) {
            if (is_close(next_code(r))) {
                unreadable(r, "“)”没有对应的“(”");
            } else {
                misplaced(r);
            }
            return u;
        }
    }
    if (r.celsius) {
        if (r.text != "°C" && r.text != "℃") {
            lab_text middle;
            middle.add("里的");
            add_quoted(middle, r.text.find("℃") != std::string_view::npos ? "℃" : "°C");
            middle.add("只能单独使用（温度之差用 K）");
            refuse(r, middle.view());
            return u;
        }
        u.celsius = true;
    }
    std::memcpy(u.dimension.power, a.dimension, sizeof a.dimension);
    std::memcpy(u.factor.power, a.factor, sizeof a.factor);
    u.scale = times_factor(1.0, u.factor);
    return u;
}

void add_unit(lab_text& text, const unit_dimension& dimension, unit_style style) {
    if (style == unit_style::named) {
        for (const named_dimension& n : named) {
            if (n.dimension == dimension) {
                text.add(n.text);
                return;
            }
        }
    }
    const int above = count_of_sign(dimension, 1);
    const int below = count_of_sign(dimension, -1);
    if (above == 0 && below == 0) {
        return;
    }
    if (above == 0) {
        text.add("1");
    } else {
        add_powers(text, dimension, 1);
    }
    if (below == 0) {
        return;
    }
    text.add(below > 1 ? "/(" : "/");
    add_powers(text, dimension, -1);
    if (below > 1) {
        text.add(")");
    }
}

double converted_value(double value, const unit_reading& from, const unit_reading& to) {
    if (!(from.dimension == to.dimension)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    unit_factor between;
    for (int k = 0; k < unit_factor_bases; ++k) {
        between.power[k] = from.factor.power[k] - to.factor.power[k];
    }
    if (from.celsius == to.celsius) {
        return times_factor(value, between);
    }
    if (!std::isfinite(value)) {
        return value;
    }
    // (value·f_from + p/20)/f_to, p = ±5463 (273.15 K = 5463/20 K): over one
    // denominator, value = ±m·2^e, f = n/d·2^two:
    // (±m·n_from·20·2^(k − t) + p·d_from·2^−t)·d_to / (20·d_from·n_to) · 2^(t − two_to),
    // k = e + two_from, t = min(k, 0). (°C's units have no π: the factors
    // of K and of its prefixed units are rational.)
    const ratio a = ratio_of(from.factor, false);
    const ratio b = ratio_of(to.factor, false);
    std::uint64_t m = 0;
    int e = 0;
    if (value != 0) {
        split(value, m, e);
    }
    const int k = e + a.two;
    const int t = k < 0 ? k : 0;
    big x = multiply(big_of(m), a.n);
    multiply_small(x, 20);
    shift_left(x, k - t);
    big y = a.d;
    multiply_small(y, 5463);
    shift_left(y, -t);
    // ±x ± y: the offset's sign is +1 from °C, −1 to it.
    const bool x_negative = value < 0;
    const bool y_negative = to.celsius;
    bool negative = x_negative;
    if (x_negative == y_negative) {
        add(x, y);
    } else if (compare(x, y) >= 0) {
        subtract(x, y);
    } else {
        subtract(y, x);
        x = y;
        negative = y_negative;
    }
    big n = multiply(x, b.d);
    big d = multiply(a.d, b.n);
    multiply_small(d, 20);
    return rounded_quotient(n, d, t - b.two, negative);
}

unit_conversion convert_unit(double value, std::string_view from, std::string_view to) {
    unit_conversion c;
    const unit_reading a = read_unit(from);
    if (a.fault.size != 0) {
        c.fault = a.fault;
        return c;
    }
    const unit_reading b = read_unit(to);
    if (b.fault.size != 0) {
        c.fault = b.fault;
        return c;
    }
    if (!(a.dimension == b.dimension)) {
        c.fault.add("维度不符：");
        for (const auto* side : {&a, &b}) {
            add_quoted(c.fault, side == &a ? from : to);
            c.fault.add("是");
            if (side->dimension == unit_dimension{}) {
                c.fault.add("纯数");
            } else {
                c.fault.add(" ");
                add_unit(c.fault, side->dimension, unit_style::base);
            }
            c.fault.add(side == &a ? "，" : "，不作换算。");
        }
        return c;
    }
    c.value = converted_value(value, a, b);
    return c;
}

angle_reading read_angle(std::string_view typed) {
    angle_reading a;
    const std::string_view text = trimmed(typed);
    constexpr std::string_view form = "读不懂：请写成 19°07′30″ 或 19°7.25′ 的样子。";
    std::size_t at = 0;
    bool negative = false;
    if (!text.empty()) {
        const utf8_character c = utf8_character_at(text, 0);
        if (c.code == '-' || c.code == 0x2212 || c.code == '+') {
            negative = c.code != '+';
            at = c.bytes;
        }
    }
    angle_part part[3];
    int last = -1;  // the last part read: 0 degrees, 1 minutes, 2 seconds
    bool decimals = false;
    for (;;) {
        at += spaces_at(text, at);
        if (at == text.size()) {
            break;
        }
        if (decimals) {
            return angle_fault(typed, "读不懂：只有最后一部分可以有小数。");
        }
        angle_part p;
        p.present = true;
        const std::size_t from = at;
        while (at < text.size() && is_digit(static_cast<unsigned char>(text[at]))) {
            ++at;
        }
        p.whole = text.substr(from, at - from);
        if (at < text.size() && text[at] == '.') {
            const std::size_t point = ++at;
            while (at < text.size() && is_digit(static_cast<unsigned char>(text[at]))) {
                ++at;
            }
            p.fraction = text.substr(point, at - point);
            decimals = true;
        }
        if (p.whole.empty() && p.fraction.empty()) {
            return angle_fault(typed, form);
        }
        if (p.whole.size() + p.fraction.size() > angle_most_digits) {
            return angle_fault(typed, "的数字太长：每一部分最多 30 位。");
        }
        int kind = -1;
        if (at < text.size()) {
            const utf8_character c = utf8_character_at(text, at);
            if (c.code == 0xb0) {
                kind = 0;
                at += c.bytes;
            } else if (is_second_mark(c.code)) {
                kind = 2;
                at += c.bytes;
            } else if (is_minute_mark(c.code)) {
                at += c.bytes;
                kind = 1;
                if (at < text.size() && is_minute_mark(utf8_character_at(text, at).code)) {
                    at += utf8_character_at(text, at).bytes;
                    kind = 2;
                }
            }
        }
        if (kind < 0) {
            // No mark: the part after the last, at the end only.
            if (last < 0 || last == 2 || at + spaces_at(text, at) != text.size()) {
                return angle_fault(typed, form);
            }
            kind = last + 1;
        }
        if (kind <= last) {
            return angle_fault(typed, "读不懂：度、分、秒要依次写，每样最多一次。");
        }
        part[kind] = p;
        last = kind;
    }
    if (last < 0) {
        return angle_fault(typed, form);
    }
    if (part[1].present && part[0].present && !below_sixty(part[1])) {
        return angle_fault(typed, "的分应小于 60。");
    }
    if (part[2].present && (part[0].present || part[1].present) && !below_sixty(part[2])) {
        return angle_fault(typed, "的秒应小于 60。");
    }
    // degrees + minutes/60 + seconds/3600 over 3600·10^h, h the decimals.
    std::size_t h = 0;
    for (const angle_part& p : part) {
        h = p.fraction.size() > h ? p.fraction.size() : h;
    }
    static constexpr std::uint32_t weight[] = {3600, 60, 1};
    big n;
    for (int k = 0; k < 3; ++k) {
        big b;
        add_digits(b, part[k].whole);
        add_digits(b, part[k].fraction);
        multiply_small(b, weight[k]);
        for (std::size_t i = part[k].fraction.size(); i < h; ++i) {
            multiply_small(b, 10);
        }
        add(n, b);
    }
    big d = big_of(3600);
    for (std::size_t i = 0; i < h; ++i) {
        multiply_small(d, 10);
    }
    a.degrees = rounded_quotient(n, d, 0, negative);
    if (negative && !is_zero(n)) {
        a.exact.add("-");
    }
    add_decimal(a.exact, n);
    a.exact.add("/");
    add_decimal(a.exact, d);
    return a;
}

angle_text write_angle(double degrees, double u, bool round_up) {
    angle_text w;
    if (!std::isfinite(degrees)) {
        w.fault.add("角度不是有限数。");
        return w;
    }
    if (!(u > 0) || !std::isfinite(u)) {
        w.fault.add("角度的不确定度应大于零，且是有限数。");
        return w;
    }
    const decimal u_minutes =
        rounded_uncertainty_of(times_sixty(shortest(u)), round_up ? rounding::up : rounding::half_even);
    const int place = u_minutes.exponent;
    decimal v = shortest(degrees);
    v.negative = false;
    const decimal minutes = round_at(times_sixty(v), place, rounding::half_even);
    // The whole minutes, as digits (zeros after them where the place is
    // above the units), divided by 60.
    char whole[sizeof minutes.digits + 1];
    int count = 0;
    const int kept = place >= 0 ? minutes.count : minutes.count + place;
    for (int i = 0; i < kept; ++i) {
        whole[count++] = minutes.digits[i];
    }
    for (int i = 0; i < place && !is_zero(minutes); ++i) {
        whole[count++] = '0';
    }
    char quotient[sizeof whole];
    int digits = 0;
    int rest = 0;
    for (int i = 0; i < count; ++i) {
        rest = rest * 10 + (whole[i] - '0');
        if (digits > 0 || rest >= 60) {
            quotient[digits++] = static_cast<char>('0' + rest / 60);
        }
        rest %= 60;
    }
    bool zero = rest == 0 && digits == 0;
    for (int i = kept > 0 ? kept : 0; i < minutes.count; ++i) {
        zero = zero && minutes.digits[i] == '0';
    }
    if (degrees < 0 && !zero) {
        w.text.add("-");
    }
    if (digits == 0) {
        w.text.add("0");
    } else {
        w.text.add({quotient, static_cast<std::size_t>(digits)});
    }
    w.text.add("°");
    const char two[] = {static_cast<char>('0' + rest / 10), static_cast<char>('0' + rest % 10)};
    w.text.add({two, 2});
    if (place < 0) {
        w.text.add(".");
        for (int i = kept; i < 0; ++i) {
            w.text.add("0");
        }
        const int from = kept > 0 ? kept : 0;
        w.text.add({minutes.digits + from, static_cast<std::size_t>(minutes.count - from)});
    }
    w.text.add("′ ± ");
    add_plain(w.text, u_minutes, 0);
    w.text.add("′");
    return w;
}

double angle_between(double a, double b) {
    const double d = std::fmod(std::fabs(b - a), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// ---- What a unit's field says.

namespace {

struct unit_name {
    std::string_view symbol;
    std::string_view name;
};

// GB 3100-1993's names, in full (tables 1 to 4), by each symbol the reader
// takes.
constexpr unit_name unit_names[] = {
    {"m", "米"},        {"g", "克"},    {"s", "秒"},      {"A", "安培"},    {"K", "开尔文"},    {"mol", "摩尔"},
    {"cd", "坎德拉"},   {"Hz", "赫兹"}, {"N", "牛顿"},    {"Pa", "帕斯卡"}, {"J", "焦耳"},      {"W", "瓦特"},
    {"C", "库仑"},      {"V", "伏特"},  {"F", "法拉"},    {"Ω", "欧姆"},    {"\u2126", "欧姆"}, {"ohm", "欧姆"},
    {"S", "西门子"},    {"Wb", "韦伯"}, {"T", "特斯拉"},  {"H", "亨利"},    {"lm", "流明"},     {"lx", "勒克斯"},
    {"Bq", "贝可勒尔"}, {"Gy", "戈瑞"}, {"Sv", "希沃特"}, {"kat", "开特"},  {"rad", "弧度"},    {"sr", "球面度"},
    {"L", "升"},        {"l", "升"},    {"eV", "电子伏"}, {"min", "分"},    {"h", "小时"},      {"t", "吨"},
    {"°", "度"},        {"deg", "度"},  {"°C", "摄氏度"}, {"℃", "摄氏度"},
};

struct prefix_name {
    int ten;
    std::string_view name;
};

// The prefixes' short names (GB 3100-1993, table 5; R Q r q, from 2022).
constexpr prefix_name prefix_names[] = {
    {30, "昆"}, {27, "容"},  {24, "尧"},  {21, "泽"},  {18, "艾"},  {15, "拍"},  {12, "太"},  {9, "吉"},
    {6, "兆"},  {3, "千"},   {2, "百"},   {1, "十"},   {-1, "分"},  {-2, "厘"},  {-3, "毫"},  {-6, "微"},
    {-9, "纳"}, {-12, "皮"}, {-15, "飞"}, {-18, "阿"}, {-21, "仄"}, {-24, "幺"}, {-27, "柔"}, {-30, "亏"},
};

std::string_view name_of_unit(std::string_view symbol) {
    for (const unit_name& u : unit_names) {
        if (u.symbol == symbol) {
            return u.name;
        }
    }
    return {};
}

std::string_view name_of_prefix(int ten) {
    for (const prefix_name& p : prefix_names) {
        if (p.ten == ten) {
            return p.name;
        }
    }
    return {};
}

// A symbol (one the reader took) as unit_named reads it: the unit, and its
// prefix's power of ten (0: none).
std::string_view unit_of_symbol(std::string_view symbol, int& ten) {
    ten = 0;
    if (!name_of_unit(symbol).empty() || is_one_of(symbol, minute_marks, std::size(minute_marks)) ||
        is_one_of(symbol, second_marks, std::size(second_marks))) {
        return symbol;
    }
    if (const unit_entry* u = prefixed_unit(symbol, ten)) {
        return u->symbol;
    }
    return symbol;
}

// A symbol's name: its prefix's and its unit's; length: it is the metre,
// with or without a prefix.
void add_symbol_name(lab_text& text, std::string_view symbol, bool& length) {
    int ten = 0;
    const std::string_view unit = unit_of_symbol(symbol, ten);
    length = unit == "m";
    if (ten != 0) {
        text.add(name_of_prefix(ten));
    }
    const std::string_view name = name_of_unit(unit);
    text.add(!name.empty()                                            ? name
             : is_one_of(unit, minute_marks, std::size(minute_marks)) ? std::string_view("角分")
             : is_one_of(unit, second_marks, std::size(second_marks)) ? std::string_view("角秒")
                                                                      : unit);
}

// Whether a symbol is a unit with a special name (N, Pa, Ω, eV …), with or
// without a prefix: a unit typed with one is written in SI with the special
// names (V/mA is 10³ Ω), one typed in base units alone in base units
// (m²/s² stays so, not J/kg; and the becquerel, 1/s, is no Hz).
bool is_special_name(std::string_view symbol) {
    static constexpr std::string_view base[] = {"m", "g", "s",   "A", "K", "mol", "cd",  "rad",
                                                "L", "l", "min", "h", "t", "°",   "deg", "Bq"};
    int ten = 0;
    const std::string_view unit = unit_of_symbol(symbol, ten);
    return !is_one_of(unit, base, std::size(base)) && !is_one_of(unit, minute_marks, std::size(minute_marks)) &&
           !is_one_of(unit, second_marks, std::size(second_marks));
}

// The factors of a unit read, in the order typed, each symbol with its power
// in all (below a "/" negative; a parenthesis's power on each inside it),
// and the leading power of ten.
struct named_factor {
    std::string_view symbol;
    int power = 1;
};

struct unit_words {
    named_factor factor[unit_most_characters];
    int count = 0;
    bool ten_present = false;
    int ten = 0;
};

// The same steps as read_quotient's, read_product's and read_factor's, on
// a text that they read without a fault.
void words_of_quotient(reader& r, unit_words& w, int sign, bool top);

void words_of_factor(reader& r, unit_words& w, int sign) {
    const int first = w.count;
    if (is_open(next_code(r))) {
        step(r);
        skip_spaces(r);
        words_of_quotient(r, w, sign, false);
        skip_spaces(r);
        step(r);  // (its ")")
    } else {
        const std::string_view symbol = run_at(r, in_symbol);
        if (w.count < unit_most_characters) {
            w.factor[w.count++] = {symbol, sign};
        }
    }
    bool present = false;
    int power = 0;
    read_power(r, present, power);
    for (int k = first; present && k < w.count; ++k) {
        w.factor[k].power *= power;
    }
}

void words_of_product(reader& r, unit_words& w, int sign, bool top) {
    if (!at_end(r) && is_digit(next_code(r))) {
        const std::size_t from = r.at;
        const std::string_view number = run_at(r, in_number);
        if (number == "10" && top && from == 0) {
            read_power(r, w.ten_present, w.ten);
        }
    } else {
        words_of_factor(r, w, sign);
    }
    for (;;) {
        const std::size_t before = r.at;
        skip_spaces(r);
        if (at_end(r)) {
            return;
        }
        const char32_t c = next_code(r);
        if (is_times(c)) {
            step(r);
            skip_spaces(r);
            words_of_factor(r, w, sign);
        } else if (r.at > before && begins_factor(c)) {
            words_of_factor(r, w, sign);
        } else {
            r.at = before;
            return;
        }
    }
}

void words_of_quotient(reader& r, unit_words& w, int sign, bool top) {
    words_of_product(r, w, sign, top);
    const std::size_t before = r.at;
    skip_spaces(r);
    if (at_end(r) || !is_slash(next_code(r))) {
        r.at = before;
        return;
    }
    step(r);
    skip_spaces(r);
    words_of_factor(r, w, -sign);
}

// 0 to 99 in Chinese numerals: 四, 十二, 二十.
void add_chinese_number(lab_text& text, int n) {
    static constexpr std::string_view digit[] = {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    if (n < 10) {
        text.add(digit[n]);
        return;
    }
    if (n >= 20) {
        text.add(digit[n / 10]);
    }
    text.add("十");
    if (n % 10 != 0) {
        text.add(digit[n % 10]);
    }
}

// A power's name before its unit (p above zero, or zero): none for 1.
void add_power_name(lab_text& text, int p, bool length) {
    if (p == 1) {
        return;
    }
    if (length && (p == 2 || p == 3)) {
        text.add(p == 2 ? "平方" : "立方");
        return;
    }
    add_chinese_number(text, p);
    text.add("次方");
}

// The factors of one side (those with a power of that sign; zero counts as
// above), named one after another.
void add_side_names(lab_text& text, const unit_words& w, bool below) {
    for (int k = 0; k < w.count; ++k) {
        const named_factor& f = w.factor[k];
        if ((f.power < 0) != below) {
            continue;
        }
        lab_text name;
        bool length = false;
        add_symbol_name(name, f.symbol, length);
        add_power_name(text, below ? -f.power : f.power, length);
        text.add(name.view());
    }
}

// The product of the factor's bases 2, 3, 5 and 89009813 to their powers
// of one sign (powers: as unit_factor's first four).
big whole_side(const int* power, int sign) {
    big b = big_of(1);
    for (int k = 0; k < unit_factor_bases - 1; ++k) {
        for (int i = 0; i < sign * power[k]; ++i) {
            multiply_small(b, unit_factor_base[k]);
        }
    }
    return b;
}

constexpr std::size_t factor_most_digits = 12;

// b's decimal digits, if they are at most factor_most_digits.
bool digits_of(const big& b, lab_text& digits) {
    if (b.overflow || b.size > 2) {
        return false;
    }
    add_decimal(digits, b);
    return digits.size <= factor_most_digits;
}

// digits × 10^ten: in plain decimals where its leading digit's place is
// from 10^-3 to 10^5, else as d.ddd × 10ⁿ.
void add_scaled(lab_text& text, std::string_view digits, int ten) {
    const int lead = ten + static_cast<int>(digits.size()) - 1;
    if (lead < -3 || lead > 5) {
        text.add(digits.substr(0, 1));
        if (digits.size() > 1) {
            text.add(".");
            text.add(digits.substr(1));
        }
        add_times_ten_to(text, lead);
        return;
    }
    if (ten >= 0) {
        text.add(digits);
        for (int i = 0; i < ten; ++i) {
            text.add("0");
        }
        return;
    }
    const int whole = static_cast<int>(digits.size()) + ten;  // digits before the point
    if (whole > 0) {
        text.add(digits.substr(0, static_cast<std::size_t>(whole)));
    } else {
        text.add("0");
    }
    text.add(".");
    for (int i = whole; i < 0; ++i) {
        text.add("0");
    }
    text.add(digits.substr(static_cast<std::size_t>(whole > 0 ? whole : 0)));
}

// "π", "π²" (k above zero).
void add_pi(lab_text& text, int k) {
    text.add("π");
    if (k > 1) {
        add_superscript(text, k);
    }
}

// The factor exactly, where its digits are few: nothing for 1, 10ⁿ, a
// number, or a fraction (then true).
bool add_exact_factor(lab_text& text, const unit_factor& f, bool& fraction) {
    fraction = false;
    const int* p = f.power;
    const int pi = p[unit_factor_bases - 1];
    if (pi == 0 && p[1] == 0 && p[3] == 0 && p[0] == p[2]) {
        if (p[0] != 0) {
            text.add("10");
            if (p[0] != 1) {
                add_superscript(text, p[0]);
            }
        }
        return true;
    }
    lab_text above;
    lab_text below;
    if (!digits_of(whole_side(p, 1), above) || !digits_of(whole_side(p, -1), below)) {
        if (pi != 0) {
            return false;
        }
        // Long digits: a power of ten taken out, the lower of 2's and 5's
        // where they have one sign (1602176634 × 10⁻²⁸, 25/9 × 10⁻¹³).
        const int ten = (p[0] >= 0) == (p[2] >= 0) || p[0] == 0 || p[2] == 0 ? std::min(p[0], p[2]) : 0;
        const int rest[] = {p[0] - ten, p[1], p[2] - ten, p[3]};
        above.size = 0;
        below.size = 0;
        if (ten == 0 || !digits_of(whole_side(rest, 1), above) || !digits_of(whole_side(rest, -1), below)) {
            return false;
        }
        if (below.view() == "1") {
            add_scaled(text, above.view(), ten);
            return true;
        }
        fraction = true;
        text.add(above.view());
        text.add("/");
        text.add(below.view());
        add_times_ten_to(text, ten);
        return true;
    }
    if (pi == 0 && below.view() == "1") {
        // A whole number: its powers of ten as zeros or a power of ten.
        std::string_view digits = above.view();
        int ten = 0;
        while (digits.size() > 1 && digits.back() == '0') {
            digits.remove_suffix(1);
            ++ten;
        }
        add_scaled(text, digits, ten);
        return true;
    }
    fraction = below.view() != "1" || pi < 0;
    if (pi > 0) {
        if (above.view() != "1") {
            text.add(above.view());
        }
        add_pi(text, pi);
    } else {
        text.add(above.view());
    }
    if (!fraction) {
        return true;
    }
    text.add("/");
    const bool two = below.view() != "1" && pi < 0;
    text.add(two ? "(" : "");
    if (below.view() != "1") {
        text.add(below.view());
    }
    if (pi < 0) {
        add_pi(text, -pi);
    }
    text.add(two ? ")" : "");
    return true;
}

}  // namespace

unit_saying unit_said(std::string_view text) {
    unit_saying s;
    const unit_reading u = read_unit(text);
    if (u.fault.size != 0) {
        s.fault = u.fault;
        return s;
    }
    lab_text unused;
    reader r;
    r.whole = text;
    r.text = trimmed(text);
    r.fault = &unused;
    if (r.text.empty()) {
        return s;
    }
    unit_words w;
    words_of_quotient(r, w, 1, true);
    lab_text name;
    if (w.ten_present) {
        name.add("10");
        add_superscript(name, w.ten);
        name.add(" ");
    }
    add_side_names(name, w, false);
    bool divided = false;
    for (int k = 0; k < w.count; ++k) {
        divided = divided || w.factor[k].power < 0;
    }
    if (divided) {
        name.add("每");
        add_side_names(name, w, true);
    }
    s.said.add("单位：");
    s.said.add(w.count > 0 ? name.view() : r.text);
    s.said.add("（");
    if (u.celsius) {
        s.said.add("t °C = (t + 273.15) K");
    } else {
        lab_text factor;
        bool fraction = false;
        if (!add_exact_factor(factor, u.factor, fraction)) {
            factor.size = 0;
            factor.add("≈");
            add_significant(factor, u.scale, 17);
        }
        bool special = false;
        for (int k = 0; k < w.count; ++k) {
            special = special || is_special_name(w.factor[k].symbol);
        }
        lab_text si;
        add_unit(si, u.dimension, special ? unit_style::named : unit_style::base);
        if (si.size == 0) {
            s.said.add(factor.view());
            s.said.add(factor.size == 0 ? "纯数" : "，纯数");
        } else {
            if (factor.size != 0) {
                s.said.add(fraction ? "(" : "");
                s.said.add(factor.view());
                s.said.add(fraction ? ") " : " ");
            }
            s.said.add(si.view());
        }
    }
    s.said.add("）");
    return s;
}

// ---- Units of results.

namespace {

// Whether a unit as typed is more than one symbol with its power (a
// product, a quotient).
bool compound(std::string_view unit) {
    for (std::size_t i = 0; i < unit.size();) {
        const utf8_character c = utf8_character_at(unit, i);
        if (is_space(c.code) || is_times(c.code) || is_slash(c.code) || c.code == 0x22c5) {
            return true;
        }
        i += c.bytes;
    }
    return false;
}

// Where unit's "/" at its own level is (npos: none).
std::size_t top_slash(std::string_view unit) {
    int depth = 0;
    for (std::size_t i = 0; i < unit.size();) {
        const utf8_character c = utf8_character_at(unit, i);
        depth += is_open(c.code) ? 1 : is_close(c.code) ? -1 : 0;
        if (depth == 0 && is_slash(c.code)) {
            return i;
        }
        i += c.bytes;
    }
    return std::string_view::npos;
}

// unit without the parentheses around the whole of it.
std::string_view unwrapped(std::string_view unit) {
    unit = trimmed(unit);
    if (unit.empty() || !is_open(utf8_character_at(unit, 0).code)) {
        return unit;
    }
    int depth = 0;
    for (std::size_t i = 0; i < unit.size();) {
        const utf8_character c = utf8_character_at(unit, i);
        depth += is_open(c.code) ? 1 : is_close(c.code) ? -1 : 0;
        i += c.bytes;
        if (depth == 0) {
            if (i != unit.size()) {
                return unit;
            }
            const std::size_t first = utf8_character_at(unit, 0).bytes;
            return trimmed(unit.substr(first, unit.size() - first - c.bytes));
        }
    }
    return unit;
}

// The units of one symbol that a prefix goes on, by dimension (the gram's
// is kg's, its factor 10⁻³).
struct prefixed_symbol {
    std::string_view symbol;
    unit_dimension dimension;
    int ten;  // the symbol's own factor, 10^ten
};

constexpr prefixed_symbol prefixed_symbols[] = {
    {"m", {{1}}, 0},
    {"g", {{0, 1}}, -3},
    {"s", {{0, 0, 1}}, 0},
    {"A", {{0, 0, 0, 1}}, 0},
    {"K", {{0, 0, 0, 0, 1}}, 0},
    {"mol", {{0, 0, 0, 0, 0, 1}}, 0},
    {"cd", {{0, 0, 0, 0, 0, 0, 1}}, 0},
    {"Hz", {{0, 0, -1}}, 0},
    {"N", {{1, 1, -2}}, 0},
    {"Pa", {{-1, 1, -2}}, 0},
    {"J", {{2, 1, -2}}, 0},
    {"W", {{2, 1, -3}}, 0},
    {"C", {{0, 0, 1, 1}}, 0},
    {"V", {{2, 1, -3, -1}}, 0},
    {"F", {{-2, -1, 4, 2}}, 0},
    {"Ω", {{2, 1, -3, -2}}, 0},
    {"S", {{-2, -1, 3, 2}}, 0},
    {"Wb", {{2, 1, -2, -1}}, 0},
    {"T", {{0, 1, -2, -1}}, 0},
    {"H", {{2, 1, -2, -2}}, 0},
};

// The prefixes a result is written with: the powers of 10³, and c for the
// metre alone (cm).
constexpr prefix_entry result_prefixes[] = {
    {"q", -30}, {"r", -27}, {"y", -24}, {"z", -21}, {"a", -18}, {"f", -15}, {"p", -12}, {"n", -9},
    {"μ", -6},  {"m", -3},  {"", 0},    {"k", 3},   {"M", 6},   {"G", 9},   {"T", 12},  {"P", 15},
    {"E", 18},  {"Z", 21},  {"Y", 24},  {"R", 27},  {"Q", 30},  {"c", -2},
};

}  // namespace

void add_unit_quotient(lab_text& text, std::string_view y, std::string_view x) {
    y = trimmed(y);
    x = trimmed(x);
    if (x == y) {
        return;
    }
    if (x.empty()) {
        text.add(y);
        return;
    }
    const std::size_t slash = top_slash(y);
    if (slash != std::string_view::npos) {
        // N/D over x: N/(D·x).
        const std::size_t after = slash + utf8_character_at(y, slash).bytes;
        text.add(trimmed(y.substr(0, slash)));
        text.add("/(");
        text.add(unwrapped(y.substr(after)));
        text.add("·");
        text.add(x);
        text.add(")");
        return;
    }
    text.add(y.empty() ? "1" : y);
    text.add("/");
    const bool wrap = compound(x);
    text.add(wrap ? "(" : "");
    text.add(x);
    text.add(wrap ? ")" : "");
}

void add_slope_unit(lab_text& text, std::string_view y, std::string_view x) {
    const unit_reading a = read_unit(y);
    const unit_reading b = read_unit(x);
    if (a.fault.size > 0 || b.fault.size > 0) {
        add_unit_quotient(text, y, x);
        return;
    }
    unit_dimension d;
    unit_factor f;
    for (int k = 0; k < unit_bases; ++k) {
        d.power[k] = a.dimension.power[k] - b.dimension.power[k];
    }
    for (int k = 0; k < unit_factor_bases; ++k) {
        f.power[k] = a.factor.power[k] - b.factor.power[k];
    }
    if (f == unit_factor{}) {
        // (1/s as it is: a rate, not a frequency's Hz.)
        unit_dimension per_second;
        per_second.power[2] = -1;
        add_unit(text, d, d == per_second ? unit_style::base : unit_style::named);
        return;
    }
    // 10^ten: as many 2s as 5s, nothing else.
    const int ten = f.power[0];
    if (f.power[2] == ten && f.power[1] == 0 && f.power[3] == 0 && f.power[4] == 0) {
        for (const prefixed_symbol& s : prefixed_symbols) {
            if (!(s.dimension == d)) {
                continue;
            }
            for (const prefix_entry& p : result_prefixes) {
                if (p.ten + s.ten == ten && (p.symbol != "c" || s.symbol == "m")) {
                    text.add(p.symbol);
                    text.add(s.symbol);
                    return;
                }
            }
        }
    }
    add_unit_quotient(text, y, x);
}
