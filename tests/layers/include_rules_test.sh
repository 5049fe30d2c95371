#!/usr/bin/env bash
# The layer check itself: each row puts one file with one include into a scratch tree and says
# whether the check must let it pass. A check that lets everything through fails here.
set -euo pipefail
check=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
expect() { # expect pass|fail FILE INCLUDE
    local want=$1 file=$2 include=$3
    rm -rf "${scratch:?}"/*
    mkdir -p "$scratch/src" "$scratch/assets" "$(dirname "$scratch/$file")"
    touch "$scratch/assets/program_pictures.h"
    printf '#include "%s"\n' "$include" >"$scratch/$file"
    local got=pass output
    output=$(bash "$check" "$scratch" 2>&1) || got=fail
    if [[ "$got" != "$want" ]]; then
        echo "FAILED: $file including \"$include\" should $want, did $got: $output"
        failures=$((failures + 1))
    elif [[ "$got" == fail && "$output" != *"\"$include\""* && "$output" != *"in no layer"* ]]; then
        echo "FAILED: the message for $file does not name \"$include\": $output"
        failures=$((failures + 1))
    fi
}

expect pass src/media/a.cpp platform/av/av_handles.h
expect fail src/platform/a.cpp media/avi_reader.h
expect pass src/settings/a.cpp playback/devenum/dev_enum.h
expect fail src/playback/a.cpp settings/store/settings.h
expect pass src/playback/a.cpp controls/brix_tracker/brix_tracker.h
expect fail src/controls/a.cpp playback/graph/filter_graph.h
expect pass src/settings/a.cpp program_pictures.h
expect fail src/playback/a.cpp program_pictures.h
expect pass assets/a.cpp controls/brix_tracker/brix_tracker.h
expect fail assets/a.cpp settings/store/settings.h
expect fail src/conversion/a.cpp app/gui/main_form.h
expect pass src/app/gui/a.cpp app/about/about_box.h
expect fail src/app/about/a.cpp app/gui/main_form.h
expect fail src/app/cli/a.cpp app/gui/main_form.h
expect pass src/app/cli/a.cpp conversion/run/conversion_run.h
expect pass src/media/a.cpp own_header.h
expect fail src/newlayer/a.cpp platform/av/av_handles.h

if ((failures > 0)); then
    echo "$failures failed"
    exit 1
fi
echo "include rules: all cases as expected"
