#!/usr/bin/env bash
# The main job: builds the library, the Java host, the tools and the generated asset pack, then
# plays the first day of a fresh installation headless in the Java host as a 2160 x 1080 phone
# would (host/scripts/first_day.txt: the splash, the home page, the clinic map, the day's
# patients through their treatments, the next day and one gift bought, background and
# foreground, an advertisement), writing a screenshot of each screen, a contact sheet of them all
# (sheet.png) and the table of the main thread's CPU time per frame by scene and step
# (frame_times.txt) to out/session/; it plays
# the session a second time (out/session/replay/) and fails unless both gave the same frames. It
# plays the all-games session (host/scripts/all_games.txt: all twelve treatments over four days,
# each from the map's mission card through its story to the hearts) twice in the same way, into
# out/all_games/. Then it renders every layout of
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
bash scripts/session.sh build "$out/session" 2160x1080
bash scripts/session.sh build "$out/all_games" 2160x1080 all_games.txt
"$root/build/layout_render" --pack "$root/build/pack" "$out/pack" ${CLINIC_REAL_ART_DIR:+--assets "$CLINIC_REAL_ART_DIR"}
data="$root/tests/data"
for layout in render_new render_old new_nodes; do
  "$root/build/layout_render" "$data/layout/$layout.json" "$out/layout_$layout.png" --size 1363x768 \
    --assets "$data/layout"
done
"$root/build/skeleton_render" "$data/skeleton/patient.json" "$data/skeleton/patient.atlas" aniIdle 0.5 \
  "$out/skeleton_patient.png" 400 400
echo "run: pictures in $out/"
