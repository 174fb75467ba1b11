#!/usr/bin/env python3
"""The lab's units (src/lab/unit.h) held to a reading of their rules of its
own, in Python's fractions (π kept apart as a power of its own, mpmath for
the doubles that hold it):

- the table of cases (unit_cases.tsv): each case worked by hand, checked
  here against this reading of the rules, then given to unit_cli, whose
  answer must be the table's;
- random units built from prefixes × units × powers in every form the
  grammar takes (and a share of them broken on purpose): the lab's
  dimension and exact factor must be this model's, its double the exact
  factor correctly rounded, and its refusals this model's;
- writing then reading: every random unit's dimension, and random
  dimensions, written by the lab (both styles) and read back, by the lab
  and by this model, give that dimension;
- conversions between random units of one dimension: the exact value
  times the exact ratio, rounded once;
- angles: random degrees, minutes and seconds read exactly, and random
  values written with their u (checked against this model's own writing).

  unit_check.py UNIT_CLI UNIT_CASES_TSV [CASES]   (3000 random units unless told)
"""
import math
import random
import re
import subprocess
import sys
from decimal import ROUND_HALF_EVEN, ROUND_UP, Decimal, getcontext
from fractions import Fraction

import mpmath

BASES = ["m", "kg", "s", "A", "K", "mol", "cd", "rad"]
ZERO = (0,) * 8


def dim(**powers):
    return tuple(powers.get(b, 0) for b in BASES)


def dim_of_text(text):
    """"m s-2" → a dimension; "1" → none."""
    powers = dict.fromkeys(BASES, 0)
    if text != "1":
        for item in text.split():
            name, power = re.fullmatch(r"([a-z]+|[A-Z])(-?\d*)", item, re.I).groups()
            powers[name] += int(power or 1)
    return tuple(powers[b] for b in BASES)


# ---- The rules, as this model reads them.

PREFIX = {"q": -30, "r": -27, "y": -24, "z": -21, "a": -18, "f": -15, "p": -12, "n": -9, "μ": -6, "µ": -6,
          "u": -6, "m": -3, "c": -2, "d": -1, "da": 1, "h": 2, "k": 3, "M": 6, "G": 9, "T": 12, "P": 15,
          "E": 18, "Z": 21, "Y": 24, "R": 27, "Q": 30}
# symbol: (dimension, rational factor, power of π, takes prefixes)
N_, J_, W_ = dim(m=1, kg=1, s=-2), dim(m=2, kg=1, s=-2), dim(m=2, kg=1, s=-3)
OHM = dim(m=2, kg=1, s=-3, A=-2)
ANGLE = dim(rad=1)
UNITS = {
    "m": (dim(m=1), Fraction(1), 0, True),
    "g": (dim(kg=1), Fraction(1, 1000), 0, True),
    "s": (dim(s=1), Fraction(1), 0, True),
    "A": (dim(A=1), Fraction(1), 0, True),
    "K": (dim(K=1), Fraction(1), 0, True),
    "mol": (dim(mol=1), Fraction(1), 0, True),
    "cd": (dim(cd=1), Fraction(1), 0, True),
    "Hz": (dim(s=-1), Fraction(1), 0, True),
    "N": (N_, Fraction(1), 0, True),
    "Pa": (dim(m=-1, kg=1, s=-2), Fraction(1), 0, True),
    "J": (J_, Fraction(1), 0, True),
    "W": (W_, Fraction(1), 0, True),
    "C": (dim(s=1, A=1), Fraction(1), 0, True),
    "V": (dim(m=2, kg=1, s=-3, A=-1), Fraction(1), 0, True),
    "F": (dim(m=-2, kg=-1, s=4, A=2), Fraction(1), 0, True),
    "Ω": (OHM, Fraction(1), 0, True),
    "\u2126": (OHM, Fraction(1), 0, True),
    "ohm": (OHM, Fraction(1), 0, True),
    "S": (dim(m=-2, kg=-1, s=3, A=2), Fraction(1), 0, True),
    "Wb": (dim(m=2, kg=1, s=-2, A=-1), Fraction(1), 0, True),
    "T": (dim(kg=1, s=-2, A=-1), Fraction(1), 0, True),
    "H": (dim(m=2, kg=1, s=-2, A=-2), Fraction(1), 0, True),
    "lm": (dim(cd=1, rad=2), Fraction(1), 0, True),
    "lx": (dim(m=-2, cd=1, rad=2), Fraction(1), 0, True),
    "Bq": (dim(s=-1), Fraction(1), 0, True),
    "Gy": (dim(m=2, s=-2), Fraction(1), 0, True),
    "Sv": (dim(m=2, s=-2), Fraction(1), 0, True),
    "kat": (dim(mol=1, s=-1), Fraction(1), 0, True),
    "rad": (ANGLE, Fraction(1), 0, True),
    "sr": (dim(rad=2), Fraction(1), 0, True),
    "L": (dim(m=3), Fraction(1, 1000), 0, True),
    "l": (dim(m=3), Fraction(1, 1000), 0, True),
    "eV": (J_, Fraction("1.602176634e-19"), 0, True),
    "min": (dim(s=1), Fraction(60), 0, False),
    "h": (dim(s=1), Fraction(3600), 0, False),
    "t": (dim(kg=1), Fraction(1000), 0, False),
    "°": (ANGLE, Fraction(1, 180), 1, False),
    "deg": (ANGLE, Fraction(1, 180), 1, False),
}
for mark in ["′", "'", "’", "‘", "＇"]:
    UNITS[mark] = (ANGLE, Fraction(1, 180 * 60), 1, False)
