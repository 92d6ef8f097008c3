#!/usr/bin/env bash
# Builds and installs the Python module with its test extras into the machine's python3, then runs
# the Python tests. Reinstalling is incremental: the build folder persists in build-pip/.
set -euo pipefail
cd "$(dirname "$0")/.."

start=$(date +%s)
python3 -m pip install -q --disable-pip-version-check --root-user-action=ignore ".[test]"
echo "python module build and install: $(( $(date +%s) - start )) s"
python3 -m pytest -q tests/python "$@"
