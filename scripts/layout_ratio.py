#!/usr/bin/env python3
"""Layout build against the bare parse of the same file, from build/bench/layout_bench.

Runs BM_LayoutLoad and BM_JsonReadAndParse with their repetitions randomly interleaved, so that a
change of machine load hits both alike, on three cores, and prints the minimum, first quartile and
median of each and their ratios. Compare two builds by running it on each in turn, several times.
  python3 scripts/layout_ratio.py [BENCH_BINARY] [REPETITIONS]
"""
import json
import subprocess
import sys

binary = sys.argv[1] if len(sys.argv) > 1 else "build/bench/layout_bench"
repetitions = sys.argv[2] if len(sys.argv) > 2 else "20"
out = subprocess.run(["taskset", "-c", "0-2", binary, "--benchmark_filter=^(BM_LayoutLoad|BM_JsonReadAndParse)$",
                      f"--benchmark_repetitions={repetitions}", "--benchmark_min_time=0.1",
                      "--benchmark_enable_random_interleaving=true", "--benchmark_format=json"],
                     capture_output=True, text=True, check=True).stdout
times = {}
for run in json.loads(out)["benchmarks"]:
    if run.get("run_type") == "iteration" and not run.get("error_occurred"):
        times.setdefault(run["name"], []).append(run["cpu_time"])
if set(times) != {"BM_LayoutLoad", "BM_JsonReadAndParse"}:
    sys.exit(f"layout_ratio: the benchmarks did not all run ({sorted(times)})")
load, parse = sorted(times["BM_LayoutLoad"]), sorted(times["BM_JsonReadAndParse"])
at = lambda s, f: s[int(len(s) * f)]
for name, s in (("build", load), ("parse", parse)):
    print(f"{name}: min {s[0]:.0f} us, q25 {at(s, .25):.0f} us, median {at(s, .5):.0f} us")
print(f"ratio: min {load[0] / parse[0]:.2f}, q25 {at(load, .25) / at(parse, .25):.2f}, "
      f"median {at(load, .5) / at(parse, .5):.2f}")
