#!/usr/bin/env bash
# Where the CPU time of one conversion goes: samples portavid-convert with `perf record` (a
# software clock, 1000 samples a second of CPU time, so it works without hardware counters)
# and sums the samples by stage of the road of a conversion. The stage of a sample follows from
# its thread (the render's picture-reading, sound-reading and encoding threads, the decoder's own
# threads, the main thread) and the library it was in:
#
#   demux                  libavformat on the reading threads
#   video decode           libavcodec (and libc/libavutil/kernel) on the picture-reading thread
#                          and the decoder's own threads
#   frame-rate rule        the program's own code on the picture-reading thread
#   fit (scale)            libswscale
#   XviD                   libxvidcore
#   encoding thread rest   the program, libc, libavutil and the kernel on the encoding thread:
#                          hand-over, writing the intermediate
#   sound decode/resample  the sound-reading thread
#   MP3                    libmp3lame
#   main thread rest       probing the source before the render, remux after it
#
#   [SCREEN=2] bench/convert/stage_profile.sh SOURCE [build-dir] [portavid-convert options...]
#
# Not a test: perf must be allowed to sample (perf_event_paranoid <= 2 for one's own process).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
source_file=$(realpath "$1")
build=$(cd "${2:-$root/build}" && pwd)
shift $(($# >= 2 ? 2 : 1))
convert="$build/bin/portavid-convert"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"

perf record -q -e cpu-clock -F 1000 -o "$work/perf.data" -- "$convert" --overwrite \
    --screen "${SCREEN:-2}" --bitrate 400 --quality 1 --codec xvid "$@" "$source_file" \
    "$work/out.avi" >/dev/null 2>&1
perf script -i "$work/perf.data" -F pid,tid,ip,dso 2>/dev/null |
    awk '
    {
        split($1, ids, "/"); pid = ids[1]; tid = ids[2]
        dso = $NF; gsub(/[()]/, "", dso); sub(/.*\//, "", dso); sub(/\.so.*/, "", dso)
        n[tid, dso]++; total[tid]++; all++; main = pid
        if (dso == "libxvidcore") xvid[tid]++
        if (dso == "libswresample" || dso == "libmp3lame") sound[tid]++
        if (dso == "libavformat") demux[tid]++
        tids[tid] = 1
    }
    END {
        # The encoding thread runs XviD, the sound-reading one resamples; of the others, the
        # picture-reading thread demuxes most; every other thread but the main one is the
        # decoder'"'"'s.
        for (t in tids) {
            if (t == main) continue
            if (xvid[t] > xvid[enc]) enc = t
        }
        for (t in tids) {
            if (t == main || t == enc) continue
            if (sound[t] > sound[snd]) snd = t
        }
        for (t in tids) {
            if (t == main || t == enc || t == snd) continue
            if (demux[t] > demux[pic]) pic = t
        }
        for (key in n) {
            split(key, k, SUBSEP); t = k[1]; d = k[2]; c = n[key]
            if (d == "libxvidcore") s = "XviD"
            else if (d == "libswscale") s = "fit (scale)"
            else if (d == "libmp3lame") s = "MP3"
            else if (d == "libavformat" && t != main) s = "demux"
            else if (t == main) s = "main thread rest (probe, remux)"
            else if (t == enc) s = "encoding thread rest (hand-over, intermediate write)"
            else if (t == snd) s = "sound decode/resample"
            else if (t == pic && d == "portavid-convert") s = "frame-rate rule (picture choice)"
            else s = "video decode"
            stage[s] += c
        }
        for (s in stage)
            printf "%8.2f s %5.1f %%  %s\n", stage[s] / 1000, 100 * stage[s] / all, s | "sort -gr"
        close("sort -gr")
        printf "%8.2f s CPU in all (samples at 1 kHz of CPU time)\n", all / 1000
    }'
