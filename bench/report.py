"""docs/benchmarks.md and its plot: one function per table."""
import os
import subprocess
import tempfile
import time

from paths import DOCS, SIZES
from runs import tools

REPORT = os.path.join(DOCS, "benchmarks.md")


def write_report(results, builds, terminal, screen, long_rows, prof, timing, page, speed):
    """docs/benchmarks.md, a section for each table, and the plot."""
    names = [name for name, _, _ in tools()]
    lines = tools_table(results, names) + targets(results)
    if builds:
        lines += builds_table(results, builds)
    if terminal:
        lines += terminal_table(terminal)
    if screen:
        lines += screen_table(screen)
    if long_rows:
        lines += long_number_table(long_rows)
    if page:
        lines += page_table(page, speed)
    lines += ["", "## Where typea's time goes"]
    if timing:
        lines += time_profile_table(timing)
    if prof:
        lines += instructions_table(prof)
    os.makedirs(DOCS, exist_ok=True)
    with open(REPORT, "w") as out:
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
        "(target at most 1.10); in pairs, each run pinned to one processor, typea and the floor in turn, the "
        f"median of {results[('floor pairs', big)][1]} ratios: {results[('floor pairs', big)][0]:.2f}.",
        "- on 2×10^6 values of 17 significant digits (as a data logger or a spreadsheet writes full doubles), in "
        f"pairs the same way, the median of {results[('floor pairs, full precision', big)][1]} ratios: "
        f"{results[('floor pairs, full precision', big)][0]:.2f} (target at most 1.15).",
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


def screen_table(screen):
    """typea at a terminal against /dev/null, and cat of the same bytes."""
    base = screen["to /dev/null"]
    return [
        "",
        "## At a terminal",
        "",
        f"10^6 values from a file, standard output at a UTF-8 pseudo-terminal (the texts in UTF-8, "
        f"{screen['bytes'] / 2**20:.1f} MiB)",
        "and, in turn, to /dev/null; `cat` writing the very bytes the terminal got shows what the terminal",
        "alone costs (target: the terminal at most 3 times /dev/null); medians:",
        "",
        "| run | median s | ratio to /dev/null |",
        "|---|---:|---:|",
    ] + [f"| {name} | {t:.3f} | {t / base:.2f} |" for name, t in screen.items() if name != "bytes"]


def page_table(page, speed, start=None, against=None):
    """The browser page: its size, as it is and gzipped, its speed on a
    pasted column (bench/web_bench.mjs), and its start against the page at
    git revision `against` (bench/page_start.mjs)."""
    total, gzipped = sum(raw for raw, _ in page.values()), sum(g for _, g in page.values())
    first = sum(page[name][1] for name in ("index.html", "style.css", "typea.js") if name in page)
    lines = [
        "",
        "## The page",
        "",
        "The page that runs typea in a browser (preset `wasm`, `build/wasm/web`): every file it loads, as it",
        "is and gzipped (`gzip -9`, as a static host serves it). What loads before the first prompt",
        "(`index.html`, `style.css`, `typea.js`, target 100 KB gzipped): "
        f"{first:,} bytes ({first / 1024:.1f} KB); `typea-lab.js` comes once the first prompt is drawn.",
        "",
        "| file | bytes | gzipped |",
        "|---|---:|---:|",
    ] + [f"| `{name}` | {raw:,} | {g:,} |" for name, (raw, g) in page.items()] + [
        f"| all | {total:,} | {gzipped:,} ({gzipped / 1024:.0f} KB) |",
    ]
    if speed:
        met = "met" if speed["page"] <= speed["bound"] else "**not met**"
        lines += [
            "",
            f"A column of {speed['values']:,} values like the data sets' pasted at the count prompt, in "
            f"{speed['browser']}",
            "(`bench/web_bench.mjs`; headless, desktop; fresh pages, the page and the floor alternating, medians",
            f"of {speed['runs']}): from the paste to the exit prompt laid out, against the floor, the same browser",
            f"laying out that run's whole dialogue ({speed['dialogue_chars']:,} characters) put into one element in",
            "batches, and the module alone under Node on the same input. Target: the page within 1.5 times the",
            f"floor plus 3 times the module: {met}.",
            "",
            "| measure | median s |",
            "|---|---:|",
            f"| the page: paste to exit prompt laid out | {speed['page']:.3f} |",
            f"| the floor: the dialogue's text laid out | {speed['floor']:.3f} |",
            f"| the module under Node | {speed['module']:.3f} |",
            f"| bound: 1.5 × floor + 3 × module | {speed['bound']:.3f} |",
            f"| the first prompt, from the navigation's start | {speed['first_prompt']:.3f} |",
            f"| the picture of the series, from the ending key | {speed['picture']:.3f} |",
        ]
    if start:
        met = "met" if start["ratio"] <= 0.6 else "**not met**"
        lines += [
            "",
            f"The first prompt as a phone (390×844, touch, the processor slowed 6×), in {start['browser']},",
            f"served over loopback, against the page at `{against}` (`bench/page_start.mjs`; fresh pages, the",
            f"two alternating, medians of {start['pairs']} pairs), and the floor: the same HTML and style with a",
            "script that only writes the prompt (the browser's own start, with its Chinese font). Target: at",
            f"most 0.6 of the earlier page's time: {met} ({start['ratio']:.2f}).",
            "",
            f"| measure | this page | at `{against}` |",
            "|---|---:|---:|",
            f"| before the first prompt, gzipped bytes | {start['bytes_before_prompt']:,} | "
            f"{start['other_bytes_before_prompt']:,} |",
            f"| the first prompt, from the navigation's start, s | {start['first_prompt']:.3f} | "
            f"{start['other_first_prompt']:.3f} |",
            f"| the floor's first prompt, s | {start['floor_first_prompt']:.3f} | |",
            f"| the lab's first answer after the first prompt, s | {start['lab_answer']:.3f} | "
            f"{start['other_lab_answer']:.3f} |",
            f"| the lab's module from its script (compiled, instantiated), s | {start['lab_from_script']:.3f} | |",
            f"| the lab's module compiled as it streams, instantiated, s | {start['lab_streaming']:.3f} | |",
        ]
    return lines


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
