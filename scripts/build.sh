#!/usr/bin/env bash
# Configures and builds the project. `scripts/build.sh` (or `release`) builds into build/;
# `scripts/build.sh asan` builds with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/. Extra arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-release}
shift || true
case "$kind" in
  release) dir=build; flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  # Unoptimised with line tables only: the sanitizers find the same faults, and the 144 sizes
  # compile in a third of the time they take at -O1 -g (the tests run here on every CI run).
  asan) dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVG_SANITIZE=ON
                               "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0 -g1 -DNDEBUG"
                               "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O0 -g1 -DNDEBUG") ;;
  *) echo "usage: $0 [release|asan] [cmake options...]" >&2; exit 2 ;;
esac

# The same compiler name as pip's build of the module, so that both builds share ccache entries.
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ "${flags[@]}" "$@" >/dev/null
ninja -C "$dir"
