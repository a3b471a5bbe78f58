#!/usr/bin/python3
"""Plays free mode headless with the shooting bot for a simulated hour (or --minutes) and plots the
resident memory and the live objects, bodies and agents sampled every simulated minute.

    tools/soak-free-mode.py [--build-dir build/release] [--minutes 60] [--out docs/free-mode-soak.png]

It runs the Soak test of the playthrough program, which fails when a transform holds NaN or memory
grows past the first waves; the samples are kept beside the plot as CSV.
"""
import argparse
import csv
import os
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=str(ROOT / "build" / "release"))
    parser.add_argument("--minutes", type=int, default=60)
    parser.add_argument("--out", default=str(ROOT / "docs" / "free-mode-soak.png"))
    args = parser.parse_args()

    program = pathlib.Path(args.build_dir) / "tests" / "playthrough" / "playthrough_tests"
    if not program.exists():
        print(f"no {program}: build the tests first (cmake --build --preset release)", file=sys.stderr)
        return 2
    samples = pathlib.Path(args.out).with_suffix(".csv")
    env = dict(os.environ, CONVOY_SOAK_MINUTES=str(args.minutes), CONVOY_SOAK_CSV=str(samples))
    run = subprocess.run([str(program), "--gtest_filter=Soak.*"], env=env)

    rows = list(csv.DictReader(samples.open()))
    if not rows:
        print("the soak wrote no samples", file=sys.stderr)
        return 2
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    minute = [int(r["minute"]) for r in rows]
    fig, (mem, live) = plt.subplots(2, 1, figsize=(9, 6), sharex=True)
    mem.plot(minute, [int(r["rss_kb"]) / 1024 for r in rows], color="#c0392b")
    mem.set_ylabel("resident memory (MB)")
    mem.set_ylim(bottom=0)
    mem.set_title(f"Free mode played by the bot: {rows[-1]['wave']} waves, {rows[-1]['robbers_down']} robbers down")
    for key, colour in (("objects", "#2c3e50"), ("bodies", "#27ae60"), ("agents", "#2980b9")):
        live.plot(minute, [int(r[key]) for r in rows], label=key, color=colour)
    live.set_yscale("log")
    live.set_ylabel("live count")
    live.set_xlabel("simulated minutes")
    live.legend()
    fig.tight_layout()
    fig.savefig(args.out, dpi=100)
    print(f"wrote {args.out} and {samples}")
    return run.returncode


if __name__ == "__main__":
    sys.exit(main())
