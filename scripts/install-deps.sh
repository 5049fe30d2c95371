#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the program needs.
# Idempotent: when everything is present it changes nothing and touches no network.
set -euo pipefail

# --build-only: what `make install` needs to build the programs, their manual pages and
# metainfo; without it also everything the tests, benchmarks and checks use.
build_packages=(
  build-essential cmake pkg-config
  # Qt 6 widgets, with the platform plugins (offscreen for tests, xcb/wayland for users)
  qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core
  # Qt's translation tools and Python: the build makes the translation template and compiles
  # the translations
  qt6-l10n-tools python3
  # decoding, filtering, scaling and muxing
  libavformat-dev libavcodec-dev libavfilter-dev libswscale-dev libswresample-dev libavutil-dev
  # the encoders and the preview player
  libxvidcore-dev libmp3lame-dev libmpv-dev
  # DVD folders and images as sources
  libdvdread-dev
  # the phone skins are JPEG pictures
  libjpeg62-turbo-dev
  # the manual pages are made from each program's --help
  help2man
)
packages=("${build_packages[@]}"
  # test framework
  libgtest-dev libgmock-dev
  # tools the tests use to make media and to check what the program writes
  ffmpeg gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  mplayer mencoder
  # the DVD tests author a small disc and its image; the tests of burnt-in subtitles make DVD
  # subpictures (spumux)
  dvdauthor genisoimage
  # the benchmarks measure peak memory and work out ratios
  time bc
  # the installed desktop entry, the metainfo, the manual pages and the shell completion are
  # checked as a packager and a desktop would (desktop-file-validate, appstreamcli, man, bash)
  desktop-file-utils appstream man-db bash-completion zsh
  # the window's task-bar progress and notifications are checked on a private session bus
  dbus-daemon
  # the sanitized test build and the fuzzer (make test-sanitize, make fuzz): clang with its
  # sanitizer and libFuzzer run-time libraries; the fuzzer's hand-made seeds are written by Python
  clang libclang-rt-14-dev python3
)

if [[ "${1-}" == --build-only ]]; then
  packages=("${build_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
