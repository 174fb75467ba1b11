#!/usr/bin/env python3
"""Times typea on piped measurements against the tools people use for the same
job: GNU datamash, a gawk two-pass script and Python's statistics module, and
against the floor (bench/floor.cpp): the least work any program must do for
typea's job, with each number parsed by fast_float.

Generates data sets of 10^5, 10^6 and 10^7 values, runs every tool on each in
turn (alternating, so that drift of the machine touches all alike), and writes
the medians, the ratios to typea and the peak memory to docs/benchmarks.md,
with a plot of time per value against n beside it (docs/benchmarks.png).
One number of 25 to 150 million digits, from a file and through a pipe, shows
that a number of any length is read in bounded memory and linear time.
A perf and a callgrind profile of typea show where its time goes.

This file runs the benchmark; the rest is in its neighbours, one concern
each: paths.py (the programs, the sizes), workloads.py (the data),
runs.py (the tools compared and one timed run of a program), profiles.py
(where typea's time goes), report.py (the page, one function per table).

Usage: bench/run.py [--quick] [--against REV[=LABEL] ...] [--page [--page-against REV]] [--monte-carlo]
  --quick    fewer runs, for a first look
  --page     only the page (its size and bench/web_bench.mjs in chromium):
             its section of docs/benchmarks.md made anew, the rest kept
  --page-against
             with --page, also the page's start against the page as it was
             at the git revision REV (built in a temporary work tree):
             bench/page_start.mjs, a phone slowed 6x, alternating pairs
  --monte-carlo
             only the Monte Carlo method: 10^6 draws of a three-quantity
             formula in the lab's module (Node) and natively
             (bench/monte_carlo.mjs), its section of docs/benchmarks.md
             made anew, the rest kept
  --against  also build typea as it was at the git revision REV (in a
             temporary work tree) and time it alternating with this tree's,
             through a pipe, with output at a pseudo-terminal and on one long
             number; LABEL says in the report what that revision was
"""
import argparse
import gzip
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

