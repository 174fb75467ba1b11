// The units of a formula: each quantity's read and taken into SI units by
// the code's scales, the dimension of the formula's value derived by a
// pass over its code, and the unit it is shown in.
#include "formula_units.h"

#include <cmath>

#include "unit.h"

namespace {

constexpr int angle = unit_bases - 1;  // the plane angle's place in a dimension

constexpr unit_dimension plain{};

unit_dimension angle_dimension() {
    unit_dimension d;
    d.power[angle] = 1;
    return d;
}

// A value of the code as the pass sees it: its dimension, whether it
// depends on a quantity, whether an angle unit of a quantity's is in it,
// its value where it depends on none (for an exponent), and the bytes of
// the formula it stands for.
struct term {
    unit_dimension dimension;
    bool varies = false;
    bool unit_angle = false;
    double value = 0.0;
    int from = 0;
    int to = 0;
};

// A dimension in words: "纯数", or its unit as a lab writes it.
void add_dimension(lab_text& text, const unit_dimension& d) {
    if (d == plain) {
        text.add("纯数");
    } else {
        add_unit(text, d);
    }
}

// The dimension without its angle: the radian is 1 in SI (m/m), kept apart
// to convert ° and rad, and to know what a function takes, not to refuse
// a plain number beside an angle (taken as radians, as sin takes it).
unit_dimension apart_from_angle(unit_dimension d) {
    d.power[angle] = 0;
    return d;
}

bool same_apart_from_angle(const unit_dimension& a, const unit_dimension& b) {
    return apart_from_angle(a) == apart_from_angle(b);
}

struct dimension_pass {
    std::string_view formula;
    lab_text& fault;
    // A plain number taken as an angle in radians: the argument of sin, cos
    // or tan, or a term beside an angle in a sum.
    bool radians_taken = false;
    // The first sin, cos or tan of a plain value that depends on a
    // quantity, and its argument: taken in radians, which the notes say
    // (a reading in degrees whose unit was left empty would be a believable
    // wrong figure).
    term plain_call{};
    term plain_argument{};
    bool plain_trigonometric = false;

    void add_term(const term& t) {
        add_quoted(fault, formula.substr(static_cast<std::size_t>(t.from), static_cast<std::size_t>(t.to - t.from)));
    }

    // "公式里“sin(L)”："
    void begin(const term& whole) {
        fault.add("公式里");
        add_term(whole);
        fault.add("：");
    }

    // "“L”是 m"
    void add_is(const term& t) {
        add_term(t);
        fault.add("是");
        fault.add(t.dimension == plain ? "" : " ");
        add_dimension(fault, t.dimension);
    }

    // d × n: false where a power but the angle's is not whole, or beyond
    // unit_most_power (the angle's not whole: none, its radian being 1).
    bool times(unit_dimension& d, double n) {
        for (int k = 0; k < unit_bases; ++k) {
            const double q = d.power[k] * n;
            if (k == angle && q != std::trunc(q)) {
                d.power[k] = 0;
                continue;
            }
            if (q != std::trunc(q) || std::fabs(q) > unit_most_power) {
                return false;
            }
            d.power[k] = static_cast<int>(q);
        }
        return true;
    }

    bool too_large(const term& whole) {
        begin(whole);
        fault.add("单位的幂次太大。");
        return false;
    }

    // The function f of given (b: adiff's second), into a; false with the
    // fault.
    bool call(function f, term& a, const term& given, const term& b, const term& whole) {
        const std::string_view name = function_names[static_cast<int>(f)];
        switch (f) {
            case function::sin:
            case function::cos:
            case function::tan:
            case function::asin:
            case function::acos:
            case function::atan:
            case function::ln:
            case function::lg:
            case function::exp: {
                const bool trigonometric = f == function::sin || f == function::cos || f == function::tan;
                if (!(apart_from_angle(a.dimension) == plain)) {
                    begin(whole);
                    fault.add(name);
                    fault.add(" 的自变量");
                    add_is(given);
                    fault.add(trigonometric ? "，不是角度或纯数。" : "，不是纯数。");
                    return false;
                }
                radians_taken = radians_taken || (trigonometric && a.dimension.power[angle] == 0);
                if (trigonometric && a.dimension.power[angle] == 0 && given.varies && !plain_trigonometric) {
                    plain_trigonometric = true;
                    plain_call = whole;
                    plain_argument = given;
                }
                a.dimension =
                    f == function::asin || f == function::acos || f == function::atan ? angle_dimension() : plain;
                return true;
            }
            case function::sqrt: {
                if (!times(a.dimension, 0.5)) {
                    begin(whole);
                    add_is(given);
                    fault.add("，开平方后不是整数次幂的单位。");
                    return false;
                }
                return true;
            }
            case function::abs:
                return true;
            case function::adiff:
                // (Not a plain number: whether it is in degrees or in
                // radians, a reading's difference the short way depends.)
                for (const term* t : {&given, &b}) {
                    if (!(t->dimension == angle_dimension())) {
                        begin(whole);
                        fault.add("adiff 的自变量");
                        add_is(*t);
                        fault.add("，不是角度（单位是 °、′、″ 或 rad 的量，或写成 30° 的数）。");
                        return false;
                    }
                }
                return true;
        }
        return true;
    }

