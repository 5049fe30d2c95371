#!/usr/bin/env bash
# Every type in the desktop entry's MimeType list is one the program opens: for each type a small
# file of that kind is made with ffmpeg, and portavid-convert converts its sound to an MP3 that
# ffprobe reads back. A listed type without a sample here fails the check, so the list cannot grow
# past what is tested.
# Usage: mime_check.sh SOURCE_DIR BIN_DIR
set -euo pipefail
source=$1
bin=$2
desktop=$source/src/app/desktop/io.github.portavid.Converter.desktop
command -v ffmpeg >/dev/null || { echo "SKIP: ffmpeg is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config TMPDIR=$work

# A sample of each type: the file's name (its extension tells the kind) and ffmpeg's options.
pictures="-f lavfi -i testsrc=s=176x144:r=25:d=1"
sound="-f lavfi -i sine=d=1:sample_rate=44100"
declare -A sample=(
  [avi]="$pictures $sound -c:v mpeg4 -c:a mp2"
  [mpg]="$pictures $sound -c:v mpeg1video -c:a mp2"
  [ts]="$pictures $sound -c:v mpeg2video -c:a mp2"
  [vob]="$pictures $sound -c:v mpeg2video -c:a ac3 -f vob"
  [mp4]="$pictures $sound -c:v libx264 -c:a aac"
  [m4v]="$pictures $sound -c:v libx264 -c:a aac -f mp4"
  [mov]="$pictures $sound -c:v mpeg4 -c:a aac"
  [3gp]="$pictures $sound -c:v h263 -c:a aac -ar 8000 -ac 1"
  [3g2]="$pictures $sound -c:v h263 -c:a aac -ar 8000 -ac 1"
  [dv]="-f lavfi -i testsrc=s=720x576:r=25:d=1 -f lavfi -i sine=d=1:sample_rate=48000 -c:v dvvideo -pix_fmt yuv420p -c:a pcm_s16le -ac 2"
  [mkv]="$pictures $sound -c:v mpeg4 -c:a libvorbis"
  [webm]="$pictures $sound -c:v libvpx -c:a libopus -ar 48000"
  [flv]="$pictures $sound -c:v flv1 -c:a mp3"
  [ogv]="$pictures $sound -c:v libtheora -c:a libvorbis"
  [wmv]="$pictures $sound -c:v wmv2 -c:a wmav2"
  [asf]="$pictures $sound -c:v wmv2 -c:a wmav2"
  [mp3]="$sound -c:a libmp3lame"
  [mp2]="$sound -c:a mp2"
  [wav]="$sound -c:a pcm_s16le"
  [ogg]="$sound -c:a libvorbis"
  [opus]="-f lavfi -i sine=d=1:sample_rate=48000 -c:a libopus"
  [flac]="$sound -c:a flac"
  [aac]="$sound -c:a aac -f adts"
  [m4a]="$sound -c:a aac"
  [ac3]="$sound -c:a ac3"
  [aiff]="$sound -c:a pcm_s16be"
  [mka]="$sound -c:a libvorbis"
  [weba]="-f lavfi -i sine=d=1:sample_rate=48000 -c:a libopus -f webm"
  [wma]="$sound -c:a wmav2"
)
# Which sample stands for each listed type.
declare -A kind=(
  [video/x-msvideo]=avi [video/avi]=avi [video/vnd.avi]=avi [video/msvideo]=avi
  [video/mpeg]=mpg [video/mp2t]=ts [video/x-ms-vob]=vob [video/mp4]=mp4 [video/x-m4v]=m4v
  [video/quicktime]=mov [video/3gpp]=3gp [video/3gpp2]=3g2 [video/dv]=dv
  [video/x-matroska]=mkv [video/webm]=webm [video/x-flv]=flv [video/ogg]=ogv
  [video/x-ogm+ogg]=ogv [video/x-theora+ogg]=ogv [video/x-ms-wmv]=wmv [video/x-ms-asf]=asf
  [audio/mpeg]=mp3 [audio/mp2]=mp2 [audio/x-wav]=wav [audio/wav]=wav [audio/vnd.wave]=wav
  [audio/ogg]=ogg [audio/x-vorbis+ogg]=ogg [audio/opus]=opus [audio/x-opus+ogg]=opus
  [audio/flac]=flac [audio/x-flac]=flac [audio/aac]=aac [audio/mp4]=m4a [audio/x-m4a]=m4a
  [audio/ac3]=ac3 [audio/x-aiff]=aiff [audio/x-matroska]=mka [audio/webm]=weba
  [audio/x-ms-wma]=wma
)

fail=0
declare -A converted=()
types=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d')
for type in $types; do
  ext=${kind[$type]-}
  if [ -z "$ext" ]; then
    echo "FAILED: $type is listed but has no sample here"; fail=1; continue
  fi
  [ -n "${converted[$ext]-}" ] && continue
  converted[$ext]=1
  file=$work/sample.$ext
  # shellcheck disable=SC2086
  if ! ffmpeg -nostdin -v error -y ${sample[$ext]} -shortest "$file"; then
    echo "FAILED: ffmpeg could not make a .$ext sample"; fail=1; continue
  fi
  out=$work/sound_$ext.mp3
  if ! "$bin/portavid-convert" -q --audio "$file" "$out" </dev/null; then
    echo "FAILED: $type (.$ext) does not convert"; fail=1; continue
  fi
  codec=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$out")
  [ "$codec" = mp3 ] || { echo "FAILED: $type (.$ext) gave '$codec'"; fail=1; continue; }
  echo "ok: $type (.$ext)"
done
exit $fail
