#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR and checks what a desktop gets: the program folder
# with links to both programs, a desktop entry that passes desktop-file-validate, the icon at
# the theme's sizes, and an installed converter that runs from its links and, when its folder
# may not be written, takes its settings from the user's own folder.
# Usage: install_check.sh BUILD_DIR
set -euo pipefail
build=$1
skip=77
command -v desktop-file-validate >/dev/null || { echo "SKIP: desktop-file-validate is not installed"; exit $skip; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
chmod 755 "$stage"
DESTDIR="$stage/root" cmake --install "$build" --prefix /usr/local >/dev/null
root=$stage/root/usr/local
fail=0
check() { if ! "$@"; then echo "FAILED: $*"; fail=1; fi; }

for f in portavid portavid-convert lame_enc.so Help_Converter.htm; do
  check test -f "$root/lib/portavid/$f"
done
for p in portavid portavid-convert; do
  check test -x "$root/bin/$p"
  check test "$(readlink -f "$root/bin/$p")" = "$(readlink -f "$root/lib/portavid/$p")"
done

desktop=$root/share/applications/portavid.desktop
check desktop-file-validate "$desktop"
check grep -qx 'Exec=portavid %f' "$desktop"
check grep -q '^Categories=AudioVideo;' "$desktop"
for type in video/x-msvideo video/mpeg video/mp4 video/x-ms-wmv audio/mpeg audio/x-wav; do
  check grep -q "^MimeType=.*$type;" "$desktop"
done
for size in 16 22 24 32 48 64 128 256; do
  icon=$root/share/icons/hicolor/${size}x${size}/apps/portavid.png
  check test "$(ffprobe -v error -show_entries stream=width,height -of csv=p=0 "$icon")" = "$size,$size"
done

# The installed converter, started through its link by a user who may not write into the
# program folder: a settings file in that user's folder chooses the 320 x 240 screen.
user_run=()
if [ "$(id -u)" = 0 ]; then
  user_run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chown -R 65534:65534 "$stage"
  chown -R 0:0 "$stage/root"
fi
home=$stage/home
mkdir -p "$home/config/PortavidConverter"
printf '[Main]\nScreenSize=2\n' > "$home/config/PortavidConverter/PortavidConverter.ini"
ffmpeg -nostdin -v error -f lavfi -i testsrc=s=320x180:r=25:d=2 -f lavfi -i sine=d=2 \
  -c:v mpeg4 -c:a mp2 "$home/clip.avi"
[ "$(id -u)" = 0 ] && chown -R 65534:65534 "$home"
check env HOME="$home" XDG_CONFIG_HOME="$home/config" TMPDIR="$home" "${user_run[@]}" \
  "$root/bin/portavid-convert" "$home/clip.avi" "$home/phone.avi"
check test "$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 \
  "$home/phone.avi")" = "320,240"
check test "$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 \
  "$home/phone.avi")" = "mp3"
check test ! -e "$root/lib/portavid/PortavidConverter.ini"
# The encoder's built-in profile was imported into the user's store, through a file beside the
# user's settings rather than in the program folder.
check grep -q '"motion_search"=dword:00000006' "$home/config/PortavidConverter/registry.reg"
check test ! -e "$root/lib/portavid/temp.reg"
exit $fail
