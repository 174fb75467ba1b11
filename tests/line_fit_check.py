#!/usr/bin/env python3
"""The straight-line fit held to an independent model: least squares in
mpmath at 50 digits from the exact doubles the program read (line_fit_cli
echoes each pair it read, and they must be the ones sent).

- Random fits: n from 3 to 40; x near 1, near 10^3 and near ±10^6, spread
  0.01 or 1 (x near 10^6 with a spread of 0.01 leaves the deviations from
  the mean some 26 of a double's 53 bits); rising and falling lines, noise
  from 10^-12 to 0.3 of the line's rise, y far from zero. The program
  computes in double-double arithmetic (106 bits) from centred sums: its
  results are the exact values to some 10^-24 of themselves at worst, then
  rounded to double once. So a, b, r (also near ±1), s, u(a), u(b) and
  cov(a, b) must each be the double nearest the model's value: within half
  an ulp, and 10^-6 ulp more for a tie that the model's 50 digits and the
  program's 106 bits may see apart (measured: at most 0.4999 ulp, x near
  10^6 as near 1). A root without its Newton step, or cov(a, b) as a
  product of doubles, gives errors above that; products of doubles give s
  wrong by 10^17 ulps at 10^6. Only a = ȳ − b·x̄ is held otherwise where
  it cancels: on the fits moved to pass through the origin, as near as the
  doubles allow, a is up to hundreds of its ulps off (what double-double
  keeps of ȳ and b·x̄), within 2^-101 of |ȳ| + |b·x̄| (measured: 2^-105).
- The residuals y_i − (a + b·x_i): each the double nearest the model's but
  for what double-double keeps of ȳ, x̄ and b (2^-101 of |ȳ| + |b|·(|x̄| +
  |x_i − x̄|)).
- Extreme magnitudes: x and y near 1e-170 (whose squares are below the
  doubles), near 1e150 and 1e154 (a spread's square, or a product of the
  sums, above them), near 1e±300, and mixed, with a real spread, and the
  cases where every y is the same or every point on the line: each held
  as the random fits are (r, "perfect" and "every y the same" too, and
  逐差法 where the x are equally spaced), or, where one of the model's
  results is beyond the doubles (above them, or below the normal ones),
  the sentence that says so.
- The textbook u(b) = |b|·√((1/r² − 1)/(n − 2)), an identity checked in the
  model (to 10^-35 over 1 − r², what 50 digits keep of 1/r² − 1), from the
  program's b and r agrees with its u(b) to 10^-13 plus the error that r's
  own rounding makes of 1/r² − 1, 2^-52/(1 − r²) (measured: half of that).
- A line far from zero (x near 10^6 to 10^7, spread 0.01 to 1): a + b·x0
  through the budget, a and b kept as the page keeps them (the intercept
  with its line's x̄ and u(ȳ)), against s·√(1/n + (x0 − x̄)²/Sxx), within
  what the doubles keep of x̄ and x0; through a, b and their covariance
  the terms cancel, and u is lost.
- NIST StRD's Norris data, fed as the decimal texts a student types: each
  certified value agrees with the program's within how far the doubles'
  own rounding of the data moves the exact answer (the model from the
  doubles against the model from the decimals), plus two ulps and half the
  certified value's last digit; the digits that agree are printed.
- Successive differences (plain double arithmetic in the program): on
  equally spaced x with an even count, δ̄, u_A, u_B, u_C, the slope and its
  u against the model, to a few ulps of the sizes that cancel (16 ε of
  max|δ_i| for δ̄ and u_A's deviations); unequally spaced x and odd counts
  give none, each saying why.

  line_fit_check.py LINE_FIT_CLI [CASES [SEED]]   (400 fits from seed 1961)
"""
import random
import subprocess
import sys

from mpmath import mp, mpf, sqrt

mp.dps = 50
EPSILON = mpf(2) ** -52
NEAREST = mpf("0.5") + mpf("1e-6")  # ulps: the nearest double, but for ties the model cannot see
CANCELLING = mpf(2) ** -101  # of |ȳ| + |b·x̄|: double-double's 2^-106, with room

