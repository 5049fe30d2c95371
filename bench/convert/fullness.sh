#!/usr/bin/env bash
# How full the outputs get: converts a 90 s clip with --max-size 1, 2 and 5 (MB of 2^20 bytes)
# on every screen and prints each output's size over its maximum. By default the picture is
# detailed and noisy, which makes the encoder work at the fitted rate rather than below it;
# PICTURE=plain uses the plain test pattern.
#
#   [PICTURE=plain] bench/convert/fullness.sh [build-dir] [extra portavid-convert options...]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
convert="$build/bin/portavid-convert"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"

source="$work/clip90.avi"
noise=",noise=alls=30:allf=t"
[[ ${PICTURE:-noisy} == plain ]] && noise=""
ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=640x480:rate=25:duration=90$noise" \
    -f lavfi -i "anoisesrc=color=pink:sample_rate=48000:duration=90" \
    -ac 2 -c:v mpeg4 -q:v 2 -c:a mp2 -b:a 192k "$source"

for mb in 1 2 5; do
    for screen in 0 1 2 3; do
        out="$work/out-$mb-$screen.avi"
        "$convert" --overwrite --max-size "$mb" --screen "$screen" "$@" "$source" "$out" 2>/dev/null
        size=$(stat -c %s "$out")
        max=$((mb * 1048576))
        video=$(ffprobe -v error -select_streams v -show_entries stream=bit_rate -of csv=p=0 "$out")
        printf 'max-size %d MB, screen %d: %9d bytes of %8d = %5.1f %%  (video %s bit/s)\n' \
            "$mb" "$screen" "$size" "$max" "$(echo "100 * $size / $max" | bc -l)" "$video"
    done
done
