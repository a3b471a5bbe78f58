#!/usr/bin/python3
"""Runs the benchmarks of a release build and writes what they found into docs/: a table
(docs/benchmarks.md) and a plot of cost against size, ours beside the raw library where there is
one (docs/benchmarks.png).

The machines we measure on are shared, so every figure comes with the load average while it ran,
ours and raw run side by side in one benchmark and are timed in turn, a physics step or a crowd
frame at a time with the order swapped each turn (on the thread's CPU clock), and each benchmark is
repeated: the table gives the minimum and the median of the repetitions.

Peak resident memory is measured too (a window under Xvfb at 1280 x 720, and headless), beside what
the machine's OpenGL takes for a bare window and for one shaded triangle (bench/render/gl_floor).

Usage: tools/run-benchmarks.py [--quick] [--no-build] [--jobs N] [--memory-only]
(tools/deps.sh bench installs what it needs.)
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
from collections import defaultdict
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "release"
DOCS = ROOT / "docs"

# (title, program, filter, repetitions, quick repetitions)
SUITES = [
    ("physics", "bench/physics/physics_bench", "BM_PhysicsBoxes/(500|1000|3000)/", 12, 3),
    ("physics", "bench/physics/physics_bench", "BM_PhysicsBoxes/10000/", 3, 1),
    ("crowd", "bench/nav/bench_nav", "BM_CrowdBesideDetour", 12, 3),
    ("render list", "bench/render/bench_render", "BM_RenderList", 6, 2),
    ("still scenery merged", "bench/render/bench_render", "BM_PropsTown/0/", 6, 2),
    ("gameplay", "bench/game/game_bench", "BM_DrivingRenderList|BM_DrivingFrame|BM_LoadGameplayScene|BM_FreeModeFrame|BM_ConvoyBattleFrame", 6, 2),
    ("core", "bench/core/bench_core", "LoadScene|Frame", 6, 2),
    ("ui", "bench/ui/bench_ui", "BM_LayoutAndSubmit/|BM_Layout/", 6, 2),
    ("weapons", "bench/weapons/weapons_bench", "HitScan1000|Frame200", 6, 2),
]


def load():
    return "%.1f %.1f %.1f" % os.getloadavg()


def build(jobs):
    subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release", "-j", str(jobs)], cwd=ROOT, check=True)


def run(program, pattern, repetitions):
    before = load()
    out = subprocess.run(
        [str(BUILD / program), "--benchmark_filter=" + pattern, "--benchmark_format=json",
         "--benchmark_repetitions=%d" % repetitions, "--benchmark_report_aggregates_only=false"],
        cwd=ROOT, check=True, capture_output=True, text=True).stdout
    after = load()
    runs = defaultdict(list)
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration" and not b.get("error_occurred"):
            runs[b["run_name"]].append(b)
    return runs, before, after


MEMORY_TITLE = "## peak resident memory"


def peak_kb(command, window):
    """Peak resident set of one run, from GNU time; under a fresh Xvfb when it needs a window."""
    wrap = ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24"] if window else []
    out = subprocess.run(wrap + ["/usr/bin/time", "-f", "peak %M"] + command, cwd=ROOT, capture_output=True,
                         text=True)
    peaks = [line for line in out.stderr.splitlines() if line.startswith("peak ")]
    return int(peaks[-1].split()[1]) if peaks else None


def memory(repetitions):
    prefs = Path("/tmp/convoy-bench-memory")
    game = [str(BUILD / "app/convoy"), "--prefs", str(prefs)]
    cases = [
        ("the driver alone: window that only clears", [str(BUILD / "bench/render/gl_floor"), "clear"], True),
        ("the driver alone: one shaded full-screen triangle", [str(BUILD / "bench/render/gl_floor"), "triangle"], True),
        ("game headless, gameplay scene (6), 10 s", game + ["--headless", "--scene", "6", "--seconds", "10"], False),
        ("game window, main menu (0), 10 s", game + ["--scene", "0", "--seconds", "10"], True),
        ("game window, gameplay scene (6), 20 s", game + ["--scene", "6", "--seconds", "20"], True),
    ]
    before = load()
    rows = []
    for what, command, window in cases:
        peaks = [p for p in (peak_kb(command, window) for _ in range(repetitions)) if p]
        if peaks:
            rows.append("| %s | %s | %d |" % (what, fmt(stats([p / 1024.0 for p in peaks]), " MB"), len(peaks)))
        print("memory: %s %s" % (what, peaks), file=sys.stderr)
    return [MEMORY_TITLE + " (load %s -> %s)" % (before, load()), "",
            "Mesa's llvmpipe draws on the CPU here, so GL buffers, render targets and the shader compiler "
            "(LLVM) are in the process's own memory.", "",
            "| run | peak resident | runs |", "|---|---|---|"] + rows + [""]


def size_of(name):
    # BM_Name/1000/1/manual_time -> (BM_Name, [1000, 1])
    parts = [p for p in name.split("/") if p not in ("manual_time", "real_time")]
    return parts[0], [int(p) for p in parts[1:] if p.isdigit()]


def stats(values):
    return min(values), statistics.median(values)


def fmt(pair, unit=""):
    return "%.3g / %.3g%s" % (pair[0], pair[1], unit)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--quick", action="store_true", help="fewer repetitions, for a look")
    ap.add_argument("--no-build", action="store_true")
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--memory-only", action="store_true",
                    help="measure only the peak memory and replace that section of docs/benchmarks.md")
    args = ap.parse_args()
    if not args.no_build:
        build(args.jobs)
    if args.memory_only:
        old = (DOCS / "benchmarks.md").read_text().split("\n")
        start = next((i for i, line in enumerate(old) if line.startswith(MEMORY_TITLE)), len(old))
        end = next((i for i in range(start + 1, len(old)) if old[i].startswith("## ")), len(old))
        section = memory(2 if args.quick else 3)
        head = "\n".join(old[:start]).rstrip("\n") + "\n\n"
        (DOCS / "benchmarks.md").write_text(head + "\n".join(section + old[end:]).rstrip("\n") + "\n")
        print("wrote the memory section of docs/benchmarks.md", file=sys.stderr)
        return

    paired = defaultdict(dict)   # title -> size -> {ours, raw, ratio}
    plain = defaultdict(dict)    # benchmark -> size -> (min, median, unit)
    lines = ["# Benchmarks", "",
             "Written by `tools/run-benchmarks.py` (release build). Each figure is min / median of the "
             "repetitions; *load* is the machine's load average (1, 5, 15 min) before and after the "
             "run. Ours and raw run side by side and are timed in turn, one physics step or crowd frame at a "
             "time with the order swapped each turn, on the thread's CPU clock.", ""]
    for title, program, pattern, reps, quick in SUITES:
        runs, before, after = run(program, pattern, quick if args.quick else reps)
        print("%s: %d benchmarks, load %s -> %s" % (title, len(runs), before, after), file=sys.stderr)
        table = []
        for name, reps_of in runs.items():
            base, size = size_of(name)
            if "ratio" in reps_of[0]:
                ours = stats([r["ours_us"] for r in reps_of])
                raw = stats([r["raw_us"] for r in reps_of])
                ratio = stats([r["ratio"] for r in reps_of])
                paired[title][size[0]] = {"ours": ours, "raw": raw, "ratio": ratio}
                table.append("| %s | %d | %s | %s | %s | %d |" % (
                    base, size[0], fmt(ours, " us"), fmt(raw, " us"), fmt(ratio), len(reps_of)))
            else:
                unit = reps_of[0]["time_unit"]
                t = stats([r["real_time"] for r in reps_of])
                key = base + ("" if len(size) < 2 else "/%d" % size[1])
                plain[key][size[0] if size else 0] = (t[0], t[1], unit)
                extra = ", ".join("%s %.4g" % (k, reps_of[0][k]) for k in
                                  ("considered", "drawCalls", "instances", "merged", "renderers", "physics_share", "hits/shot", "live",
                                   "physics_ms", "nav_ms", "render_submit_ms", "robbers", "cars") if k in reps_of[0])
                table.append("| %s | %s | %s | %s | %d |" % (
                    base, "/".join(map(str, size)) or "-", fmt(t, " " + unit), extra, len(reps_of)))
        lines += ["## %s (load %s -> %s)" % (title, before, after), ""]
        if table and table[0].count("|") == 7:
            lines += ["| benchmark | size | ours per step or frame | raw | ours / raw | runs |",
                      "|---|---|---|---|---|---|"]
        else:
            lines += ["| benchmark | size | time | notes | runs |", "|---|---|---|---|---|"]
        lines += table + [""]
    lines += memory(2 if args.quick else 3)

    (DOCS / "benchmarks.md").write_text("\n".join(lines) + "\n")
    plot(paired, plain)
    print("wrote docs/benchmarks.md and docs/benchmarks.png", file=sys.stderr)


def plot(paired, plain):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, axes = plt.subplots(2, 3, figsize=(15, 9))

    def pair(ax, title, what, unit):
        data = paired.get(title, {})
        sizes = sorted(data)
        if not sizes:
            return
        ax.plot(sizes, [data[s]["ours"][1] for s in sizes], "o-", label="ours (median)")
        ax.plot(sizes, [data[s]["raw"][1] for s in sizes], "s--", label="raw library (median)")
        for s in sizes:
            ax.annotate("%.2fx" % data[s]["ratio"][1], (s, data[s]["ours"][1]), textcoords="offset points",
                        xytext=(4, 6), fontsize=8)
        ax.set_xscale("log")
        ax.set_yscale("log")
        ax.set_xlabel(what)
        ax.set_ylabel(unit)
        ax.set_title(title + ": ours beside raw")
        ax.legend()

    def lines_of(ax, title, names, what):
        for name, label in names:
            data = plain.get(name, {})
            sizes = sorted(data)
            if sizes:
                unit = data[sizes[0]][2]
                ax.plot(sizes, [data[s][1] for s in sizes], "o-", label="%s (%s)" % (label, unit))
        ax.set_xscale("log")
        ax.set_yscale("log")
        ax.set_xlabel(what)
        ax.set_title(title)
        ax.legend()

    pair(axes[0][0], "physics", "boxes", "us per step")
    pair(axes[0][1], "crowd", "agents", "us per frame")
    lines_of(axes[0][2], "render-list build", [("BM_RenderList/0", "every renderer walked"),
                                                ("BM_RenderList/1", "culled by cell")], "renderers")
    lines_of(axes[1][0], "core", [("Frame", "frame"), ("LoadScene", "scene load")], "objects")
    lines_of(axes[1][1], "UI", [("BM_LayoutAndSubmit", "layout and submit"), ("BM_Layout", "layout")],
             "elements")
    ax = axes[1][2]
    walked = plain.get("BM_DrivingRenderList", {})
    labels, values = [], []
    for arg, label in ((0, "walked"), (1, "by cell")):
        if arg in walked:
            labels.append(label)
            values.append(walked[arg][1])
    if values:
        ax.bar(labels, values)
        ax.set_ylabel(plain["BM_DrivingRenderList"][0][2] if 0 in walked else "")
        ax.set_title("gameplay driving frame: render-list build")
    fig.tight_layout()
    fig.savefig(DOCS / "benchmarks.png", dpi=90)


if __name__ == "__main__":
    main()
