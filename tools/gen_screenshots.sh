#!/bin/sh
# The AppStream metainfo's screenshots, made by the game's own --screenshot: headless,
# from a fresh store, with the stored replays as input, so the same build gives the same
# pictures (1024 x 768, the frame as drawn).
#   tools/gen_screenshots.sh [MIRELOCK3_BINARY [OUT_DIR]]
#   (defaults: build/desktop/mirelock3, desktop/data/screenshots)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$here/build/desktop/mirelock3}
out=${2:-$here/desktop/data/screenshots}
res=$here/Resources
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
shot() {   # NAME FRAMES OPTIONS...
    name=$1 frames=$2
    shift 2
    "$bin" --headless --data-dir "$tmp/$name" --set isFirstLaunch=true --frames "$frames" "$@" \
        --screenshot "$out/$name.png" > "$tmp/$name.log" 2>&1 || { cat "$tmp/$name.log" >&2; exit 1; }
}
shot menu 240 --seed 1
# level 4, running up to the rope over its pit of spikes
shot city 855 --level 4 --seed 1 --input "$res/replays/level4.txt"
shot jungle 1500 --jungle --seed 1 --input "$res/replays/jungle-seed1.txt"
ls -l "$out"
