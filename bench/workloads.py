"""The data the benchmark runs on: values like a lab's, and one long number."""
import functools
import os
import random
import shutil


def write_values(out, n, form, rng):
    """n values of 9.8 plus a small spread, each in form, written 10^5 at a
    time."""
    chunk = []
    for _ in range(n):
        chunk.append(form % (9.8 + 0.05 * rng.random()))
        if len(chunk) == 100000:
            out.write("".join(chunk))
            chunk = []
    out.write("".join(chunk))


@functools.lru_cache(maxsize=None)
def generate(directory, n):
    """n values like a lab's: 9.8 plus a small spread, six decimals; typea's
    input is the same with the count in front."""
    values = os.path.join(directory, f"values-{n}.txt")
    with open(values, "w") as out:
        write_values(out, n, "%.6f\n", random.Random(n))
    typea = os.path.join(directory, f"typea-{n}.txt")
    with open(typea, "w") as out, open(values) as source:
        out.write(f"{n}\n")
        shutil.copyfileobj(source, out)
    return {"values": values, "typea": typea}


@functools.lru_cache(maxsize=None)
def full_precision(directory, n):
    """typea's input of n values with 17 significant digits, as a data logger
    or a spreadsheet writes full doubles: 9.8 plus a small spread."""
    path = os.path.join(directory, f"full-{n}.txt")
    with open(path, "w") as out:
        out.write(f"{n}\n")
        write_values(out, n, "%.17g\n", random.Random(n + 17))
    return path


def long_number(directory, millions):
    """typea's input with one value of that many million digits after a first
    value of 5: 0.000…0001e(N+1), which is 1, so that the mean is 3 and the
    uncertainty 2."""
    path = os.path.join(directory, f"long-{millions}.txt")
    if not os.path.exists(path):
        zeros = millions * 10**6
        with open(path, "w") as out:
            out.write("2\n5\n0.")
            for _ in range(millions):
                out.write("0" * 10**6)
            out.write(f"1e{zeros + 1}\n")
    return path
