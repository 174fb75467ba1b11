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

And ν_eff for k = t, held to its exact value in fractions from the
readings' decimals and the limit's (Welch–Satterthwaite, ν_A = n − 1, ν_B
infinite, truncated): random series, and series whose exact ν_eff is a
whole number (m, m ± δ with Δ = δ: u_A = u_B, ν_eff = 8), which the
doubles may put a few rounding errors below it; the program's mean and u_A
computed from the readings' doubles as the program computes them.

  lab_result_check.py LAB_RESULT_CLI [CASES]   (2000 cases unless told)
"""
import math
import random
import subprocess
import sys
from decimal import ROUND_HALF_EVEN, ROUND_UP, Decimal, getcontext
from fractions import Fraction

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


def program_mean_and_u(values):
    """The mean and u_A as the program computes them: in doubles, two passes
    in entry order."""
    s = 0.0
    for v in values:
        s = s + v
    mean = s / len(values)
    q = 0.0
    for v in values:
        d = v - mean
        q = d * d + q
    return mean, math.sqrt(q / len(values) / (len(values) - 1))


def exact_freedom(texts, limit_text):
    """ν_eff in fractions from the decimals typed: (n − 1)·(u_C²/u_A²)²."""
    x = [Fraction(t) for t in texts]
    n = len(x)
    mean = sum(x) / n
    u_a2 = sum((v - mean) ** 2 for v in x) / (n * (n - 1))
    u_b2 = Fraction(limit_text) ** 2 / 3
    return None if u_a2 == 0 else (n - 1) * ((u_a2 + u_b2) / u_a2) ** 2


def series(rng):
    """Readings and a limit of error as typed, and whether ν_eff is exact:
    half of them symmetric about m with Δ a multiple of δ, whose ν_eff is
    often a whole number (n = 3, Δ = δ: 8; n = 5, m ± δ, m ± 2δ, Δ = 3δ:
    196; n = 4, m ± δ, m ± 3δ, Δ = 5δ: 108; n = 2, Δ = 3δ: 16)."""
    digits = rng.randint(1, 4)
    m = Decimal(rng.choice(["2.5", "9.81", "100.37", "1234.5", "0.0025", "20.02", "532.8"]))
    delta = Decimal(rng.randint(1, 9 * 10 ** (digits - 1))).scaleb(rng.randint(-6, -1))
    if rng.randint(0, 1):
        shape, t = rng.choice([((0, 1, -1), [1, 2, 3]), ((0, 1, -1, 2, -2), [3, 1, 6]), ((1, -1, 3, -3), [5, 10, 1]),
                               ((1, -1), [3, 1, 6])])
        texts = [str(m + k * delta) for k in shape]
        limit = str(delta * rng.choice(t))
    else:
        texts = [str(m + rng.randint(-9, 9) * delta) for _ in range(rng.randint(2, 8))]
        limit = str(delta * rng.randint(1, 30) / Decimal(rng.choice([1, 2, 4, 10])))
    return texts, limit


def freedom_text(exact):
    return "∞" if exact is None else str(math.floor(exact))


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
    # ν_eff's cases: k = t for a series, the program's mean and u_A from
    # its readings' doubles.
    series_cases = []
    for _ in range(count // 4):
        texts, limit = series(rng)
        values = [float(t) for t in texts]
        mean, u_a = program_mean_and_u(values)
        if u_a > 0:
            series_cases.append((texts, limit, mean, u_a))
    lines += "".join(f"{mean.hex()} {u_a.hex()} {float(limit).hex()} 0 {len(texts)}\n"
                     for texts, limit, mean, u_a in series_cases)
    run = subprocess.run([cli], input=lines, capture_output=True, text=True, check=True)
    answers = run.stdout.split("\n")
    differ = []
    for case, answer in zip(cases, answers):
        want = "\t".join(expected(*case))
        if answer != want:
            differ.append(f"{case}: the program says {answer!r}, the rules {want!r}")
    whole = 0
    for (texts, limit, mean, u_a), answer in zip(series_cases, answers[len(cases):]):
        exact = exact_freedom(texts, limit)
        whole += exact is not None and exact.denominator == 1
        got = answer.split("\t")[-1]
        if got != freedom_text(exact):
            differ.append(f"{texts}, Δ {limit}: ν_eff {got}, exactly {exact} ({float(exact)})")
    if len(answers) - 1 != len(cases) + len(series_cases):
        differ.append(f"{len(answers) - 1} answers for {len(cases) + len(series_cases)} cases")
    if differ:
        print(f"{len(differ)} of {len(cases) + len(series_cases)} cases differ:\n" + "\n".join(differ[:20]))
        sys.exit(1)
    print(f"{len(cases)} random cases: the program's rounding is the rules' (Python's decimal); "
          f"{len(series_cases)} series' ν_eff ({whole} of them a whole number exactly) the exact value's, truncated "
          "(fractions)")


if __name__ == "__main__":
    main()
