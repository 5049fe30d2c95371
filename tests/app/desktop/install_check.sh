#!/usr/bin/env bash
# Installs the build as `make install` does (a staged cmake --install, copied with its manifest
# by scripts/install-tree.sh) into a scratch DESTDIR with PREFIX /usr, and checks it as a packager
# and a desktop would: the FHS places, stripped programs, a desktop entry and metainfo that pass
# their validators, manual pages that render without warnings, shell completion, the installed
# converter run from the staged tree with its settings in the user's folder (root included),
# and an uninstall that removes exactly what was installed.
# Usage: install_check.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
skip=77
for tool in desktop-file-validate appstreamcli groff; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit $skip; }
done

stage=$(mktemp -d)
trap 'chmod -R u+w "$stage" 2>/dev/null; rm -rf "$stage"' EXIT
chmod 755 "$stage"
DESTDIR="$stage/cmake" cmake --install "$build" --prefix /usr >/dev/null
# Something of another package that the uninstall must leave alone.
mkdir -p "$stage/root/usr/share/applications"
echo other > "$stage/root/usr/share/applications/other.desktop"
bash "$source/scripts/install-tree.sh" install "$stage/cmake/usr" "$stage/root/usr" strip /usr \
  >/dev/null
root=$stage/root/usr
id=io.github.portavid.Converter
fail=0
check() { if ! "$@"; then echo "FAILED: $*"; fail=1; fi; }
no_output() { local out; out=$("$@" 2>&1); [ -z "$out" ] || { echo "$out"; return 1; }; }

echo "Installed:"; (cd "$root" && find . ! -type d | sort)

for p in portavid portavid-convert; do
  check test -x "$root/bin/$p"
  check test ! -L "$root/bin/$p"
done
for f in bin/portavid bin/portavid-convert lib/portavid/lame_enc.so; do
  # Stripped: no symbol table left, only what loading needs.
  check test -z "$(readelf -S "$root/$f" | grep -E '\.symtab|\.debug_')"
done
check test "$(stat -c %a "$root/lib/portavid/lame_enc.so")" = 644
check test -f "$root/share/portavid/Help_Converter.htm"
check grep -qx 'f bin/portavid-convert' "$root/share/portavid/installed"

desktop=$root/share/applications/$id.desktop
check desktop-file-validate "$desktop"
check grep -qx 'Exec=portavid %F' "$desktop"
check grep -qx "Icon=$id" "$desktop"
for type in video/x-msvideo video/mpeg video/mp2t video/mp4 video/x-matroska video/3gpp2 video/dv \
            video/x-ms-asf audio/mpeg audio/x-wav audio/flac audio/opus audio/x-matroska; do
  check grep -Eq "^MimeType=(.*;)?$type;" "$desktop"
done
check test -z "$(grep '^MimeType=' "$desktop" | grep -o 'audio/midi')"
metainfo=$root/share/metainfo/$id.metainfo.xml
check appstreamcli validate --no-net "$metainfo"
check grep -q "<binary>portavid-convert</binary>" "$metainfo"
for size in 16 22 24 32 48 64 128 256; do
  icon=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
  check test "$(ffprobe -v error -show_entries stream=width,height -of csv=p=0 "$icon")" = "$size,$size"
done
check grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/$id.svg"

