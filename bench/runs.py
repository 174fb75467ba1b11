"""The programs compared, and one timed run of a program: through a pipe, at
a pseudo-terminal, on one long number; typea built at an earlier revision."""
import os
import subprocess
import sys
import threading
import time

from paths import FLOOR, ROOT, TYPEA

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


def run_at_terminal(command, stdin_path, env=None, keep=None):
    """Wall seconds of one run with standard input from the file and standard
    output at a pseudo-terminal, whose other end is read as fast as it comes
    (and, with keep, a list, appended to it)."""
    import pty
    master, slave = pty.openpty()

    def drain():
        try:
            while True:
                chunk = os.read(master, 1 << 16)
                if not chunk:
                    break
                if keep is not None:
                    keep.append(chunk)
        except OSError:
            pass

    reader = threading.Thread(target=drain, daemon=True)
    reader.start()
    with open(stdin_path, "rb") as stdin:
        start = time.perf_counter()
        subprocess.run(command, stdin=stdin, stdout=slave, stderr=subprocess.DEVNULL, start_new_session=True,
                       env=env)
        wall = time.perf_counter() - start
    os.close(slave)
    reader.join(5)
    os.close(master)
    return wall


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


def pinned():
    """Runs the child on the last processor only: typea against typea, one
    core each time, gives far steadier ratios on a shared machine."""
    os.sched_setaffinity(0, {max(os.sched_getaffinity(0))})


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
