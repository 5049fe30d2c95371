#!/usr/bin/env bash
# Runs the tests that read the shared samples as a bare clone would (no ../shared/media beside
# the project): each must skip with its reason, none may fail.
# Arguments: pairs of a test program and its gtest filter.
set -uo pipefail
export PV_SHARED_MEDIA_DIR=/nonexistent/pv-shared-media
status=0
while (($# >= 2)); do
    program=$1 filter=$2
    shift 2
    output=$("$program" --gtest_filter="$filter" 2>&1)
    code=$?
    if ((code != 0)) || ! grep -q '^\[  SKIPPED \]' <<<"$output" ||
        ! grep -q 'shared sample media are not beside the project' <<<"$output"; then
        echo "$program --gtest_filter=$filter did not skip (exit $code):"
        echo "$output" | tail -20
        status=1
    fi
done
exit $status
