#!/usr/bin/env python3
"""Indirect measurement held to an independent model: random formulas of the
page's grammar (numbers, quantities, + × · * / ÷ ^ ² ³, pi π e, the
functions, angles in degrees), each evaluated by the program's C++ (through
indirect_cli) and by mpmath at 50 digits, its partial derivatives by
mpmath's numeric differentiation at that precision. The value must agree to
about 1e-11 of itself, each derivative to about 1e-9 of its own size or of
the value's over the quantity's (cancellation in the quotient rule is the
doubles' own). The formulas keep every term positive, so that the doubles
meet no catastrophic cancellation that a model of 50 digits would not.

  indirect_check.py INDIRECT_CLI [CASES [SEED]]   (1000 cases from seed 936)
"""
import random
import subprocess
import sys

from mpmath import mp, mpf

mp.dps = 50
DEGREE = mp.pi / 180

QUANTITIES = ["a", "b", "c", "θ"]


def number(rng):
    """A positive number as a student types it, and its value."""
    text = rng.choice(["2", "3", "0.5", "1.5", "4", "9.81", "2.5e-1", "1e2", "0.75", "12"])
    return text, mpf(text)


def angle_function(rng):
    """sin, cos or tan of θ in degrees (θ in 5..85: every value positive)."""
    name = rng.choice(["sin", "cos", "tan"])
    form = rng.choice(["θ°", "θ*pi/180", "(θ°)"])
    model = {"sin": mp.sin, "cos": mp.cos, "tan": mp.tan}[name]
    return f"{name}({form})", lambda env: model(env["θ"] * DEGREE)


def expression(rng, depth):
    """(text, model(env)) of a positive-valued expression."""
    if depth == 0 or rng.random() < 0.25:
        pick = rng.random()
        if pick < 0.55:
            q = rng.choice(QUANTITIES[:3])
            return q, lambda env: env[q]
        if pick < 0.8:
            text, value = number(rng)
            return text, lambda env: value
        if pick < 0.9:
            name = rng.choice(["pi", "π", "e"])
            value = mp.e if name == "e" else mp.pi
            return name, lambda env: value
        return angle_function(rng)
    kind = rng.random()
    a_text, a = expression(rng, depth - 1)
    if kind < 0.45:
        b_text, b = expression(rng, depth - 1)
        op = rng.choice(["+", "*", "×", "·", "/", "÷"])
        model = {"+": lambda x, y: x + y, "*": lambda x, y: x * y, "×": lambda x, y: x * y,
                 "·": lambda x, y: x * y, "/": lambda x, y: x / y, "÷": lambda x, y: x / y}[op]
        return f"({a_text} {op} {b_text})", lambda env: model(a(env), b(env))
    if kind < 0.65:
        power = rng.choice(["^2", "^3", "^0.5", "^1.5", "^-1", "^-2", "²", "³"])
        k = mpf({"²": "2", "³": "3"}.get(power, power[1:]))
        return f"({a_text}){power}", lambda env: a(env) ** k
    name = rng.choice(["sqrt", "exp", "ln", "lg", "atan", "abs", "asin"])
    if name == "exp":
        # (a/(1 + a) < 1: no overflow)
        return f"exp({a_text}/(1 + {a_text}))", lambda env: mp.exp(a(env) / (1 + a(env)))
    if name in ("ln", "lg"):
        model = mp.ln if name == "ln" else mp.log10
        return f"{name}(1 + {a_text})", lambda env: model(1 + a(env))
    if name == "asin":
        return f"asin({a_text}/(1 + {a_text}))", lambda env: mp.asin(a(env) / (1 + a(env)))
    model = {"sqrt": mp.sqrt, "atan": mp.atan, "abs": abs}[name]
    return f"{name}({a_text})", lambda env: model(a(env))


def main():
    cli = sys.argv[1]
    cases = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 936)
    formulas = []
    for _ in range(cases):
        text, model = expression(rng, rng.randint(1, 4))
        if rng.random() < 0.2:
            text, inner = f"-{text}", model
            model = (lambda inner: lambda env: -inner(env))(inner)
        if rng.random() < 0.3:
            text = f"{rng.choice(['y', 'ρ', 'g_1'])} = {text}"
        means = {q: rng.uniform(0.5, 20.0) for q in QUANTITIES[:3]}
        means["θ"] = rng.uniform(5.0, 85.0)
        formulas.append((text, model, means))
    lines = []
    for text, _, means in formulas:
        given = ";".join(f"{q} {float(means[q]).hex()} {float(0.01).hex()}" for q in QUANTITIES)
        lines.append(f"{text}\t{given}")
    answers = subprocess.run([cli], input="\n".join(lines) + "\n", capture_output=True, text=True,
                             check=True).stdout.splitlines()
    if len(answers) != len(formulas):
        sys.exit(f"FAIL: {len(answers)} answers to {len(formulas)} cases")
    problems = []
    faults = 0
    for (text, model, means), answer in zip(formulas, answers):
        fields = answer.split("\t")
        if fields[0] == "fault":
            faults += 1
            problems.append(f"{text}: {fields[1]}")
            continue
        env = {q: mpf(means[q]) for q in QUANTITIES}
        exact = model(env)
        value = mpf(float.fromhex(fields[1]))
        if abs(value - exact) > mpf("1e-11") * abs(exact):
            problems.append(f"{text}: value {value}, not {exact}")
        for pair in fields[2:]:
            symbol, c = pair.split("=")
            got = mpf(float.fromhex(c))

            def along(x, symbol=symbol):
                return model({**env, symbol: x})

            derivative = mp.diff(along, env[symbol])
            scale = abs(derivative) + abs(exact) / abs(env[symbol])
            if abs(got - derivative) > mpf("1e-9") * scale:
                problems.append(f"{text}: ∂/∂{symbol} {got}, not {derivative}")
    if problems:
        print(f"FAIL: {len(problems)} of {len(formulas)} formulas")
        print("\n".join(problems[:20]))
        sys.exit(1)
    print(f"{len(formulas)} random formulas: the value and every derivative agree with mpmath at 50 digits")


if __name__ == "__main__":
    main()
