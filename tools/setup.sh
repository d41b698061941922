#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run. Idempotent: it only
# calls apt-get when something is missing. Run as root on Debian 12.
set -euo pipefail

packages=(
  # toolchain
  cmake pkg-config g++ make clang libclang-rt-14-dev
  # script run time
  liblua5.2-dev libluabind-dev libboost-dev
  # logging, physics, archives, media
  liblog4cplus-dev libbox2d-dev zlib1g-dev libminizip-dev libogg-dev libtheora-dev
  libpugixml-dev libsndfile1-dev
  # window, input, GL (software rendering for headless runs)
  libsdl2-dev libepoxy-dev libegl1 libegl-mesa0 libgl1-mesa-dri
  # images and the generated system font
  libpng-dev libturbojpeg0-dev libfreetype-dev fonts-dejavu-core
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool libx11-dev
  # the other engine the frame-speed benchmark compares against
  love
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
