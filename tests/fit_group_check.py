#!/usr/bin/env python3
"""A fit's parameters kept as a group (their covariance matrix V with them)
through indirect measurement, held to mpmath: polynomials of degree 1 to 5,
unweighted and weighted by u(y), their x near 0, 5, 100 and 1000 and
spread over 10 to 200, fitted by the program (fit_group_cli), their
parameters b0 ... bN kept as the fit panel keeps them, and the prediction
y(x0) = b0 + b1*x0 + ... + bN*x0^N at x0 among the points, at their ends
and beyond them; among them the cubic for x near 1000 that is the point of
this check, where y(x0)'s terms c_i*c_j*V_ij are up to 10^16 times its
u_C^2 and of both signs.

- The model of the arithmetic: u_C^2 = c^T V c exactly (at 60 digits), from
  the exact doubles of V that the program keeps and of the c it computed
  (each c_i within 10^-15 of x0^i). Where V's doubles are positive definite
  (mpmath's Cholesky at 60 digits), u_C^2 within 10^-14 of itself and
  2^-100 of the terms' sum; where they are not (rounding, 10^-16 of the
  correlations, takes the least eigenvalue below zero), within what an ulp
  of V's entries can make of it, B = 2^-52 * sum |c_i*c_j*V_ij|. Each
  covariance row's term 2*c_i*c_j*V_ij within 10^-14 of itself.
- What the doubles can determine: where B is more than 10^-4 of u_C^2
  (within a factor 2 either way the case is passed over), the program must
  say that the terms cancel beyond it, and give nothing; elsewhere a result.
- Against the data themselves: u_C^2 within 2B + 10^-12 of the fit's own
  prediction variance, s^2 * x0^T (X^T X)^-1 x0 (weighted: absolute,
  x0^T (X^T W X)^-1 x0) from the points at 120 digits.

The largest errors are printed, and what a plain double sum of the terms
would have made of them (the arrangement this checks is there for it).

  fit_group_check.py FIT_GROUP_CLI [CASES [SEED]]   (200 cases from seed 57)
"""
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from linear_models_check import floats, weighted_model  # noqa: E402
from mpmath import mp, mpf, matrix, cholesky  # noqa: E402

mp.dps = 60
SAID = ("的协方差项在这个公式里几乎全部相互抵消：以双精度保存的协方差矩阵定不出 u_C 的四位有效数字。"
        "把 x 减去一个接近其平均值的数再拟合，可以避免这种抵消。")


def case(rng, degree=None, centre=None, spread=None):
    degree = degree or rng.randint(1, 5)
    centre = rng.choice([0.0, 5.0, 100.0, 1000.0]) if centre is None else centre
    spread = spread or rng.choice([10.0, 50.0, 200.0])
    weights = rng.choice(["none", "u_y"])
    n = rng.randint(degree + 3, 25)
    coefficients = [rng.uniform(-2, 2) * (2 / spread) ** k for k in range(degree + 1)]
    lines = []
    for _ in range(n):
        t = rng.uniform(-0.5, 0.5) * spread
        u = rng.uniform(0.01, 0.2)
        y = sum(c * t ** k for k, c in enumerate(coefficients)) + rng.gauss(0, u)
        lines.append(f"{centre + t:.6g} {y:.8g}" + (f" {u:.3g}" if weights == "u_y" else ""))
    places = [centre, centre + 0.5 * spread, centre - 0.5 * spread, centre + rng.uniform(-0.5, 0.5) * spread,
              centre + 2 * spread, centre - 5 * spread]
    return {"degree": degree, "weights": weights, "at": [f"{x:.6g}" for x in places], "text": "\n".join(lines) + "\n"}


def answers_of(line):
    """The fit's fields, then the list of each x0's fields."""
    parts = line.split("\t")
    head = dict(p.partition("=")[::2] for p in parts[:3])
    places = []
    for p in parts[3:]:
        place = {}
        for item in p.split(";"):
            name, _, value = item.partition("=")
            place[name] = value
        places.append(place)
    return head, places


