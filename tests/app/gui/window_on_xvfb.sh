#!/usr/bin/env bash
# Drives the real window on a virtual X display with a window manager, as a person would, and
# fails when a dialog or a popup stands where it should not, or a command is blocked:
#   - an emptied size box blocks no menu, and File > Exit still ends the program;
#   - the size box edits as any box (Delete works, a typed "1" is not completed to "120");
#   - a name typed in the Open dialog and confirmed with Enter leaves no completion list behind,
#     and hints show afterwards;
#   - the About box opens in the same place each time;
#   - `portavid --help` and `--version` need no display.
# Needs Xvfb, openbox, xdotool, ImageMagick (import) and ffmpeg. Takes about half a minute, so
# it is not part of `make test`:
#   tests/app/gui/window_on_xvfb.sh [BIN_DIR]        (default build/bin)
# Screenshots of each step are left in $PV_SHOTS (default /tmp/portavid-window-shots).
set -euo pipefail

bin_dir=$(cd "${1:-build/bin}" && pwd)
shots=${PV_SHOTS:-/tmp/portavid-window-shots}
work=$(mktemp -d)
mkdir -p "$shots" "$work/app" "$work/config" "$work/media"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }
shot() { import -window root "$shots/$1.png" 2>/dev/null || true; }

# Neither --help nor --version needs a display.
if env -u DISPLAY "$bin_dir/portavid" --help | grep -q '^Usage: portavid'; then
    pass "--help prints without a display"
else
    fail "--help"
fi
if env -u DISPLAY "$bin_dir/portavid" --version | grep -q '^portavid (Portavid Converter) '; then
    pass "--version prints without a display"
else
    fail "--version"
fi
set +e
env -u DISPLAY "$bin_dir/portavid" --no-such-option >/dev/null 2>&1
status=$?
set -e
[[ $status -eq 2 ]] && pass "an unknown option exits with 2" || fail "unknown option exit $status"

# A program folder of its own, so that its settings file lands here.
cp "$bin_dir/portavid" "$bin_dir/lame_enc.so" "$bin_dir/Help_Converter.htm" "$work/app/"
export XDG_CONFIG_HOME=$work/config
ini=$work/app/PortavidConverter.ini
ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i testsrc=size=320x240:rate=25:d=3 \
    -c:v mpeg4 "$work/media/clip.avi"
cp "$work/media/clip.avi" "$work/media/clipper.avi"

display=99
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=:$display
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

QT_QPA_PLATFORM=xcb "$work/app/portavid" >"$work/portavid.log" 2>&1 &
app=$!
pids+=($app)
main=$(xdotool search --sync --onlyvisible --name '^Portavid Converter$' | head -1)
sleep 1
xdotool windowactivate --sync "$main" 2>/dev/null || true

# The program's visible windows: the main window, and whatever else stands.
visible() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l; }
# Where the main window's client area starts, and the height of its menu bar.
# (xwininfo, since xdotool counts the window manager's frame into the position).
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'; }
read -r client_x client_y _ height < <(geometry "$main")
menu_bar=$(( height - 500 ))
at() { xdotool mousemove --sync $((client_x + $1)) $((client_y + menu_bar + $2)); }
click_at() { at "$1" "$2"; xdotool click 1; sleep 0.3; }
size_box() { click_at 190 15; }
ini_size() { sed -n 's/^MaxFileSize=//p' "$ini" 2>/dev/null | tr -d '\r'; }
shot 01-start
[[ $(visible) -eq 1 ]] && pass "only the main window at start" || fail "$(visible) windows at start"

# The size box: Delete and Backspace edit, a typed "1" stays "1".
size_box
xdotool key ctrl+a type 250
xdotool key Home Delete Tab
sleep 0.5
[[ $(ini_size) == 50 ]] && pass "Delete works in the size box" || fail "size after Delete: $(ini_size)"
size_box
xdotool key ctrl+a type 1
xdotool key Tab
sleep 0.5
[[ $(ini_size) == 1 ]] && pass "a typed 1 is not completed" || fail "size after typing 1: $(ini_size)"

# An emptied size box: the File menu opens, no message box comes.
size_box
xdotool key ctrl+a Delete
xdotool key alt+f
sleep 0.8
shot 02-file-menu-with-empty-box
[[ $(visible) -eq 2 ]] && pass "the File menu opens over an empty size box" \
    || fail "$(visible) windows after opening the File menu"
xdotool key Escape Escape
sleep 0.5
[[ $(visible) -eq 1 ]] && pass "nothing left after the menu" || fail "$(visible) windows after the menu"
[[ $(ini_size) == 1 ]] && pass "the emptied box kept the last size" || fail "size $(ini_size)"

# The Open dialog: a typed name confirmed with Enter while the list shows.
click_at 16 15
sleep 1
[[ $(visible) -eq 2 ]] && pass "the Open dialog stands" || fail "$(visible) windows with the Open dialog"
xdotool type --delay 60 "$work/media/cli"
sleep 1.2
shot 03-open-dialog-completion
listed=$(visible)
xdotool type --delay 60 "p.avi"
xdotool key Return
sleep 1.5
shot 04-after-open
[[ $listed -ge 3 ]] && pass "the completion list showed" || echo "note: no completion list seen ($listed)"
[[ $(visible) -eq 1 ]] && pass "nothing of the dialog stands after Enter" \
    || fail "$(visible) windows after the Open dialog"
# A hint shows over a button once the mouse rests there.
at 71 15
sleep 0.2
at 73 16
sleep 2
shot 05-hint
[[ $(visible) -ge 2 ]] && pass "a hint shows after the dialog" || fail "no hint after the dialog"
at 300 200
sleep 0.5

# The About box opens where it opened before.
about_geometry() {
    xdotool key alt+h
    sleep 0.4
    xdotool key a
    local box
    box=$(xdotool search --sync --onlyvisible --name '^About Portavid Converter$' | head -1)
    sleep 0.5
    geometry "$box"
    xdotool key Return
    sleep 0.5
}
first=$(about_geometry)
shot 06-about
second=$(about_geometry)
third=$(about_geometry)
[[ "$first" == "$second" && "$second" == "$third" ]] && pass "the About box stays in its place" \
    || fail "the About box moved: $first / $second / $third"

# File > Exit with an emptied size box ends the program without a word.
size_box
xdotool key ctrl+a Delete
xdotool key alt+f
sleep 0.5
xdotool key x
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then
    shot 07-exit-blocked
    fail "File > Exit did not end the program"
else
    pass "File > Exit ends the program with an empty size box"
fi

echo "screenshots in $shots"
if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all window checks passed"
