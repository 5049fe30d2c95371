#!/usr/bin/env bash
# Builds the AVI reader fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz/, and a seed corpus of small AVIs from real muxers. Not part of `make test`.
#   fuzz/build.sh            build only
#   fuzz/build.sh run 600    build, then fuzz for 600 seconds on one core
# Findings land in build-fuzz/findings; copy each into tests/media/fuzz_regressions.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-fuzz
mkdir -p "$out/corpus" "$out/findings"

clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" \
    "$root/fuzz/avi_reader_fuzzer.cpp" "$root/src/media/avi_reader.cpp" \
    "$root/src/media/byte_source.cpp" -o "$out/avi_reader_fuzzer"

if [[ ! -e "$out/corpus/handmade-super.avi" ]]; then
    ff="ffmpeg -nostdin -v error -y"
    $ff -f lavfi -i testsrc=size=32x32:rate=5 -f lavfi -i sine=sample_rate=8000 -t 1 \
        -c:v libxvid -g 3 -c:a pcm_s16le -ac 1 "$out/corpus/xvid.avi"
    $ff -f lavfi -i testsrc=size=32x32:rate=5 -t 1 -c:v mpeg4 "$out/corpus/video_only.avi"
    $ff -f lavfi -i sine=sample_rate=8000 -t 0.5 -c:a pcm_s16le "$out/corpus/audio_only.avi"
    gst-launch-1.0 -q videotestsrc num-buffers=4 ! video/x-raw,width=32,height=32 ! jpegenc ! \
        avimux name=m ! filesink location="$out/corpus/gst.avi" \
        audiotestsrc num-buffers=2 samplesperbuffer=400 ! audio/x-raw,rate=8000,channels=1 ! m.
    python3 "$root/fuzz/make_seeds.py" "$out/corpus"
    # Regression inputs seed the corpus too.
    cp "$root"/tests/media/fuzz_regressions/* "$out/corpus/" 2>/dev/null || true
fi

if [[ "${1:-}" == "run" ]]; then
    cd "$out/findings"
    exec "$out/avi_reader_fuzzer" -max_total_time="${2:-600}" -timeout=10 -rss_limit_mb=1024 \
        -malloc_limit_mb=256 -max_len=65536 -print_final_stats=1 "$out/corpus"
fi
