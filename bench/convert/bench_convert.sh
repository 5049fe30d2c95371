#!/usr/bin/env bash
# Times a whole conversion with portavid-convert against one ffmpeg command making the same kind
# of file: the engine benchmark's 120 s clip (640x480, 25 fps H.264 with stereo AAC) to XviD at
# 400 kbit/s in AVI, 320x240, 12.5 fps, with MP3 at 48 kbit/s mono, 32 kHz. The two alternate;
# prints each run and the ratio of the medians.
#
#   bench/convert/bench_convert.sh [build-dir] [runs]
#
# Not a test: run it by hand on an otherwise quiet machine.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-3}
convert="$build/bin/portavid-convert"
[[ -x $convert ]] || { echo "build portavid-convert first ($convert)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"

# The same clip as bench/engine/bench_render.sh.
source="$work/src120.mp4"
ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=s=640x480:r=25:d=120" \
    -f lavfi -i "sine=f=440:r=48000:d=120" -c:v libx264 -preset veryfast -g 250 -bf 3 \
    -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 "$source"

seconds() { # runs a command, prints its wall time in seconds
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

ours=()
theirs=()
for ((i = 1; i <= runs; i++)); do
    ours+=("$(seconds "$convert" --overwrite --screen 2 --bitrate 400 --quality 1 --codec xvid \
        "$source" "$work/ours.avi")")
    theirs+=("$(seconds ffmpeg -nostdin -y -i "$source" \
        -vf "fps=12.5,scale=320:240:force_original_aspect_ratio=decrease,pad=320:240:-1:-1" \
        -c:v libxvid -b:v 400k -c:a libmp3lame -b:a 48k -ac 1 -ar 32000 "$work/theirs.avi")")
    printf 'run %d: portavid-convert %.2f s, ffmpeg %.2f s\n' "$i" "${ours[-1]}" "${theirs[-1]}"
done

m_ours=$(printf '%s\n' "${ours[@]}" | median)
m_theirs=$(printf '%s\n' "${theirs[@]}" | median)
printf 'median: portavid-convert %.2f s, ffmpeg %.2f s, ratio %.2f (goal <= 1.20)\n' \
    "$m_ours" "$m_theirs" "$(echo "$m_ours / $m_theirs" | bc -l)"
for f in ours theirs; do
    printf '%-7s %8d bytes  ' "$f" "$(stat -c %s "$work/$f.avi")"
    ffprobe -v error -show_entries stream=codec_name,width,height,avg_frame_rate,sample_rate,channels,bit_rate \
        -of compact=p=0 "$work/$f.avi" | tr '\n' ' '
    echo
done
