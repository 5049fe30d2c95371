#!/usr/bin/env bash
# Writes the fuzzer's seed corpus into the folder given: small AVIs from real muxers (ffmpeg,
# GStreamer) and the hand-made OpenDML ones of make_seeds.py.
set -euo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"

ff="ffmpeg -nostdin -v error -y"
$ff -f lavfi -i testsrc=size=32x32:rate=5 -f lavfi -i sine=sample_rate=8000 -t 1 \
    -c:v libxvid -g 3 -c:a pcm_s16le -ac 1 "$out/xvid.avi"
$ff -f lavfi -i testsrc=size=32x32:rate=5 -t 1 -c:v mpeg4 "$out/video_only.avi"
$ff -f lavfi -i sine=sample_rate=8000 -t 0.5 -c:a pcm_s16le "$out/audio_only.avi"
gst-launch-1.0 -q videotestsrc num-buffers=4 ! video/x-raw,width=32,height=32 ! jpegenc ! \
    avimux name=m ! filesink location="$out/gst.avi" \
    audiotestsrc num-buffers=2 samplesperbuffer=400 ! audio/x-raw,rate=8000,channels=1 ! m.
python3 "$here/make_seeds.py" "$out"
