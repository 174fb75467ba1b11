#!/usr/bin/env python3
"""Times typea on piped measurements against the tools people use for the same
job: GNU datamash, a gawk two-pass script and Python's statistics module.

Generates data sets of 10^5, 10^6 and 10^7 values, runs every tool on each in
turn (alternating, so that drift of the machine touches all alike), and writes
the medians, the ratios to typea and the peak memory to docs/benchmarks.md,
with a plot of time per value against n beside it (docs/benchmarks.png).
A callgrind profile of typea on 10^6 values shows where its time goes.

Usage: bench/run.py [--quick]   (--quick: fewer runs, for a first look)
"""
import functools
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TYPEA = os.path.join(ROOT, "build", "release", "typea")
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
    ]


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


def run_once(command, stdin_path):
    """Wall seconds and peak resident memory (MiB) of one run: standard input
    from the file, standard output to /dev/null, no terminal."""
    # GNU time starts the tool and reports its peak memory: a child forked
    # straight from this Python process would count Python's memory as its own.
    with open(stdin_path, "rb") as stdin, open(os.devnull, "wb") as devnull:
        start = time.perf_counter()
        process = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdin=stdin, stdout=devnull,
                                 stderr=subprocess.PIPE, start_new_session=True)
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

# What each function of the program (the innermost one, inlined or not) spends
# its time on. Anything else in the program's own code is the dialogue loop.
ACTIVITIES = [
    ("number conversion", ["scan_value", "gather_digits", "is_digit", "magnitude", "scan_count", "from_chars",
                           "fast_float", "__strtod", "____strtod", "str_to_mpn", "round_and_return"]),
    ("reading", ["skip_space", "is_space", "fill", "read_value", "read_count", "scan_buffered", "discard_line",
                 "take_char", "__libc_read", "read"]),
    ("prompt formatting", ["count_up", "first_value_prompt"]),
    ("writing", ["put", "put_padded", "put_slow", "put_int", "put_double", "flush", "show", "write_all", "to_chars",
                 "ryu", "__libc_write", "write"]),
    ("arithmetic", ["mean_of", "type_a_uncertainty", "sqrt", "__ieee754_sqrt"]),
    ("memory for the values", ["make_room", "reserve_block", "commit_block", "commit", "start_helper",
                               "stop_block", "release_block", "madvise", "mmap", "munmap", "realloc", "malloc",
                               "free", "_int_malloc", "_int_free", "_int_realloc"]),
    ("copying bytes (C library)", ["memcpy", "memmove", "__memmove", "__memcpy"]),
]

# Kernel work, by the system call (or fault) it was done for.
KERNEL_ACTIVITIES = [
    ("process start and exit", ["__x64_sys_execve", "do_exit", "do_group_exit", "exit_mmap"]),
    ("reading", ["__x64_sys_read", "ksys_read"]),
    ("writing", ["__x64_sys_write", "ksys_write"]),
    ("memory for the values", ["__x64_sys_madvise", "__x64_sys_mmap", "__x64_sys_munmap", "asm_exc_page_fault",
                               "exc_page_fault", "__x64_sys_brk"]),
]


_functions = {}


def source_function(file, number):
    """The function of ours that line number of file is in, or None when the
    file is not one of ours. Our functions start at the line's first column
    and end with a lone closing brace there."""
    if not file.startswith(os.path.join(ROOT, "src")) or not number.split(" ")[0].isdigit():
        return None
    if file not in _functions:
        lines, current = {}, None
        definition = re.compile(r"^(?:template <.*> )?(?:[\w:<>*&,]+ )+[*&]?(\w+)\(")
        for n, text in enumerate(open(file), 1):
            match = definition.match(text)
            if current is None and match and not text.rstrip().endswith(";"):
                current = match.group(1)
            lines[n] = current
            if current is not None and (text.rstrip() == "}" or (match and text.rstrip().endswith("}"))):
                current = None
        _functions[file] = lines
    return _functions[file].get(int(number.split(" ")[0]))


