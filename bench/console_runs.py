"""typea and the tools it is compared with, timed: every tool on every data
set, typea against the floor in pairs, the builds of typea against each
other, one long number, and the output at a pseudo-terminal. Each function
prints its figures as it goes and gives them back for the report."""
import os
import statistics

from paths import FLOOR, SIZES, TYPEA
from runs import pinned, run_at_terminal, run_long, run_once
from workloads import full_precision, generate, long_number


def run_sizes(directory, compared, quick, results):
    """Every tool on every data set, in turn; medians into results."""
    for n in SIZES:
        inputs = generate(directory, n)
        # Short runs are repeated more: their medians carry the start of a process.
        runs = (3 if n < 10**7 else 2) if quick else {10**5: 21, 10**6: 11}.get(n, 5)
        times = {name: [] for name, _, _ in compared}
        times["(process start)"] = []
        memory = {name: 0.0 for name, _, _ in compared}
        for _ in range(runs):
            for name, command, which in compared:
                wall, peak = run_once(command, inputs[which])
                times[name].append(wall)
                memory[name] = max(memory[name], peak)
            times["(process start)"].append(run_once(["true"], inputs["typea"])[0])
        for name in times:
            results[(name, n)] = (statistics.median(times[name]), memory.get(name, 0.0), runs)
        print(f"n = {n}: " + ", ".join(f"{name} {results[(name, n)][0]:.3f} s" for name in times), flush=True)


def floor_pairs(directory, quick, results):
    """typea and the floor in pairs, each run pinned to one processor, on
    10^7 six-decimal values and on 2x10^6 full-precision ones: the median of
    the pairs' ratios into results."""
    for key, path in (("floor pairs", generate(directory, 10**7)["typea"]),
                      ("floor pairs, full precision", full_precision(directory, 2 * 10**6))):
        ratios = []
        for _ in range(5 if quick else 31):
            ratios.append(run_once([TYPEA], path, pinned)[0] / run_once([FLOOR], path, pinned)[0])
        results[(key, 10**7)] = (statistics.median(ratios), len(ratios))
        print(f"typea against the floor in pairs ({key}): {statistics.median(ratios):.2f}", flush=True)


def compare_builds(directory, builds, quick, results):
    """The builds of typea on every data set, in turn, each run pinned to one
    processor; medians into results under ("build", name, n)."""
    for n in SIZES:
        path = generate(directory, n)["typea"]
        times = {name: [] for name, _, _ in builds}
        for _ in range(3 if quick else 21):
            for name, command, _ in builds:
                times[name].append(run_once(command, path, pinned)[0])
        for name, t in times.items():
            results[("build", name, n)] = statistics.median(t)
        print(f"builds, n = {n}: " + ", ".join(f"{name} {statistics.median(t):.3f} s" for name, t in times.items()),
              flush=True)


def long_number_runs(directory, builds, quick):
    """One value of 25, 100 and 150 million digits, from a file and through a
    pipe: medians of this tree's program; earlier builds at 25 million only."""
    rows = []
    for millions in (25, 100, 150):
        path = long_number(directory, millions)
        for name, command, _ in builds:
            if millions > 25 and name != "typea":
                continue
            for how, piped in (("from a file", False), ("through a pipe", True)):
                runs = [run_long(command, path, piped) for _ in range(1 if quick else 3)]
                t = statistics.median(wall for wall, _ in runs)
                peak = max(peak for _, peak in runs)
                rows.append((millions, name, how, t, peak))
                print(f"{millions} million digits, {name}, {how}: {t:.2f} s, {peak:.1f} MiB", flush=True)
    return rows


def screen_runs(directory, quick):
    """typea on 10^6 values with its output at a UTF-8 pseudo-terminal (the
    texts in UTF-8) and to /dev/null, and cat writing the same bytes at the
    terminal, in turn: medians."""
    path = generate(directory, 10**6)["typea"]
    utf8 = dict(os.environ, LC_ALL="C.UTF-8")
    shown = []
    run_at_terminal([TYPEA], path, utf8, shown)
    same_bytes = os.path.join(directory, "shown.txt")
    with open(same_bytes, "wb") as out:
        out.write(b"".join(shown).replace(b"\r\n", b"\n"))
    times = {"at a UTF-8 terminal": [], "to /dev/null": [], "cat of the same bytes at the terminal": []}
    for _ in range(3 if quick else 11):
        times["at a UTF-8 terminal"].append(run_at_terminal([TYPEA], path, utf8))
        times["to /dev/null"].append(run_once([TYPEA], path)[0])
        times["cat of the same bytes at the terminal"].append(run_at_terminal(["cat", same_bytes], os.devnull))
    medians = {name: statistics.median(t) for name, t in times.items()}
    medians["bytes"] = os.path.getsize(same_bytes)
    print("10^6 values: " + ", ".join(f"{k} {v:.3f} s" for k, v in medians.items() if k != "bytes"), flush=True)
    return medians


def terminal_runs(directory, builds, quick):
    """Each build of typea on 10^6 values with output at a pseudo-terminal,
    in turn: medians."""
    n = 10**6
    path = generate(directory, n)["typea"]
    times = {name: [] for name, _, _ in builds}
    for _ in range(3 if quick else 7):
        for name, command, _ in builds:
            times[name].append(run_at_terminal(command, path))
    medians = {name: statistics.median(t) for name, t in times.items()}
    print("output at a terminal, n = 10^6: " + ", ".join(f"{k} {v:.3f} s" for k, v in medians.items()), flush=True)
    return medians
