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

Usage: bench/run.py [--quick] [--against REV[=LABEL] ...]
  --quick    fewer runs, for a first look
  --against  also build typea as it was at the git revision REV (in a
             temporary work tree) and time it alternating with this tree's,
             through a pipe, with output at a pseudo-terminal and on one long
             number; LABEL says in the report what that revision was
"""
import argparse
import functools
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TYPEA = os.path.join(ROOT, "build", "release", "typea")
FLOOR = os.path.join(ROOT, "build", "release", "floor")
# The same program with line tables (preset profile): its samples can be told
# apart by the source they come from, inlined code included.
TYPEA_PROFILE = os.path.join(ROOT, "build", "profile", "typea")
DOCS = os.path.join(ROOT, "docs")
SIZES = [10**5, 10**6, 10**7]
PYTHON_STATS = ("import math, statistics, sys\n"
                "v = [float(x) for x in sys.stdin]\n"
                "print('%.6f %.6f' % (statistics.fmean(v), statistics.stdev(v) / math.sqrt(len(v))))")


def tools():
    return [
        ("typea", [TYPEA], "typea"),
        ("datamash", ["datamash", "mean", "1", "sstdev", "1"], "values"),
        ("gawk two-pass", ["gawk", "-f", os.path.join(ROOT, "bench", "twopass.awk")], "values"),
        ("python statistics", [sys.executable, "-c", PYTHON_STATS], "values"),
        ("floor (fast_float)", [FLOOR], "typea"),
    ]


def build_revision(rev, directory):
    """typea as it was at the git revision rev, built in a work tree of its own
    under directory (the way the release preset builds it). Returns the
    program's path and the revision's short name."""
    short = subprocess.run(["git", "rev-parse", "--short", rev], cwd=ROOT, check=True, capture_output=True,
                           text=True).stdout.strip()
    tree = os.path.join(directory, "tree-" + short)
    subprocess.run(["git", "worktree", "add", "--detach", tree, rev], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    build = os.path.join(tree, "build")
    subprocess.run(["cmake", "-S", tree, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DTYPEA_STATIC=ON",
                    "-DTYPEA_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "typea", "-j", str(os.cpu_count())], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build, "typea"), short


def run_at_terminal(command, stdin_path):
    """Wall seconds of one run with standard input from the file and standard
    output at a pseudo-terminal, whose other end is read as fast as it comes."""
    import pty
    master, slave = pty.openpty()

    def drain():
        try:
            while os.read(master, 1 << 16):
                pass
        except OSError:
            pass

    reader = threading.Thread(target=drain, daemon=True)
    reader.start()
    with open(stdin_path, "rb") as stdin:
        start = time.perf_counter()
        subprocess.run(command, stdin=stdin, stdout=slave, stderr=subprocess.DEVNULL, start_new_session=True)
        wall = time.perf_counter() - start
    os.close(slave)
    reader.join(5)
    os.close(master)
    return wall


@functools.lru_cache(maxsize=None)
def generate(directory, n):
    """n values like a lab's: 9.8 plus a small spread, six decimals; typea's
    input is the same with the count in front."""
    rng = random.Random(n)
    values = os.path.join(directory, f"values-{n}.txt")
    with open(values, "w") as out:
        chunk = []
        for _ in range(n):
            chunk.append("%.6f\n" % (9.8 + 0.05 * rng.random()))
            if len(chunk) == 100000:
                out.write("".join(chunk))
                chunk = []
        out.write("".join(chunk))
    typea = os.path.join(directory, f"typea-{n}.txt")
    with open(typea, "w") as out, open(values) as source:
        out.write(f"{n}\n")
        shutil.copyfileobj(source, out)
    return {"values": values, "typea": typea}


def run_once(command, stdin_path, preexec=None):
    """Wall seconds and peak resident memory (MiB) of one run: standard input
    from the file, standard output to /dev/null, no terminal."""
    # GNU time starts the tool and reports its peak memory: a child forked
    # straight from this Python process would count Python's memory as its own.
    with open(stdin_path, "rb") as stdin, open(os.devnull, "wb") as devnull:
        start = time.perf_counter()
        process = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdin=stdin, stdout=devnull,
                                 stderr=subprocess.PIPE, start_new_session=True, preexec_fn=preexec)
        wall = time.perf_counter() - start
    if process.returncode != 0:
        sys.exit(f"{command[0]} failed: {process.stderr.decode(errors='replace')}")
    return wall, int(process.stderr.decode().split()[-1]) / 1024.0


def profile(path):
    """Instruction counts of typea by function, from callgrind."""
    if shutil.which("valgrind") is None or shutil.which("callgrind_annotate") is None:
        return None
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "callgrind.out")
        with open(path, "rb") as stdin:
            subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", TYPEA], stdin=stdin,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, start_new_session=True)
        text = subprocess.run(["callgrind_annotate", out], capture_output=True, text=True, check=True).stdout
    rows, total = [], None
    for line in text.splitlines():
        match = re.match(r"\s*([\d,]+)\s+\(\s*[\d.]+%\)\s+(.*)$", line)
        if match:
            count = int(match.group(1).replace(",", ""))
            if "PROGRAM TOTALS" in line:
                total = count
            elif total:
                rows.append((count, match.group(2).split(" [")[0].replace("???:", "")))
    return total, rows[:10]

def kernel_work(frames):
    """What a kernel sample was doing: the system call it served, a page
    fault, or other work."""
    for frame in frames:
        if frame.startswith("__x64_sys_"):
            return "kernel: " + frame[len("__x64_sys_"):]
    if any("page_fault" in frame for frame in frames):
        return "kernel: page faults"
    return "kernel: other"


def time_profile(path):
    """Where typea's time goes on the values in path: perf samples of the CPU
    clock with kernel stacks on the profile build, three runs pooled. A sample
    in the program counts for the innermost function at its address, inlined
    ones included (addr2line -f -i, from the line tables); a kernel sample for
    the system call or fault it served. None when perf cannot sample here."""
    if shutil.which("perf") is None or shutil.which("addr2line") is None:
        return None
    subprocess.run(["cmake", "--preset", "profile"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "profile", "--target", "typea"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    # A modest rate keeps the profiler's own cost small.
    frequency, rounds = 4000, 3
    script = ""
    with tempfile.TemporaryDirectory() as tmp:
        for _ in range(rounds):
            data = os.path.join(tmp, "perf.data")
            with open(path, "rb") as stdin:
                recorded = subprocess.run(["perf", "record", "-q", "-e", "cpu-clock", "-F", str(frequency), "-g",
                                           "-o", data, TYPEA_PROFILE], stdin=stdin, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.PIPE, start_new_session=True)
            if recorded.returncode != 0:
                return None
            script += subprocess.run(["perf", "script", "--no-demangle", "-i", data, "-F", "ip,sym,symoff,dso"],
                                     capture_output=True, text=True).stdout + "\n\n"
    symbols = {}
    for line in subprocess.run(["nm", "--defined-only", TYPEA_PROFILE], capture_output=True,
                               text=True).stdout.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3:
            symbols.setdefault(parts[2], int(parts[0], 16))

    # Each sample's stack, innermost frame first: (symbol, offset, dso).
    counts, program = {}, []
    for block in script.strip().split("\n\n"):
        frames = []
        for line in block.strip().splitlines():
            match = re.match(r"\s*([0-9a-f]+) (.*?)(?:\+0x([0-9a-f]+))? \((.*)\)$", line)
            if match:
                frames.append((match.group(2), int(match.group(3) or "0", 16), match.group(4)))
        if not frames:
            continue
        symbol, offset, dso = frames[0]
        if dso == "[kernel.kallsyms]":
            work = kernel_work([f[0] for f in frames if f[2] == "[kernel.kallsyms]"])
            counts[work] = counts.get(work, 0) + 1
        elif symbol in symbols:
            program.append(symbols[symbol] + offset)
        else:
            counts["outside the program"] = counts.get("outside the program", 0) + 1
    # addr2line prints each address, then function and source line of every
    # frame inlined there, innermost first.
    innermost = {}
    addresses = sorted(set(program))
    if addresses:
        out = subprocess.run(["addr2line", "-f", "-i", "-C", "-a", "-e", TYPEA_PROFILE] + [hex(a) for a in addresses],
                             capture_output=True, text=True).stdout.splitlines()
        for i, line in enumerate(out[:-1]):
            if line.startswith("0x"):
                innermost[int(line, 16)] = re.sub(r"\(.*", "", out[i + 1]).strip()
    for address in program:
        function = innermost.get(address, "?")
        counts[function] = counts.get(function, 0) + 1
    return frequency * rounds, counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--against", action="append", default=[], metavar="REV[=LABEL]")
    args = parser.parse_args()
    quick = args.quick
    subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release", "--target", "typea"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    if subprocess.run(["cmake", "--build", "--preset", "release", "--target", "floor"], cwd=ROOT,
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
        sys.exit("the floor needs fast_float (libfast-float-dev): scripts/install-deps bench")
    for tool in ("datamash", "gawk", "gnuplot", "/usr/bin/time"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing: scripts/install-deps bench")

    results, builds, terminal, long_rows = {}, [], {}, []
    with tempfile.TemporaryDirectory() as directory:
        try:
            for against in args.against:
                rev, _, label = against.partition("=")
                path, short = build_revision(rev, directory)
                builds.append((f"typea at {short}" + (f" ({label})" if label else ""), [path], "typea"))
            run_sizes(directory, tools(), quick, results)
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

    write_report(results, [name for name, _, _ in builds], terminal, long_rows, prof, timing)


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


def pinned():
    """Runs the child on the last processor only: typea against typea, one
    core each time, gives far steadier ratios on a shared machine."""
    os.sched_setaffinity(0, {max(os.sched_getaffinity(0))})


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


def run_long(command, stdin_path, piped):
    """Wall seconds and peak resident memory (MiB) of one run on a long number,
    from the file or through a pipe from cat (which hands it over 64 KiB at a
    time); exits when the results are not mean 3 and uncertainty 2."""
    with open(stdin_path, "rb") as source:
        start = time.perf_counter()
        cat = subprocess.Popen(["cat"], stdin=source, stdout=subprocess.PIPE) if piped else None
        process = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdin=cat.stdout if cat else source,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        if cat:
            cat.stdout.close()
            cat.wait()
        wall = time.perf_counter() - start
    if b"3.000000" not in process.stdout or b"2.000000" not in process.stdout:
        sys.exit(f"{command[0]} read the long number wrong")
    return wall, int(process.stderr.decode().split()[-1]) / 1024.0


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


def write_report(results, builds, terminal, long_rows, prof, timing):
    """docs/benchmarks.md, a section for each table, and the plot."""
    names = [name for name, _, _ in tools()]
    lines = tools_table(results, names) + targets(results)
    if builds:
        lines += builds_table(results, builds)
    if terminal:
        lines += terminal_table(terminal)
    if long_rows:
        lines += long_number_table(long_rows)
    lines += ["", "## Where typea's time goes"]
    if timing:
        lines += time_profile_table(timing)
    if prof:
        lines += instructions_table(prof)
    os.makedirs(DOCS, exist_ok=True)
    with open(os.path.join(DOCS, "benchmarks.md"), "w") as out:
        out.write("\n".join(lines) + "\n")
    plot(results, names)


def tools_table(results, names):
    """Every tool on every data set: the page's head and its first table."""
    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")), "?")
    lines = [
        "# Benchmarks: piped measurements",
        "",
        "Made by `bench/run.py` (run it again to refresh this page and the plot).",
        f"Machine: {cpu}, {os.cpu_count()} cores; {time.strftime('%Y-%m-%d')}.",
        "",
        "Each tool reads the same values (six decimals, like `9.812345`, one per line) from a file on",
        "standard input, standard output to /dev/null, no terminal; typea's input has the count in front.",
        "The tools run in turn, alternating; the table gives the median wall time, the time per value,",
        "the time as a ratio to typea's in the same run, and the peak resident memory. `(process start)`",
        "is `true` with the same input: what merely starting a process costs on this machine. The floor",
        "(`bench/floor.cpp`) is the least work any program must do for typea's job: the same reads, the",
        "same prompt bytes for each value, a store into a block of huge pages, the two passes, and each",
        "number parsed by fast_float, with none of typea's reading rules; it writes the same bytes.",
        "",
        "| n | tool | runs | median s | ns per value | ratio to typea | peak MiB |",
        "|---:|---|---:|---:|---:|---:|---:|",
    ]
    for n in SIZES:
        base = results[("typea", n)][0]
        for name in names:
            t, mem, runs = results[(name, n)]
            lines.append(f"| {n:,} | {name} | {runs} | {t:.3f} | {t / n * 1e9:.0f} | {t / base:.2f} | {mem:.1f} |")
    return lines