# The manual pages render without a warning, and say what --help says.
check test -f "$root/share/man/man1/portavid-convert.1"
for man1 in "$root"/share/man/man1/*.1; do
  check no_output groff -ww -man -Tutf8 -z "$man1"
  if command -v man >/dev/null; then
    check no_output bash -c 'MANWIDTH=80 man --warnings -l "$1" >/dev/null' _ "$man1"
  fi
done
check grep -q 'frame\\-rate\\-limit' "$root/share/man/man1/portavid-convert.1"

# Completion: options from --help, values of a choice, nothing for a free value.
if [ -f /usr/share/bash-completion/bash_completion ]; then
  complete_words() {
    env -u LD_LIBRARY_PATH PATH="$root/bin:$PATH" bash -c '
      source /usr/share/bash-completion/bash_completion
      source "$1"; shift
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
      _portavid_convert portavid-convert "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
      printf "%s\n" "${COMPREPLY[@]}"' _ "$root/share/bash-completion/completions/portavid-convert" "$@"
  }
  check grep -qx -- '--frame-rate-limit' <<<"$(complete_words portavid-convert --fr)"
  check grep -qx -- '--screen' <<<"$(complete_words portavid-convert --scr)"
  check test "$(complete_words portavid-convert --codec '' | sort | tr '\n' ' ')" = "divx xvid "
  check test "$(complete_words portavid-convert -s 3 | tr '\n' ' ')" = "3 320x240 "
fi

# zsh completes the options from --help too (driven through a pseudo-terminal).
zsh_file=$(find "$root/share/zsh" -name _portavid-convert)
check test "$zsh_file" = "$root/share/zsh/vendor-completions/_portavid-convert"
if command -v zsh >/dev/null; then
  zsh_completes() {
    env -u LD_LIBRARY_PATH PATH="$root/bin:$PATH" timeout 30 zsh -f -c '
      zmodload zsh/zpty
      zpty z zsh -f -i
      zpty -w z "PS1=\"> \"; fpath=($1 \$fpath); autoload -U compinit; compinit -u"
      sleep 1
      zpty -w -n z "portavid-convert $2"$'"'"'\t'"'"'
      sleep 3
      out=""
      while zpty -r -t z chunk; do out+=$chunk; done
      zpty -d z
      print -r -- "$out"' _ "$(dirname "$zsh_file")" "$1" | tr -d '\r' | grep -aq -- "$2"
  }
  check zsh_completes --frame-r 'portavid-convert --frame-rate-limit'
fi

# The installed converter, run from the staged tree without LD_LIBRARY_PATH, by a user who may
# not write into the program's folder and (as root) by one who may: the settings file is the
# user's in both cases, and a settings file there chooses the 320 x 240 screen.
home=$stage/home
mkdir -p "$home/config/PortavidConverter"
printf '[Main]\nScreenSize=2\n' > "$home/config/PortavidConverter/PortavidConverter.ini"
ffmpeg -nostdin -v error -f lavfi -i testsrc=s=320x180:r=25:d=2 -f lavfi -i sine=d=2 \
  -c:v mpeg4 -c:a mp2 "$home/clip.avi"
user_run=()
if [ "$(id -u)" = 0 ]; then
  user_run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chown -R 65534:65534 "$stage"
  chown -R 0:0 "$stage/root"
fi
as_user() { env -u LD_LIBRARY_PATH HOME="$home" XDG_CONFIG_HOME="$home/config" TMPDIR="$home" \
  "${user_run[@]}" "$@"; }
check as_user "$root/bin/portavid-convert" -q "$home/clip.avi" "$home/phone.avi"
check test "$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 \
  "$home/phone.avi")" = "320,240"
check test "$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 \
  "$home/phone.avi")" = "mp3"
version=$(env -u LD_LIBRARY_PATH HOME="$home" XDG_CONFIG_HOME="$home/config" \
  "$root/bin/portavid-convert" --version)
check grep -qx "Settings file: $home/config/PortavidConverter/PortavidConverter.ini" <<<"$version"
check test ! -e "$root/bin/PortavidConverter.ini"
check test ! -e "$root/bin/temp.reg"
# The encoder's built-in profile was imported into the user's store.
check grep -q '"motion_search"=dword:00000006' "$home/config/PortavidConverter/registry.reg"

# Uninstalled: nothing of ours is left, the other package's file is.
check bash "$source/scripts/install-tree.sh" uninstall "$root" >/dev/null
check test "$(cd "$stage/root" && find . -mindepth 1 | sort | tr '\n' ' ')" = \
  "./usr ./usr/share ./usr/share/applications ./usr/share/applications/other.desktop "
exit $fail
