#!/usr/bin/env python3
"""The lab report's rounding held to an independent reading of its rules,
in Python's decimal module, over many random cases: the uncertainty u_C to
two significant digits when the rounded figure's first is 1 or 2 and to one
otherwise (JJF 1059.1-2012 permits one or two), rounded half to even or, when asked, up; the mean to the
uncertainty's last place, half to even (GB/T 8170-2008); both from the
shortest decimal that reads back as the double (Python's repr); a power of
ten factored out from 1000 up and below 0.001; u_B, u_C to four
significant digits and E in percent to two. And as many cases again at the
ends of the double range (a fifth of them), where E in percent leaves it or
falls among the subnormals: E is then the exact quotient of u_C's and the
mean's shortest decimals, at any power of ten.

  lab_result_check.py LAB_RESULT_CLI [CASES]   (2000 cases unless told)
"""
import math
import random
import subprocess
import sys
from decimal import ROUND_HALF_EVEN, ROUND_UP, Decimal, getcontext

SUPERSCRIPT = str.maketrans("0123456789-", "⁰¹²³⁴⁵⁶⁷⁸⁹⁻")


def lead(d):
    """The place of d's leading digit (d not zero)."""
    return d.adjusted()


def to_significant(d, n, rounding):
    """d to n significant digits; a carry into a new decade keeps n digits."""
    r = d.quantize(Decimal(1).scaleb(lead(d) - n + 1), rounding=rounding)
    if len(r.as_tuple().digits) > n:
        r = r.quantize(Decimal(1).scaleb(lead(d) - n + 2), rounding=rounding)
    return r


def plain(d, scale):
    """d / 10^scale with as many decimals as d's last place needs."""
    shifted = d.scaleb(-scale)
    text = format(shifted, "f")
    return "0" + text[2:] if text.startswith("-0") and shifted == 0 else text


def significant_text(v, n):
    d = Decimal(repr(v))
    if d == 0:
        return "0"
    digits = d.normalize().as_tuple().digits
    r = d.normalize() if len(digits) <= n else to_significant(d, n, ROUND_HALF_EVEN)
    if -6 <= lead(r) <= 5:
        return plain(r, 0)
    return plain(r, lead(r)) + " × 10" + str(lead(r)).translate(SUPERSCRIPT)


def normal(v):
    return math.isfinite(v) and abs(v) >= sys.float_info.min


def percent_text(part, whole, n):
    """part / |whole| in percent to n significant digits: in doubles where
    every step is a normal double, else from the two shortest decimals."""
    fraction = part / abs(whole)
    if part == 0 or all(normal(v) for v in (part, whole, fraction, fraction * 100.0)):
        return significant_text(fraction * 100.0, n)
    a, b = Decimal(repr(part)), Decimal(repr(abs(whole)))
    q = a / b * 100
    if q * b == a * 100 and len(q.normalize().as_tuple().digits) <= n:
        r = q.normalize()
    else:
        r = to_significant(q, n, ROUND_HALF_EVEN)
    if -6 <= lead(r) <= 5:
        return plain(r, 0)
    return plain(r, lead(r)) + " × 10" + str(lead(r)).translate(SUPERSCRIPT)