NORRIS_X = [0.2, 337.4, 118.2, 884.6, 10.1, 226.5, 666.3, 996.3, 448.6, 777.0, 558.2, 0.4, 0.6, 775.5, 666.9,
            338.0, 447.5, 11.6, 556.0, 228.1, 995.8, 887.6, 120.2, 0.3, 0.3, 556.8, 339.1, 887.2, 999.0, 779.0,
            11.1, 118.3, 229.2, 669.1, 448.9, 0.5]
NORRIS_Y = [0.1, 338.8, 118.1, 888.0, 9.2, 228.1, 668.5, 998.5, 449.1, 778.9, 559.2, 0.3, 0.1, 778.1, 668.8,
            339.3, 448.9, 10.8, 557.7, 228.3, 998.0, 888.8, 119.6, 0.3, 0.6, 557.6, 339.3, 888.0, 998.5, 778.9,
            10.2, 117.6, 228.9, 668.4, 449.2, 0.2]
# name: (certified value, the model's key); R² is r².
NORRIS_CERTIFIED = {"B0": ("-0.262323073774029", "a"), "sd(B0)": ("0.232818234301152", "u_a"),
                    "B1": ("1.00211681802045", "b"), "sd(B1)": ("0.429796848199937E-03", "u_b"),
                    "residual sd": ("0.884796396144373", "s"), "R²": ("0.999993745883712", "r2")}


def ulp(v):
    """The spacing of the doubles about v (v's binade, never below the least normal's)."""
    v = abs(mpf(v))
    if v < mpf(2) ** -1022:
        return mpf(2) ** -1074
    return mpf(2) ** (int(mp.floor(mp.log(v, 2))) - 52)


def fit_model(xs, ys):
    """The least-squares line through the points, at 50 digits."""
    n = len(xs)
    x_mean = sum(xs) / n
    y_mean = sum(ys) / n
    sxx = sum((x - x_mean) ** 2 for x in xs)
    sxy = sum((x - x_mean) * (y - y_mean) for x, y in zip(xs, ys))
    syy = sum((y - y_mean) ** 2 for y in ys)
    b = sxy / sxx
    a = y_mean - b * x_mean
    s = sqrt(sum((y - a - b * x) ** 2 for x, y in zip(xs, ys)) / (n - 2))
    u_b = s / sqrt(sxx)
    r = sxy / sqrt(sxx * syy) if syy else None  # (None: every y the same)
    return {"a": a, "b": b, "r": r, "r2": r * r if r is not None else None, "s": s,
            "u_a": s * sqrt(mpf(1) / n + x_mean ** 2 / sxx), "u_b": u_b, "cov_ab": -x_mean * u_b ** 2,
            "scale_a": abs(y_mean) + abs(b * x_mean), "x_mean": x_mean, "y_mean": y_mean,
            "residuals": [y - a - b * x for x, y in zip(xs, ys)]}


RESULTS = ("a", "b", "r", "s", "u_a", "u_b", "cov_ab")
LEAST_NORMAL = mpf(2) ** -1022
BEYOND_TOP = mpf(2) ** 1024 * (1 - mpf(2) ** -54)  # (rounds to infinity)


def beyond_range(v):
    """Whether the double nearest v is not v to its digits: above the range, or below the normal doubles."""
    return abs(v) >= BEYOND_TOP or 0 < abs(v) < LEAST_NORMAL