def targets(results):
    """The targets on 10^7 values, and time per value against n."""
    big = 10**7
    typea_t, typea_mem, _ = results[("typea", big)]
    per_value = [results[("typea", n)][0] / n for n in SIZES]
    start = {n: results[("(process start)", n)][0] for n in SIZES}
    net_per_value = [(results[("typea", n)][0] - start[n]) / n for n in SIZES]
    return [
        "",
        "## Targets on 10^7 values",
        "",
        f"- typea's time as a share of datamash's: {typea_t / results[('datamash', big)][0]:.3f} (target at most 0.10).",
        f"- typea's time as a ratio to the floor's: {typea_t / results[('floor (fast_float)', big)][0]:.2f} "
        "(target at most 1.10).",
        f"- typea's peak memory: {typea_mem:.1f} MiB; 8 bytes per value plus 16 MiB is "
        f"{(8 * big) / 2**20 + 16:.1f} MiB.",
        f"- time per value from 10^5 to 10^7: {min(per_value) * 1e9:.0f} to {max(per_value) * 1e9:.0f} ns, "
        f"a spread of {max(per_value) / min(per_value):.2f} (target at most 1.5). That includes starting the",
        f"process: {start[SIZES[0]] * 1e3:.1f} ms here for any program (`true` with the same input, median), more than",
        f"typea needs for 10^5 values. Less that, typea's time per value runs from {min(net_per_value) * 1e9:.0f} to",
        f"{max(net_per_value) * 1e9:.0f} ns, a spread of {max(net_per_value) / min(net_per_value):.2f}:",
        "",
        "| n | typea, ns per value | less the process start, ns per value |",
        "|---:|---:|---:|",
    ] + [f"| {n:,} | {p * 1e9:.0f} | {q * 1e9:.0f} |" for n, p, q in zip(SIZES, per_value, net_per_value)] + [
        "",
        "![time per value against n](benchmarks.png)",
    ]


