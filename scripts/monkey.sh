#!/usr/bin/env bash
# The random player on one build's host: STEPS seeded random steps from a fresh installation.
# Exits non-zero on a crash, a sanitizer finding (the asan and tsan flavours) or a soft lock (status 4,
# with a screenshot soft_lock.png in the output folder). Its last lines compare memory and live engine
# objects at the end with the warm-up (host/scripts/README.md, "The random player").
#   scripts/monkey.sh [STEPS] [SEED] [release|asan|tsan] [output-folder] [WxH]
#   (defaults: 2000 steps, seed 1, release, out/monkey, 320x160)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
steps=${1:-2000}
seed=${2:-1}
flavour=${3:-release}
out=${4:-out/monkey}
size=${5:-320x160}
case "$flavour" in
  release) build="$root/build" ;;
  asan)
    build="$root/build-asan"
    # The test command's defaults: findings end the run; leaks inside the JVM and the system's
    # drivers are not ours and are suppressed.
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}
    ;;
  tsan)
    build="$root/build-tsan"
    # Races in our library end the run. The JVM and the GL driver are not instrumented, so what
    # they do is left out (scripts/tsan.supp); options already set come after, and win.
    export TSAN_OPTIONS="halt_on_error=1:report_signal_unsafe=0:ignore_noninstrumented_modules=1:suppressions=$root/scripts/tsan.supp:${TSAN_OPTIONS:-}"
    export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
    ;;
  *) echo "monkey: unknown flavour $flavour" >&2; exit 2 ;;
esac
rm -rf "$out"
mkdir -p "$out/writable"
status=0
"$build/clinic_host" --quiet --size "$size" --monkey "$steps" --seed "$seed" --out "$out" \
  --writable "$out/writable" > "$out/log.txt" 2>&1 || status=$?
grep '^host: ' "$out/log.txt" || true
if [ "$status" -ne 0 ]; then
  tail -60 "$out/log.txt" | grep -v '^host: ' || true
  echo "monkey: $steps steps with seed $seed ended with status $status (log: $out/log.txt)" >&2
fi
exit "$status"