def expected(mean, u_a, limit, round_up):
    u_b = limit / math.sqrt(3.0) if limit is not None else 0.0
    u_c = math.sqrt(u_a * u_a + u_b * u_b) if limit is not None else u_a
    u_b_text = significant_text(u_b, 4) if limit is not None else ""
    u_c_text = significant_text(u_c, 4)
    relative = percent_text(u_c, mean, 2) if mean != 0 else ""
    if u_c == 0:
        return f"x = {mean:.6f}", u_b_text, u_c_text, relative
    u = Decimal(repr(u_c))
    how = ROUND_UP if round_up else ROUND_HALF_EVEN
    # The digits decided on the rounded figure: two where its first digit is
    # 1 or 2 (0.096 is 0.10), else one (0.296 is 0.3).
    u_r = to_significant(u, 2, how)
    if u_r.as_tuple().digits[0] > 2:
        one = to_significant(u, 1, how)
        u_r = one if one.as_tuple().digits[0] > 2 else u.quantize(Decimal(1).scaleb(lead(one) - 1), rounding=how)
    place = u_r.as_tuple().exponent
    m_r = Decimal(repr(mean)).quantize(Decimal(1).scaleb(place), rounding=ROUND_HALF_EVEN)
    k = lead(m_r) if m_r != 0 else lead(u_r)
    scale = k if k >= 3 or k <= -4 else 0
    text = f"x = ({plain(m_r, scale)} ± {plain(u_r, scale)})"
    if scale:
        text += " × 10" + str(scale).translate(SUPERSCRIPT)
    return text, u_b_text, u_c_text, relative


def value(rng):
    """A double like a lab's: a few significant digits, or a full one, at
    some magnitude."""
    magnitude = 10.0 ** rng.randint(-8, 8)
    kind = rng.randint(0, 3)
    if kind == 0:
        return round(rng.uniform(1, 10), rng.randint(0, 5)) * magnitude
    if kind == 1:
        return float(f"{rng.uniform(1, 10):.{rng.randint(1, 4)}f}e{rng.randint(-8, 8)}")
    return rng.uniform(1, 10) * magnitude


def edge(rng):
    """A double far out: near the largest, among the subnormals, or at a
    power of ten from 10^-323 to 10^308."""
    kind = rng.randint(0, 2)
    if kind == 0:
        return sys.float_info.max / rng.uniform(1, 1e6)
    if kind == 1:
        return rng.randint(1, 2 ** rng.randint(1, 52)) * 5e-324
    return float(f"{rng.uniform(1, 10):.{rng.randint(0, 16)}f}e{rng.randint(-323, 307)}")


def main():
    cli = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    # (Room for a mean of the widest range kept to a subnormal's place.)
    getcontext().prec = 2000
    rng = random.Random(1059)
    cases = []
    for _ in range(count):
        mean = value(rng) * rng.choice([1, 1, 1, -1])
        u_a = 0.0 if rng.randint(0, 19) == 0 else value(rng) * 10.0 ** rng.randint(-4, 0) * abs(mean) / 10
        u_a = u_a if math.isfinite(u_a) and u_a < 1e150 else 1e-3
        limit = None if rng.randint(0, 2) == 0 else (0.0 if rng.randint(0, 19) == 0 else value(rng) * abs(mean) / 100)
        cases.append((mean, u_a, limit, rng.randint(0, 3) == 0))
    for _ in range(count // 5):
        # Type A only (u_C is u_A): the mean and u_A each far out or not.
        mean = (edge(rng) if rng.randint(0, 3) else value(rng)) * rng.choice([1, -1])
        cases.append((mean, edge(rng) if rng.randint(0, 3) else value(rng), None, rng.randint(0, 3) == 0))
    lines = "".join(f"{m.hex()} {u.hex()} {'-' if lim is None else lim.hex()} {int(up)}\n"
                    for m, u, lim, up in cases)
    run = subprocess.run([cli], input=lines, capture_output=True, text=True, check=True)
    answers = run.stdout.split("\n")
    differ = []
    for case, answer in zip(cases, answers):
        want = "\t".join(expected(*case))
        if answer != want:
            differ.append(f"{case}: the program says {answer!r}, the rules {want!r}")
    if len(answers) - 1 != len(cases):
        differ.append(f"{len(answers) - 1} answers for {len(cases)} cases")
    if differ:
        print(f"{len(differ)} of {len(cases)} cases differ:\n" + "\n".join(differ[:20]))
        sys.exit(1)
    print(f"{len(cases)} random cases: the program's rounding is the rules' (Python's decimal)")


if __name__ == "__main__":
    main()
