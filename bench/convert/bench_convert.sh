#!/usr/bin/env bash
# Times whole conversions with portavid-convert against the one ffmpeg command a user would type
# for the same kind of file, on three jobs:
#
#   ref    a 120 s clip (640x480, 25 fps H.264 at 1.5 Mbit/s with stereo AAC) to XviD at
#          400 kbit/s in AVI, 320x240, 12.5 fps, with MP3 at 48 kbit/s mono, 32 kHz
#   long   the same kind of clip lasting 10 minutes, same settings (memory must stay flat)
#   dvd    a DVD-style 120 s MPEG-2 + AC-3 program stream, 720x576 25 fps 4:3, to 416x352
#
# The sources carry film-like grain (GRAIN=20, the strength of ffmpeg's temporal noise; GRAIN=0
# gives the clean test pattern): grain is what makes real material costly to decode and encode,
# and a clean pattern hides it.
#
# Each round runs portavid-convert, ffmpeg with libxvid at its own defaults ("default") and
# ffmpeg with libxvid searching about as hard as the program's XviD profile ("equal": motion
# search 6, rate-distortion mode decision, two B-frames, chroma motion). Prints each run and,
# per job, the medians of wall time, CPU time (user + system) and peak memory of each command,
# the ratios ours/ffmpeg of the medians and the median of the per-round ratios (the figure to
# trust on a busy machine, since both runs of a round share its load), then each output's
# video bit rate and its SSIM against the source fitted the same way (QUALITY=0 skips that).
#
#   [JOBS="ref dvd long"] [SOURCES=dir] [GRAIN=20] [FFMPEG_RUNS="default equal"] [QUALITY=1] \
#       [HIGH_SHARE=1] bench/convert/bench_convert.sh [build-dir] [rounds]
#
# SOURCES keeps the generated clips between calls (they take a while to make). Not a test: run
# it by hand. Wall times need an otherwise quiet machine (or HIGH_SHARE=1); CPU times hold up
# better under load.
# bench/convert/README.md has the figures and where the time goes.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}
jobs=${JOBS:-ref dvd long}
grain=${GRAIN:-20}
ffmpeg_runs=${FFMPEG_RUNS:-default equal}
convert="$build/bin/portavid-convert"
[[ -x $convert ]] || { echo "build portavid-convert first ($convert)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
sources=${SOURCES:-$work/sources}
mkdir -p "$sources"

noise=""
((grain > 0)) && noise=",noise=alls=$grain:allf=t"

# Makes a job's source once: h264 SECONDS or dvd SECONDS.
make_source() {
    local kind=$1 seconds=$2 out=$3
    [[ -s $out ]] && return
    echo "making $out ..." >&2
    if [[ $kind == h264 ]]; then
        ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=s=640x480:r=25:d=$seconds$noise" \
            -f lavfi -i "sine=f=440:r=48000:d=$seconds" -c:v libx264 -preset veryfast -g 250 \
            -bf 3 -b:v 1500k -maxrate 2000k -bufsize 3000k -pix_fmt yuv420p -c:a aac -b:a 128k \
            -ac 2 "$out.part.mp4"
        mv "$out.part.mp4" "$out"
    else
        ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=s=720x576:r=25:d=$seconds$noise" \
            -f lavfi -i "sine=f=440:r=48000:d=$seconds" -c:v mpeg2video -b:v 5000k -maxrate 8000k \
            -bufsize 1835k -g 12 -bf 2 -aspect 4:3 -pix_fmt yuv420p -c:a ac3 -b:a 192k -ac 2 \
            -f vob "$out.part.vob"
        mv "$out.part.vob" "$out"
    fi
}

# Runs a command, prints "wall cpu peak-kB". With HIGH_SHARE=1 the command runs in a session of
# its own whose scheduling group yields to no other session's work (needs root): on a machine
# that others load, the wall times then measure the commands rather than the load.
measure() {
    local run=()
    [[ ${HIGH_SHARE:-0} == 1 ]] &&
        run=(setsid -w bash -c 'echo -19 >"/proc/$$/autogroup" || exit 1; exec "$@"' high-share)
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "${run[@]}" "$@" >/dev/null 2>&1 || {
        echo "failed: $*" >&2
        exit 1
    }
    awk '{printf "%.2f %.2f %d\n", $1, $2 + $3, $4}' "$work/time"
}
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
column_median() { awk -v c="$1" '{print $c}' "$2" | median; }
# Median over the rounds of ours/theirs for one column.
pair_ratio_median() { paste -d' ' "$2" "$3" | awk -v c="$1" '{print $c / $(c + 3)}' | median; }

# The video's bit rate in kbit/s and its SSIM (all planes) against the source fitted the same way.
quality() {
    local out=$1 src=$2 fit=$3 kbps ssim
    kbps=$(ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 "$out" |
        awk -v d="$4" '{s += $1} END {printf "%.0f", s * 8 / d / 1000}')
    ssim=$(ffmpeg -nostdin -hide_banner -i "$out" -i "$src" -lavfi \
        "[0:v]setpts=PTS-STARTPTS[a];[1:v]fps=12.5,$fit,setpts=PTS-STARTPTS[b];[a][b]ssim" \
        -f null - 2>&1 | sed -n 's/.*SSIM Y:.* All:\([0-9.]*\).*/\1/p' | tail -n1)
    echo "$kbps kbit/s SSIM $ssim"
}

for job in $jobs; do
    seconds=120
    case $job in
    ref | long)
        [[ $job == long ]] && seconds=600
        source="$sources/h264-$seconds-grain$grain.mp4"
        make_source h264 "$seconds" "$source"
        screen=2 fit="scale=320:240,pad=320:240:-1:-1"
        goals="default: wall <= 0.85, CPU <= 1.00; equal: wall <= 0.60"
        ;;
    dvd)
        source="$sources/dvd-$seconds-grain$grain.vob"
        make_source dvd "$seconds" "$source"
        # 4:3 pictures fitted into 416x352 keep their shape: 416x312 with bars.
        screen=1 fit="scale=416:312,pad=416:352:-1:-1"
        goals="default: wall <= 0.70, CPU <= 1.00"
        ;;
    *)
        echo "unknown job $job" >&2
        exit 2
        ;;
    esac
    [[ $job == long ]] && goals="memory < 80 MB"
    : >"$work/ours"
    for run in $ffmpeg_runs; do : >"$work/$run"; done
    for ((i = 1; i <= rounds; i++)); do
        measure "$convert" --overwrite --screen "$screen" --bitrate 400 --quality 1 --codec xvid \
            "$source" "$work/ours.avi" >>"$work/ours"
        line="$job run $i: ours $(cut -d' ' -f1,2 <(tail -n1 "$work/ours") | tr ' ' /) s"
        for run in $ffmpeg_runs; do
            options=()
            [[ $run == equal ]] && options=(-me_quality 6 -mbd rd -bf 2 -cmp chroma)
            measure ffmpeg -nostdin -y -i "$source" -vf "fps=12.5,$fit" -c:v libxvid -b:v 400k \
                "${options[@]}" -c:a libmp3lame -b:a 48k -ac 1 -ar 32000 "$work/$run.avi" \
                >>"$work/$run"
            line+=", $run $(cut -d' ' -f1,2 <(tail -n1 "$work/$run") | tr ' ' /) s"
        done
        echo "$line (wall/CPU), load $(cut -d' ' -f1 /proc/loadavg)"
    done
    for who in ours $ffmpeg_runs; do
        printf '%-4s %-7s median %6.2f s wall %6.2f s CPU %4d MB\n' "$job" "$who" \
            "$(column_median 1 "$work/$who")" "$(column_median 2 "$work/$who")" \
            $(($(column_median 3 "$work/$who") / 1024))
    done
    for run in $ffmpeg_runs; do
        printf '%-4s ours/%-7s wall %.2f (per round %.2f), CPU %.2f (per round %.2f)\n' "$job" "$run" \
            "$(echo "$(column_median 1 "$work/ours") / $(column_median 1 "$work/$run")" | bc -l)" \
            "$(pair_ratio_median 1 "$work/ours" "$work/$run")" \
            "$(echo "$(column_median 2 "$work/ours") / $(column_median 2 "$work/$run")" | bc -l)" \
            "$(pair_ratio_median 2 "$work/ours" "$work/$run")"
    done
    echo "$job goals: $goals"
    if [[ ${QUALITY:-1} != 0 ]]; then
        for who in ours $ffmpeg_runs; do
            printf '%-4s %-7s %s\n' "$job" "$who" "$(quality "$work/$who.avi" "$source" "$fit" "$seconds")"
        done
    fi
done