for mark in ["″", '"', "”", "“", "＂", "''", "′′", "’’", "‘’"]:
    UNITS[mark] = (ANGLE, Fraction(1, 180 * 3600), 1, False)
CELSIUS = {"°C", "℃"}

SUPERSCRIPT = dict(zip("⁰¹²³⁴⁵⁶⁷⁸⁹", range(10)))
SPACES = " \t\u00a0\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a\u202f\u205f\u3000"
SYMBOL_START = re.compile(r"[A-Za-zµμΩ\u2126°℃′″'\"‘’“”＇＂]")
TIMES, SLASH, OPEN, CLOSE = "·⋅*×", "/／", "(（", ")）"


class Refused(Exception):
    """kind: unknown (with the symbol), syntax, power, celsius, long."""

    def __init__(self, kind, symbol=None):
        super().__init__(kind)
        self.kind, self.symbol = kind, symbol


def tokens(text):
    """The text as tokens: (kind, value, spaces before it)."""
    out, i, spaced = [], 0, False
    while i < len(text):
        c = text[i]
        if c in SPACES:
            spaced, i = True, i + 1
            continue
        if c == "^":
            # A power, or what is wrong with it, told when the parser comes to it.
            j = i + 1
            parenthesis = j < len(text) and text[j] in OPEN
            j += parenthesis
            sign = 1
            if j < len(text) and text[j] in "-−+":
                sign = 1 if text[j] == "+" else -1
                j += 1
            k = j
            while k < len(text) and text[k].isascii() and text[k].isdigit():
                k += 1
            digits = text[j:k]
            value = None
            if parenthesis and digits:
                if k < len(text) and text[k] in CLOSE:
                    k += 1
                else:
                    value = "syntax"
            if value is None:
                value = "syntax" if not digits else "power" if len(digits) > 2 else sign * int(digits)
            out.append(("pow", value, spaced))
            i = k
        elif c in "⁻⁺" or c in SUPERSCRIPT:
            m = re.match(r"([⁻⁺]?)([⁰¹²³⁴⁵⁶⁷⁸⁹]*)", text[i:])
            digits = m.group(2)
            value = "syntax" if not digits else "power" if len(digits) > 2 else \
                (-1 if m.group(1) == "⁻" else 1) * int("".join(str(SUPERSCRIPT[d]) for d in digits))
            out.append(("pow", value, spaced))
            i += len(m.group(0))
        elif c in TIMES:
            out.append(("times", c, spaced))
            i += 1
        elif c in SLASH:
            out.append(("slash", c, spaced))
            i += 1
        elif c in OPEN:
            out.append(("open", c, spaced))
            i += 1
        elif c in CLOSE:
            out.append(("close", c, spaced))
            i += 1
        elif c.isascii() and c.isdigit():
            m = re.match(r"[0-9.]+", text[i:])
            out.append(("number", m.group(0), spaced))
            i += len(m.group(0))
        elif SYMBOL_START.match(c):
            m = re.match(r"[A-Za-zµμΩ\u2126°℃′″'\"‘’“”＇＂0-9]+", text[i:])
            out.append(("symbol", m.group(0), spaced))
            i += len(m.group(0))
        else:
            j = i
            while j < len(text) and text[j] not in SPACES + TIMES + SLASH + OPEN + CLOSE + "^⁻⁺" and \
                    text[j] not in SUPERSCRIPT:
                j += 1
            out.append(("other", text[i:j], spaced))
            i = j
        spaced = False
    return out


