#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks
# need, when any is missing. Uses sudo when not run as root.
set -euo pipefail

packages=(g++ make cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          zlib1g-dev libncurses-dev tmux screen ncurses-bin binutils
          clang-14 libclang-rt-14-dev dpkg-dev man-db
          xvfb xterm kitty xdotool x11-apps imagemagick libgl1-mesa-dri)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
