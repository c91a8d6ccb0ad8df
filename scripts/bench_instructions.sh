#!/usr/bin/env bash
# Instructions per iteration of one benchmark, counted by callgrind, so a loaded machine gives
# the same figure as a quiet one. The benchmark runs twice under callgrind, briefly and longer;
# the difference of its function's inclusive count over the difference of the calls it made to a
# function it calls once per iteration (and once in its own warm-up, which costs the same) leaves
# out start-up and first-use costs.
#   scripts/bench_instructions.sh BENCH_BINARY BENCH_FUNCTION PER_ITERATION_CALLEE
#   e.g. scripts/bench_instructions.sh build/bench/layout_bench BM_LayoutLoad 'QXLayerJson::create('
#        scripts/bench_instructions.sh build/bench/layout_bench BM_JsonParseInMemory Json_createWithLength
set -euo pipefail
[ $# -eq 3 ] || { sed -n '2,9p' "$0" >&2; exit 2; }
bin=$1 function=$2 callee=$3
command -v valgrind >/dev/null || { echo "bench_instructions: valgrind is not installed (scripts/setup.sh)" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for length in 0.2 1.5; do
  valgrind --tool=callgrind --callgrind-out-file="$tmp/$length.out" "$bin" --benchmark_filter="^$function\$" \
    --benchmark_min_time="$length" >/dev/null 2>&1
done
python3 - "$tmp" "$function" "$callee" <<'PY'
import re, subprocess, sys
tmp, function, callee = sys.argv[1:]
def figures(out):
    tree = subprocess.run(["callgrind_annotate", "--tree=caller", "--inclusive=yes", "--threshold=100", out],
                          capture_output=True, text=True).stdout.splitlines()
    total = calls = None
    for i, line in enumerate(tree):
        m = re.match(r"\s*([\d,]+) \([^)]*\)\s+\*\s+(.*)", line)
        if not m:
            continue
        name = m.group(2)
        if total is None and re.search(r"[:\s]" + re.escape(function) + r"\(", name):
            total = int(m.group(1).replace(",", ""))
        if calls is None and callee in name:
            j = i - 1
            while j >= 0 and "<" in tree[j]:
                c = re.match(r"\s*[\d,]+ \([^)]*\)\s+<\s+(.*?)(?: \(([\d,]+)x\))? \[", tree[j])
                if c and function + "(" in c.group(1):
                    calls = int((c.group(2) or "1").replace(",", ""))
                j -= 1
    if total is None or calls is None:
        sys.exit(f"bench_instructions: {function} or its calls to {callee} not found in {out}")
    return total, calls
(t1, c1), (t2, c2) = figures(f"{tmp}/0.2.out"), figures(f"{tmp}/1.5.out")
if c2 <= c1:
    sys.exit("bench_instructions: the longer run made no more iterations")
print(f"{function}: {(t2 - t1) / (c2 - c1) / 1e6:.3f} M instructions per iteration ({c2 - c1} iterations apart)")
PY