def builds_table(results, builds):
    """This tree's program against builds of earlier revisions."""
    lines = [
        "",
        "## This tree against earlier revisions",
        "",
        "`bench/run.py --against REV`: each revision built as the release preset builds it, run on the same",
        "data in turn with this tree's program, 21 times each, every run pinned to one processor (the",
        "ratios are much steadier so); medians:",
        "",
        "| n | build | median s | ratio to this tree's |",
        "|---:|---|---:|---:|",
    ]
    for n in SIZES:
        for name in ["typea"] + builds:
            t = results[("build", name, n)]
            lines.append(f"| {n:,} | {name} | {t:.3f} | {t / results[('build', 'typea', n)]:.2f} |")
    return lines


def terminal_table(terminal):
    """The builds with output at a pseudo-terminal."""
    return [
        "",
        "10^6 values from a file with standard output at a pseudo-terminal (whose other end is read as fast",
        "as it comes), median wall time:",
        "",
        "| build | median s |",
        "|---|---:|",
    ] + [f"| {name} | {t:.3f} |" for name, t in terminal.items()]


def long_number_table(long_rows):
    """One long number: time and peak memory against its length."""
    return [
        "",
        "## One long number",
        "",
        "A first value of 5, then one of millions of digits, `0.000…0001e(N+1)` (which is 1: the results",
        "are checked, mean 3 and uncertainty 2), from a file and through a pipe from `cat` (which hands it",
        "over 64 KiB at a time); median wall time, time per digit and the peak resident memory:",
        "",
        "| digits | build | input | median s | ns per digit | peak MiB |",
        "|---:|---|---|---:|---:|---:|",
    ] + [f"| {m} million | {name} | {how} | {t:.2f} | {t / (m * 1e6) * 1e9:.2f} | {peak:.1f} |"
         for m, name, how, t, peak in long_rows]


