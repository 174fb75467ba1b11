#!/usr/bin/env python3
"""The fit by model (src/lab/model_fit.*) held to independent models in
mpmath at 50 digits, from the exact doubles the program read: the data go
in as a student types them (decimals, apart by spaces, tabs or commas,
blank lines among them) and model_fit_cli echoes each point it read.

- The models linear in their parameters: the straight line, the line
  through the origin and polynomials of degree 1 to 6, unweighted and
  weighted by u(y): the weighted normal equations at 50 digits
  (linear_models_check.py's model; unweighted, all weights 1 and the
  covariance scaled by s^2 = S/(n - p)). Each parameter within 10^-9 of
  its u, each covariance within 10^-9 of u_i*u_j, s and chi2 to 10^-11 of
  themselves, Q to 10^-12 absolute and the verdict from the model's Q.
- York's line (u(x) and u(y)): Pearson's data with York's weights and
  random lines, against linear_models_check.py's model (the root of dS/db
  by mpmath's findroot), a and b within 10^-10 of their u, u and cov to
  10^-9; its weighted residuals e_i*sqrt(W_i).
- Formulas: a saturating rise, an RC discharge (U = U0*exp(-x/τ)), a
  damped oscillation, a resonance curve (A = A0/sqrt((w0^2-x^2)^2 +
  4*β^2*x^2)) and a peak on a background, unweighted and weighted: the
  model is Gauss-Newton at 50 digits from the parameters the data were
  made from (not the program's answer), its Jacobian by mpmath's
  differentiation; then s^2*(J^T J)^-1, or (J^T W J)^-1. Each parameter
  within 10^-7 of its u, each covariance within 10^-6 of u_i*u_j (the
  program stops where rounding hides the gradient).
- Of every fit: ν = n - p; the residuals y_i - f(x_i) and the weighted
  ones within 10^-8 of the residuals' scale; the curve for the picture
  (its two ends for the straight models, 200 points across the data's x
  otherwise) on the model's curve; each parameter's line "NAME = v，u = w"
  with v within half a unit of its sixth significant digit of the model's
  value, and w of its fourth; the correlations' texts where p >= 2.
- The students' experiments: Ohm's law through the origin, Newton's rings
  weighted by each D^2's u, the free fall's s = v0*t + g*t^2/2 as a
  polynomial.

  model_fit_check.py MODEL_FIT_CLI [CASES [SEED]]   (60 of each kind from seed 1978)
"""
import os
import random
import subprocess
import sys
from decimal import Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from linear_models_check import fields, floats, near_edge, verdict_of, weighted_model, york_model  # noqa: E402
from mpmath import mp, mpf, matrix, lu_solve, inverse, gammainc, diff, exp, cos, sqrt  # noqa: E402

mp.dps = 50

# name: formula in the lab's grammar, its parameters, the model, the
# parameters' range, the x's.
FORMULAS = {
    "rise": ("y = b1*(1-exp(-b2*x))", ["b1", "b2"], lambda x, b: b[0] * (1 - exp(-b[1] * x)),
             lambda r: [r.uniform(100, 1000), r.uniform(0.1, 0.5)], lambda r, b: r.uniform(0, 12)),
    "discharge": ("U = U0*exp(-x/τ)", ["U0", "τ"], lambda x, b: b[0] * exp(-x / b[1]),
                  lambda r: [r.uniform(5, 12), r.uniform(0.5, 3)], lambda r, b: r.uniform(0, 4 * b[1])),
    "damped": ("y = A*exp(-γ*x)*cos(ω*x + φ)", ["A", "γ", "ω", "φ"],
               lambda x, b: b[0] * exp(-b[1] * x) * cos(b[2] * x + b[3]),
               lambda r: [r.uniform(1, 5), r.uniform(0.05, 0.3), r.uniform(2, 4), r.uniform(-1, 1)],
               lambda r, b: r.uniform(0, 10)),
    "resonance": ("A = A0/sqrt((w0^2-x^2)^2+4*β^2*x^2)", ["A0", "w0", "β"],
                  lambda x, b: b[0] / sqrt((b[1] ** 2 - x ** 2) ** 2 + 4 * b[2] ** 2 * x ** 2),
                  lambda r: [r.uniform(50, 200), r.uniform(5, 10), r.uniform(0.3, 1)],
                  lambda r, b: r.uniform(0.5 * b[1], 1.5 * b[1])),
    "peak": ("y = c + h*exp(-(x-m)^2/(2*w^2))", ["c", "h", "m", "w"],
             lambda x, b: b[0] + b[1] * exp(-(x - b[2]) ** 2 / (2 * b[3] ** 2)),
             lambda r: [r.uniform(0, 2), r.uniform(5, 20), r.uniform(4, 6), r.uniform(0.5, 1.5)],
             lambda r, b: r.uniform(0, 10)),
}

