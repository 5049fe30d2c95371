#!/bin/bash
# Rate accuracy of both encoders: renders the first 60 s (or $SECONDS_LONG) of the benchmark
# clip at 320x240, 12.5 fps, for bit rates from 10 to 2000 kbit/s written into each encoder's
# registry profile, and compares the video stream's size with bit rate x duration.
#   bench/engine/bench_rate.sh [BUILD_DIR] [SOURCE]
set -euo pipefail
BUILD=${1:-build}
RENDER=$(realpath "$BUILD/bin/pv_render")
WORK=${BENCH_DIR:-/tmp/pv-bench-engine}
SRC=${2:-$WORK/src120.mp4}
LEN=${SECONDS_LONG:-60}
[ -s "$SRC" ] || { echo "run bench_render.sh first (it makes $SRC) or give a source"; exit 1; }
export XDG_CONFIG_HOME=$WORK/rate-config
STORE=$XDG_CONFIG_HOME/PortavidConverter/registry.reg
mkdir -p "$(dirname "$STORE")"
printf "%-5s %6s %10s %10s %8s\n" codec kbit/s target_B video_B error%
for codec in xvid divx; do
    for rate in ${RATES:-10 50 100 200 400 700 1000 1500 2000}; do
        if [ $codec = xvid ]; then
            key='HKEY_CURRENT_USER\Software\GNU\XviD'; value=$(printf '"bitrate"=dword:%08x' $rate)
        else
            key='HKEY_CURRENT_USER\Software\DivXNetworks\DivX4Windows'
            value=$(printf '"Bitrate"=dword:%08x' $((rate * 1000)))
        fi
        printf 'Windows Registry Editor Version 5.00\n\n[%s]\n%s\n\n' "$key" "$value" > "$STORE"
        "$RENDER" "$SRC" "$WORK/rate.avi" --stop "$LEN" --codec $codec --threshold 18 \
            --size 320x240 >/dev/null
        dur=$(ffprobe -v error -select_streams v:0 -show_entries stream=nb_frames,r_frame_rate \
              -of csv=p=0 "$WORK/rate.avi" | awk -F, '{split($1,r,"/"); print $2 * r[2] / r[1]}')
        bytes=$(ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 \
                "$WORK/rate.avi" | awk '{s+=$1} END {print s}')
        target=$(echo "$rate * 1000 * $dur / 8" | bc -l)
        printf "%-5s %6d %10.0f %10d %+8.2f\n" $codec $rate "$target" "$bytes" \
            "$(echo "($bytes - $target) * 100 / $target" | bc -l)"
    done
done