class Amount:
    """A dimension and a factor, rational × π^pi."""

    def __init__(self, d=ZERO, r=Fraction(1), pi=0):
        self.d, self.r, self.pi = tuple(d), Fraction(r), pi

    def times(self, other, n=1):
        return Amount([a + n * b for a, b in zip(self.d, other.d)], self.r * other.r ** n, self.pi + n * other.pi)

    def power(self, n):
        return Amount([n * a for a in self.d], self.r ** n, n * self.pi)


def prime_powers(r):
    """r's powers of 2, 3, 5 and 89009813 (r has no other factor)."""
    out = []
    for p in (2, 3, 5, 89009813):
        k = 0
        n, d = r.numerator, r.denominator
        while n % p == 0:
            n //= p
            k += 1
        while d % p == 0:
            d //= p
            k -= 1
        out.append(k)
        r = Fraction(n, d)
    assert r == 1, r
    return out


def bounded(a):
    powers = prime_powers(a.r)
    if any(abs(p) > 99 for p in a.d) or any(abs(p) > 300 for p in powers[:3]) or abs(powers[3]) > 9 or \
            abs(a.pi) > 9:
        raise Refused("power")
    return a


def symbol_amount(symbol, seen):
    if symbol in CELSIUS:
        seen.append(symbol)
        return Amount(dim(K=1))
    if symbol in UNITS:
        d, r, pi, _ = UNITS[symbol]
        return Amount(d, r, pi)
    for p in sorted(PREFIX, key=len, reverse=True):
        rest = symbol[len(p):]
        if symbol.startswith(p) and rest in UNITS and UNITS[rest][3]:
            d, r, pi, _ = UNITS[rest]
            return Amount(d, r * Fraction(10) ** PREFIX[p], pi)
    raise Refused("unknown", symbol)


class Parser:
    def __init__(self, toks):
        self.t, self.i, self.seen = toks, 0, []

    def peek(self):
        return self.t[self.i] if self.i < len(self.t) else (None, None, False)

    def take(self):
        self.i += 1
        kind, value, spaced = self.t[self.i - 1]
        if kind == "pow" and isinstance(value, str):
            raise Refused(value)
        return kind, value, spaced

    def factor(self, depth):
        kind, value, _ = self.peek()
        if kind == "open":
            if depth == 4:
                raise Refused("syntax")
            self.take()
            a = self.quotient(depth + 1, False)
            if self.peek()[0] != "close":
                raise Refused("syntax")
            self.take()
        elif kind == "symbol":
            self.take()
            a = symbol_amount(value, self.seen)
        elif kind in ("number", "other"):
            raise Refused("unknown", value)
        else:
            raise Refused("syntax")
        if self.peek()[0] == "pow" and not self.peek()[2]:
            a = a.power(self.take()[1])
        return bounded(a)

    def product(self, depth, top):
        kind, value, _ = self.peek()
        if kind == "number" and value == "1":
            self.take()
            a = Amount()
        elif kind == "number" and value == "10" and top and self.i == 0 and len(self.t) > 1 and \
                self.t[1][0] == "pow" and not self.t[1][2]:
            self.take()
            n = self.take()[1]
            a = Amount(r=Fraction(10) ** n)
        else:
            a = self.factor(depth)
        while True:
            kind, _, spaced = self.peek()
            if kind == "times":
                self.take()
                a = bounded(a.times(self.factor(depth)))
            elif spaced and kind in ("symbol", "number", "open", "other"):
                a = bounded(a.times(self.factor(depth)))
            else:
                return a

    def quotient(self, depth, top):
        a = self.product(depth, top)
        if self.peek()[0] == "slash":
            self.take()
            a = bounded(a.times(self.factor(depth), -1))
            kind, _, spaced = self.peek()
            if kind in ("slash", "times") or (spaced and kind in ("symbol", "number", "open", "other")):
                raise Refused("syntax")
        return a


