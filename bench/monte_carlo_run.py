"""The Monte Carlo method measured (bench/monte_carlo.mjs), into its section
of the report."""
import json
import os
import subprocess
import sys

from paths import ROOT
from report_sections import replace_section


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
