#!/usr/bin/env bash
# The main job: builds the library, the Java host, the tools and the generated asset pack, then
# runs the game headless in the Java host as a 2160 x 1080 phone would, from a fresh installation:
# the real start-up and the splash, the first home page, the loading screen to the clinic map, a
# patient's story, its treatment game through its loading screen and back to the map, where its
# hearts fly in (host/scripts/start_up.txt), writing a screenshot of each screen to out/session/.
# The treatment games are stand-ins until their own scenes are built. Then it renders every layout of
# the asset pack (one picture per layout in out/pack/), and the sample layouts (both formats) and
# the sample skeleton to PNGs. A folder of real art named by CLINIC_REAL_ART_DIR stands in front of
# the generated pack, for the host and for the pack pictures.
#   scripts/run.sh [output-folder]   (default: out/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=${1:-out}
bash scripts/setup.sh
bash scripts/build.sh release
mkdir -p "$out"
rm -rf "$out/session"
mkdir -p "$out/session/writable"
"$root/build/clinic_host" --frames 4020 --size 2160x1080 --script "$root/host/scripts/start_up.txt" \
  --out "$out/session" --writable "$out/session/writable" --quiet
"$root/build/layout_render" --pack "$root/build/pack" "$out/pack" ${CLINIC_REAL_ART_DIR:+--assets "$CLINIC_REAL_ART_DIR"}
data="$root/tests/data"
for layout in render_new render_old new_nodes; do
  "$root/build/layout_render" "$data/layout/$layout.json" "$out/layout_$layout.png" --size 1363x768 \
    --assets "$data/layout"
done
"$root/build/skeleton_render" "$data/skeleton/patient.json" "$data/skeleton/patient.atlas" aniIdle 0.5 \
  "$out/skeleton_patient.png" 400 400
echo "run: pictures in $out/"
