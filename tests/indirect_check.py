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

Then angles on the zeros and poles of sin, cos and tan, k·90° for k from
−20 to 20, written in each way a student writes degrees (θ°, θ*pi/180,
θ/180*pi, 2*π*θ/360), times, over, plus a quantity, and their neighbours
1e-9° to 1e-3° off: where the model (sin and cos of a multiple of 90°
exact: 0 or ±1) has a pole of tan, or a division by a zero, the program
must say so, in those words; elsewhere agree with it as above (an exact
zero exactly).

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


def exact_sin(degrees):
    """sin of an angle in degrees: exact at the multiples of 90°."""
    if degrees == int(degrees) and int(degrees) % 90 == 0:
        return mpf([0, 1, 0, -1][int(degrees) // 90 % 4])
    return mp.sin(degrees * DEGREE)


def exact_cos(degrees):
    return exact_sin(degrees + 90)


class NoValue(Exception):
    """The model has no value: a pole of tan, or a division by zero."""


def pole_formulas(rng, count):
    """(text, model(env), means, what the program must say) on and beside the zeros and poles."""
    formulas = []
    for _ in range(count):
        name = rng.choice(["sin", "cos", "tan"])
        form = rng.choice(["θ°", "θ*pi/180", "θ/180*pi", "2*π*θ/360", "(θ°)"])
        theta = 90.0 * rng.randint(-20, 20)
        wobble = 0
        wraps = ["a*F", "a/F", "a + F", "b/(F + 1)", "F^2*a"]
        if rng.random() < 0.3:
            theta += rng.choice([-1, 1]) * 10 ** rng.uniform(-9, -3)
            wobble = WOBBLE
            # (Not F + 1 beside −1, where the sum cancels the doubles' own
            # rounding of F to a few digits.)
            wraps.remove("b/(F + 1)")
        wrap = rng.choice(wraps)
        text = wrap.replace("F", f"{name}({form})")

        def inner(env, name=name):
            theta = env["θ"]
            s, c = exact_sin(theta), exact_cos(theta)
            if name == "sin":
                return s
            if name == "cos":
                return c
            if c == 0:
                raise NoValue("pole")
            return s / c

        def model(env, wrap=wrap, inner=inner):
            f = inner(env)
            if wrap == "a*F":
                return env["a"] * f
            if wrap == "a/F":
                if f == 0:
                    raise NoValue("zero")
                return env["a"] / f
            if wrap == "a + F":
                return env["a"] + f
            if wrap == "b/(F + 1)":
                if f + 1 == 0:
                    raise NoValue("zero")
                return env["b"] / (f + 1)
            return f ** 2 * env["a"]

        means = {"a": rng.uniform(0.5, 20.0), "b": rng.uniform(0.5, 20.0), "c": 1.0, "θ": theta}
        env = {q: mpf(means[q]) for q in QUANTITIES}
        try:
            model(env)
            expect = None
        except NoValue as why:
            expect = str(why)
        formulas.append((text, model, means, expect, wobble))
    return formulas


# Beside a zero or a pole the value hangs on the angle's last bits: the
# program's angle in radians is θ's to two roundings (and π's), so its
# value is held to the model's at θ moved by 2^-51 of itself either way.
WOBBLE = mpf(2) ** -51


def moved(env, wobble):
    """env, and env with θ moved by wobble of itself either way."""
    return [env] + [{**env, "θ": env["θ"] * (1 + side * wobble)} for side in (-1, 1) if wobble]


SAID = {"pole": "的 tan 的自变量是 π/2（90°）的奇数倍：tan 在那里没有定义。", "zero": "的“/”除以零。"}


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
        formulas.append((text, model, means, None, 0))
    formulas += pole_formulas(rng, cases // 2)
    lines = []
    for text, _, means, _, _ in formulas:
        given = ";".join(f"{q} {float(means[q]).hex()} {float(0.01).hex()}" for q in QUANTITIES)
        lines.append(f"{text}\t{given}")
    answers = subprocess.run([cli], input="\n".join(lines) + "\n", capture_output=True, text=True,
                             check=True).stdout.splitlines()
    if len(answers) != len(formulas):
        sys.exit(f"FAIL: {len(answers)} answers to {len(formulas)} cases")
    problems = []
    faults = 0
    for (text, model, means, expect, wobble), answer in zip(formulas, answers):
        fields = answer.split("\t")
        text = f"{text} at θ = {means['θ']!r}" if "θ" in text else text
        if expect is not None:
            if fields[0] != "fault" or not fields[1].endswith(SAID[expect]):
                problems.append(f"{text}: {answer}, not “{SAID[expect]}”")
            continue
        if fields[0] == "fault":
            faults += 1
            problems.append(f"{text}: {fields[1]}")
            continue
        env = {q: mpf(means[q]) for q in QUANTITIES}
        exact = model(env)
        value = mpf(float.fromhex(fields[1]))
        spread = max(abs(model(e) - exact) for e in moved(env, wobble))
        if abs(value - exact) > mpf("1e-11") * abs(exact) + spread:
            problems.append(f"{text}: value {value}, not {exact}")
        for pair in fields[2:]:
            symbol, c = pair.split("=")
            got = mpf(float.fromhex(c))

            def along(x, env, symbol=symbol):
                return model({**env, symbol: x})

            derivative = mp.diff(lambda x: along(x, env), env[symbol])
            spread = max(abs(mp.diff(lambda x: along(x, e), e[symbol]) - derivative) for e in moved(env, wobble))
            scale = abs(derivative) + (abs(exact) / abs(env[symbol]) if env[symbol] else abs(exact))
            # (1e-40: mp.diff's own noise at 50 digits, where the derivative is zero.)
            if abs(got - derivative) > mpf("1e-9") * scale + spread + mpf("1e-40"):
                problems.append(f"{text}: ∂/∂{symbol} {got}, not {derivative}")
    if problems:
        print(f"FAIL: {len(problems)} of {len(formulas)} formulas")
        print("\n".join(problems[:20]))
        sys.exit(1)
    poles = sum(expect is not None for _, _, _, expect, _ in formulas)
    print(f"{len(formulas)} random formulas: the value and every derivative agree with mpmath at 50 digits, "
          f"{poles} on a pole or a division by zero said so")


if __name__ == "__main__":
    main()
