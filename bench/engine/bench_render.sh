#!/bin/bash
# Times the render of a 120 s 640x480 25 fps H.264 + AAC clip to 320x240 at 12.5 fps (XviD at
# 400 kbit/s, PCM 32 kHz mono, kept aspect) against ffmpeg doing the same job, and reports the
# time ratio and both peak memory figures; a 30 s render of the same clip shows whether memory
# grows with the clip's length.
#   bench/engine/bench_render.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
RENDER=$(realpath "$BUILD/bin/pv_render")
WORK=${BENCH_DIR:-/tmp/pv-bench-engine}
mkdir -p "$WORK"
SRC=$WORK/src120.mp4
if [ ! -s "$SRC" ]; then
    echo "generating $SRC ..."
    ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=s=640x480:r=25:d=120" \
        -f lavfi -i "sine=f=440:r=48000:d=120" -c:v libx264 -preset veryfast -g 250 -bf 3 \
        -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 "$SRC"
fi
# The encoder reads its profile from a registry store of its own here: the built-in profile
# with the bit rate of the job.
export XDG_CONFIG_HOME=$WORK/config
mkdir -p "$XDG_CONFIG_HOME/PortavidConverter"
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\GNU\\XviD]\n"bitrate"=dword:%08x\n\n' 400 \
    > "$XDG_CONFIG_HOME/PortavidConverter/registry.reg"

measure() { # label, command...: prints "wall_s cpu_s peak_kB"
    local label=$1; shift
    /usr/bin/time -f "%e %U %S %M" -o "$WORK/time.txt" "$@" > "$WORK/$label.log" 2>&1
    awk '{printf "%s %.2f %s\n", $1, $2 + $3, $4}' "$WORK/time.txt"
}
OURS=("$RENDER" "$SRC" "$WORK/ours.avi" --start 0 --stop 120 --size 320x240 --keep-aspect
      --threshold 18 --rate 32000 --channels 1)
FFMPEG=(ffmpeg -nostdin -v error -y -ss 0 -to 120 -i "$SRC"
        -vf "fps=12.5,scale=320:240:force_original_aspect_ratio=decrease,pad=320:240:-1:-1"
        -c:v libxvid -b:v 400k -c:a pcm_s16le -ar 32000 -ac 1 "$WORK/ffmpeg.avi")
# Alternate the two, several rounds, and keep each one's best: other work on the machine only
# ever slows a run down.
ROUNDS=${ROUNDS:-3}
best() { sort -n | head -1; }
: > "$WORK/ours.txt"; : > "$WORK/ffmpeg.txt"
for _ in $(seq "$ROUNDS"); do
    measure ours "${OURS[@]}" >> "$WORK/ours.txt"
    measure ffmpeg "${FFMPEG[@]}" >> "$WORK/ffmpeg.txt"
done
read -r OURS_S OURS_CPU OURS_KB < <(best < "$WORK/ours.txt")
read -r FF_S FF_CPU FF_KB < <(best < "$WORK/ffmpeg.txt")
read -r SHORT_S SHORT_CPU SHORT_KB < <(measure short "$RENDER" "$SRC" "$WORK/short.avi" --start 0 \
    --stop 30 --size 320x240 --keep-aspect --threshold 18 --rate 32000 --channels 1)
echo "load before/after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "all runs (wall cpu kB): ours $(tr '\n' ';' < "$WORK/ours.txt") ffmpeg $(tr '\n' ';' < "$WORK/ffmpeg.txt")"

video_bytes() {
    ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 "$1" |
        awk '{s+=$1} END {print s}'
}
echo "render 120 s:   ours ${OURS_S} s (cpu ${OURS_CPU} s), ${OURS_KB} kB peak;" \
     "ffmpeg ${FF_S} s (cpu ${FF_CPU} s), ${FF_KB} kB peak"
echo "ratio ours/ffmpeg (best wall): $(echo "scale=3; $OURS_S / $FF_S" | bc)"
echo "render 30 s:    ours ${SHORT_S} s, ${SHORT_KB} kB peak (memory flat: compare with 120 s)"
echo "video bytes:    ours $(video_bytes "$WORK/ours.avi"), ffmpeg $(video_bytes "$WORK/ffmpeg.avi"), target $((400000 * 120 / 8))"
ffprobe -v error -show_entries stream=codec_tag_string,width,height,r_frame_rate,sample_rate,channels \
    -of compact "$WORK/ours.avi"
