"""Where typea's time goes: instructions by function (callgrind) and CPU time
by innermost function and kernel work (perf)."""
import os
import re
import shutil
import subprocess
import tempfile

from paths import ROOT, TYPEA, TYPEA_PROFILE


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