def compare_fit(name, answer, xs, ys, model, problems, worst, near_zero=False):
    """a, b, r, s, u(a), u(b), cov(a, b) and the residuals against the model's."""
    for key in RESULTS:
        if key == "r" and model["r"] is None:
            if answer["r_text"] != "":
                problems.append(f"{name}: r written “{answer['r_text']}”, every y the same")
            continue
        error = abs(got(answer, key) - model[key])
        in_ulps = error / ulp(model[key])
        label = "a near zero" if key == "a" and near_zero else key
        worst[label] = max(worst.get(label, 0), in_ulps)
        if in_ulps <= NEAREST:
            continue
        # a = ȳ − b·x̄ is held to the size of what cancels.
        of_scale = error / model["scale_a"] if model["scale_a"] else mp.inf
        if key == "a" and of_scale <= CANCELLING:
            label = "a near zero, of |ȳ| + |b·x̄|"
            worst[label] = max(worst.get(label, 0), of_scale)
            continue
        problems.append(f"{name}: {key} = {got(answer, key)}, not {model[key]} ({mp.nstr(in_ulps, 3)} ulps)")
    if model["r"] is not None and answer["r_text"] == "":
        problems.append(f"{name}: no r (“every y the same”), r = {model['r']}")
    if (answer["perfect"] == "1") != (model["s"] == 0):
        problems.append(f"{name}: perfect {answer['perfect']}, s = {model['s']}")
    # Each residual: the double nearest the model's but for what
    # double-double keeps of ȳ, x̄ and b.
    residuals = [mpf(float.fromhex(e)) for e in answer["residuals"].split(";")]
    b = abs(model["b"])
    for x, e, exact in zip(xs, residuals, model["residuals"]):
        kept = CANCELLING * (abs(model["y_mean"]) + b * (abs(model["x_mean"]) + abs(x - model["x_mean"])))
        allowed = NEAREST * ulp(exact) + kept
        worst["residuals, of what is allowed"] = max(worst.get("residuals, of what is allowed", 0),
                                                     abs(e - exact) / allowed)
        if abs(e - exact) > allowed:
            problems.append(f"{name}: residual {e} at x = {x}, not {exact}")
            break


def differences_model(xs, ys, limit):
    """Successive differences at 50 digits (xs equally spaced, an even count)."""
    k = len(xs) // 2
    deltas = [ys[i + k] - ys[i] for i in range(k)]
    mean = sum(deltas) / k
    u_a = sqrt(sum((d - mean) ** 2 for d in deltas) / (k - 1)) / sqrt(k)
    u_b = sqrt(2) * limit / sqrt(3)
    u = sqrt(u_a ** 2 + u_b ** 2)
    across = k * (xs[-1] - xs[0]) / (len(xs) - 1)
    return {"half_count": k, "deltas": deltas, "delta_mean": mean, "u_delta_type_a": u_a, "u_delta_type_b": u_b, "u_delta": u,
            "differences_slope": mean / across, "u_differences_slope": u / abs(across), "across": abs(across)}


def run(cli, cases):
    """Each case (lines, y's limit text[, x0's text]) through the program: its answers, as dicts."""
    text = "".join("case\t" + "\t".join(rest) + "\n" + "".join(line + "\n" for line in lines) + "end\n"
                   for lines, *rest in cases)
    out = subprocess.run([cli], input=text, capture_output=True, text=True, check=True).stdout.splitlines()
    if len(out) != len(cases):
        sys.exit(f"FAIL: {len(out)} answers to {len(cases)} cases")
    answers = []
    for line in out:
        answer = dict(field.split("=", 1) for field in line.split("\t"))
        answer["points"] = [tuple(float.fromhex(v) for v in pair.split(",")) for pair in
                            answer["points"].split(";")] if answer["points"] else []
        answers.append(answer)
    return answers


def got(answer, name):
    return mpf(float.fromhex(answer[name]))


def random_fit(rng):
    """The points (doubles) of a random fit, and whether a was set near zero."""
    n = rng.randint(3, 40)
    base = rng.choice([1.0, 1.0, 1e6, 1e6, -1e6, 1e3])
    spread = rng.choice([0.01, 0.01, 1.0])
    slope = rng.choice([-1, 1]) * 10 ** rng.uniform(-3, 3)
    noise = abs(slope) * spread * 10 ** rng.uniform(-12, -0.5)
    level = rng.choice([-1, 1]) * 10 ** rng.uniform(0, 6)  # (y far from zero)
    xs = [base + spread * rng.random() for _ in range(n)]
    ys = [level + slope * (x - base) + rng.gauss(0, noise) for x in xs]
    near_zero = rng.random() < 0.15
    if near_zero:
        # The line moved to pass through the origin, as near as the doubles
        # allow: a = ȳ − b·x̄ cancels to the last bits of ȳ.
        for _ in range(3):
            a = float(fit_model([mpf(x) for x in xs], [mpf(y) for y in ys])["a"])
            ys = [y - a for y in ys]
    return xs, ys, near_zero


