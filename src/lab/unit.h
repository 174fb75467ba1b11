// Units as a student types them: read into a dimension and an exact SI
// factor, written back as a lab writes them, and a value converted between
// two of them; and angles in degrees, minutes and seconds (SI Brochure, 9th
// edition, 5.4 and tables 2, 4, 7 and 8; GB 3100-1993, GB 3101-1993, GB 3102).
//
// The reader. A unit is
//
//   unit     := nothing | [ten [mul]] quotient
//   ten      := "10" power                     a leading power of ten, as a
//                                              table's heading has it: 10^-3 m
//   quotient := product ["/" factor]           one "/" to a level, and one
//                                              factor after it: W/(m·K)
//   product  := ("1" | factor) {mul factor}    "1" only first: 1/K
//   factor   := atom [power]
//   atom     := symbol | "(" quotient ")"      nesting up to 4 deep
//   power    := "^" [sign] digits | "^(" [sign] digits ")" | superscripts
//   mul      := "·" | "⋅" | "*" | "×" | spaces (a space is a product: m s^-2; ASCII's,
//                                              a tab, no-break, thin, ideographic)
//
// with spaces around any of them; （ ） and ／ as ( ) and /; a sign - − +,
// superscripts ⁻ ⁺ ⁰ … ⁹; a power is a whole number of one or two digits.
// "m/s/s" and "W/m·K" are refused, not guessed: the SI's rule of one solidus
// with parentheses, since "W/m·K" is W/(m·K) to some and W·K/m to others.
// At most unit_most_characters characters, and at every step (each factor,
// each partial product) the powers within the bounds below: the factor
// then stays within a double's range and its arithmetic within bounds.
//
// A symbol is a unit, or an SI prefix (q r y z a f p n μ m c d da h k M G T
// P E Z Y R Q; μ also typed µ or u) glued to a unit that takes one. Units:
// the base units m kg s A K mol cd (kg is k + g: the gram takes the
// prefixes); the special names Hz N Pa J W C V F Ω S Wb T H lm lx, and Bq
// Gy Sv kat beside them; rad sr; "ohm" for Ω (Ω U+03A9 and U+2126); L and
// l (litre, 10⁻³ m³), eV (1.602176634 × 10⁻¹⁹ J, exactly) — these all take
// prefixes; and, without prefixes, min (60 s), h (3600 s), t (tonne, 10³
// kg: no prefix, so that "ft" or "mt" is never a femtotonne), ° and deg
// (π/180 rad), ′ ' ’ ‘ ＇ (π/10800 rad), ″ " ” “ ＂ '' ′′ (π/648000 rad; ‘ and “
// because a Chinese keyboard's ' and " give ‘ ’ and “ ” in turn), and
// °C (also ℃): a temperature, K = t + 273.15, only alone (no prefix, no
// power, in no product: "J/°C" is refused; a difference of temperatures is
// in K). Letters are told apart by case, as the SI writes them: "Kg", "KM"
// are not units.
//
// Which reading a symbol has, when it could have two: the whole symbol as a
// unit first, then a prefix ("da" before "d") with the rest as a unit; a
// prefix never stands alone. So
//   m    metre (not the prefix milli)     mm   millimetre
//   min  minute (not milli-inch)          ms   millisecond (metre·second is "m s" or "m·s")
//   Pa   pascal (not peta-annum)          nm   nanometre (newton metre is "N·m"; "Nm" is refused)
//   cd   candela (not centi-day)          T    tesla; t is the tonne
//   h    hour (not the prefix hecto)      hPa  hectopascal, hm hectometre
//   da   refused (a prefix alone)         dam  decametre, dag decagram
//   kat  katal                            Gy   gray
// and a digit glued to a symbol is no power: "m2" is refused (m² is m^2).
//
// The angle is a dimension of its own, beside the seven: rad is the angle,
// sr is rad² (a solid angle: a lumen is cd·sr, a lux cd·sr/m²), ° ′ ″ are
// rad times π/180, π/10800, π/648000. So rad/s is not Hz, and "rad" is not
// a plain number: a value converts from rad to ° and back, never from rad to
// nothing.
//
// The factor is exact: a rational times a power of π, the rational
// 2^a·3^b·5^c·89009813^d (1602176634 = 2·3²·89009813, eV's digits); every
// prefix, min, h, L, t, ° ′ ″ and eV is so. Its double is correctly rounded
// (from π to 128 bits, checked at both ends of that bound), and so is a
// converted value: the exact value times the exact ratio of the factors,
// the offsets added exactly, rounded once.
#pragma once