def time_profile_table(timing):
    """perf's samples of typea by innermost function and kernel work."""
    rate, counts = timing  # samples per second of CPU, over all rounds
    total_samples = sum(counts.values())
    shown = sorted(counts.items(), key=lambda item: -item[1])
    rest = sum(count for _, count in shown[15:])
    lines = [
        "",
        "Three runs on 10^7 values, sampled by perf (the CPU clock, kernel included), milliseconds per run, on",
        "the profile build (the release program with line tables: the same machine code). Each sample of the",
        "program counts for the innermost function at its address, inlined ones included (`addr2line -f -i`);",
        "each kernel sample for the system call or page fault it served.",
        "",
        "| function or kernel work | ms | share |",
        "|---|---:|---:|",
    ]
    for function, count in shown[:15]:
        lines.append(f"| `{function}` | {count / rate * 1e3:.0f} | {count / total_samples:.1%} |")
    if rest:
        lines.append(f"| everything else | {rest / rate * 1e3:.0f} | {rest / total_samples:.1%} |")
    return lines + ["", f"In all {total_samples / rate * 1e3:.0f} ms of CPU per run (sampling adds a little)."]


def instructions_table(prof):
    """callgrind's instruction counts of typea by function."""
    total, rows = prof
    lines = [
        "",
        "Instructions counted by callgrind for 10^6 values (repeatable, unlike seconds), by function:",
        "",
        "| share | instructions per value | function |",
        "|---:|---:|---|",
    ]
    for count, function in rows:
        lines.append(f"| {count / total:.1%} | {count / 1e6:.0f} | `{function}` |")
    return lines + ["", f"Total: {total / 1e6:.0f} instructions per value."]


def plot(results, names):
    with tempfile.NamedTemporaryFile("w", suffix=".dat", delete=False) as data:
        for name in names:
            data.write(f'"{name}"\n')
            for n in SIZES:
                data.write(f"{n} {results[(name, n)][0] / n * 1e9}\n")
            data.write("\n\n")
    script = "\n".join([
        "set terminal pngcairo size 800,500" if "pngcairo" in subprocess.run(
            ["gnuplot", "-e", "set terminal"], capture_output=True, text=True).stderr else "set terminal png size 800,500",
        f"set output '{os.path.join(DOCS, 'benchmarks.png')}'",
        "set logscale xy",
        "set xlabel 'values (n)'",
        "set ylabel 'wall time per value (ns)'",
        "set title 'Mean and Type A uncertainty of n piped values'",
        "set key outside right",
        "set grid",
        f"plot for [i=0:{len(names) - 1}] '{data.name}' index i using 1:2 with linespoints title columnheader(1)",
    ])
    subprocess.run(["gnuplot"], input=script, text=True, check=True)
    os.unlink(data.name)


if __name__ == "__main__":
    main()
