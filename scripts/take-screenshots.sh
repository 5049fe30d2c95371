#!/usr/bin/env bash
# Takes the screenshots of the AppStream metainfo from the real program on a virtual screen
# (Xvfb with openbox): the main window with a generated clip opened, and the preferences.
# They are kept small in assets/screenshots/; run again when the window changes.
# Usage: scripts/take-screenshots.sh [BUILD_DIR]     (needs xvfb, openbox, xdotool, imagemagick)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=$here/assets/screenshots
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

# The program from a copy of its folder, so that its settings there are the defaults.
cp -r "$build/bin" "$work/program"
rm -f "$work/program/PortavidConverter.ini"
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=s=640x360:r=25:d=20" -f lavfi -i "sine=d=20" \
  -c:v mpeg4 -q:v 3 -c:a mp2 "$work/holiday.avi"

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp & pids+=($!)
sleep 1
DISPLAY=$display openbox & pids+=($!)
sleep 1
DISPLAY=$display XDG_CONFIG_HOME=$work/config TMPDIR=$work "$work/program/portavid" \
  "$work/holiday.avi" & pids+=($!)

window() { DISPLAY=$display xdotool search --sync --onlyvisible --name "$1" | head -1; }
shot() { DISPLAY=$display import -window "$1" -frame "$2"; }
main=$(window '^Portavid')
sleep 3 # the preview shows its first picture
DISPLAY=$display xdotool windowmove "$main" 40 40 windowactivate --sync "$main"
sleep 1
shot "$main" "$work/main.png"

DISPLAY=$display xdotool key --window "$main" alt+o
sleep 1
DISPLAY=$display xdotool key Up Return
prefs=$(window '^Preferences')
sleep 1
shot "$prefs" "$work/preferences.png"

mkdir -p "$out"
for name in main preferences; do
  # A small palette PNG: a few tens of kilobytes each.
  convert "$work/$name.png" -strip -colors 128 PNG8:"$out/$name-window.png"
done
sed -n 1p <(identify "$out"/*.png)
identify -format '%f %w x %h, %b\n' "$out"/*.png
