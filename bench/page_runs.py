"""The browser page measured: its files' sizes, its speed on a pasted column
of values (bench/web_bench.mjs) and its start against an earlier revision's
(bench/page_start.mjs)."""
import gzip
import json
import os
import shutil
import subprocess
import tempfile

from paths import ROOT, WEB_PAGE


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
