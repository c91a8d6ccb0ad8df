#!/usr/bin/env bash
# The main job: builds the library, the Java host, the tools and the generated asset pack, runs the
# host headless for 120 frames writing screenshots, renders every layout of the asset pack (one
# picture per layout in out/pack/), and the sample layouts (both formats) and the sample skeleton
# to PNGs. Until the game's start-up exists the host shows an empty scene, so the layout and skeleton
# pictures are what there is to look at. A folder of real art named by CLINIC_REAL_ART_DIR stands in
# front of the generated pack, for the host and for the pack pictures.
#   scripts/run.sh [output-folder]   (default: out/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=${1:-out}
bash scripts/setup.sh
bash scripts/build.sh release
mkdir -p "$out"
"$root/build/clinic_host" --frames 120 --screenshot-every 60 --out "$out"
"$root/build/layout_render" --pack "$root/build/pack" "$out/pack" ${CLINIC_REAL_ART_DIR:+--assets "$CLINIC_REAL_ART_DIR"}
data="$root/tests/data"
for layout in render_new render_old new_nodes; do
  "$root/build/layout_render" "$data/layout/$layout.json" "$out/layout_$layout.png" --size 1363x768 \
    --assets "$data/layout"
done
"$root/build/skeleton_render" "$data/skeleton/patient.json" "$data/skeleton/patient.atlas" aniIdle 0.5 \
  "$out/skeleton_patient.png" 400 400
echo "run: pictures in $out/"
