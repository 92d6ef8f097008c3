#!/usr/bin/env bash
# Installs what is missing, builds and installs the Python module, and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/demo-python.sh
