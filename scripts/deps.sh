#!/usr/bin/env bash
# The one list of Debian packages the project builds, tests and runs with.
# Installs only what is missing, so running it again costs nothing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-charts-dev qt6-svg-dev qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools
  # Qt6Charts' CMake package needs Qt6OpenGL, but qt6-charts-dev does not depend on it.
  libqt6opengl6-dev
  # The table's linear-time column changes use QTableWidget's private model header.
  qt6-base-private-dev
  libgl-dev liblapack-dev minpack-dev libpcre2-dev libsleef-dev
  libxlsxwriter-dev libgsf-1-dev
  # .xlsx reading: the zip library libxlsxwriter itself links (QuaZip exports its own copy
  # of the same symbols, so the two cannot share a process).
  libminizip-dev
  # zlib itself: the tests deflate large workbook parts piece by piece.
  zlib1g-dev
  libbenchmark-dev
  # The allocator every program of a build without sanitizers links: a large table is freed in
  # less time, and its pages go back to the system from a thread of their own.
  libjemalloc-dev
  # Independent readers and writers of workbooks for the tests; scipy/numpy are the benchmarks' peers.
  python3 python3-openpyxl python3-xlrd python3-xlwt python3-scipy
  # setfacl and getfacl: the save tests set ACLs and read them back.
  acl
  # A FUSE mount for the save tests: one that shows files as another user's, as network and
  # removable drives do (used only where the machine has /dev/fuse).
  bindfs fuse3
  # The save tests' own FUSE drive (tests/sheetgrid/faultfs.c), which answers as drives that cannot run here do.
  libfuse3-dev
  # Drives the save tests mount through FUSE: a FAT image (fusefat, made by mkfs.vfat) and SFTP shares
  # (sshfs, to the system's sftp-server run by a listener of the tests' own, with no ssh between).
  fusefat dosfstools sshfs openssh-sftp-server
  # Icon theme for the form's tool buttons where the desktop names none.
  adwaita-icon-theme
  fonts-noto-cjk
  # A private X server for the tests that need a real display (window and table tests).
  xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} > 0)); then
  SUDO=()
  if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${SUDO[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
