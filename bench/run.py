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
runs.py (the tools compared and one timed run of a program),
console_runs.py (the console program's measures), page_runs.py (the
browser page's), monte_carlo_run.py (the Monte Carlo method's), profiles.py
(where typea's time goes), report.py (the report, one function per table)
and report_sections.py (one section of it made anew).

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
import os
import shutil
import subprocess
import sys
import tempfile

from console_runs import compare_builds, floor_pairs, long_number_runs, run_sizes, screen_runs, terminal_runs
from monte_carlo_run import monte_carlo
from page_runs import page_sizes, page_speed, page_start
from paths import ROOT, TYPEA
from profiles import profile, time_profile
from report import page_table, write_report
from report_sections import replace_page_section
from runs import build_revision, tools
from workloads import generate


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


if __name__ == "__main__":
    main()