def check_fits(cli, rng, count, problems, worst):
    cases, fits = [], []
    for _ in range(count):
        xs, ys, near_zero = random_fit(rng)
        fits.append((xs, ys, near_zero))
        cases.append(([f"{x!r} {y!r}" for x, y in zip(xs, ys)], ""))
    textbook_worst = mpf(0)
    for (xs, ys, near_zero), answer in zip(fits, run(cli, cases)):
        name = f"fit of {len(xs)} points, x from {xs[0]!r}"
        if answer["fault"] or answer["points"] != list(zip(xs, ys)):
            problems.append(f"{name}: read as {answer['points'][:3]}…, fault “{answer['fault']}”")
            continue
        model = fit_model([mpf(x) for x in xs], [mpf(y) for y in ys])
        compare_fit(name, answer, [mpf(x) for x in xs], ys, model, problems, worst, near_zero)
        # The textbook form of u(b), in the model and from the program's b and r.
        n = len(xs)
        identity = abs(model["b"]) * sqrt((1 / model["r"] ** 2 - 1) / (n - 2))
        if abs(identity - model["u_b"]) > mpf("1e-35") / (1 - model["r"] ** 2) * model["u_b"]:
            problems.append(f"{name}: the model's u(b) {model['u_b']} is not its textbook form {identity}")
        b, r, u_b = got(answer, "b"), got(answer, "r"), got(answer, "u_b")
        textbook = abs(b) * sqrt((1 / r ** 2 - 1) / (n - 2))
        relative = abs(textbook - u_b) / u_b
        allowed = mpf("1e-13") + EPSILON / (1 - model["r"] ** 2)
        textbook_worst = max(textbook_worst, relative / allowed)
        if relative > allowed:
            problems.append(f"{name}: textbook u(b) {textbook}, the program's {u_b} (r = {r})")
    worst["textbook u(b), of what is allowed"] = textbook_worst


def check_norris(cli, problems):
    lines = [f"{x} {y}" for x, y in zip(NORRIS_X, NORRIS_Y)]
    (answer,) = run(cli, [(lines, "")])
    if answer["fault"]:
        problems.append(f"Norris: {answer['fault']}")
        return []
    from_doubles = fit_model([mpf(x) for x in NORRIS_X], [mpf(y) for y in NORRIS_Y])
    from_decimals = fit_model([mpf(repr(x)) for x in NORRIS_X], [mpf(repr(y)) for y in NORRIS_Y])
    report = []
    for name, (certified_text, key) in NORRIS_CERTIFIED.items():
        certified = mpf(certified_text)
        last_digit = mpf(10) ** (int(mp.floor(mp.log10(abs(certified)))) - 14)
        if key == "r2":
            value = got(answer, "r") ** 2
            ulps = 2 * ulp(value) * 2  # (r²'s error is twice r's)
        else:
            value = got(answer, key)
            ulps = 2 * ulp(value)
        if abs(from_decimals[key] - certified) > last_digit / 2:
            problems.append(f"Norris {name}: the model gives {from_decimals[key]}, certified {certified_text}")
        allowed = abs(from_doubles[key] - from_decimals[key]) + ulps + last_digit / 2
        if abs(value - certified) > allowed:
            problems.append(f"Norris {name}: {value}, certified {certified_text}")
        ours, theirs = f"{float(value):.14e}", f"{float(certified):.14e}"
        digits = 0
        for c, d in zip(ours.replace(".", ""), theirs.replace(".", "")):
            if c != d or not c.isdigit() and c != "-":
                break
            digits += c.isdigit()
        report.append(f"{name} {digits}")
    if answer["r_text"] != "0.999997":
        problems.append(f"Norris r written “{answer['r_text']}”, not “0.999997”")
    return report


