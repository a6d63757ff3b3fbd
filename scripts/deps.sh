#!/usr/bin/env bash
# Installs the Debian packages that building and testing Padwell need, when missing.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config qt6-base-dev libzip-dev libpugixml-dev
          fonts-liberation2 xvfb xauth xdotool imagemagick)
# The package test makes the .deb (dpkg-dev, file for CPack's dependency list) and
# validates its desktop entry and metainfo; the Slurm test starts a cluster of its own
# (installing them starts no Slurm daemon while /etc/slurm has no slurm.conf).
[ "${1:-}" = "--test" ] && packages+=(zip unzip libreoffice-calc libreoffice-dev python3-openpyxl clang-format
                                      dpkg-dev file desktop-file-utils appstream
                                      slurmctld slurmd slurm-client munge)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
