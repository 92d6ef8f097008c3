#!/usr/bin/env bash
# Installs what building and testing need, skipping whatever is already there. Run as root on a
# Debian machine; safe to run again.
set -euo pipefail

# git applies the project's patch to the tree-sitter runtime (cmake/TreeSitterRuntime.cmake).
apt_packages=(cmake ninja-build g++ libgtest-dev ccache stockfish git)
missing=()
for pkg in "${apt_packages[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The grammar's generator runs on Node.js, and the tree-sitter runtime comes as an npm package.
if ! command -v npm >/dev/null 2>&1; then
  echo "setup: installing nodejs npm"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nodejs npm >/dev/null
fi
