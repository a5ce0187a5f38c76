#!/bin/sh
# Pictures of Mission1 won on the keys: the release program replays the
# recorded winning input headless and saves the frame at each objective as a
# small PNG in docs/mission1/.  Usage: tools/mission1_pictures.sh [BUILD_DIR]
set -eu
build=${1:-build/release}
script=tests/shell/program/scripts/mission1_won.input
out=docs/mission1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# frame name: each picture is the last frame of a run that many frames long.
for shot in 3490:1_key 4460:2_cell_door 5710:3_charge_set 10680:4_dump_destroyed 11125:5_boarding \
            11142:6_mission_complete; do
  frames=${shot%%:*}
  name=${shot#*:}
  mkdir -p "$work/$name"
  (cd "$work/$name" && HALBERD_REGISTRY_DIR="$work/$name" "$OLDPWD/$build/halberd" \
     --input "$OLDPWD/$script" --frame-ms 33 --frames "$frames" --screenshot "$work/$name/shot.png" \
     > "$work/$name/run.log" 2>&1) &
done
wait
for shot in "$work"/*/shot.png; do
  name=$(basename "$(dirname "$shot")")
  cp "$shot" "$out/$name.png"
  echo "mission1_pictures: $out/$name.png"
done