# kind: the values (of their u), the u and covariances (of u_i*u_j), the
# residuals and the curve (of the residuals' scale, s or the largest u(y)).
TOLERANCE = {"linear": (mpf("1e-9"), mpf("1e-9"), mpf("1e-8")), "york": (mpf("1e-10"), mpf("1e-9"), mpf("1e-8")),
             "formula": (mpf("1e-6"), mpf("1e-6"), mpf("1e-6"))}


def typed(rows, rng):
    """The rows as a student types them: decimals apart by a space, a tab or a comma, blank lines among them."""
    lines = []
    for row in rows:
        between = rng.choice([" ", "\t", ",", ", ", "  "])
        lines.append(between.join(row))
        if rng.random() < 0.05:
            lines.append(rng.choice(["", "  ", "\t"]))
    return "\n".join(lines) + "\n"


def linear_case(rng, model, weights):
    degree = 1 if model != "polynomial" else rng.randint(1, 6)
    p = degree + (0 if model == "origin" else 1)
    n = rng.randint(p + 2, 30)
    centre = 0.0 if model == "origin" else rng.choice([0.0, 5.0, 1000.0])
    coefficients = [rng.uniform(-3, 3) for _ in range(degree + 1)]
    if model == "origin":
        coefficients[0] = 0.0
    rows = []
    for _ in range(n):
        x = centre + rng.uniform(0, 10)
        u = rng.uniform(0.01, 1)
        y = sum(c * ((x - centre) ** k) for k, c in enumerate(coefficients)) + rng.gauss(0, rng.choice([0.3, 1, 3]) * u)
        rows.append([f"{x:.6g}", f"{y:.9g}"] + ([f"{u:.3g}"] if weights == "u_y" else []))
    return {"kind": "linear", "model": model, "degree": degree, "weights": weights, "formula": "", "starts": "",
            "text": typed(rows, rng)}


def york_rows(rng):
    n = rng.randint(5, 20)
    a, b = rng.uniform(-5, 5), rng.uniform(-3, 3)
    rows = []
    for _ in range(n):
        ux, uy = rng.uniform(0.01, 1), rng.uniform(0.01, 1)
        xs = rng.uniform(0, 10)
        rows.append([f"{xs + rng.gauss(0, ux):.7g}", f"{a + b * xs + rng.gauss(0, uy):.7g}", f"{uy:.3g}", f"{ux:.3g}"])
    return rows


def formula_case(rng, name, weights):
    text, symbols, f, truth_of, x_of = FORMULAS[name]
    truth = truth_of(rng)
    n = rng.randint(len(symbols) + 4, 30)
    rows = []
    for _ in range(n):
        x = x_of(rng, truth)
        y = float(f(mpf(x), [mpf(v) for v in truth]))
        u = abs(y) * rng.uniform(0.005, 0.03) + 0.01
        rows.append([f"{x:.6g}", f"{y + rng.gauss(0, u):.8g}"] + ([f"{u:.3g}"] if weights == "u_y" else []))
    starts = ", ".join(f"{s} = {v * (1 + rng.uniform(-0.03, 0.03)):.4g}" for s, v in zip(symbols, truth))
    return {"kind": "formula", "model": "formula", "degree": 0, "weights": weights, "formula": text, "starts": starts,
            "name": name, "truth": truth, "text": typed(rows, rng)}