def compare_differences(name, answer, xs, ys, limit, problems, worst):
    """The program's successive differences against the model's."""
    if answer["differences"] != "1" or answer["points"] != list(zip(xs, ys)):
        problems.append(f"{name}: none ({answer['why']}{answer['fault']})")
        return
    model = differences_model([mpf(x) for x in xs], [mpf(y) for y in ys], mpf(limit or 0))
    if int(answer["half_count"]) != model["half_count"]:
        problems.append(f"{name}: half_count = {answer['half_count']}")
    # The program's δ_i are the doubles' differences, summed and squared in
    # double: δ̄ and the deviations from it hold to a few ε of max|δ_i|.
    largest = max(abs(d) for d in model["deltas"])
    bounds = {"delta_mean": 16 * EPSILON * largest,
              "u_delta_type_a": 16 * EPSILON * largest + 4 * EPSILON * model["u_delta_type_a"],
              "u_delta_type_b": 4 * EPSILON * model["u_delta_type_b"]}
    bounds["u_delta"] = bounds["u_delta_type_a"] + bounds["u_delta_type_b"] + 4 * EPSILON * model["u_delta"]
    bounds["differences_slope"] = (bounds["delta_mean"] + 4 * EPSILON * abs(model["delta_mean"])) / model["across"]
    bounds["u_differences_slope"] = (bounds["u_delta"] + 4 * EPSILON * model["u_delta"]) / model["across"]
    for key, bound in bounds.items():
        error = abs(got(answer, key) - model[key])
        worst[f"{key}, of what is allowed"] = max(worst.get(f"{key}, of what is allowed", 0), error / bound
                                                  if bound else 0)
        if error > bound:
            problems.append(f"{name}: {key} = {got(answer, key)}, not {model[key]}")


def check_differences(cli, rng, count, problems, worst):
    cases, models = [], []
    for _ in range(count):
        k = rng.randint(2, 20)
        start = rng.choice([0.0, 1.0, 5.0, 100.0])
        step = rng.choice([0.5, 1.0, 2.0, 0.25, -1.0, 0.1, 0.02])
        xs = [start + i * step for i in range(2 * k)]
        slope = rng.choice([-1, 1]) * 10 ** rng.uniform(-2, 2)
        level = rng.choice([-1, 1]) * 10 ** rng.uniform(0, 4)
        noise = abs(slope * step) * 10 ** rng.uniform(-8, -1)
        ys = [level + slope * x + rng.gauss(0, noise) for x in xs]
        limit = rng.choice(["", "0.01", "0.5", "2e-3"])
        cases.append(([f"{x!r}\t{y!r}" for x, y in zip(xs, ys)], limit))
        models.append((xs, ys, limit))
    # No differences: unequally spaced x, an odd count, too few points.
    refusals = [(["1 2", "2 4.1", "3.5 6", "4 8.2"], "x 不是等间距的：不用逐差法。"),
                (["1 2", "2 4.1", "3 6", "4 8.2", "5 9.9"], "点数为奇数：逐差法要有偶数个点。"),
                (["1 2", "2 4.1", "3 6"], "逐差法要有至少 4 个点（偶数个）。"),
                (["0 0", "1 1", "2 2.1", "3 3", "4 4.2", "5.001 5"], "x 不是等间距的：不用逐差法。")]
    answers = run(cli, cases + [(lines, "0.01") for lines, _ in refusals])
    for (xs, ys, limit), answer in zip(models, answers):
        name = f"differences of {len(xs)} points, Δx {xs[1] - xs[0]!r}, limit “{limit}”"
        compare_differences(name, answer, xs, ys, limit, problems, worst)
    for (lines, why), answer in zip(refusals, answers[len(models):]):
        if answer["fault"] or answer["differences"] != "0" or answer["why"] != why:
            problems.append(f"{lines}: differences {answer['differences']}, “{answer['why']}”, not “{why}”")


# The extremes: x and y each near 1e-170 (whose squares are below the
# doubles), near 1e150 and 1e154 (a spread's square, or a product of the
# sums, above them), near 1e±300, and mixed; a line with a real spread, so
# that neither "every y the same" nor "a perfect fit" is true, but for the
# cases made so. (what, x, y) makers from (rng, n); each fit is held to the
# model at 50 digits as the ordinary ones are, or, where one of the model's
# results lies beyond the doubles (above them, or below the normal ones),
# must say so in its sentence.
RANGE_FAULT = "数据的数值太大或太小，结果超出了双精度的范围。"


