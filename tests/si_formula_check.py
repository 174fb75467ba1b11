#!/usr/bin/env python3
"""Formulas over quantities with units held to an independent model: each
case of si_formula_cases.tsv given to the program's C++ (through
si_formula_cli) and computed again here, each quantity's mean and u taken
into SI units by its unit's factor from a table of its own in fractions
(prefixes, units, powers, products and one quotient, °C's 273.15 K), the
formula evaluated by mpmath at 50 digits, u_C from its partial derivatives
(mpmath's numeric differentiation), and the result taken into the unit
shown (its factor, or as it stands for a plain number; with none typed,
the table's: the SI unit, whose factor is 1, or ° for an angle from angles
all in degrees, which the model holds to that rule). The value must
agree to about 1e-12 of itself, u_C to about 1e-9; a case the table gives
a fault must have it here too, and its unit shown must be the table's.

  si_formula_check.py SI_FORMULA_CLI CASES
"""
import re
import subprocess
import sys
from fractions import Fraction

from mpmath import mp, mpf

mp.dps = 50

PREFIXES = {"q": -30, "r": -27, "y": -24, "z": -21, "a": -18, "f": -15, "p": -12, "n": -9, "μ": -6, "u": -6,
            "m": -3, "c": -2, "d": -1, "da": 1, "h": 2, "k": 3, "M": 6, "G": 9, "T": 12, "P": 15}

# symbol: (factor as (rational, power of π), takes prefixes)
UNITS = {
    "m": ((Fraction(1), 0), True), "g": ((Fraction(1, 1000), 0), True), "s": ((Fraction(1), 0), True),
    "K": ((Fraction(1), 0), True), "N": ((Fraction(1), 0), True), "Pa": ((Fraction(1), 0), True),
    "Ω": ((Fraction(1), 0), True), "V": ((Fraction(1), 0), True), "A": ((Fraction(1), 0), True),
    "rad": ((Fraction(1), 0), True), "min": ((Fraction(60), 0), False), "h": ((Fraction(3600), 0), False),
    "t": ((Fraction(1000), 0), False), "°": ((Fraction(1, 180), 1), False),
    "′": ((Fraction(1, 10800), 1), False), "″": ((Fraction(1, 648000), 1), False),
}

SUPERSCRIPTS = str.maketrans("⁰¹²³⁴⁵⁶⁷⁸⁹⁻", "0123456789-")


def symbol_factor(symbol):
    """(rational, π's power) of one symbol, or None where it is no unit."""
    if symbol in UNITS:
        return UNITS[symbol][0]
    for prefix in sorted(PREFIXES, key=len, reverse=True):
        rest = symbol[len(prefix):]
        if symbol.startswith(prefix) and rest in UNITS and UNITS[rest][1]:
            rational, pi_power = UNITS[rest][0]
            return rational * Fraction(10) ** PREFIXES[prefix], pi_power
    return None


def product_factor(text):
    """A product of symbols with powers (m, cm^2, s², mm²): (rational, π's power)."""
    rational, pi_power = Fraction(1), 0
    for part in re.split(r"[·*]", text):
        part = part.strip().translate(SUPERSCRIPTS)
        match = re.fullmatch(r"([^\d^\-]+)\^?(-?\d+)?", part)
        if part == "1":
            continue
        if match is None:
            return None
        base = symbol_factor(match.group(1))
        if base is None:
            return None
        n = int(match.group(2) or 1)
        rational *= base[0] ** n
        pi_power += base[1] * n
    return rational, pi_power


def unit_factor(text):
    """(factor as mpf, celsius) of a unit, or None where it is not read."""
    text = text.strip()
    if text == "":
        return mpf(1), False
    if text == "°C":
        return mpf(1), True
    top, _, below = text.partition("/")
    upper = product_factor(top)
    lower = product_factor(below.strip("()")) if below else (Fraction(1), 0)
    if upper is None or lower is None:
        return None
    rational = upper[0] / lower[0]
    pi_power = upper[1] - lower[1]
    return mpf(rational.numerator) / rational.denominator * mp.pi ** pi_power, False


def adiff(a, b):
    """|b − a| the short way round, in radians."""
    d = mp.fmod(b - a, 2 * mp.pi)
    if d > mp.pi:
        d -= 2 * mp.pi
    elif d < -mp.pi:
        d += 2 * mp.pi
    return abs(d)


def in_degrees(formula, quantities):
    """Whether every angle a formula takes is in °, and it takes one: each
    quantity it uses with an angle unit in °, a number with ° in it or one
    such quantity."""
    used = set(re.findall(r"[^\W\d]\w*", python_of(formula)))
    angles = [unit for symbol, _, _, unit in quantities if symbol in used and unit in ("°", "′", "″", "rad")]
    return all(unit == "°" for unit in angles) and (angles != [] or re.search(r"[\d.]°", formula) is not None)


