#!/usr/bin/env python3
"""JCGM 101's worked examples (its clause 9) through the program's Monte
Carlo method (monte_carlo_cli: the inputs given as the page gives them,
read as the lab's module reads them), at least 2 × 10^6 draws from a
fixed seed (more where the adaptive procedure of JCGM 101 7.9 is not yet
stable).

Each figure is held to the exact value where it has one (the mean and
standard deviation of the output in closed form; its quantiles from an
independent model in mpmath, `--model` computes them again), and to the
figure JCGM 101's tables print where they print it (9.2.2, 9.2.3, 9.3 and
the first case of 9.4), within the draw's own tolerance: δ, half a unit in
the last of u(y)'s two significant digits (JCGM 101, 7.9.2), against an
exact value; against a table's figure, itself a draw of 10^6 rounded to
its digits, 2δ and half a unit of its last digit. The shortest interval's
ends are less certain than the others (its length is flat near its
optimum, and the adaptive procedure does not watch them): 2δ against an
exact value, 3δ and the last digit's half unit against a table's. And the
verdict on the GUM's result where JCGM 101 gives one: validated in 9.2.2
and 9.2.3, not in 9.2.4 and 9.3 (with the interval's ends known to a
fifth of the tolerance, 8.2).

- 9.2.2: Y = X1 + X2 + X3 + X4, each normal, mean 0, standard deviation 1
  (a quantity of 10^6 + 1 readings here: a t with ν = 10^6).
- 9.2.3: the same with rectangulars of standard deviation 1 (half-width
  √3, a limit of error measured once): the 95 % interval of the
  Irwin–Hall distribution, ±3.8794, against the GUM's ±3.92.
- 9.2.4: X4 rectangular with standard deviation 10, the others normal:
  the interval ±16.995 against the GUM's ±19.9, which fails validation.
- 9.3: the calibration of a 100 g mass against a reference, with the air's
  density and those of the two weights rectangular; the linear
  propagation's u = 0.0539 mg against the draw's 0.0754 mg (validation
  fails: d_low 0.0451, d_high 0.0430).
- 9.4: the comparison loss δY = X1² + X2² of a microwave power meter, X1
  and X2 normal with u = 0.005, x2 = 0, x1 = 0, 0.010, 0.050, without and
  with a correlation of 0.9 (a fitted line's pair with ν = 10^6 here): a
  noncentral χ², far from normal where x1 is small; the shortest interval
  starts at zero there.

Not held: 9.5, the gauge block, whose inputs include an arcsine and
curvilinear trapezoids, distributions that no quantity of the page has.

  monte_carlo_check.py MONTE_CARLO_CLI [--model]
"""
import math
import struct
import subprocess
import sys

DRAWS = 2_000_000
SEED = 2008
NORMAL = 1_000_001  # readings: a t with ν = 10^6


def normal(symbol, mean, u):
    return f"q {symbol} {mean} {u} {u} {NORMAL} nan - 0 -"


def once(symbol, mean, half_width):
    return f"q {symbol} {mean} {half_width / math.sqrt(3)} nan 1 nan - 0 {half_width!r}"


def paired(symbol, mean, u, partner, covariance):
    return f"q {symbol} {mean} {u} {u} {NORMAL} {NORMAL - 1} {partner} {covariance!r} -"


def loss(x1, r):
    """9.4: its inputs, and its exact mean and standard deviation."""
    u = 0.005
    inputs = ([paired("a", x1, u, "b", r * u * u), paired("b", 0, u, "a", r * u * u)] if r else
              [normal("a", x1, u), normal("b", 0, u)])
    mean = x1 * x1 + 2 * u * u
    sd = math.sqrt(4 * u ** 4 * (1 + r * r) + 4 * u * u * x1 * x1)
    return inputs, mean, sd


