#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test of the project.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
start=$(date +%s)
bash scripts/build.sh release
echo "build: $(( $(date +%s) - start )) s"

ctest --test-dir build --output-on-failure -j"$(nproc)"

# The engine's tests again under AddressSanitizer and UndefinedBehaviorSanitizer, so that no change
# brings a memory fault or undefined behaviour back unnoticed. Only the engine and its tests are
# built there; the tools and the grammar have their own checks above and below.
start=$(date +%s)
bash scripts/build.sh asan -DVG_TOOLS=OFF
echo "sanitizer build: $(( $(date +%s) - start )) s"
ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
bash scripts/test-grammar.sh build
bash scripts/test-python.sh
