#!/usr/bin/env bash
# Times whole conversions with portavid-convert against one ffmpeg command making the same kind
# of file, on three jobs:
#
#   ref    the engine benchmark's 120 s clip (640x480, 25 fps H.264 with stereo AAC) to XviD at
#          400 kbit/s in AVI, 320x240, 12.5 fps, with MP3 at 48 kbit/s mono, 32 kHz
#   long   the same kind of clip lasting 10 minutes, same settings (memory must stay flat)
#   dvd    a DVD-style 120 s MPEG-2 + AC-3 program stream, 720x576 25 fps 4:3, to 416x352
#
# The two commands alternate, several rounds; prints each run and, per job, the medians of wall
# time, CPU time (user + system) and peak memory of each, and the ratios of the medians.
#
#   [JOBS="ref long dvd"] [SOURCES=dir] [XVID_OPTIONS=...] bench/convert/bench_convert.sh \
#       [build-dir] [rounds]
#
# SOURCES keeps the generated clips between calls (they take a while to make). ffmpeg runs
# libxvid with its own defaults, a lighter search than the program's XviD profile (motion search
# 6, VHQ 1, chroma motion, two B-frames); XVID_OPTIONS="-me_quality 6 -mbd rd -bf 2 -cmp chroma"
# makes it search about as hard. Not a test: run it by hand, on an otherwise quiet machine for
# wall times; CPU times hold up better under load.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-3}
jobs=${JOBS:-ref long dvd}
convert="$build/bin/portavid-convert"
[[ -x $convert ]] || { echo "build portavid-convert first ($convert)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
sources=${SOURCES:-$work/sources}
mkdir -p "$sources"

# Makes a job's source once: h264 SECONDS (the engine benchmark's clip) or dvd SECONDS.
make_source() {
    local kind=$1 seconds=$2 out=$3
    [[ -s $out ]] && return
    if [[ $kind == h264 ]]; then
        ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=s=640x480:r=25:d=$seconds" \
            -f lavfi -i "sine=f=440:r=48000:d=$seconds" -c:v libx264 -preset veryfast -g 250 \
            -bf 3 -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 "$out.part.mp4"
        mv "$out.part.mp4" "$out"
    else
        ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=s=720x576:r=25:d=$seconds" \
            -f lavfi -i "sine=f=440:r=48000:d=$seconds" -c:v mpeg2video -b:v 5000k -maxrate 8000k \
            -bufsize 1835k -g 12 -bf 2 -aspect 4:3 -pix_fmt yuv420p -c:a ac3 -b:a 192k -ac 2 \
            -f vob "$out.part.vob"
        mv "$out.part.vob" "$out"
    fi
}

# Runs a command, prints "wall cpu peak-kB".
measure() {
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >/dev/null 2>&1 || {
        echo "failed: $*" >&2
        exit 1
    }
    awk '{printf "%.2f %.2f %d\n", $1, $2 + $3, $4}' "$work/time"
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
column_median() { awk -v c="$1" '{print $c}' "$2" | median; }

for job in $jobs; do
    case $job in
    ref)
        source="$sources/h264-120.mp4"
        make_source h264 120 "$source"
        screen=2 fit="scale=320:240,pad=320:240:-1:-1"
        ;;
    long)
        source="$sources/h264-600.mp4"
        make_source h264 600 "$source"
        screen=2 fit="scale=320:240,pad=320:240:-1:-1"
        ;;
    dvd)
        source="$sources/dvd-120.vob"
        make_source dvd 120 "$source"
        # 4:3 pictures fitted into 416x352 keep their shape: 416x312 with bars.
        screen=1 fit="scale=416:312,pad=416:352:-1:-1"
        ;;
    *)
        echo "unknown job $job" >&2
        exit 2
        ;;
    esac
    : >"$work/ours" && : >"$work/theirs"
    for ((i = 1; i <= rounds; i++)); do
        measure "$convert" --overwrite --screen "$screen" --bitrate 400 --quality 1 --codec xvid \
            "$source" "$work/ours.avi" >>"$work/ours"
        measure ffmpeg -nostdin -y -i "$source" -vf "fps=12.5,$fit" -c:v libxvid -b:v 400k \
            ${XVID_OPTIONS:-} -c:a libmp3lame -b:a 48k -ac 1 -ar 32000 "$work/theirs.avi" >>"$work/theirs"
        printf '%-4s run %d: portavid-convert %s s wall %s s CPU, ffmpeg %s s wall %s s CPU\n' \
            "$job" "$i" $(tail -n1 "$work/ours" | cut -d' ' -f1,2) \
            $(tail -n1 "$work/theirs" | cut -d' ' -f1,2)
    done
    read -r ow oc om <<<"$(column_median 1 "$work/ours") $(column_median 2 "$work/ours") \
        $(column_median 3 "$work/ours")"
    read -r tw tc tm <<<"$(column_median 1 "$work/theirs") $(column_median 2 "$work/theirs") \
        $(column_median 3 "$work/theirs")"
    printf '%-4s median: portavid-convert %.2f s wall %.2f s CPU %d MB, ffmpeg %.2f s wall %.2f s CPU %d MB\n' \
        "$job" "$ow" "$oc" $((om / 1024)) "$tw" "$tc" $((tm / 1024))
    printf '%-4s ratio: wall %.2f (goal <= 0.75), CPU %.2f (goal <= 1.00), memory %d MB (goal < 80)\n' \
        "$job" "$(echo "$ow / $tw" | bc -l)" "$(echo "$oc / $tc" | bc -l)" $((om / 1024))
    for f in ours theirs; do
        printf '%-4s %-7s %9d bytes  ' "$job" "$f" "$(stat -c %s "$work/$f.avi")"
        ffprobe -v error -show_entries stream=codec_name,width,height,avg_frame_rate,sample_rate,channels,bit_rate \
            -of compact=p=0 "$work/$f.avi" | tr '\n' ' '
        echo
    done
done