    // The dimension of the code's value: true, or false with the fault.
    bool run(const formula_code& p, const unit_dimension* dimensions, unit_dimension& out) {
        static term stack[formula_most_characters + 1];
        int depth = 0;
        for (int s = 0; s < p.count; ++s) {
            const step& x = p.steps[s];
            const term whole{{}, false, false, 0.0, x.from, x.to};
            if (x.code == op::number) {
                stack[depth++] = {plain, false, false, x.value, x.from, x.to};
                continue;
            }
            if (x.code == op::quantity) {
                const unit_dimension& d = dimensions[x.index];
                stack[depth++] = {d, true, d.power[angle] != 0, 0.0, x.from, x.to};
                continue;
            }
            const bool unary = x.code == op::negate || x.code == op::degrees ||
                               (x.code == op::call && x.f != function::adiff) || x.code == op::power_of;
            const term b = unary ? term{} : stack[--depth];
            term& a = stack[depth - 1];
            const term given = a;
            a.varies = a.varies || b.varies;
            a.unit_angle = a.unit_angle || b.unit_angle;
            a.from = x.from;
            a.to = x.to;
            switch (x.code) {
                case op::add:
                case op::subtract:
                    if (!same_apart_from_angle(given.dimension, b.dimension)) {
                        fault.add("公式里");
                        add_term(whole);
                        fault.add("的两项量纲不同：");
                        add_is(given);
                        fault.add("，");
                        add_is(b);
                        fault.add("，不能相加减。");
                        if (!given.varies || !b.varies) {
                            // (A number in a formula has no unit: the
                            // student means one it does not have.)
                            fault.add("公式里的数没有单位：带单位的数请作为一个量输入。");
                        }
                        return false;
                    }
                    // (An angle beside a plain number: an angle.)
                    if (given.dimension.power[angle] != b.dimension.power[angle]) {
                        radians_taken =
                            radians_taken || given.dimension.power[angle] == 0 || b.dimension.power[angle] == 0;
                        a.dimension.power[angle] = given.dimension.power[angle] == 0 ? b.dimension.power[angle]
                                                   : b.dimension.power[angle] == 0   ? given.dimension.power[angle]
                                                                                     : 0;
                    }
                    a.value = x.code == op::add ? given.value + b.value : given.value - b.value;
                    break;
                case op::multiply:
                case op::divide:
                    for (int k = 0; k < unit_bases; ++k) {
                        a.dimension.power[k] += x.code == op::multiply ? b.dimension.power[k] : -b.dimension.power[k];
                        if (std::abs(a.dimension.power[k]) > unit_most_power) {
                            return too_large(whole);
                        }
                    }
                    a.value = x.code == op::multiply ? given.value * b.value : given.value / b.value;
                    break;
                case op::negate:
                    a.value = -given.value;
                    break;
                case op::degrees:
                    // (θ° for a plain θ, and 30°, are degrees; a quantity in
                    // ° is in radians already.)
                    if (given.unit_angle && given.dimension.power[angle] != 0) {
                        begin(whole);
                        add_is(given);
                        fault.add("，单位已是角度：它代入公式时已换算为弧度，再写“°”会换算两次，请删去“°”。");
                        return false;
                    }
                    if (!(apart_from_angle(given.dimension) == plain)) {
                        begin(whole);
                        add_is(given);
                        fault.add("，“°”只能写在纯数之后。");
                        return false;
                    }
                    a.dimension = angle_dimension();
                    a.value = given.value * (std::acos(-1.0) / 180.0);
                    break;
                case op::power:
                case op::power_of: {
                    const double n = x.code == op::power_of ? x.value : b.value;
                    if (x.code == op::power && !(apart_from_angle(b.dimension) == plain)) {
                        begin(whole);
                        fault.add("指数");
                        add_is(b);
                        fault.add("，不是纯数。");
                        return false;
                    }
                    if (x.code == op::power && b.varies && !(apart_from_angle(given.dimension) == plain)) {
                        begin(whole);
                        fault.add("指数里有量，底数");
                        add_is(given);
                        fault.add("，不是纯数。");
                        return false;
                    }
                    if (x.code == op::power && b.varies) {
                        a.dimension = plain;
                    } else if (!(given.dimension == plain) && !times(a.dimension, n)) {
                        begin(whole);
                        add_is(given);
                        fault.add("，乘方后不是整数次幂的单位。");
                        return false;
                    }
                    a.value = std::pow(given.value, n);
                    break;
                }
                case op::call:
                    if (!call(x.f, a, given, b, whole)) {
                        return false;
                    }
                    a.value = std::nan("");  // (a constant's function: no exponent takes it)
                    break;
                default:
                    break;
            }
        }
        out = depth > 0 ? stack[0].dimension : plain;
        return true;
    }
};

// The quantities the formula uses that have one unit text, listed: "L、D".
void add_symbols_with(lab_text& text, const formula_code& p, const quantity* quantities, int count,
                      std::string_view unit, bool* listed) {
    int n = 0;
    for (int k = 0; k < count; ++k) {
        if (p.uses[k] && !listed[k] && quantities[k].unit == unit) {
            text.add(n++ > 0 ? "、" : "");
            text.add(quantities[k].symbol);
            listed[k] = true;
        }
    }
}

bool is_angle_unit(const unit_reading& r) { return r.fault.size == 0 && r.dimension == angle_dimension(); }

// Whether every angle the formula takes is in degrees, and it takes one:
// each quantity with an angle in its unit is in ° (or deg), each number
// written as an angle has ° after it, and no plain number is taken as
// radians (pass: its radians_taken). A result that is an angle is then
// shown in °, as its inputs are.
bool angles_in_degrees(const formula_code& p, const unit_reading* readings, int count, const dimension_pass& pass) {
    const unit_reading degree = read_unit("°");
    bool taken = false;
    for (int k = 0; k < count; ++k) {
        const unit_reading& r = readings[k];
        if (!p.uses[k] || r.dimension.power[angle] == 0) {
            continue;
        }
        if (!(r.dimension == degree.dimension && r.factor == degree.factor)) {
            return false;
        }
        taken = true;
    }
    for (int s = 0; s < p.count; ++s) {
        taken = taken || p.steps[s].code == op::degrees;
    }
    return taken && !pass.radians_taken;
}

}  // namespace