def line(scale_x, scale_y, centred=False, spaced=False, noise=0.05):
    def make(rng, n):
        if spaced:
            xs = [scale_x * (1 + 0.5 * i) for i in range(n)]
        elif centred:
            xs = [scale_x * (i - (n - 1) / 2) for i in range(n)]  # (x̄ = 0: cov(a, b) is 0)
        else:
            xs = sorted(scale_x * rng.uniform(1, 4) for _ in range(n))
        slope = rng.choice([-1, 1]) * rng.uniform(0.2, 3)
        ys = [scale_y * (2 + slope * x / scale_x + rng.gauss(0, noise)) for x in xs]
        return xs, ys
    return make


def given(xs, ys):
    return lambda rng, n: (xs, ys)


EXTREMES = [
    ("y 1e-170 … 3.9e-170 against x 1 … 4 (cov(a, b) ~ 1e-344)",
     given([1.0, 2.0, 3.0, 4.0], [1e-170, 2.1e-170, 2.9e-170, 3.9e-170])),
    ("y near 1e-170, x from 1", line(1.0, 1e-170)),
    ("y near 1e-170, x centred", line(1.0, 1e-170, centred=True)),
    ("y near 1e-170, x equally spaced about 0", line(1.0, 1e-170, centred=True, noise=0.01)),
    ("y near 1e150", line(1.0, 1e150)),
    ("y near 1e154, x equally spaced", line(1.0, 1e154, spaced=True)),
    ("y near 1e300", line(1.0, 1e300, centred=True)),
    ("x near 1e-170", line(1e-170, 1.0)),
    ("x near 1e-170, equally spaced", line(1e-170, 1.0, spaced=True)),
    ("x near 1e150", line(1e150, 1.0)),
    ("x near 1e150, equally spaced", line(1e150, 1.0, spaced=True)),
    ("x near 1e-170, y near 1e150 (b ~ 1e320)", line(1e-170, 1e150)),
    ("x near 1e150, y near 1e-170 (b ~ 1e-320)", line(1e150, 1e-170)),
    ("x and y near 1e-170", line(1e-170, 1e-170, spaced=True)),
    ("x and y near 1e150", line(1e150, 1e150)),
    ("x and y near 1e300", line(1e300, 1e300, spaced=True)),
    ("x and y near 1e-300", line(1e-300, 1e-300)),
    ("every y 1e-170", given([1.0, 2.0, 3.0, 4.0], [1e-170] * 4)),
    ("every y 1e150", given([1.0, 2.0, 3.0, 5.0], [1e150] * 4)),
    ("every x 1e-170", given([1e-170] * 3, [1.0, 2.0, 3.0])),
    ("a perfect fit at 2^-565, x centred", given([-1.5, -0.5, 0.5, 1.5], [x * 2.0 ** -565 for x in
                                                                           [-1.5, -0.5, 0.5, 1.5]])),
    ("a perfect fit at 1e150", given([1.0, 2.0, 3.0, 4.0], [x * 2.0 ** 500 for x in [1.0, 2.0, 3.0, 4.0]])),
]


def check_extremes(cli, rng, problems, worst):
    cases, fits = [], []
    for what, make in EXTREMES:
        for _ in range(1 if "every" in what or "perfect" in what or "…" in what else 12):
            xs, ys = make(rng, rng.choice([4, 6, 8, 10, 20, 40]))
            fits.append((what, xs, ys))
            cases.append(([f"{x!r} {y!r}" for x, y in zip(xs, ys)], ""))
    beyond = 0
    for (what, xs, ys), answer in zip(fits, run(cli, cases)):
        name = f"{what}, {len(xs)} points"
        if answer["points"] != list(zip(xs, ys)):
            problems.append(f"{name}: read as {answer['points'][:3]}…")
            continue
        mx, my = [mpf(x) for x in xs], [mpf(y) for y in ys]
        if len(set(xs)) == 1:
            if answer["fault"] != "所有的 x 都相等：不能拟合直线。":
                problems.append(f"{name}: “{answer['fault']}”")
            continue
        model = fit_model(mx, my)
        if any(beyond_range(model[key]) for key in RESULTS if model[key] is not None):
            beyond += 1
            if answer["fault"] != RANGE_FAULT:
                problems.append(f"{name}: “{answer['fault']}”, a result beyond the doubles")
            continue
        if answer["fault"]:
            problems.append(f"{name}: “{answer['fault']}”")
            continue
        compare_fit(name, answer, mx, ys, model, problems, worst)
        if "spaced" in what:
            differences = differences_model(mx, my, mpf(0))
            if any(beyond_range(differences[key]) for key in ("delta_mean", "u_delta_type_a", "differences_slope", "u_differences_slope")):
                if answer["why"] != "逐差的结果超出了双精度的范围。" or int(answer["half_count"]) != 0:
                    problems.append(f"{name}: differences “{answer['why']}” (half count {answer['half_count']}), "
                                    "beyond the doubles")
                continue
            compare_differences(name, answer, xs, ys, "", problems, worst)
    return len(fits), beyond


