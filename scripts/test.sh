#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test of the project.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
start=$(date +%s)
bash scripts/build.sh release
echo "build: $(( $(date +%s) - start )) s"

ctest --test-dir build --output-on-failure -j"$(nproc)"
bash scripts/test-grammar.sh build
bash scripts/test-python.sh
