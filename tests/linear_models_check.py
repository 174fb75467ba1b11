#!/usr/bin/env python3
"""The weighted polynomial fit, its chi-square test and York's line held to
an independent model in mpmath at 50 digits, from the exact doubles sent
(as hexadecimal floats).

- Weighted fits: degree 1 to 4, 3 to 30 points, x from 0 to 10, 5 to 15
  or 1000 to 1010 (the program fits in x centred and scaled: in x itself
  the last has a design matrix of condition 10^20 at degree 4), and
  through the origin for x from 0 to 10 (a model without a constant
  cannot be centred: x near 1000 leaves it that ill-conditioned); u(y) from 0.01 to 1 each, y from a
  random polynomial with noise of 0.3 to 3 times u(y) (so that every
  verdict comes up). The model solves the weighted normal equations at 50
  digits: b, cov = (A^T W A)^-1 (absolute weights, not scaled), chi2 and
  Q(nu/2, chi2/2) by mpmath's regularized incomplete gamma. Each b within
  10^-9 of its u (its digits that matter; measured: 2·10^-11), each
  covariance within 10^-9 of u_i*u_j, chi2 to 10^-11 of itself, Q to
  10^-12 absolute, and the verdict from the model's Q (but where Q lies
  within 10^-9 of 0.025 or 0.975).
- York's line: Pearson's data with York's weights, and random lines (5 to
  20 points, u(x) and u(y) from 0.01 to 1). The model finds the slope as
  the root of dS/db, S(b) = sum W_i(b) (Y_i - a(b) - b X_i)^2 with
  W_i = 1/(u(y_i)^2 + b^2 u(x_i)^2) and a(b) from the W-weighted means (the
  minimum York's equations are the condition of), by mpmath's findroot,
  not by York's iteration; then York's u(a), u(b), cov(a, b) at that
  slope. a and b within 10^-10 of their u, the u and cov to 10^-9, S to
  10^-10 of itself.

  linear_models_check.py LINEAR_MODELS_CLI [CASES [SEED]]   (300 of each from seed 2004)
"""
import random
import subprocess
import sys

from mpmath import mp, mpf, matrix, lu_solve, inverse, gammainc, findroot, diff, sqrt

mp.dps = 50


def hexes(values):
    return " ".join(float(v).hex() for v in values)


def fields(line):
    out = {}
    for part in line.split("\t"):
        name, _, value = part.partition("=")
        out[name] = value
    return out


def floats(text):
    return [float.fromhex(v) for v in text.split(";")] if text else []


def weighted_model(x, y, u, degree, origin):
    lowest = 1 if origin else 0
    powers = list(range(lowest, degree + 1))
    p = len(powers)
    a = matrix(len(x), p)
    for i in range(len(x)):
        for j, k in enumerate(powers):
            a[i, j] = mpf(x[i]) ** k / mpf(u[i])
    rhs = matrix([mpf(y[i]) / mpf(u[i]) for i in range(len(x))])
    normal = a.T * a
    b = lu_solve(normal, a.T * rhs)
    cov = inverse(normal)
    chi2 = sum((rhs[i] - sum(a[i, j] * b[j] for j in range(p))) ** 2 for i in range(len(x)))
    nu = len(x) - p
    q = gammainc(mpf(nu) / 2, chi2 / 2, mp.inf, regularized=True)
    return powers, b, cov, chi2, q


def york_model(x, y, ux, uy, start):
    x = [mpf(v) for v in x]
    y = [mpf(v) for v in y]
    ux = [mpf(v) for v in ux]
    uy = [mpf(v) for v in uy]

    def parts(b):
        w = [1 / (uy[i] ** 2 + b * b * ux[i] ** 2) for i in range(len(x))]
        sw = sum(w)
        xb = sum(w[i] * x[i] for i in range(len(x))) / sw
        yb = sum(w[i] * y[i] for i in range(len(x))) / sw
        return w, sw, xb, yb

    def s_of(b):
        w, sw, xb, yb = parts(b)
        a = yb - b * xb
        return sum(w[i] * (y[i] - a - b * x[i]) ** 2 for i in range(len(x)))

    b = findroot(lambda t: diff(s_of, t), mpf(start))
    w, sw, xb, yb = parts(b)
    a = yb - b * xb
    beta = [w[i] * ((x[i] - xb) * uy[i] ** 2 + b * (y[i] - yb) * ux[i] ** 2) for i in range(len(x))]
    beta_bar = sum(w[i] * beta[i] for i in range(len(x))) / sw
    x_bar = xb + beta_bar
    u_b = 1 / sqrt(sum(w[i] * (beta[i] - beta_bar) ** 2 for i in range(len(x))))
    u_a = sqrt(1 / sw + x_bar ** 2 * u_b ** 2)
    s = s_of(b)
    q = gammainc(mpf(len(x) - 2) / 2, s / 2, mp.inf, regularized=True)
    return a, b, u_a, u_b, -x_bar * u_b ** 2, s, q


def verdict_of(q):
    return 1 if q < mpf("0.025") else 2 if q > mpf("0.975") else 0


def near_edge(q):
    return abs(q - mpf("0.025")) < mpf("1e-9") or abs(q - mpf("0.975")) < mpf("1e-9")


