#!/usr/bin/env bash
# Builds and installs the Python module into the machine's python3, then runs the Python demo.
set -euo pipefail
cd "$(dirname "$0")/.."

python3 -m pip install -q --disable-pip-version-check --root-user-action=ignore .
python3 examples/demo.py
