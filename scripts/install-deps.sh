#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# With --clang also the compiler and checker that `make clang` and `make tidy` use.
set -euo pipefail
packages=(
  g++ cmake make pkg-config clang-format
  libyaml-cpp-dev libsqlite3-dev libglm-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev libfmt-dev libedit-dev
)
[ "${1:-}" = "--clang" ] && packages+=(clang clang-tidy)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