from paths import FLOOR, ROOT, SIZES, TYPEA, WEB_PAGE
from profiles import profile, time_profile
from report import REPORT, page_table, write_report
from runs import build_revision, pinned, run_at_terminal, run_long, run_once, tools
from workloads import full_precision, generate, long_number


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--against", action="append", default=[], metavar="REV[=LABEL]")
    parser.add_argument("--page", action="store_true")
    parser.add_argument("--page-against", metavar="REV")
    parser.add_argument("--monte-carlo", action="store_true")
    args = parser.parse_args()
    quick = args.quick
    if args.monte_carlo:
        monte_carlo(quick)
        return
    if args.page:
        page = page_sizes()
        if page:
            start = page_start(args.page_against, quick) if args.page_against else None
            replace_page_section(page_table(page, page_speed(quick), start, args.page_against))
        return
    subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release", "--target", "typea"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    if subprocess.run(["cmake", "--build", "--preset", "release", "--target", "floor"], cwd=ROOT,
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
        sys.exit("the floor needs fast_float (libfast-float-dev): scripts/install-deps bench")
    for tool in ("datamash", "gawk", "gnuplot", "/usr/bin/time"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing: scripts/install-deps bench")

    results, builds, terminal, long_rows, screen = {}, [], {}, [], {}
    with tempfile.TemporaryDirectory() as directory:
        try:
            for against in args.against:
                rev, _, label = against.partition("=")
                path, short = build_revision(rev, directory)
                builds.append((f"typea at {short}" + (f" ({label})" if label else ""), [path], "typea"))
            run_sizes(directory, tools(), quick, results)
            floor_pairs(directory, quick, results)
            screen = screen_runs(directory, quick)
            long_rows = long_number_runs(directory, [("typea", [TYPEA], "typea")] + builds, quick)
            if builds:
                compare_builds(directory, [("typea", [TYPEA], "typea")] + builds, quick, results)
                terminal = terminal_runs(directory, [("typea", [TYPEA], "typea")] + builds, quick)
        finally:
            for rev_tree in os.listdir(directory):
                if rev_tree.startswith("tree-"):
                    subprocess.run(["git", "worktree", "remove", "--force", os.path.join(directory, rev_tree)],
                                   cwd=ROOT, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        prof = profile(generate(directory, 10**6)["typea"])
        timing = time_profile(generate(directory, 10**7)["typea"])

    page = page_sizes()
    speed = page_speed(quick) if page else None
    write_report(results, [name for name, _, _ in builds], terminal, screen, long_rows, prof, timing, page, speed)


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


def page_sizes():
    """The browser page's files (preset wasm, built here), each as it is and
    gzipped (-9), as a static host serves them; None where the page cannot
    be built."""
    if subprocess.run(["cmake", "--workflow", "--preset", "wasm"], cwd=ROOT, stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL).returncode != 0:
        print("the page cannot be built here (scripts/install-deps): no page sizes", flush=True)
        return None
    sizes = {}
    for name in sorted(os.listdir(WEB_PAGE)):
        with open(os.path.join(WEB_PAGE, name), "rb") as file:
            data = file.read()
        sizes[name] = (len(data), len(gzip.compress(data, 9)))
    print(f"the page: {sum(g for _, g in sizes.values())} bytes gzipped", flush=True)
    return sizes


def page_speed(quick):
    """The page on a pasted column of 10^5 values in chromium, against its
    floor and the module alone (bench/web_bench.mjs); None where it cannot
    run."""
    run = subprocess.run(["node", os.path.join(ROOT, "bench", "web_bench.mjs"), "--json", "--runs",
                          "3" if quick else "7"], cwd=ROOT, capture_output=True, text=True)
    if run.returncode != 0:
        print(f"the page's speed cannot be measured here: {run.stderr.strip()[-300:]}", flush=True)
        return None
    speed = json.loads(run.stdout)
    print(f"the page: 10^5 pasted values in {speed['page']:.3f} s, its floor {speed['floor']:.3f} s", flush=True)
    return speed


def page_start(rev, quick):
    """The page's first prompt as a phone slowed 6x against the page as it
    was at git revision rev (bench/page_start.mjs); None where it cannot be
    built or run."""
    folder = tempfile.mkdtemp(prefix="typea-page-")
    try:
        subprocess.run(["git", "worktree", "add", "--detach", folder, rev], cwd=ROOT, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.symlink(os.path.join(ROOT, "web", "node_modules"), os.path.join(folder, "web", "node_modules"))
        if subprocess.run(["cmake", "--workflow", "--preset", "wasm"], cwd=folder, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode != 0:
            print(f"the page at {rev} cannot be built here", flush=True)
            return None
        run = subprocess.run(["node", os.path.join(ROOT, "bench", "page_start.mjs"), WEB_PAGE,
                              os.path.join(folder, "build", "wasm", "web"), "--json", "--pairs",
                              "6" if quick else "16"], cwd=ROOT, capture_output=True, text=True)
        if run.returncode != 0:
            print(f"the page's start cannot be measured here: {run.stderr.strip()[-300:]}", flush=True)
            return None
        start = json.loads(run.stdout)
        print(f"the page's first prompt: {start['first_prompt']:.3f} s, at {rev} {start['other_first_prompt']:.3f} s",
              flush=True)
        return start
    finally:
        subprocess.run(["git", "worktree", "remove", "--force", folder], cwd=ROOT, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        shutil.rmtree(folder, ignore_errors=True)


def monte_carlo(quick):
    """10^6 draws of the Monte Carlo method in the lab's module and natively
    (bench/monte_carlo.mjs), into their section of the report."""
    subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release", "--target", "monte_carlo_cli"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    run = subprocess.run(["node", os.path.join(ROOT, "bench", "monte_carlo.mjs"),
                          os.path.join(ROOT, "build", "wasm", "typea-async.wasm"),
                          os.path.join(ROOT, "build", "release", "tests", "monte_carlo_cli"), "--json", "--runs",
                          "3" if quick else "9"], cwd=ROOT, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"the Monte Carlo method cannot be measured here: {run.stderr.strip()[-300:]}")
    mc = json.loads(run.stdout)
    print(f"the Monte Carlo method: {mc['trials']} draws in {mc['module']:.3f} s (module), "
          f"{mc['native']:.3f} s (native)", flush=True)
    replace_section("The Monte Carlo method", [
        "## The Monte Carlo method",
        "",
        f"{mc['trials']} draws of a three-quantity formula (a cylinder's density, ρ = 4m/(πd²h): d and h of five",
        "readings each with their limits' rectangulars, m measured once), the adaptive procedure bypassed",
        f"(bench/monte_carlo.mjs, medians of {mc['runs']} runs alternating; target: at most 1 s in the page's module).",
        "",
        "| | seconds |",
        "|---|---|",
        f"| the lab's module under Node (V8, as in the page's worker) | {mc['module']:.3f} |",
        f"| the same program natively (monte_carlo_cli, its start included) | {mc['native']:.3f} |",
        ""])


def replace_section(title, lines):
    """The report's section `title` made anew (added at the end when it has
    none), the rest of it kept."""
    with open(REPORT) as file:
        text = file.read()
    start = text.find(f"\n## {title}\n")
    if start == -1:
        text = text.rstrip("\n") + "\n\n"
        start = len(text) - 1
        end = -1
    else:
        end = text.find("\n## ", start + 1)
    new = "\n".join(lines) + "\n"
    with open(REPORT, "w") as file:
        file.write(text[:start + 1] + new + (text[end:] if end != -1 else ""))


def replace_page_section(lines):
    """The page's section of the report made anew, the rest of it kept."""
    with open(REPORT) as file:
        text = file.read()
    start = text.index("\n## The page\n")
    end = text.find("\n## ", start + 1)
    new = "\n".join(lines[1:]) + "\n"
    with open(REPORT, "w") as file:
        file.write(text[:start + 1] + new + (text[end:] if end != -1 else ""))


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


if __name__ == "__main__":
    main()