def python_of(formula):
    """The formula (its name on the left dropped) as a Python expression."""
    body = formula.split("=", 1)[1] if "=" in formula else formula
    body = body.replace("^", "**").replace("×", "*").replace("·", "*").replace("÷", "/").replace("π", "pi")
    body = re.sub(r"([\w.]+)°", r"(\1*pi/180)", body)
    return body.strip()


def quantities_of(field):
    out = []
    for item in field.split("; "):
        symbol, rest = item.split("=", 1)
        mean, rest = rest.split("±", 1)
        u, _, unit = rest.partition(" ")
        out.append((symbol, mpf(mean), mpf(u), unit))
    return out


def model(formula, shown_unit, quantities):
    """(value, u_C) in the unit shown, from the factors here."""
    names = {"pi": mp.pi, "e": mp.e, "sqrt": mp.sqrt, "sin": mp.sin, "cos": mp.cos, "tan": mp.tan,
             "asin": mp.asin, "acos": mp.acos, "atan": mp.atan, "ln": mp.log, "lg": mp.log10, "exp": mp.exp,
             "abs": abs, "adiff": adiff}
    means = []
    scales = []
    offsets = []
    known = True
    for symbol, mean, u, unit in quantities:
        factor = unit_factor(unit)
        if factor is None:
            known = False
            factor = (mpf(1), False)
        scale, celsius = factor
        means.append(mean * scale + (mpf("273.15") if celsius else 0))
        scales.append(scale)
        offsets.append(1 if celsius else 0)
    symbols = [q[0] for q in quantities]
    code = compile(python_of(formula), "formula", "eval")

    def f(*values):
        return eval(code, dict(names), dict(zip(symbols, values)))

    shown = unit_factor(shown_unit) if shown_unit != "" and known else (mpf(1), False)
    value = f(*means)
    u2 = mpf(0)
    for k in range(len(quantities)):
        if quantities[k][0] not in re.findall(r"[^\W\d]\w*", python_of(formula)):
            continue
        c = mp.diff(lambda x: f(*(means[:k] + [x] + means[k + 1:])), means[k])
        u2 += (c * quantities[k][2] * scales[k]) ** 2
    # A temperature moves with its inputs' zero: put every input in °C 1 K
    # higher and it moves by 1 K; a difference of temperatures does not
    # move, and is shown in °C as it is in K.
    moved = f(*(m + o for m, o in zip(means, offsets))) - value if any(offsets) else mpf(1)
    difference = abs(moved) < mpf("0.5")
    return value, mp.sqrt(u2), shown, difference


def main():
    cli, table = sys.argv[1], sys.argv[2]
    cases = []
    with open(table, encoding="utf-8") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line == "" or line.startswith("#"):
                continue
            cases.append(line.split("\t"))
    given = "".join(f"{c[1]}\t{c[2]}\t{c[3]}\n" for c in cases)
    answers = subprocess.run([cli], input=given, capture_output=True, text=True, check=True).stdout.splitlines()
    failures = []
    for case, answer in zip(cases, answers, strict=True):
        what, formula, unit, field, _, shown_unit, *_, fault = case
        kind, *rest = answer.split("\t")
        if fault != "-":
            if kind != "fault" or rest[0] != fault:
                failures.append(f"{what}: {answer}")
            continue
        if kind != "value":
            failures.append(f"{what}: {answer}")
            continue
        value_hex, u_hex, unit_text = rest
        quantities = quantities_of(field)
        if unit == "-" and shown_unit == "°" and not in_degrees(formula, quantities):
            failures.append(f"{what}: shown in ° though not every angle it takes is in °")
        value, u_c, shown, difference = model(formula, unit if unit != "-" else shown_unit, quantities)
        factor, celsius = shown
        plain_as_typed = "纯数" in case[8]
        if not plain_as_typed:
            value = (value - (mpf("273.15") if celsius and not difference else 0)) / factor
            u_c = u_c / factor
        got_value = mpf(float.fromhex(value_hex))
        got_u = mpf(float.fromhex(u_hex))
        if abs(got_value - value) > 1e-12 * abs(value) or abs(got_u - u_c) > 1e-9 * abs(u_c):
            failures.append(f"{what}: value {got_value} against {value}, u_C {got_u} against {u_c}")
        if unit_text != shown_unit:
            failures.append(f"{what}: unit {unit_text!r} against {shown_unit!r}")
    if failures:
        print(f"FAIL: {len(failures)} of {len(cases)} cases")
        print("\n".join(failures))
        return 1
    print(f"{len(cases)} cases agree with the model")
    return 0


if __name__ == "__main__":
    sys.exit(main())