# name, formula, inputs, scale of the printed figures, exact figures
# (y, u, the symmetric interval's ends, the shortest's; None: none known),
# the table's figures as it prints them (strings; its digits its rounding).
Z = 1.959963984540054
IRWIN_HALL = math.sqrt(3) * (2 * (4 - 0.6 ** 0.25) - 4)
CASES = [
    ("9.2.2 four normals", "a + b + c + d", [normal(s, 0, 1) for s in "abcd"], 1,
     (0, 2, -2 * Z, 2 * Z, -2 * Z, 2 * Z), {"u": "2.00", "low": "-3.92", "high": "3.92"}),
    ("9.2.3 four rectangulars", "a + b + c + d", [once(s, 0, math.sqrt(3)) for s in "abcd"], 1,
     (0, 2, -IRWIN_HALL, IRWIN_HALL, -IRWIN_HALL, IRWIN_HALL), {"u": "2.00", "low": "-3.88", "high": "3.88"}),
    ("9.2.4 one rectangular dominant", "a + b + c + d",
     [normal(s, 0, 1) for s in "abc"] + [once("d", 0, 10 * math.sqrt(3))], 1,
     (0, math.sqrt(103), -16.99479720306366, 16.99479720306366, -16.99479720306366, 16.99479720306366), {}),
    ("9.3 mass calibration", "(m + d)*(1 + (a - 1.2)*(1/w - 1/r)) - 100000",
     [normal("m", "100000.000", 0.050), normal("d", 1.234, 0.020), once("a", 1.2, 0.1), once("w", 8000, 1000),
      once("r", 8000, 50)], 1,
     (None,) * 6, {"y": "1.2341", "u": "0.0754", "shortest_low": "1.0834", "shortest_high": "1.3825"}),
]
# The verdicts JCGM 101 gives on the GUM's result.
VERDICTS = {"9.2.2 four normals": "validated", "9.2.3 four rectangulars": "validated",
            "9.2.4 one rectangular dominant": "not_validated", "9.3 mass calibration": "not_validated"}
# 9.4's quantiles in units of 10^-6 (the model, to eight digits).
LOSS_QUANTILES = {
    (0.0, 0.0): (1.2658904, 184.44397, 0.0, 149.78661),
    (0.0, 0.9): (0.56097772, 241.21719, 0.0, 185.05646),
    (0.010, 0.0): (8.5468449, 427.12328, 0.0, 366.00529),
    (0.010, 0.9): (29.081467, 478.31068, 12.651724, 397.47895),
    (0.050, 0.0): (1638.4771, 3603.3581, 1593.5702, 3548.5703),
    (0.050, 0.9): (1696.858, 3659.7963, 1624.4178, 3554.6816),
}
for (x1, r), quantiles in LOSS_QUANTILES.items():
    inputs, mean, sd = loss(x1, r)
    ends = tuple(q * 1e-6 for q in quantiles)
    table = {"y": "50", "u": "50", "shortest_low": "0", "shortest_high": "150"} if (x1, r) == (0.0, 0.0) else {}
    CASES.append((f"9.4 comparison loss, x1 = {x1}, r = {r}", "a^2 + b^2", inputs, 1e-6, (mean, sd) + ends, table))

FIGURES = ("y", "u", "low", "high", "shortest_low", "shortest_high")


def tolerance_of(u):
    """Half a unit in the last of u's two significant digits (7.9.2)."""
    exponent = math.floor(math.log10(u)) - 1
    if round(u / 10 ** exponent) >= 100:
        exponent += 1
    return 0.5 * 10 ** exponent


def run(cli):
    text = "".join(f"case {formula}\nseed {SEED}\nleast {DRAWS}\n" + "\n".join(inputs) + "\nend\n"
                   for _, formula, inputs, *_ in CASES)
    out = subprocess.run([cli], input=text, capture_output=True, text=True, check=True).stdout.splitlines()
    if len(out) != len(CASES):
        sys.exit(f"FAIL: {len(out)} answers to {len(CASES)} cases: {out}")
    answers = []
    for line in out:
        words = line.split()
        if words[0] == "fault":
            answers.append(None)
            continue
        figures = [struct.unpack("<d", int(w, 16).to_bytes(8, "little"))[0] for w in words[1:7]]
        answers.append((int(words[0]), dict(zip(FIGURES, figures)), words[7]))
    return answers