def main():
    cli = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 2004)
    cases = []
    text = []
    for _ in range(count):
        degree = rng.randint(1, 4)
        n = rng.randint(degree + 2, 30)
        centre = rng.choice([0.0, 5.0, 1000.0])
        origin = centre == 0.0 and rng.random() < 0.5
        x = [centre + rng.uniform(0, 10) for _ in range(n)]
        coefficients = [rng.uniform(-3, 3) for _ in range(degree + 1)]
        scatter = rng.choice([0.3, 1.0, 3.0])
        u = [rng.uniform(0.01, 1) for _ in range(n)]
        y = [sum(c * ((v - centre) ** k) for k, c in enumerate(coefficients)) + rng.gauss(0, scatter * u[i])
             for i, v in enumerate(x)]
        cases.append(("weighted", x, y, u, degree, origin))
        text.append(f"weighted\t{degree}\t{1 if origin else 0}\n" +
                    "".join(f"{hexes([x[i], y[i], u[i]])}\n" for i in range(n)) + "end\n")
    pearson = ([0.0, 0.9, 1.8, 2.6, 3.3, 4.4, 5.2, 6.1, 6.5, 7.4], [5.9, 5.4, 4.4, 4.6, 3.5, 3.7, 2.8, 2.8, 2.4, 1.5],
               [1 / w ** 0.5 for w in [1000, 1000, 500, 800, 200, 80, 60, 20, 1.8, 1]],
               [1 / w ** 0.5 for w in [1, 1.8, 4, 8, 20, 20, 70, 70, 100, 500]])
    lines = [pearson]
    for _ in range(count):
        n = rng.randint(5, 20)
        a, b = rng.uniform(-5, 5), rng.uniform(-3, 3)
        ux = [rng.uniform(0.01, 1) for _ in range(n)]
        uy = [rng.uniform(0.01, 1) for _ in range(n)]
        xs = [rng.uniform(0, 10) for _ in range(n)]
        x = [xs[i] + rng.gauss(0, ux[i]) for i in range(n)]
        y = [a + b * xs[i] + rng.gauss(0, uy[i]) for i in range(n)]
        lines.append((x, y, ux, uy))
    for x, y, ux, uy in lines:
        cases.append(("york", x, y, ux, uy))
        text.append("york\n" + "".join(f"{hexes([x[i], y[i], ux[i], uy[i]])}\n" for i in range(len(x))) + "end\n")
    out = subprocess.run([cli], input="".join(text), capture_output=True, text=True, check=True).stdout.splitlines()
    assert len(out) == len(cases), (len(out), len(cases))
    failures = 0
    worst = {"b": mpf(0), "cov": mpf(0), "chi2": mpf(0), "q": mpf(0), "york": mpf(0), "york_u": mpf(0)}
    verdicts = [0, 0, 0]
    for case, line in zip(cases, out):
        got = fields(line)
        if got["fault"]:
            print("fault:", got["fault"], case[0])
            failures += 1
            continue
        if case[0] == "weighted":
            _, x, y, u, degree, origin = case
            powers, b, cov, chi2, q = weighted_model(x, y, u, degree, origin)
            gb = floats(got["b"])
            gc = floats(got["cov"])
            width = degree + 1
            bad = []
            for j, k in enumerate(powers):
                uk = sqrt(cov[j, j])
                e = abs(mpf(gb[k]) - b[j]) / uk
                worst["b"] = max(worst["b"], e)
                bad += [f"b{k}"] if e > mpf("1e-9") else []
                for jj, kk in enumerate(powers):
                    e = abs(mpf(gc[k * width + kk]) - cov[j, jj]) / (uk * sqrt(cov[jj, jj]))
                    worst["cov"] = max(worst["cov"], e)
                    bad += [f"cov{k}{kk}"] if e > mpf("1e-9") else []
            e = abs(mpf(float.fromhex(got["chi2"])) - chi2) / chi2
            worst["chi2"] = max(worst["chi2"], e)
            bad += ["chi2"] if e > mpf("1e-11") else []
            e = abs(mpf(float.fromhex(got["p"])) - q)
            worst["q"] = max(worst["q"], e)
            bad += ["p"] if e > mpf("1e-12") else []
            verdicts[verdict_of(q)] += 1
            if not near_edge(q) and int(got["verdict"]) != verdict_of(q):
                bad.append("verdict")
        else:
            _, x, y, ux, uy = case
            a, b, u_a, u_b, cov, s, q = york_model(x, y, ux, uy, float.fromhex(got["b"]))
            bad = []
            for name, model, scale, tolerance in (("a", a, u_a, "1e-10"), ("b", b, u_b, "1e-10")):
                e = abs(mpf(float.fromhex(got[name])) - model) / scale
                worst["york"] = max(worst["york"], e)
                bad += [name] if e > mpf(tolerance) else []
            for name, model in (("u_a", u_a), ("u_b", u_b), ("cov", cov), ("chi2", s)):
                e = abs(mpf(float.fromhex(got[name])) - model) / abs(model)
                worst["york_u"] = max(worst["york_u"], e)
                bad += [name] if e > mpf("1e-9") else []
            if abs(mpf(float.fromhex(got["p"])) - q) > mpf("1e-12"):
                bad.append("p")
        if bad:
            failures += 1
            if failures <= 10:
                print("mismatch", case[0], bad, line[:200])
    print("worst: " + ", ".join(f"{k} {mp.nstr(v, 3)}" for k, v in worst.items()))
    print(f"verdicts (consistent, u too small, u too large): {verdicts}")
    if min(verdicts) == 0:
        print("a verdict never came up")
        failures += 1
    print(f"{len(cases)} cases, {failures} failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
