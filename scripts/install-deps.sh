#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# With --clang also the compiler and checker that `make clang` and `make tidy` use;
# with --web the browser and Node.js that `make test-web` drives (and its npm packages);
# with --peers the engine that `make bench-peers` compares with, and Python for its table.
set -euo pipefail
packages=(
  g++ cmake make pkg-config clang-format
  libyaml-cpp-dev libyaml-dev libsqlite3-dev libglm-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev libfmt-dev libedit-dev libcpp-httplib-dev
)
[ "${1:-}" = "--clang" ] && packages+=(clang clang-tidy)
[ "${1:-}" = "--web" ] && packages+=(chromium nodejs npm)
[ "${1:-}" = "--peers" ] && packages+=(godot3-server python3)
if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
  echo "install-deps.sh: this script installs with apt-get and checks with dpkg-query (Debian, Ubuntu);" >&2
  echo "  install these by hand: ${packages[*]}" >&2
  exit 1
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node.js from another source may bring its own npm: only ask for one that is missing.
if [ "${1:-}" = "--web" ] && command -v npm >/dev/null; then
  missing=("${missing[@]/npm/}")
  read -ra missing <<<"${missing[*]}"
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "install-deps.sh: installing needs root: run it as root, or install sudo" >&2
      exit 1
    fi
    sudo="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}"
fi
# The web test's own packages, as package-lock.json pins them (no browser download).
if [ "${1:-}" = "--web" ]; then
  cd "$(dirname "$0")/../tests/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund
fi
