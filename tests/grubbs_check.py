#!/usr/bin/env python3
"""Grubbs' test held to an independent model: Student's t in mpmath at 40
digits (its upper tail by the regularized incomplete beta function, inverted
by bisection), G_crit = (n−1)/√n · √(t²/(n−2+t²)) with t = t_{1−0.05/n}(n−2)
for n from 3 to 2^31 − 1, and G = max|x_i − x̄|/s on random series (normal
readings, some with a reading set far off), each computed by the program's
C++ (grubbs_cli): G_crit to 1e-12 of itself, G to 1e-12, and the same
decision wherever G and G_crit are not within 1e-9 of each other.

  grubbs_check.py GRUBBS_CLI [CASES [SEED]]   (200 series and 200 n from seed 4883)
"""
import random
import subprocess
import sys

from mpmath import betainc, findroot, mp, mpf, sqrt

mp.dps = 40


def t_upper(tail, nu):
    """t with P(T > t) = tail, Student's t with nu degrees of freedom."""
    def excess(t):
        return betainc(mpf(nu) / 2, mpf(1) / 2, 0, nu / (nu + t * t), regularized=True) / 2 - tail
    high = mpf(2)
    while excess(high) > 0:
        high *= 2
    return findroot(excess, (mpf(0), high), solver="bisect", tol=mpf(10) ** -35)


def critical(n):
    t = t_upper(mpf("0.05") / n, n - 2)
    return (n - 1) / sqrt(n) * sqrt(t * t / (n - 2 + t * t))


def main():
    cli = sys.argv[1]
    cases = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 4883)
    counts = sorted({3, 4, 5, 10, 100, 2**31 - 1} | {int(10 ** rng.uniform(0.5, 9.33)) for _ in range(cases)})
    counts = [n for n in counts if 3 <= n <= 2**31 - 1]
    series = []
    for _ in range(cases):
        n = rng.randint(3, 60)
        values = [rng.gauss(9.8, 0.05) for _ in range(n)]
        if rng.random() < 0.5:
            values[rng.randrange(n)] += rng.choice([-1, 1]) * rng.uniform(0.05, 0.4)
        series.append(values)
    lines = [f"critical {n}" for n in counts] + [" ".join(float(v).hex() for v in values) for values in series]
    answers = subprocess.run([cli], input="\n".join(lines) + "\n", capture_output=True, text=True,
                             check=True).stdout.splitlines()
    problems = []
    for n, answer in zip(counts, answers):
        got, want = mpf(float.fromhex(answer)), critical(n)
        if abs(got - want) > mpf("1e-12") * want:
            problems.append(f"G_crit({n}) = {got}, not {want}")
    for values, answer in zip(series, answers[len(counts):]):
        g_text, crit_text, outlier, index = answer.split()
        exact = [mpf(v) for v in values]
        n = len(exact)
        mean = sum(exact) / n
        s = sqrt(sum((v - mean) ** 2 for v in exact) / (n - 1))
        deviations = [abs(v - mean) / s for v in exact]
        g = max(deviations)
        got = mpf(float.fromhex(g_text))
        crit = critical(n)
        if abs(got - g) > mpf("1e-12") * g:
            problems.append(f"{n} values: G = {got}, not {g}")
        if abs(g - crit) > mpf("1e-9") and (outlier == "1") != (g > crit):
            problems.append(f"{n} values: G = {g}, G_crit = {crit}, said {'an' if outlier == '1' else 'no'} outlier")
        if abs(deviations[int(index) - 1] - g) > mpf("1e-12") * g:
            problems.append(f"{n} values: value {index} is not the farthest from the mean")
    if problems:
        print(f"FAIL: {len(problems)} of {len(counts) + len(series)} cases")
        print("\n".join(problems[:20]))
        sys.exit(1)
    print(f"Grubbs' test: G_crit for {len(counts)} counts from 3 to 2^31 − 1 and G on {len(series)} random series "
          "agree with mpmath at 40 digits")


if __name__ == "__main__":
    main()