def check_far_from_zero(cli, rng, count, problems, worst):
    """The line's value at x0 through the budget, a and b kept as the page
    keeps them, for x near 10^6 to 10^7 with a spread of 0.01 to 1: u =
    s·√(1/n + (x0 − x̄)²/Sxx) in the model; the program's within what its
    doubles keep of x̄ and x0 (an ulp of each, times u(b)) and 10^-12."""
    cases, fits = [], []
    for _ in range(count):
        n = rng.randint(4, 20)
        base = rng.choice([1e6, 3e6, 1e7, -5e6, 2.5e7])
        spread = rng.choice([0.01, 0.1, 1.0])
        xs = [round(base + spread * i / (n - 1) + spread * 0.1 * rng.random(), 6) for i in range(n)]
        slope = rng.choice([-1, 1]) * 10 ** rng.uniform(-2, 2)
        ys = [round(rng.uniform(-5, 5) + slope * (x - base) + rng.gauss(0, abs(slope) * spread * 0.01), 9)
              for x in xs]
        x0 = f"{base + spread * rng.uniform(-3, 4):.6f}"
        fits.append((xs, ys, x0))
        cases.append(([f"{x!r} {y!r}" for x, y in zip(xs, ys)], "", x0))
    for (xs, ys, x0), answer in zip(fits, run(cli, cases)):
        name = f"{len(xs)} points near {xs[0]!r}, at x0 = {x0}"
        try:
            float.fromhex(answer.get("u_at", ""))
        except ValueError:
            problems.append(f"{name}: {answer['fault']} {answer.get('u_at')}")
            continue
        model = fit_model([mpf(x) for x in xs], [mpf(y) for y in ys])
        x = mpf(float(x0))
        sxx = sum((mpf(v) - model["x_mean"]) ** 2 for v in xs)
        want = model["s"] * sqrt(mpf(1) / len(xs) + (x - model["x_mean"]) ** 2 / sxx)
        allowed = mpf("1e-12") * want + 2 * (ulp(model["x_mean"]) + ulp(x)) * model["u_b"]
        error = abs(got(answer, "u_at") - want)
        worst["u at x0 far from zero, of what is allowed"] = max(
            worst.get("u at x0 far from zero, of what is allowed", 0), error / allowed)
        if error > allowed:
            problems.append(f"{name}: u = {got(answer, 'u_at')}, the model's {want}")


def main():
    cli = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 400
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1961)
    problems = []
    worst = {}
    check_fits(cli, rng, count, problems, worst)
    norris = check_norris(cli, problems)
    check_differences(cli, rng, count // 4, problems, worst)
    extremes, beyond = check_extremes(cli, rng, problems, worst)
    check_far_from_zero(cli, rng, count // 4, problems, worst)
    print("worst agreement (ulps, or as said): "
          + ", ".join(f"{key} {mp.nstr(value, 4)}" for key, value in worst.items()))
    print("Norris, certified digits that agree: " + ", ".join(norris))
    if problems:
        print(f"FAIL: {len(problems)} problems")
        print("\n".join(problems[:20]))
        sys.exit(1)
    print(f"{count} random fits (ulps of the model at 50 digits), Norris, {count // 4} cases of successive "
          f"differences, {extremes} fits at extreme magnitudes ({beyond} of them beyond the doubles, said so) and "
          f"{count // 4} lines far from zero at x0 through the budget agree with mpmath")


if __name__ == "__main__":
    main()