def model_read(text):
    """(Amount, celsius) or raises Refused."""
    stripped = text.strip(SPACES)
    if len(stripped) > 60:
        raise Refused("long")
    toks = tokens(stripped)
    p = Parser(toks)
    a = p.quotient(0, True) if toks else Amount()
    if p.i != len(toks):
        raise Refused("syntax")
    if p.seen:
        if stripped not in CELSIUS:
            raise Refused("celsius")
        return a, True
    return a, False


def exact_of(amount):
    """An Amount's factor as (Fraction, power of π)."""
    return amount.r, amount.pi


def to_double(r):
    """The double nearest to a Fraction (Python's division of integers is
    correctly rounded), infinite beyond the largest."""
    try:
        return float(r)
    except OverflowError:
        return math.inf if r > 0 else -math.inf


def nearest(r, pi=0):
    """The double nearest to r·π^pi (r a Fraction): exact for pi = 0; else
    from π to 400 bits, made a Fraction and rounded by Python."""
    if pi == 0 or r == 0:
        return to_double(r)
    with mpmath.workprec(400):
        x = mpmath.mpf(abs(r.numerator)) / r.denominator * mpmath.pi ** pi
        man, exp = x.man_exp
    return to_double(Fraction(man) * Fraction(2) ** exp * (1 if r > 0 else -1))


def factor_text_value(text):
    """"1/180 pi^2" → (Fraction, 2)."""
    parts = text.split()
    pi = 0
    if len(parts) == 2:
        pi = 1 if parts[1] == "pi" else int(parts[1][3:])
    return Fraction(parts[0]), pi


def fraction_of_powers(text):
    powers = [int(p) for p in text.split()]
    r = Fraction(1)
    for base, p in zip((2, 3, 5, 89009813), powers[:4]):
        r *= Fraction(base) ** p
    return r, powers[4]


def fault_unknown(symbol):
    return f"未识别的单位：“{symbol}”，不作换算。"


# ---- The lab's writing, as this model reads the rule, for the angles.

def round_uncertainty(u, how):
    def sig(d, n):
        r = d.quantize(Decimal(1).scaleb(d.adjusted() - n + 1), rounding=how)
        if len(r.as_tuple().digits) > n:
            r = r.quantize(Decimal(1).scaleb(d.adjusted() - n + 2), rounding=how)
        return r
    two = sig(u, 2)
    if two.as_tuple().digits[0] in (1, 2):
        return two
    one = sig(u, 1)
    if one.as_tuple().digits[0] in (1, 2):
        return u.quantize(Decimal(1).scaleb(one.adjusted() - 1), rounding=how)
    return one


def model_write_angle(value, u, up):
    if not math.isfinite(value):
        return "fault", "角度不是有限数。"
    if not (u > 0 and math.isfinite(u)):
        return "fault", "角度的不确定度应大于零，且是有限数。"
    how = ROUND_UP if up else ROUND_HALF_EVEN
    u_min = round_uncertainty(Decimal(repr(u)) * 60, how)
    place = u_min.as_tuple().exponent
    minutes = (abs(Decimal(repr(value))) * 60).quantize(Decimal(1).scaleb(place), rounding=ROUND_HALF_EVEN)
    # Minutes an exact multiple of 10^place: as a Fraction.
    total = Fraction(minutes)
    degrees = math.floor(total / 60)
    rest = total - 60 * degrees
    if place < 0:
        exact = Decimal(rest.numerator) / Decimal(rest.denominator)
        whole, fraction = format(exact.quantize(Decimal(1).scaleb(place)), "f").split(".")
        rest_text = whole.zfill(2) + "." + fraction
    else:
        rest_text = f"{int(rest):02d}"
    sign = "-" if value < 0 and total != 0 else ""
    return "ok", f"{sign}{degrees}°{rest_text}′ ± {format(u_min, 'f')}′"


