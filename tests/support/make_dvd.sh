#!/usr/bin/env bash
# Authors a small DVD-Video folder for the tests: OUT/DVD/VIDEO_TS, and with --iso also OUT/dvd.iso.
#
# Title 1 (3 s, 4:3 picture, chapters at 0 and 1.5 s) is a test pattern with 300 Hz and 500 Hz
# tones. Title 2, the main film (about 12 s, 16:9), is two recordings one after the other, each
# starting its timestamps anew as separately made recordings on a disc do: a white flash with a
# 1 kHz beep at the top of every second, the English track humming at 440 Hz and the French one at
# 660 Hz between the beeps, a yellow subtitle bar from 0.5 s to 7.5 s, chapters at 0, 3, 6 and 8 s.
# The title set's VOB is cut at block boundaries into VTS_01_1.VOB, VTS_01_2.VOB, ... as discs cut
# it at 1 GiB.
set -euo pipefail
out=$1
iso=${2:-}
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
flashbeep() { # seconds, output
  ff -f lavfi -i "color=c=black:s=720x576:r=25:d=$1,drawbox=x=0:y=0:w=720:h=576:t=fill:c=white:enable='lt(mod(t,1),0.08)'" \
    -f lavfi -i "aevalsrc='if(lt(mod(t,1),0.05),0.8*sin(2*PI*1000*t),0.3*sin(2*PI*440*t))':s=48000:c=stereo:d=$1" \
    -f lavfi -i "aevalsrc='if(lt(mod(t,1),0.05),0.8*sin(2*PI*1000*t),0.3*sin(2*PI*660*t))':s=48000:c=stereo:d=$1" \
    -map 0:v -map 1:a -map 2:a -target pal-dvd -aspect 16:9 -b:v 1500k -c:a ac3 -b:a 128k -f dvd "$2"
}
ff -f lavfi -i "testsrc=s=720x576:r=25:d=3" -f lavfi -i "sine=f=300:r=48000:d=3" \
  -f lavfi -i "sine=f=500:r=48000:d=3" -map 0:v -map 1:a -map 2:a -target pal-dvd -aspect 4:3 \
  -b:v 1500k -c:a ac3 -b:a 128k -f dvd short.mpg
flashbeep 8 film1.mpg
flashbeep 4 film2.mpg
ff -f lavfi -i "color=c=black@0.0:s=720x576,format=rgba,drawbox=x=200:y=450:w=320:h=60:t=fill:c=yellow" \
  -frames:v 1 bar.png
cat > bar.xml <<'XML'
<subpictures format="PAL"><stream>
<spu start="00:00:00.50" end="00:00:07.50" image="bar.png" force="yes"/>
</stream></subpictures>
XML
spumux -s 0 bar.xml < film1.mpg > film1s.mpg 2> spumux.log
cat > dvd.xml <<'XML'
<dvdauthor dest="DVD">
 <vmgm/>
 <titleset>
  <titles>
   <video format="pal" aspect="16:9" widescreen="nopanscan"/>
   <audio lang="en"/>
   <audio lang="fr"/>
   <subpicture lang="de"/>
   <pgc><vob file="short.mpg" chapters="0,1.5"/></pgc>
   <pgc><vob file="film1s.mpg" chapters="0,3,6"/><vob file="film2.mpg" chapters="0"/></pgc>
  </titles>
 </titleset>
</dvdauthor>
XML
VIDEO_FORMAT=PAL dvdauthor -x dvd.xml > dvdauthor.log 2>&1
vob=DVD/VIDEO_TS/VTS_01_1.VOB
blocks=$(( $(stat -c %s "$vob") / 2048 ))
part=$(( blocks / 3 + 1 ))
split -a 1 -d -b $(( part * 2048 )) "$vob" DVD/VIDEO_TS/piece
rm "$vob"
n=1
for p in DVD/VIDEO_TS/piece*; do mv "$p" "DVD/VIDEO_TS/VTS_01_$n.VOB"; n=$((n + 1)); done
rm -f short.mpg film1.mpg film1s.mpg film2.mpg bar.png
if [[ "$iso" == --iso ]]; then
  genisoimage -quiet -dvd-video -V TESTDVD -o dvd.iso DVD
fi
