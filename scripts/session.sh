#!/usr/bin/env bash
# Plays the first-day session (host/scripts/first_day.txt) twice in one build's host and checks
# that both runs gave the same frames: every screenshot's hash must match. Exits non-zero when a
# run fails (a failed expectation or wait, a crash, a sanitizer finding) or the hashes differ.
#   scripts/session.sh [build-folder] [output-folder] [WxH]
#   (defaults: build, out/replay, 540x270: small frames keep CI short; the main job plays at 2160x1080)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
out=${2:-out/replay}
size=${3:-540x270}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
for run in 1 2; do
  rm -rf "$out/run$run"
  mkdir -p "$out/run$run/writable"
  "$build/clinic_host" --quiet --size "$size" --script "$root/host/scripts/first_day.txt" \
    --out "$out/run$run" --writable "$out/run$run/writable" > "$out/run$run.log" 2>&1 || {
    status=$?
    grep '^host: ' "$out/run$run.log" || tail -40 "$out/run$run.log"
    echo "session: run $run failed with status $status (log: $out/run$run.log)" >&2
    exit 1
  }
  # Screenshot names, refreshes and hashes, without the folder that differs between the runs.
  sed -n 's#^host: screenshot .*/\([^/]*\) frame \([0-9]*\) hash \(.*\)$#\1 \2 \3#p' "$out/run$run.log" > "$out/run$run.hashes"
done
grep '^host: \(start\|end\|[0-9]* refreshes\)' "$out/run1.log"
if ! diff "$out/run1.hashes" "$out/run2.hashes"; then
  echo "session: the two runs gave different frames" >&2
  exit 1
fi
[ -s "$out/run1.hashes" ] || { echo "session: no screenshots" >&2; exit 1; }
echo "session: two runs, $(wc -l < "$out/run1.hashes") screenshots with equal hashes"