# ---- Talking to the lab.

def ask(cli, requests):
    run = subprocess.run([cli], input="".join("\t".join(r) + "\n" for r in requests), capture_output=True,
                         text=True, check=True)
    answers = [line.split("\t") for line in run.stdout.split("\n")[:-1]]
    assert len(answers) == len(requests), f"{len(answers)} answers for {len(requests)} requests"
    return answers


def hexf(x):
    return float(x).hex()


def lab_reading(answer):
    """("ok", dimension, (Fraction, π), double, celsius) or ("fault", text)."""
    if answer[0] == "fault":
        return "fault", answer[1]
    d = tuple(int(p) for p in answer[1].split())
    return "ok", d, fraction_of_powers(answer[2]), float.fromhex(answer[3]), answer[4] == "1"


def model_reading(text):
    try:
        a, celsius = model_read(text)
    except Refused as r:
        return r
    return a, celsius


def compare_reading(text, model, answer, differ, expected_fault=None):
    lab = lab_reading(answer)
    if isinstance(model, Refused):
        if lab[0] != "fault":
            differ.append(f"{text!r}: the lab reads it, the rules refuse it ({model.kind})")
        elif model.kind == "unknown" and lab[1] != fault_unknown(model.symbol):
            differ.append(f"{text!r}: the lab says {lab[1]!r}, the rules {fault_unknown(model.symbol)!r}")
        elif model.kind != "unknown" and lab[1].startswith("未识别"):
            differ.append(f"{text!r}: the lab says {lab[1]!r}, the rules refuse it as {model.kind}")
        elif expected_fault is not None and lab[1] != expected_fault:
            differ.append(f"{text!r}: the lab says {lab[1]!r}, the table {expected_fault!r}")
        return
    a, celsius = model
    if lab[0] != "ok":
        differ.append(f"{text!r}: the lab refuses it ({lab[1]}), the rules read it")
        return
    _, d, exact, scale, lab_celsius = lab
    if d != a.d or exact != exact_of(a) or lab_celsius != celsius:
        differ.append(f"{text!r}: the lab reads {d} {exact} {lab_celsius}, the rules {a.d} {exact_of(a)} {celsius}")
    elif scale != nearest(a.r, a.pi):
        differ.append(f"{text!r}: the factor's double {scale!r}, correctly rounded {nearest(a.r, a.pi)!r}")


# ---- Random units.

def random_power(rng, n):
    form = rng.randint(0, 4)
    if form == 0:
        return f"^{n}"
    if form == 1:
        return f"^({n})"
    if form == 2:
        return f"^{n}".replace("-", "−")
    sup = "".join("⁰¹²³⁴⁵⁶⁷⁸⁹"[int(c)] for c in str(abs(n)))
    return ("⁻" if n < 0 else "") + sup


def random_symbol(rng):
    unit = rng.choice(sorted(UNITS))
    if UNITS[unit][3] and rng.randint(0, 2) > 0:
        return rng.choice(sorted(PREFIX)) + unit
    return unit


def random_factor(rng, depth=0):
    if depth < 2 and rng.randint(0, 9) == 0:
        text = "(" + random_product(rng, depth + 1) + (("/" + random_factor(rng, depth + 1))
                                                       if rng.randint(0, 1) else "") + ")"
    else:
        text = random_symbol(rng)
    if rng.randint(0, 2) == 0:
        text += random_power(rng, rng.choice([-3, -2, -1, 2, 3, 4]))
    return text