#include <string_view>

#include "decimal.h"

inline constexpr int unit_bases = 8;         // m kg s A K mol cd, then the plane angle
inline constexpr int unit_factor_bases = 5;  // 2, 3, 5, 89009813, π
inline constexpr int unit_most_characters = 60;
inline constexpr int unit_most_depth = 4;          // parentheses inside one another
inline constexpr int unit_most_power = 99;         // a dimension's exponent
inline constexpr int unit_most_small_power = 300;  // the factor's powers of 2, 3 and 5
inline constexpr int unit_most_large_power = 9;    // the factor's powers of 89009813 and π

// The base units' symbols, in the dimension's order.
inline constexpr std::string_view unit_base_symbol[unit_bases] = {"m", "kg", "s", "A", "K", "mol", "cd", "rad"};
inline constexpr unsigned unit_factor_base[unit_factor_bases - 1] = {2, 3, 5, 89009813};

struct unit_dimension {
    int power[unit_bases] = {};
    bool operator==(const unit_dimension&) const = default;
};

// 2^power[0] · 3^power[1] · 5^power[2] · 89009813^power[3] · π^power[4].
struct unit_factor {
    int power[unit_factor_bases] = {};
    bool operator==(const unit_factor&) const = default;
};

struct unit_reading {
    lab_text fault;  // empty when read; else one sentence, and the caller keeps the text unconverted
    unit_dimension dimension;
    unit_factor factor;    // a value in the unit is value × factor in SI units
    double scale = 1.0;    // the factor as a double, correctly rounded
    bool celsius = false;  // °C: the value in kelvin is t + 273.15 (the factor is 1)
};

// The unit a text names (an empty text: a plain number, factor 1); or, with
// fault set, why it names none: "未识别的单位：“furlong”，不作换算。" for a
// symbol that is no unit, and a sentence of the same kind for the rest.
unit_reading read_unit(std::string_view text);

// How a dimension is written. Both styles write base units as kg/m³ does:
// the positive powers in the order kg m s A K mol cd rad, apart by "·",
// powers in superscript; then one "/" and the negative ones, in parentheses
// where there are two or more (m²/(s²·K)); "1/K" where none is positive;
// nothing at all for a plain number. named: first a fixed list of the names
// a lab writes for exactly that dimension (Hz N Pa J W C V F Ω S Wb T H lm
// lx rad sr, and N/m Pa·s J/K J/kg J/(kg·K) J/(mol·K) W/(m·K) W/m² V/m Ω·m
// F/m H/m J·s); base: base units only.
enum class unit_style : unsigned char { named, base };

void add_unit(lab_text& text, const unit_dimension& dimension, unit_style style = unit_style::named);

struct unit_conversion {
    lab_text fault;  // empty when converted
    double value = 0.0;
};

// value in the unit `from`, in the unit `to`: the factors' ratio, with °C's
// offset where one of them is °C; or why not: a fault of either unit's
// reading, or "维度不符：“m/s”是 m/s，“N”是 kg·m/s²，不作换算。".
unit_conversion convert_unit(double value, std::string_view from, std::string_view to);

// The same for two units read, of the same dimension.
double converted_value(double value, const unit_reading& from, const unit_reading& to);

// An angle in degrees, minutes and seconds: 19°07′, 19°07′30″, 19°7.25′,
// 19°07′30.5″, 19° 07′ (spaces between the parts), -19°07′; the marks ° ′ ″,
// also ' and " (and '' for ″) and a Chinese keyboard's ’ ” ‘ “ ＇ ＂; each part
// a whole number but the last, which may have decimals; any part may be
// left out (19°30″), the last one's mark too (19°07). Minutes and seconds
// below 60 where a larger part stands before them. Its value is exact,
// degrees + minutes/60 + seconds/3600, a rational; the double is that
// rational correctly rounded (one rounding, from the exact quotient).
struct angle_reading {
    lab_text fault;  // empty when read
    double degrees = 0.0;
    lab_text exact;  // the value as a fraction, "n/d" (not reduced; "-n/d" below zero)
};

