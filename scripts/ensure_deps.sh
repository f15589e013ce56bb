#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need, when any is missing.
# Quiet when everything is there. Sourced or run by ./run.sh and ./test.sh.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  ccache  # ./test.sh and ./run.sh compile through it: a second run rebuilds only what changed
  qt6-base-dev libgl-dev
  qt6-svg-dev  # "Save picture…" writes SVG through QSvgGenerator
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth
  openbox x11-utils  # a real window manager for the window placement tests, xprop to wait for it
  fonts-dejavu-core fonts-liberation
  libcli11-dev nlohmann-json3-dev libsleef-dev
  libboost-dev  # Boost.Math: the elliptic integrals and Jacobi functions of the elliptic prototype
  desktop-file-utils appstream help2man dpkg-dev librsvg2-bin lintian
  g++-mingw-w64-x86-64-posix googletest wine64
  ninja-build  # scripts/windows_gui.sh builds the MinGW Qt with it
  gcc-arm-none-eabi libnewlib-arm-none-eabi qemu-system-arm  # the CMSIS-DSP conformance tests
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi
