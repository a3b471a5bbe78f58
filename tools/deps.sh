#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Usage: tools/deps.sh [game|test|bench]
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    nlohmann-json3-dev libsqlite3-dev libsdl2-dev libepoxy-dev libstb-dev libtinygltf-dev
    libbullet-dev librecast-dev libcurl4-openssl-dev libssl-dev libzip-dev fonts-dejavu-core
)
if [ "${1:-game}" = test ]; then
    packages+=(libgtest-dev libgmock-dev googletest libbenchmark-dev libcpp-httplib-dev xvfb xauth libgl1-mesa-dri libegl-mesa0)
fi
if [ "${1:-game}" = bench ]; then
    # tools/run-benchmarks.py: the benchmarks and the plot of their results
    packages+=(libgtest-dev libgmock-dev googletest libbenchmark-dev libgl1-mesa-dri libegl-mesa0 python3
               python3-matplotlib xvfb xauth time)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