angle_reading read_angle(std::string_view text);

// A value in decimal degrees with its uncertainty u (in degrees), written in
// degrees and minutes: "19°07.4′ ± 0.6′": u in minutes as the lab rounds an
// uncertainty (two significant digits where the first is 1 or 2, else one;
// half to even, or up when round_up), the value's minutes to the place of
// u's last digit, half to even, from the exact decimals of the doubles'
// shortest forms times 60 (a carry to 60′ goes into the degrees). Or, with
// fault set, why not: a value that is not finite, a u that is not above
// zero.
struct angle_text {
    lab_text fault;
    lab_text text;
};

angle_text write_angle(double degrees, double u, bool round_up = false);

// |b − a| taken the short way round the circle, in degrees, from 0 to 180:
// a spectrometer's readings of 359°50′ and 0°10′ are 20′ apart.
double angle_between(double a, double b);

// What a field where a unit is typed says of it, at once: the unit's name
// in words, then what it is in SI units, "单位：毫米（10⁻³ m）",
// "单位：千克每立方米（kg/m³）", "单位：牛顿每平方米（Pa）", "单位：千米每小时
// （(5/18) m/s）", "单位：度（(π/180) rad）", "单位：摄氏度（t °C = (t + 273.15) K）";
// or, in fault, why it names none (read_unit's sentence, "未识别的单位：
// “furlong”，不作换算。"); neither for a unit left empty.
//
// The names are GB 3100-1993's: each unit's full name (the words its tables
// put in square brackets kept: 安培, 开尔文, 小时, 角分), each prefix's short
// one, as a lab says them (纳米, 皮法拉; 容 昆 柔 亏 for R Q r q), Bq Gy Sv
// kat as 贝可勒尔 戈瑞 希沃特 开特. A compound unit is named as GB 3100 (3.4)
// names one: in the order it is typed, a product without a word for the
// product, "每" once before all that is divided by (焦耳每千克开尔文 for
// J/(kg·K), 每开尔文 for 1/K and K⁻¹), a power before the unit it raises
// (四次方米), a length's square and cube as 平方 and 立方 (立方厘米), any
// other unit's as 二次方 and 三次方 (米每二次方秒).
//
// The SI side: the factor exactly, as 10ⁿ, a whole or decimal number (60,
// 3600, 1.602176634 × 10⁻¹⁹), or a fraction (5/18, π/180) in parentheses
// before the unit; "≈" and the factor's double where its exact digits run
// beyond a dozen; then the coherent SI unit as add_unit names it, or 纯数
// for a plain number ("单位：千米每米（10³，纯数）").
struct unit_saying {
    lab_text said;
    lab_text fault;
};

unit_saying unit_said(std::string_view text);

// ---- Units of results: a quotient of two units, as a budget's
// coefficient and a fitted line's slope have them.

// y/x as typed (both trimmed): "" where the two are the same text, y alone
// where x is "", 1/x where y is; x in parentheses where it is more than one
// symbol, and y's own denominator joined to x's: "Pa/mm", "1/K",
// "g/(cm³·mm)", "m/(m·s)".
void add_unit_quotient(lab_text& text, std::string_view y, std::string_view x);

// A fitted line's slope's unit, y/x, simplified where that is exact: the
// dimension written as add_unit writes it where the two factors are the
// same (V/A is Ω, m/m nothing, "" over 1/K is K; 1/s, a rate, not Hz), one SI prefix on a unit
// of one symbol where the factor is that prefix's (V/mA is kΩ, mV/A mΩ);
// else as typed, add_unit_quotient's (mm/s, g/cm³). °C is taken as K (a
// slope is of differences); a unit not read, as typed.
void add_slope_unit(lab_text& text, std::string_view y, std::string_view x);
