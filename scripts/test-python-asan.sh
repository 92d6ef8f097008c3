#!/usr/bin/env bash
# Builds the Python module with AddressSanitizer and UndefinedBehaviorSanitizer into build-py-asan/
# and runs the Python tests against it. The interpreter itself is not instrumented, so the ASan
# runtime (and libstdc++, whose exception throwing ASan intercepts) are preloaded and leak
# detection is off: CPython keeps objects alive until exit by design.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-py-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVG_SANITIZE=ON -DVG_PYTHON=ON \
  -DVG_TESTS=OFF -DVG_TOOLS=OFF >/dev/null
ninja -C build-py-asan velvetgambit
LD_PRELOAD="$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libstdc++.so)" \
  ASAN_OPTIONS=detect_leaks=0 PYTHONPATH=build-py-asan/src/python \
  python3 -m pytest -q -p no:cacheprovider tests/python "$@"
