#!/usr/bin/env bash
# Configures and builds one flavour of the tree.
#   scripts/build.sh [release|asan|tsan]   (default: release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
case "$flavour" in
  release) dir=build;      flags=() ;;
  asan)    dir=build-asan; flags=(-DCLINIC_ASAN=ON -DCLINIC_BENCH=OFF) ;;
  tsan)    dir=build-tsan; flags=(-DCLINIC_TSAN=ON -DCLINIC_BENCH=OFF) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
jobs=${CLINIC_JOBS:-$(nproc)}
cmake -S "$root" -B "$root/$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$root/$dir" -j "$jobs"