def main():
    cli = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 57)
    cases = [case(rng) for _ in range(count)]
    # The cubic for x near 1000, over 10 (refused), 100 and 200.
    cases += [case(rng, 3, 1000.0, spread) for spread in (10.0, 100.0, 200.0) for _ in range(max(count // 10, 4))]
    text = "".join(f"case\t{c['degree']}\t{c['weights']}\t{';'.join(c['at'])}\n{c['text']}end\n" for c in cases)
    out = subprocess.run([cli], input=text, capture_output=True, text=True, check=True).stdout.splitlines()
    assert len(out) == len(cases), (len(out), len(cases))
    problems = []
    worst = {"arithmetic": mpf(0), "arithmetic, not definite": mpf(0), "data": mpf(0), "plain sum": mpf(0),
             "terms over u_C^2": mpf(0)}
    counted = {"results": 0, "refused": 0, "passed over": 0, "not definite": 0}
    for c, line in zip(cases, out):
        head, places = answers_of(line)
        if head["fault"]:
            problems.append(f"the fit: {head['fault']}")
            continue
        cov = [mpf(v) for v in floats(head["cov"])]
        p = c["degree"] + 1
        v = matrix(p, p)
        for i in range(p):
            for j in range(p):
                v[i, j] = cov[i * p + j]
        try:
            cholesky(v)
            definite = True
        except ValueError:
            definite = False
            counted["not definite"] += 1
        points = [[float.fromhex(t) for t in point.split(",")] for point in head["points"].split(";")]
        x, y, u = [r[0] for r in points], [r[1] for r in points], [r[2] for r in points]
        weighted = c["weights"] == "u_y"
        with mp.workdps(120):
            _, _, model_cov, chi2, _ = weighted_model(x, y, u if weighted else [1.0] * len(x), c["degree"], False)
            if not weighted:
                model_cov = model_cov * (chi2 / (len(x) - p))
        for x0_text, place in zip(c["at"], places):
            what = f"degree {c['degree']} {c['weights']}, x {x[0]:.6g}..., x0 {x0_text}"
            cs = [mpf(float.fromhex(t)) for t in place["c"].split(",")] if place.get("c") else []
            x0 = mpf(float(x0_text))
            if len(cs) != p or any(abs(cs[k] - x0 ** k) > mpf("1e-15") * abs(x0 ** k) for k in range(p)):
                if not place["fault"]:
                    problems.append(f"{what}: the coefficients {place.get('c')}")
                    continue
                cs = [x0 ** k for k in range(p)]
            exact = sum(cs[i] * cs[j] * v[i, j] for i in range(p) for j in range(p))
            terms = sum(abs(cs[i] * cs[j] * v[i, j]) for i in range(p) for j in range(p))
            bound = mpf(2) ** -52 * terms
            ratio = bound / (mpf("1e-4") * exact) if exact > 0 else mp.inf
            if mpf("0.5") <= ratio <= 2:
                counted["passed over"] += 1
                continue
            if ratio > 1:
                counted["refused"] += 1
                if not place["fault"].endswith(SAID):
                    problems.append(f"{what}: not refused ({place['fault']}), the bound {mp.nstr(ratio, 3)} "
                                    "times 10^-4 of u_C^2")
                continue
            counted["results"] += 1
            worst["terms over u_C^2"] = max(worst["terms over u_C^2"], terms / exact)
            if place["fault"]:
                problems.append(f"{what}: {place['fault']}")
                continue
            got = mpf(float.fromhex(place["u"])) ** 2
            error = abs(got - exact)
            if definite:
                worst["arithmetic"] = max(worst["arithmetic"], error / exact)
                if error > mpf("1e-14") * exact + mpf(2) ** -100 * terms:
                    problems.append(f"{what}: u_C^2 {got}, not {exact}")
            else:
                worst["arithmetic, not definite"] = max(worst["arithmetic, not definite"], error / bound)
                if error > mpf("1e-14") * exact + bound:
                    problems.append(f"{what}: u_C^2 {got}, not {exact} (V not definite)")
            truth = sum(x0 ** (i + j) * model_cov[i, j] for i in range(p) for j in range(p))
            worst["data"] = max(worst["data"], abs(got - truth) / truth)
            if abs(got - truth) > 2 * bound + mpf("1e-12") * truth:
                problems.append(f"{what}: u_C^2 {got}, the data's {truth}")
            plain = 0.0
            for i in range(p):
                for j in range(p):
                    plain += float(cs[i]) * float(cs[j]) * float(v[i, j])
            worst["plain sum"] = max(worst["plain sum"], abs(mpf(plain) - exact) / exact)
            row_terms = [mpf(float.fromhex(t)) for t in place["terms"].split(",")] if place["terms"] else []
            model_terms = [2 * cs[i] * cs[j] * v[i, j] for i in range(p) for j in range(i + 1, p)]
            if len(row_terms) != len(model_terms) or any(
                    abs(a - b) > mpf("1e-14") * abs(b) + mpf("1e-300") for a, b in zip(row_terms, model_terms)):
                problems.append(f"{what}: the covariance rows' terms {place['terms']}")
    print("worst: " + ", ".join(f"{k} {mp.nstr(e, 3)}" for k, e in worst.items()) +
          " (of u_C^2; not definite: of the bound B)")
    print(", ".join(f"{k} {n}" for k, n in counted.items()) + f" of {len(cases)} fits' predictions")
    if problems:
        print(f"FAIL: {len(problems)} problems")
        print("\n".join(problems[:20]))
        sys.exit(1)


if __name__ == "__main__":
    main()