def random_product(rng, depth=0):
    parts = [random_factor(rng, depth) for _ in range(rng.randint(1, 3))]
    out = parts[0]
    for p in parts[1:]:
        out += rng.choice(["·", "⋅", "*", "×", " ", " · ", "\u00a0"]) + p
    return out


def random_unit(rng):
    text = random_product(rng)
    if rng.randint(0, 1):
        text += rng.choice(["/", " / ", "／"]) + random_factor(rng)
    if rng.randint(0, 9) == 0:
        text = "10" + random_power(rng, rng.randint(-9, 9)) + rng.choice([" ", "·", ""]) + text
    kind = rng.randint(0, 9)
    if kind == 0:
        # Broken on purpose, one way or another.
        text = rng.choice([text + "/s/s", text + "/m·K", "x" + text, text + "^", text + ")", "(" + text,
                           text.replace("^", "^^", 1), rng.choice(sorted(PREFIX)), text + " 2", "m2" + text,
                           text + "·", "Kg·" + text, "°C·" + text])
    return text


def random_angle(rng):
    """A reading typed as DMS and its exact value."""
    degrees = rng.randint(0, 359)
    minutes = rng.randint(0, 59)
    seconds = rng.randint(0, 59)
    dm = rng.choice(["′", "'", "’", "＇"])
    ds = rng.choice(["″", '"', "”", "＂", "''"])
    kind = rng.randint(0, 2)
    if kind == 0:
        decimals = rng.randint(1, 6)
        fraction = rng.randint(0, 10 ** decimals - 1)
        text = f"{degrees}°{minutes:02d}.{fraction:0{decimals}d}{dm}"
        exact = degrees + (minutes + Fraction(fraction, 10 ** decimals)) / 60
    elif kind == 1:
        text = f"{degrees}°{minutes:02d}{dm}{seconds:02d}{ds}"
        exact = degrees + Fraction(minutes, 60) + Fraction(seconds, 3600)
    else:
        decimals = rng.randint(1, 4)
        fraction = rng.randint(0, 10 ** decimals - 1)
        text = f"{degrees}° {minutes}{dm} {seconds}.{fraction:0{decimals}d}{ds}"
        exact = degrees + Fraction(minutes, 60) + (seconds + Fraction(fraction, 10 ** decimals)) / 3600
    if rng.randint(0, 4) == 0:
        text, exact = "-" + text, -exact
    return text, exact


