#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Safe to run again: a machine that has everything returns at once.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libbox2d-dev libtinyxml2-dev rapidjson-dev libpng-dev libjpeg-dev zlib1g-dev
  libfreetype-dev fonts-wqy-microhei fonts-dejavu-core
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libmpg123-dev libopenal-dev openjdk-17-jdk-headless
  libgtest-dev libgmock-dev libbenchmark-dev lame
  valgrind
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