def check(cli):
    problems = []
    report = []
    for (name, _, _, scale, exact, table), answer in zip(CASES, run(cli)):
        if answer is None:
            problems.append(f"{name}: the formula was refused")
            continue
        trials, got, verdict = answer
        if trials < DRAWS:
            problems.append(f"{name}: {trials} draws, not at least {DRAWS}")
        if name in VERDICTS and verdict != VERDICTS[name]:
            problems.append(f"{name}: the GUM's result {verdict}, JCGM 101: {VERDICTS[name]}")
        delta = tolerance_of(got["u"])
        worst = 0.0
        for key, want in zip(FIGURES, exact):
            if want is None:
                continue
            error = abs(got[key] - want)
            allowed = (2 if key.startswith("shortest") else 1) * delta
            worst = max(worst, error / delta)
            if error > allowed:
                problems.append(f"{name}: {key} = {got[key] / scale:.6g}, the exact {want / scale:.6g} "
                                f"(δ = {delta / scale:.2g})")
        for key, printed in table.items():
            digits = len(printed.split(".")[1]) if "." in printed else 0
            allowed = (3 if key.startswith("shortest") else 2) * delta + 0.5 * 10 ** -digits * scale
            error = abs(got[key] - float(printed) * scale)
            if error > allowed:
                problems.append(f"{name}: {key} = {got[key] / scale:.6g}, JCGM 101 prints {printed} "
                                f"(allowed {allowed / scale:.2g})")
        report.append(f"{name}: M = {trials}, y = {got['y'] / scale:.6g}, u = {got['u'] / scale:.4g}, "
                      f"[{got['low'] / scale:.5g}, {got['high'] / scale:.5g}], "
                      f"shortest [{got['shortest_low'] / scale:.5g}, {got['shortest_high'] / scale:.5g}]"
                      + (f"; from the exact, at most {worst:.2f} δ" if any(e is not None for e in exact) else ""))
    print("\n".join(report))
    if problems:
        print(f"FAIL: {len(problems)} problems")
        print("\n".join(problems))
        sys.exit(1)
    print(f"JCGM 101's examples 9.2.2 to 9.4 ({len(CASES)} cases, at least {DRAWS} draws each) agree with the exact values "
          "and its tables within the draw's tolerance")


def model():
    """The exact quantiles that CASES holds: 9.2.4 from the rectangular's
    convolution with a normal in closed form; 9.4 from the distribution of
    X1² + X2² as a sum of two scaled noncentral χ² of one degree of freedom
    (the inputs' covariance diagonalised), its distribution function a
    one-dimensional integral; the shortest interval by a golden-section
    search over where it starts."""
    from mpmath import mp, mpf, sqrt, ncdf, npdf, quad, findroot
    mp.dps = 15

    def g(z):
        return z * ncdf(z) + npdf(z)

    a, s = 10 * sqrt(3), sqrt(3)
    print("9.2.4: 97.5 % quantile",
          findroot(lambda y: s / (2 * a) * (g((y + a) / s) - g((y - a) / s)) - mpf("0.975"), 17))
    u = mpf("0.005")
    for x1, r in LOSS_QUANTILES:
        l1, l2 = u * u * (1 + mpf(r)), u * u * (1 - mpf(r))
        m1, m2 = mpf(x1) / sqrt(2) / sqrt(l1), mpf(x1) / sqrt(2) / sqrt(l2)

        def cdf(y, l1=l1, l2=l2, m1=m1, m2=m2):
            if y <= 0:
                return mpf(0)
            w = sqrt(y / l1)

            def inner(w1):
                rest = (y - l1 * w1 * w1) / l2
                if rest <= 0:
                    return mpf(0)
                t = sqrt(rest)
                return npdf(w1 - m1) * (ncdf(t - m2) - ncdf(-t - m2))
            return quad(inner, [-w, m1, w] if -w < m1 < w else [-w, w])

        def quantile(p, cdf=cdf):
            low, high = mpf(0), mpf("0.01")
            while cdf(high) < p:
                low, high = high, 2 * high
            for _ in range(48):
                middle = (low + high) / 2
                low, high = (middle, high) if cdf(middle) < p else (low, middle)
            return (low + high) / 2 if p > 0 else mpf(0)

        def width(p):
            return quantile(p + mpf("0.95")) - quantile(p)

        golden = (sqrt(5) - 1) / 2
        low, high = mpf(0), mpf("0.05")
        c, d = high - golden * (high - low), low + golden * (high - low)
        width_c, width_d = width(c), width(d)
        for _ in range(24):
            if width_c < width_d:
                high, d, width_d = d, c, width_c
                c = high - golden * (high - low)
                width_c = width(c)
            else:
                low, c, width_c = c, d, width_d
                d = low + golden * (high - low)
                width_d = width(d)
        p = (low + high) / 2
        if width(mpf(0)) <= width(p):
            p = mpf(0)
        print(f"9.4 x1 = {x1}, r = {r}: symmetric [{mp.nstr(quantile(mpf('0.025')) * 10**6, 8)}, "
              f"{mp.nstr(quantile(mpf('0.975')) * 10**6, 8)}], shortest [{mp.nstr(quantile(p) * 10**6, 8)}, "
              f"{mp.nstr(quantile(p + mpf('0.95')) * 10**6, 8)}] × 10^-6")


if __name__ == "__main__":
    if "--model" in sys.argv:
        model()
    else:
        check(sys.argv[1])