def main():
    cli, table = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 3000
    getcontext().prec = 1000
    rng = random.Random(3102)
    differ = []

    # The table: each case against the rules, then the lab against the table.
    cases = []
    with open(table, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                cases.append(line.split("\t"))
    requests = []
    for c in cases:
        what, kind, fields = c[0], c[1], c[2:]
        if kind in ("read", "refuse"):
            requests.append(["read", fields[0]])
            model = model_reading(fields[0])
            if kind == "read":
                want = Amount(dim_of_text(fields[1]), *factor_text_value(fields[2]))
                celsius = len(fields) > 3 and fields[3] == "°C"
                if isinstance(model, Refused) or model[0].d != want.d or exact_of(model[0]) != exact_of(want) or \
                        model[1] != celsius:
                    differ.append(f"table, {what}: the rules read {fields[0]!r} otherwise ({model})")
            elif not isinstance(model, Refused):
                differ.append(f"table, {what}: the rules read {fields[0]!r}")
            elif model.kind == "unknown" and fields[1] != fault_unknown(model.symbol):
                differ.append(f"table, {what}: the rules name {model.symbol!r} unknown")
        elif kind == "write":
            requests.append(["read", fields[0]])
        elif kind in ("convert", "convert-refuse"):
            requests.append(["convert", hexf(fields[0]), fields[1], fields[2]])
        elif kind in ("angle", "angle-refuse"):
            requests.append(["angle", fields[0]])
        elif kind in ("write-angle", "write-angle-refuse"):
            requests.append(["write-angle", hexf(fields[0]), hexf(fields[1]),
                             fields[2] if kind == "write-angle" else "0"])
        elif kind == "between":
            requests.append(["between", hexf(fields[0]), hexf(fields[1])])
        else:
            differ.append(f"table, {what}: no kind {kind!r}")
            requests.append(["read", ""])
    answers = ask(cli, requests)
    writes = []
    for c, answer in zip(cases, answers):
        what, kind, fields = c[0], c[1], c[2:]
        if kind == "read":
            compare_reading(fields[0], model_reading(fields[0]), answer, differ)
        elif kind == "refuse":
            if answer != ["fault", fields[1]]:
                differ.append(f"table, {what}: the lab says {answer}, the table {fields[1]!r}")
        elif kind == "write":
            lab = lab_reading(answer)
            model = model_reading(fields[0])
            for written in fields[1:3]:
                back = model_reading(written)
                if isinstance(back, Refused) or isinstance(model, Refused) or back[0].d != model[0].d:
                    differ.append(f"table, {what}: {written!r} is not {fields[0]!r}'s dimension by the rules")
            if lab[0] == "ok":
                writes.append((what, fields, lab[1]))
            else:
                differ.append(f"table, {what}: the lab refuses {fields[0]!r}")
        elif kind == "convert":
            value = float(fields[0])
            a, b = model_reading(fields[1]), model_reading(fields[2])
            want = model_convert(value, a, b)
            if nearest(Fraction(fields[3])) != want:
                differ.append(f"table, {what}: {fields[3]} is not {want!r} by the rules")
            if answer[0] != "ok" or float.fromhex(answer[1]) != want:
                differ.append(f"table, {what}: the lab says {answer}, the rules {want!r}")
        elif kind in ("convert-refuse", "angle-refuse", "write-angle-refuse"):
            if answer != ["fault", fields[-1]]:
                differ.append(f"table, {what}: the lab says {answer}, the table {fields[-1]!r}")
        elif kind == "angle":
            want = Fraction(fields[1])
            if answer[0] != "ok" or Fraction(answer[2]) != want or float.fromhex(answer[1]) != float(want):
                differ.append(f"table, {what}: the lab says {answer}, the table {want} ({float(want)!r})")
        elif kind == "write-angle":
            model = model_write_angle(float(fields[0]), float(fields[1]), fields[2] == "1")
            if model != ("ok", fields[3]):
                differ.append(f"table, {what}: the rules write {model}, the table {fields[3]!r}")
            if answer != ["ok", fields[3]]:
                differ.append(f"table, {what}: the lab writes {answer}, the table {fields[3]!r}")
        elif kind == "between":
            a, b = float(fields[0]), float(fields[1])
            d = math.fmod(abs(b - a), 360.0)
            want = 360.0 - d if d > 180.0 else d
            if abs(want - float(fields[2])) > 1e-9 or answer[0] != "ok" or float.fromhex(answer[1]) != want:
                differ.append(f"table, {what}: the lab says {answer}, the rules {want!r}, the table {fields[2]}")
    # The dimensions written for the table's write cases.
    write_answers = ask(cli, [["write", " ".join(map(str, d))] for _, _, d in writes])
    for (what, fields, _), answer in zip(writes, write_answers):
        if answer[1:] != fields[1:3]:
            differ.append(f"table, {what}: the lab writes {answer[1:]}, the table {fields[1:3]}")
    table_cases = len(cases)

    # Random units: the lab against the rules.
    texts = [random_unit(rng) for _ in range(count)]
    answers = ask(cli, [["read", t] for t in texts])
    dimensions = []
    refused = 0
    for text, answer in zip(texts, answers):
        model = model_reading(text)
        compare_reading(text, model, answer, differ)
        refused += isinstance(model, Refused)
        if not isinstance(model, Refused) and answer[0] == "ok":
            dimensions.append(model[0].d)
    # Random dimensions too, then each written and read back.
    for _ in range(count // 3):
        dimensions.append(tuple(rng.choice([0, 0, 0, 1, -1, 2, -2, 3, -3, 4]) for _ in BASES))
    written = ask(cli, [["write", " ".join(map(str, d))] for d in dimensions])
    back = ask(cli, [["read", w[k]] for w in written for k in (1, 2)])
    for i, (d, w) in enumerate(zip(dimensions, written)):
        for k in (0, 1):
            lab = lab_reading(back[2 * i + k])
            model = model_reading(w[1 + k])
            if lab[0] != "ok" or lab[1] != d or isinstance(model, Refused) or model[0].d != d or \
                    exact_of(model[0]) != (1, 0):
                differ.append(f"{d} written {w[1 + k]!r}: read back as {lab}, by the rules {model}")

    # Conversions between random units of one dimension: pairs from the
    # random units read, grouped by dimension.
    by_dimension = {}
    for text in texts:
        model = model_reading(text)
        if not isinstance(model, Refused):
            by_dimension.setdefault(model[0].d, []).append(text)
    by_dimension.setdefault(dim(K=1), []).extend(["°C", "℃", "K", "mK", "kK", "μK"])
    pairs = []
    groups = [g for g in by_dimension.values() if len(g) > 1]
    for _ in range(count // 2):
        group = rng.choice(groups)
        a, b = rng.sample(group, 2)
        value = rng.choice([rng.uniform(-1000, 1000), float(rng.randint(-100, 100)),
                            rng.uniform(1, 10) * 10.0 ** rng.randint(-300, 300), 0.0])
        pairs.append((value, a, b))
    converted = ask(cli, [["convert", hexf(v), a, b] for v, a, b in pairs])
    for (v, a, b), answer in zip(pairs, converted):
        want = model_convert(v, model_reading(a), model_reading(b))
        got = float.fromhex(answer[1]) if answer[0] == "ok" else answer
        if not (got == want or (got != got and want != want)):
            differ.append(f"{v!r} {a!r} → {b!r}: the lab says {got!r}, the rules {want!r}")

    # Angles: random readings, exactly; random values written with their u.
    angles = [random_angle(rng) for _ in range(count // 3)]
    answers = ask(cli, [["angle", t] for t, _ in angles])
    for (text, exact), answer in zip(angles, answers):
        if answer[0] != "ok" or Fraction(answer[2]) != exact or float.fromhex(answer[1]) != float(exact):
            differ.append(f"{text!r}: the lab reads {answer}, exactly {exact} ({float(exact)!r})")
    values = []
    for _ in range(count // 3):
        v = rng.choice([rng.uniform(0, 360), round(rng.uniform(0, 360), rng.randint(0, 6)),
                        rng.uniform(-10, 10) * 10.0 ** rng.randint(-8, 8)])
        u = rng.choice([1 / 60, 0.5 / 60, 0.01, rng.uniform(0.001, 0.1), rng.uniform(1, 9) * 10.0 ** rng.randint(-9, 2)])
        values.append((v, u, rng.randint(0, 3) == 0))
    answers = ask(cli, [["write-angle", hexf(v), hexf(u), "1" if up else "0"] for v, u, up in values])
    for (v, u, up), answer in zip(values, answers):
        want = model_write_angle(v, u, up)
        if tuple(answer) != want:
            differ.append(f"{v!r} ± {u!r} (up {up}): the lab writes {answer}, the rules {want}")

    if differ:
        print(f"{len(differ)} cases differ:\n" + "\n".join(differ[:30]))
        sys.exit(1)
    print(f"{table_cases} table cases; {count} random units ({refused} refused), their factors exact and "
          f"correctly rounded; {len(dimensions)} dimensions written and read back; {len(pairs)} conversions "
          f"rounded once; {len(angles)} angles read exactly and {len(values)} written: all as the rules say")


def model_convert(value, a, b):
    """The exact conversion, rounded once."""
    (fa, ca), (fb, cb) = a, b
    if not math.isfinite(value):
        return value
    offset = Fraction(27315, 100)
    if fa.pi == fb.pi:
        x = Fraction(value) * fa.r + (offset if ca else 0) - (offset if cb else 0)
        exact = x / fb.r
        if exact == 0:
            return math.copysign(0.0, value) if not (ca or cb) else 0.0
        return to_double(exact)
    return nearest(Fraction(value) * fa.r / fb.r, fa.pi - fb.pi)


if __name__ == "__main__":
    main()
