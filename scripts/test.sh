#!/usr/bin/env bash
# The project's test command: installs what is missing, builds, runs every test, then runs the
# whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer and the threaded tests
# under ThreadSanitizer. Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${CLINIC_JOBS:-$(nproc)}

bash scripts/setup.sh

run_suite() {  # flavour, ctest filter arguments...
  local flavour=$1; shift
  local dir=build
  [ "$flavour" = release ] || dir="build-$flavour"
  echo "== build ($flavour)"
  bash scripts/build.sh "$flavour"
  echo "== test ($flavour)"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 300 "$@"
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# Leaks inside system libraries and the JVM are suppressed; the JVM tests get their own sanitizer
# options (tests/CMakeLists.txt).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}

# The first-day session and the all-games session, each twice with equal frames
# (scripts/session.sh), side by side: each run is one process on its own virtual clock.
sessions() {  # build folder, flavour
  echo "== first-day and all-games sessions ($2)"
  bash scripts/session.sh "$1" "out/ci/session-$2" &
  local first=$!
  local status=0
  bash scripts/session.sh "$1" "out/ci/all-games-$2" 540x270 all_games.txt || status=$?
  wait "$first" || status=$?
  return "$status"
}

run_suite release
sessions build release
# Mesa's software rasterizer starts a thread per core and keeps them to the end. The test frames
# are small, and under the sanitizers they draw faster on the calling thread (and the sanitizers
# have only our own threads to watch).
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
run_suite asan
sessions build-asan asan
echo "== random player, 2000 steps (asan)"
bash scripts/monkey.sh 2000 1 asan out/ci/monkey-asan
run_suite tsan -R Thread