@functools.lru_cache(maxsize=None)
def demangle(symbol):
    return subprocess.run(["c++filt", symbol], capture_output=True, text=True).stdout.strip() or symbol


def activity_of(function):
    bare = re.sub(r"\(.*", "", function)  # no parameters
    bare = re.sub(r"<.*>", "", bare)       # no template arguments
    last = bare.split("::")[-1].strip()
    for activity, names in ACTIVITIES:
        for name in names:
            if last == name or last.startswith(name + "_") or ("::" + name + "::") in bare or bare.startswith(name):
                return activity
    if last == "run_dialogue":
        return "dialogue loop (storing values, counting)"
    return None


def time_profile(path):
    """Where typea's time goes on the values in path: perf samples of the CPU
    clock with kernel stacks, sorted into activities by the innermost source
    function (line tables through addr2line) or, in the kernel, by the system
    call the work was for. None when perf cannot sample here."""
    if shutil.which("perf") is None or shutil.which("addr2line") is None:
        return None
    subprocess.run(["cmake", "--preset", "profile"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "profile", "--target", "typea"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    # Three runs, their samples pooled; a modest rate keeps the profiler's own
    # cost small.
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
            script += subprocess.run(["perf", "script", "--no-demangle", "-i", data, "-F",
                                      "pid,tid,ip,sym,symoff,dso"], capture_output=True, text=True).stdout + "\n\n"
    symbols = {}
    for line in subprocess.run(["nm", "--defined-only", TYPEA_PROFILE], capture_output=True,
                               text=True).stdout.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3:
            symbols.setdefault(parts[2], int(parts[0], 16))

    samples = []  # (helper thread?, kernel stack symbols or None, leaf symbol, leaf offset)
    for block in script.strip().split("\n\n"):
        lines = [line.strip() for line in block.strip().splitlines()]
        if not lines:
            continue
        ids = lines[0].split()[0].split("/")  # pid/tid
        helper = len(ids) == 2 and ids[0] != ids[1]
        frames = []
        for frame in lines[1:]:
            match = re.match(r"([0-9a-f]+) (.*?)(?:\+0x([0-9a-f]+))? \((.*)\)$", frame)
            if match:
                frames.append((match.group(2), int(match.group(3) or "0", 16), match.group(4)))
        if not frames:
            continue
        symbol, offset, dso = frames[0]
        if dso == "[kernel.kallsyms]":
            samples.append((helper, [f[0] for f in frames if f[2] == "[kernel.kallsyms]"], None, None))
        else:
            samples.append((helper, None, symbol, offset))

    # The innermost source line at each sampled address of the program, and
    # the function of ours that line is in (the line tables name the lines of
    # inlined code reliably, their functions less so).
    addresses = sorted({symbols[s] + o for _, k, s, o in samples if k is None and s in symbols})
    innermost = {}
    if addresses:
        out = subprocess.run(["addr2line", "-i", "-a", "-e", TYPEA_PROFILE] + [hex(a) for a in addresses],
                             capture_output=True, text=True).stdout.splitlines()
        for i, line in enumerate(out[:-1]):
            if line.startswith("0x"):
                file, _, number = out[i + 1].rpartition(":")  # the innermost frame comes first
                innermost[int(line, 16)] = source_function(file, number)

    main_time, helper_time = {}, 0
    for helper, kernel, symbol, offset in samples:
        if helper:
            helper_time += 1
            continue
        if kernel is not None:
            activity = next((a for a, names in KERNEL_ACTIVITIES if any(n in kernel for n in names)), "other kernel work")
            activity = "kernel: " + activity
        else:
            function = innermost.get(symbols.get(symbol, -1) + offset) or demangle(symbol)
            activity = activity_of(function) or "process start and exit (C library)"
        main_time[activity] = main_time.get(activity, 0) + 1
    return frequency * rounds, main_time, helper_time


def main():
    quick = "--quick" in sys.argv
    subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release", "--target", "typea"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    for tool in ("datamash", "gawk", "gnuplot", "/usr/bin/time"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing: scripts/install-deps bench")

    results = {}
    with tempfile.TemporaryDirectory() as directory:
        for n in SIZES:
            inputs = generate(directory, n)
            # Short runs are repeated more: their medians carry the start of a process.
            runs = (3 if n < 10**7 else 2) if quick else {10**5: 21, 10**6: 11}.get(n, 5)
            times = {name: [] for name, _, _ in tools()}
            times["(process start)"] = []
            memory = {name: 0.0 for name, _, _ in tools()}
            for _ in range(runs):
                for name, command, which in tools():
                    wall, peak = run_once(command, inputs[which])
                    times[name].append(wall)
                    memory[name] = max(memory[name], peak)
                times["(process start)"].append(run_once(["true"], inputs["typea"])[0])
            for name in times:
                results[(name, n)] = (statistics.median(times[name]), memory.get(name, 0.0), runs)
            print(f"n = {n}: " + ", ".join(f"{name} {results[(name, n)][0]:.3f} s" for name in times), flush=True)
        prof = profile(generate(directory, 10**6)["typea"])
        timing = time_profile(generate(directory, 10**7)["typea"])

    write_report(results, prof, timing)


def write_report(results, prof, timing):
    names = [name for name, _, _ in tools()]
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
        "is `true` with the same input: what merely starting a process costs on this machine.",
        "",
        "| n | tool | runs | median s | ns per value | ratio to typea | peak MiB |",
        "|---:|---|---:|---:|---:|---:|---:|",
    ]
    for n in SIZES:
        base = results[("typea", n)][0]
        for name in names:
            t, mem, runs = results[(name, n)]
            lines.append(f"| {n:,} | {name} | {runs} | {t:.3f} | {t / n * 1e9:.0f} | {t / base:.2f} | {mem:.1f} |")
    big = 10**7
    typea_t, typea_mem, _ = results[("typea", big)]
    per_value = [results[("typea", n)][0] / n for n in SIZES]
    start = {n: results[("(process start)", n)][0] for n in SIZES}
    net_per_value = [(results[("typea", n)][0] - start[n]) / n for n in SIZES]
    lines += [
        "",
        "## Targets on 10^7 values",
        "",
        f"- typea's time as a share of datamash's: {typea_t / results[('datamash', big)][0]:.3f} (target at most 0.10).",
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
    lines += ["", "## Where typea's time goes"]
    if timing:
        rate, main_time, helper_time = timing  # samples per second of CPU, over all rounds
        total_samples = sum(main_time.values())
        lines += [
            "",
            f"Three runs on 10^7 values, sampled by perf (the CPU clock, kernel included), milliseconds per run, on",
            "the profile build (the release program with line tables: the same machine code). Each sample of the",
            "program's own code counts for the innermost source function it is in, inlined ones included; each",
            "kernel sample for the system call or page fault it served.",
            "",
            "| activity | ms | share |",
            "|---|---:|---:|",
        ]
        for activity, count in sorted(main_time.items(), key=lambda item: -item[1]):
            lines.append(f"| {activity} | {count / rate * 1e3:.0f} | {count / total_samples:.1%} |")
        lines += [
            "",
            f"Main thread: {total_samples / rate * 1e3:.0f} ms of CPU per run (sampling adds a little). Beside it, the "
            f"helper thread spent {helper_time / rate * 1e3:.0f} ms on the other core committing the value block's "
            "memory ahead of the values.",
        ]
    if prof:
        total, rows = prof
        lines += [
            "",
            "Instructions counted by callgrind for 10^6 values (repeatable, unlike seconds), by function:",
            "",
            "| share | instructions per value | function |",
            "|---:|---:|---|",
        ]
        for count, function in rows:
            lines.append(f"| {count / total:.1%} | {count / 1e6:.0f} | `{function}` |")
        lines += ["", f"Total: {total / 1e6:.0f} instructions per value."]
    os.makedirs(DOCS, exist_ok=True)
    with open(os.path.join(DOCS, "benchmarks.md"), "w") as out:
        out.write("\n".join(lines) + "\n")
    plot(results, names)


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
