#!/usr/bin/env bash
# The main job: builds the library and the host, then runs the game headless, writing screenshots.
#   scripts/run.sh [output-folder]   (default: out/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=${1:-out}
bash scripts/setup.sh
bash scripts/build.sh release
mkdir -p "$out"
"$root/build/clinic_host" --frames 120 --screenshot-every 60 --out "$out"