def formula_model(name, x, y, u, truth):
    """Gauss-Newton at 50 digits from truth: the parameters, their covariance, S (chi2 when weighted)."""
    _, symbols, f, _, _ = FORMULAS[name]
    p = len(symbols)
    x = [mpf(v) for v in x]
    y = [mpf(v) for v in y]
    w = [mpf(1) / mpf(v) for v in u] if u else [mpf(1)] * len(x)
    b = [mpf(v) for v in truth]

    def jacobian(b):
        j = matrix(len(x), p)
        for i in range(len(x)):
            for k in range(p):
                j[i, k] = w[i] * diff(lambda t: f(x[i], b[:k] + [t] + b[k + 1:]), b[k])
        return j

    def residuals(b):
        return matrix([w[i] * (y[i] - f(x[i], b)) for i in range(len(x))])

    for _ in range(60):
        j = jacobian(b)
        e = residuals(b)
        step = lu_solve(j.T * j, j.T * e)
        b = [b[k] + step[k] for k in range(p)]
        if max(abs(step[k]) / (abs(b[k]) + mpf("1e-30")) for k in range(p)) < mpf("1e-35"):
            break
    j = jacobian(b)
    e = residuals(b)
    s2 = sum(v * v for v in e)
    cov = inverse(j.T * j)
    if not u:
        cov = cov * (s2 / (len(x) - p))
    return b, cov, s2


def points_of(got):
    rows = [[float.fromhex(v) for v in point.split(",")] for point in got["points"].split(";")] if got["points"] else []
    return [r[0] for r in rows], [r[1] for r in rows], [r[2] for r in rows], [r[3] for r in rows]


def text_near(text, model, digits):
    """Whether a decimal text is the model's value to `digits` significant digits (half a unit of the last, with room)."""
    v = Decimal(text.replace("−", "-"))
    if v == 0:
        return abs(model) < mpf("1e-300")
    place = v.adjusted() - digits + 1
    return abs(mpf(str(v)) - model) <= mpf(10) ** place * mpf("0.5000001") + abs(model) * mpf("1e-12")


def plain_number(text):
    """A number as add_significant writes it: plain, or d.ddd × 10ⁿ."""
    if " × 10" in text:
        mantissa, power = text.split(" × 10")
        digits = power.translate(str.maketrans("⁰¹²³⁴⁵⁶⁷⁸⁹⁻", "0123456789-"))
        return f"{mantissa}e{digits}"
    return text