bool formula_units(formula_code& p, std::string_view formula, const quantity* quantities, int count,
                   std::string_view typed, lab_text& unit, lab_text& notes, lab_text& fault) {
    unit.size = 0;
    notes.size = 0;
    count = count < most_quantities ? count : most_quantities;
    unit_dimension dimensions[most_quantities];
    unit_reading readings[most_quantities];
    bool unread = false;
    bool converted = false;
    for (int k = 0; k < count; ++k) {
        if (!p.uses[k]) {
            continue;
        }
        const quantity& q = quantities[k];
        readings[k] = read_unit(q.unit);
        const unit_reading& r = readings[k];
        if (r.fault.size > 0) {
            notes.add("量 ");
            notes.add(q.symbol);
            notes.add(" 的");
            notes.add(r.fault.view());
            unread = true;
            continue;
        }
        dimensions[k] = r.dimension;
        p.scale[k] = r.scale;
        p.celsius[k] = r.celsius;
        converted = converted || (r.scale != 1.0 && !is_angle_unit(r));
    }
    if (unread) {
        notes.add("这样的量按所填的数代入公式，公式的单位不作检查。");
    }

    // Each kind of conversion said once: the lengths, masses … to SI by
    // their units; the angles; °C.
    bool listed[most_quantities] = {};
    if (converted) {
        notes.add("各量换算为国际单位制（SI）单位代入公式：");
        int n = 0;
        for (int k = 0; k < count; ++k) {
            const unit_reading& r = readings[k];
            if (!p.uses[k] || listed[k] || r.fault.size > 0 || r.scale == 1.0 || r.celsius || is_angle_unit(r)) {
                continue;
            }
            notes.add(n++ > 0 ? "，" : "");
            add_symbols_with(notes, p, quantities, count, quantities[k].unit, listed);
            notes.add(" 由 ");
            notes.add(quantities[k].unit);
            notes.add(" 换算为 ");
            add_unit(notes, r.dimension);
        }
        notes.add("。");
    }
    bool trigonometric = false;
    for (int s = 0; s < p.count; ++s) {
        const step& x = p.steps[s];
        trigonometric = trigonometric ||
                        (x.code == op::call && (x.f == function::sin || x.f == function::cos || x.f == function::tan));
    }
    for (int k = 0; k < count; ++k) {
        const unit_reading& r = readings[k];
        if (!p.uses[k] || listed[k] || !(is_angle_unit(r) && r.scale != 1.0)) {
            continue;
        }
        add_symbols_with(notes, p, quantities, count, quantities[k].unit, listed);
        notes.add(" 的单位是 ");
        notes.add(quantities[k].unit);
        notes.add(trigonometric ? "，换算为弧度（rad）代入公式：三角函数按弧度计算，sin(θ) 就是这个角的正弦。"
                                : "，换算为弧度（rad）代入公式。");
    }
    for (int k = 0; k < count; ++k) {
        if (!p.uses[k] || listed[k] || !readings[k].celsius) {
            continue;
        }
        add_symbols_with(notes, p, quantities, count, quantities[k].unit, listed);
        notes.add(" 的单位是 ");
        notes.add(quantities[k].unit);
        notes.add("，换算为开尔文代入公式：T = t + 273.15 K（两个 °C 量之差即开尔文之差）。");
    }

    // The formula's dimension, and the unit it is shown in.
    unit_dimension result;
    dimension_pass pass{formula, fault};
    if (!unread && !pass.run(p, dimensions, result)) {
        return false;
    }
    if (pass.plain_trigonometric) {
        notes.add("公式里");
        add_quoted(notes, formula.substr(static_cast<std::size_t>(pass.plain_call.from),
                                         static_cast<std::size_t>(pass.plain_call.to - pass.plain_call.from)));
        notes.add("的自变量");
        add_quoted(notes, formula.substr(static_cast<std::size_t>(pass.plain_argument.from),
                                         static_cast<std::size_t>(pass.plain_argument.to - pass.plain_argument.from)));
        notes.add("是纯数，按弧度计算（以度计的量，单位请填 °）。");
    }
    const std::string_view wanted = typed;
    if (wanted.empty() && !unread && result == angle_dimension() && angles_in_degrees(p, readings, count, pass)) {
        // (An angle from angles in degrees: in degrees, not in radians.)
        unit.add("°");
        p.result_scale = read_unit("°").scale;
        notes.add("公式的结果是角度，所用的角都以 ° 计：结果按 ° 给出（要以弧度给出，单位填 rad）。");
        return true;
    }
    if (wanted.empty()) {
        if (!unread) {
            add_unit(unit, result);
        }
        return true;
    }
    const unit_reading shown = read_unit(wanted);
    if (shown.fault.size > 0) {
        notes.add("公式的");
        notes.add(shown.fault.view());
        if (unread) {
            unit.add(wanted);
            return true;
        }
        add_unit(unit, result);
        notes.add("结果按国际单位制（SI）单位");
        notes.add(result == plain ? "（纯数）" : "");
        add_unit(notes, result);
        notes.add("给出。");
        return true;
    }
    unit.add(wanted);
    if (unread) {
        return true;
    }
    if (result == plain && !(shown.dimension == plain)) {
        notes.add("公式的值是纯数（没有单位），按所填的单位 ");
        notes.add(wanted);
        notes.add(" 给出，不作换算：公式里的数以哪个单位计，由公式自己决定。");
        return true;
    }
    if (!same_apart_from_angle(result, shown.dimension)) {
        unit.size = 0;
        fault.add("维度不符：公式的结果是");
        fault.add(result == plain ? "" : " ");
        add_dimension(fault, result);
        fault.add("，单位");
        add_quoted(fault, wanted);
        fault.add("是");
        fault.add(shown.dimension == plain ? "" : " ");
        add_dimension(fault, shown.dimension);
        fault.add("，不作换算。");
        return false;
    }
    p.result_scale = shown.scale;
    p.result_celsius = shown.celsius;
    if (shown.scale != 1.0 || shown.celsius) {
        notes.add("结果由 ");
        add_unit(notes, result);
        notes.add(" 换算为 ");
        notes.add(wanted);
        notes.add("。");
    }
    return true;
}
