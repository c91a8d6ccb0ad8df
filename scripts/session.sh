#!/usr/bin/env bash
# Plays a session script (host/scripts/first_day.txt unless told) twice, side by side, in one
# build's host and checks that both runs gave the same frames: every screenshot's name, refresh
# and hash must match. The first run's screenshots and their contact sheet (sheet.png) land in the
# output folder, the second run's in its replay/ folder, each run's frame-time table
# (frame_times.txt: the main thread's CPU time per frame by scene and step) next to its
# screenshots. Exits non-zero when a run fails (a failed expectation or wait, a crash, a sanitizer
# finding) or the two runs differ.
#   scripts/session.sh [build-folder] [output-folder] [WxH] [script]
#   (defaults: build, out/session, 540x270, first_day.txt; the script is a file of host/scripts/;
#   small frames keep CI short, the main job plays 2160x1080)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-build}
out=${2:-out/session}
size=${3:-540x270}
script=${4:-first_day.txt}
[ -f "$root/host/scripts/$script" ] || { echo "session: no script host/scripts/$script" >&2; exit 2; }
case "$build" in /*) ;; *) build="$root/$build" ;; esac
play() {  # run number, folder
  local sheet=()
  mkdir -p "$2/writable"
  [ "$1" = 1 ] && sheet=(--sheet "$2/sheet.png")
  "$build/clinic_host" --quiet --size "$size" --script "$root/host/scripts/$script" \
    --out "$2" --writable "$2/writable" "${sheet[@]}" > "$2/log.txt" 2>&1
}
rm -rf "$out"
mkdir -p "$out/replay"
# Each run is its own process on its own virtual clock, so the two play side by side.
play 1 "$out" &
pids=($!)
play 2 "$out/replay" &
pids+=($!)
failed=0
for run in 1 2; do
  dir="$out"
  [ "$run" = 1 ] || dir="$out/replay"
  status=0
  wait "${pids[$((run - 1))]}" || status=$?
  if [ "$status" -ne 0 ]; then
    grep '^host: ' "$dir/log.txt" || tail -40 "$dir/log.txt"
    echo "session: run $run failed with status $status (log: $dir/log.txt)" >&2
    failed=1
  fi
  # Names, refreshes and hashes, without the folder that differs between the runs.
  sed -n 's#^host: screenshot .*/\([^/]*\) frame \([0-9]*\) hash \(.*\)$#\1 \2 \3#p' "$dir/log.txt" > "$dir/hashes.txt"
done
[ "$failed" = 0 ] || exit 1
grep '^host: \(start\|end\|[0-9]* refreshes\|contact\|frame times\)' "$out/log.txt"
if ! diff "$out/hashes.txt" "$out/replay/hashes.txt"; then
  echo "session: the two runs gave different frames" >&2
  exit 1
fi
[ -s "$out/hashes.txt" ] || { echo "session: no screenshots" >&2; exit 1; }
echo "session: two runs, $(wc -l < "$out/hashes.txt") screenshots with equal hashes"