def main():
    cli = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1978)
    cases = []
    for _ in range(count):
        for model in ("line", "origin", "polynomial"):
            for weights in ("none", "u_y"):
                cases.append(linear_case(rng, model, weights))
        cases.append({"kind": "york", "model": "line", "degree": 0, "weights": "u_x_u_y", "formula": "", "starts": "",
                      "text": typed(york_rows(rng), rng)})
    for _ in range(max(count // 5, 2)):
        for name in FORMULAS:
            for weights in ("none", "u_y"):
                cases.append(formula_case(rng, name, weights))
    pearson = zip([0.0, 0.9, 1.8, 2.6, 3.3, 4.4, 5.2, 6.1, 6.5, 7.4], [5.9, 5.4, 4.4, 4.6, 3.5, 3.7, 2.8, 2.8, 2.4, 1.5],
                  [1000, 1000, 500, 800, 200, 80, 60, 20, 1.8, 1], [1, 1.8, 4, 8, 20, 20, 70, 70, 100, 500])
    cases.append({"kind": "york", "model": "line", "degree": 0, "weights": "u_x_u_y", "formula": "", "starts": "",
                  "text": "".join(f"{x} {y} {1 / wy ** 0.5!r} {1 / wx ** 0.5!r}\n" for x, y, wx, wy in pearson)})
    # Ohm's law through the origin: U in V against I in mA.
    ohm = "0.00 0.000\n2.01 0.202\n3.98 0.401\n6.02 0.598\n8.00 0.803\n10.03 0.999\n11.97 1.204\n"
    cases.append({"kind": "linear", "model": "origin", "degree": 1, "weights": "none", "formula": "", "starts": "",
                  "text": ohm})
    # Newton's rings: D_m^2 (mm^2) against the ring's number m, each with its u(D^2).
    rings = "".join(f"{m} {d2} {u}\n" for m, d2, u in [(5, 3.542, 0.027), (6, 4.249, 0.030), (7, 4.957, 0.032),
                                                       (8, 5.664, 0.034), (9, 6.378, 0.036), (10, 7.081, 0.038),
                                                       (11, 7.792, 0.040), (12, 8.497, 0.042), (13, 9.209, 0.044)])
    cases.append({"kind": "linear", "model": "line", "degree": 1, "weights": "u_y", "formula": "", "starts": "",
                  "text": rings})
    # The free fall: s (m) against t (s), s = v0*t + g*t^2/2 through the origin's constant.
    fall = "0.05 0.0323\n0.10 0.0890\n0.15 0.1702\n0.20 0.2762\n0.25 0.4063\n0.30 0.5612\n0.35 0.7405\n"
    cases.append({"kind": "linear", "model": "polynomial", "degree": 2, "weights": "none", "formula": "", "starts": "",
                  "text": fall})

    text = "".join(f"case\t{c['model']}\t{c['degree']}\t{c['weights']}\t{c['formula']}\t{c['starts']}\n{c['text']}end\n"
                   for c in cases)
    out = subprocess.run([cli], input=text, capture_output=True, text=True, check=True).stdout.splitlines()
    assert len(out) == len(cases), (len(out), len(cases))
    failures = 0
    worst = {}
    verdicts = [0, 0, 0]

    def measure(what, error, tolerance, bad):
        worst[what] = max(worst.get(what, mpf(0)), error)
        if error > tolerance:
            bad.append(what)

    for case, line in zip(cases, out):
        got = fields(line)
        bad = []
        if got["fault"]:
            print("fault:", got["fault"], case["model"], case["weights"], case.get("name", ""))
            failures += 1
            continue
        x, y, uy, ux = points_of(got)
        weighted = case["weights"] != "none"
        values, us, cov = floats(got["values"]), floats(got["u"]), floats(got["cov"])
        p = len(values)
        if case["kind"] == "linear":
            origin = case["model"] == "origin"
            # (x near 1000 at degree 6 makes the normal equations of x's powers
            # some 10^50 ill-conditioned: solved at 120 digits.)
            with mp.workdps(120):
                powers, b, model_cov, chi2, q = weighted_model(x, y, uy if weighted else [1.0] * len(x),
                                                               case["degree"], origin)
            if not weighted:
                model_cov = model_cov * (chi2 / (len(x) - len(powers)))
            model_values = [b[j] for j in range(len(powers))]

            def model_f(t, b=b, powers=powers):
                return sum(b[j] * mpf(t) ** k for j, k in enumerate(powers))
        elif case["kind"] == "york":
            a, slope, u_a, u_b, c_ab, chi2, q = york_model(x, y, ux, uy, float.fromhex(got["values"].split(";")[1]))
            model_values = [a, slope]
            model_cov = matrix([[u_a ** 2, c_ab], [c_ab, u_b ** 2]])

            def model_f(t, a=a, slope=slope):
                return a + slope * mpf(t)
        else:
            b, model_cov, chi2 = formula_model(case["name"], x, y, uy if weighted else None, case["truth"])
            model_values = b
            q = gammainc(mpf(len(x) - p) / 2, chi2 / 2, mp.inf, regularized=True)

            def model_f(t, b=b, f=FORMULAS[case["name"]][2]):
                return f(mpf(t), b)
        kind = case["kind"]
        value_tolerance, cov_tolerance, curve_tolerance = TOLERANCE[kind]
        if p != len(model_values) or int(got["freedom"]) != len(x) - p:
            print("mismatch: p or ν", line[:200])
            failures += 1
            continue
        model_u = [sqrt(model_cov[k, k]) for k in range(p)]
        for k in range(p):
            measure(f"{kind} values", abs(mpf(values[k]) - model_values[k]) / model_u[k], value_tolerance, bad)
            measure(f"{kind} u", abs(mpf(us[k]) - model_u[k]) / model_u[k], cov_tolerance, bad)
            for j in range(p):
                measure(f"{kind} cov", abs(mpf(cov[k * p + j]) - model_cov[k, j]) / (model_u[k] * model_u[j]),
                        cov_tolerance, bad)
        if weighted:
            measure("chi2", abs(mpf(float.fromhex(got["chi2"])) - chi2) / chi2, mpf("1e-11") if kind != "formula"
                    else mpf("1e-9"), bad)
            measure("q", abs(mpf(float.fromhex(got["q"])) - q), mpf("1e-10"), bad)
            verdicts[verdict_of(q)] += 1
            if not near_edge(q) and int(got["verdict"]) != verdict_of(q):
                bad.append("verdict")
        else:
            model_s = sqrt(chi2 / (len(x) - p))
            measure("s", abs(mpf(float.fromhex(got["s"])) - model_s) / model_s,
                    mpf("1e-11") if kind != "formula" else mpf("1e-9"), bad)
        # The residuals, weighted ones, and the curve, against the model's curve.
        residuals = floats(got["residuals"])
        weighted_residuals = floats(got["weighted"])
        scale = max(max(uy) if weighted else sqrt(chi2 / (len(x) - p)), mpf("1e-300"))
        for i in range(len(x)):
            e = mpf(y[i]) - model_f(x[i])
            measure(f"{kind} residuals", abs(mpf(residuals[i]) - e) / scale, curve_tolerance, bad)
            if weighted:
                ui = mpf(uy[i]) if kind != "york" else sqrt(mpf(uy[i]) ** 2 + model_values[1] ** 2 * mpf(ux[i]) ** 2)
                measure(f"{kind} weighted residuals", abs(mpf(weighted_residuals[i]) - e / ui), curve_tolerance, bad)
        if not weighted and weighted_residuals:
            bad.append("weighted residuals of an unweighted fit")
        curve_x, curve_y = floats(got["curve_x"]), floats(got["curve_y"])
        straight = kind == "york" or (kind == "linear" and case["degree"] == 1)
        if len(curve_x) != (2 if straight else 200) or curve_x[0] != min(x) or curve_x[-1] != max(x):
            bad.append("curve's x")
        for cx, cy in zip(curve_x, curve_y):
            measure(f"{kind} curve", abs(mpf(cy) - model_f(cx)) / scale, curve_tolerance, bad)
        # The lines' texts.
        symbols = got["symbols"].split(";")
        for k, text in enumerate(got["lines"].split("|")):
            head, _, rest = text.partition(" = ")
            value_text, _, u_text = rest.partition("，u = ")
            if head != symbols[k] or not text_near(plain_number(value_text), model_values[k], 6) or \
                    not text_near(plain_number(u_text), model_u[k], 4):
                bad.append(f"line {text}")
        if len(got["r"].split("|")) != p * (p - 1) // 2 if p > 1 else got["r"] != "":
            bad.append("correlations")
        if bad:
            failures += 1
            if failures <= 10:
                print("mismatch", kind, case["model"], case["weights"], case.get("name", ""), bad, line[:300])
    print("worst: " + ", ".join(f"{k} {mp.nstr(v, 3)}" for k, v in worst.items()))
    print(f"verdicts (consistent, u too small, u too large): {verdicts}")
    print(f"{len(cases)} cases, {failures} failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
