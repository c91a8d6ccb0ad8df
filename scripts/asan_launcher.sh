#!/usr/bin/env bash
# Runs one test binary of the sanitizer build. Now and then LeakSanitizer's own stop-the-world
# tracer segfaults in the exit-time leak check after every test has passed ("Tracer caught
# signal 11"): a fault of the sanitizer runtime, not of the code under test. Only that exact
# outcome is run a second time; any test failure or leak report fails at once. The output is
# shown as it comes, so a test killed by ctest's timeout still shows how far it got.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2; do
  "$@" 2>&1 | tee "$out"
  rc=${PIPESTATUS[0]}
  [ "$rc" -eq 0 ] && exit 0
  if [ "$attempt" -eq 1 ] && grep -q "Tracer caught signal" "$out" &&
     grep -q "LeakSanitizer has encountered a fatal error" "$out" &&
     ! grep -q "\[  FAILED  \]" "$out" && ! grep -q "ERROR: LeakSanitizer: detected" "$out"; then
    echo "asan_launcher: LeakSanitizer's tracer crashed after the tests passed; running once more"
    continue
  fi
  exit "$rc"
done
