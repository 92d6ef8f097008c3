#!/usr/bin/env bash
# Tests of the PGN grammar.
#
#   scripts/test-grammar.sh BUILD_DIR
#
# 1. Makes sure the tree-sitter CLI 0.25.10 is available (installs it with
#    cargo when it is missing; that takes a few minutes once).
# 2. Regenerates the parser from grammar/grammar.js in a temporary copy and
#    fails when the generated files in grammar/src differ from it.
# 3. Runs the corpus tests (grammar/test/corpus) with `tree-sitter test`.
# 4. Checks node spans with BUILD_DIR's pgn-tree (grammar/test/check_spans.py),
#    that hostile input (deep nesting, long lines, NULs, invalid UTF-8) parses
#    in time without a crash (grammar/test/check_stress.py), and that the
#    sample PGN files under tests/pgn parse without errors.
#
# Nothing is written into the repository: the generator works on a copy and
# the CLI's compiled test parser goes to a temporary directory.
set -euo pipefail

TS_VERSION=0.25.10

if [[ $# -ne 1 ]]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
BUILD_DIR=$(cd "$1" && pwd)
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
GRAMMAR="$ROOT/grammar"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/test-grammar.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

step() { printf '== %s\n' "$*"; }

# --- 1. the CLI ---------------------------------------------------------------
ts_version_of() { "$1" --version 2>/dev/null | awk '{print $2}'; }

TS=""
for candidate in "$(command -v tree-sitter || true)" "$HOME/.cargo/bin/tree-sitter" \
                 "$HOME/.cache/velvetgambit/tree-sitter-$TS_VERSION/bin/tree-sitter"; do
  if [[ -n "$candidate" && -x "$candidate" && "$(ts_version_of "$candidate")" == "$TS_VERSION" ]]; then
    TS=$candidate
    break
  fi
done
if [[ -z "$TS" ]]; then
  step "installing tree-sitter CLI $TS_VERSION with cargo"
  command -v cargo >/dev/null || { echo "cargo is needed to install the tree-sitter CLI" >&2; exit 1; }
  if [[ ! -x "$HOME/.cargo/bin/tree-sitter" ]]; then
    cargo install tree-sitter-cli --version "$TS_VERSION" --locked
    TS="$HOME/.cargo/bin/tree-sitter"
  else
    # Another version is installed there; keep it and install ours aside.
    cargo install tree-sitter-cli --version "$TS_VERSION" --locked \
      --root "$HOME/.cache/velvetgambit/tree-sitter-$TS_VERSION"
    TS="$HOME/.cache/velvetgambit/tree-sitter-$TS_VERSION/bin/tree-sitter"
  fi
fi
step "tree-sitter CLI: $TS ($(ts_version_of "$TS"))"

# Keep the CLI's compiled test parser and configuration out of the repository
# and of the user's cache; the compiled parser is kept in the build directory
# so that later runs need not compile it again.
export TREE_SITTER_LIBDIR="$BUILD_DIR/tree-sitter-test-lib"
export TREE_SITTER_DIR="$WORK/config"
mkdir -p "$TREE_SITTER_LIBDIR" "$TREE_SITTER_DIR"

failed=0

# --- 2. generated files are up to date ---------------------------------------
step "regenerating the parser"
mkdir -p "$WORK/grammar/src"
cp "$GRAMMAR/grammar.js" "$GRAMMAR/tree-sitter.json" "$WORK/grammar/"
cp "$GRAMMAR/src/scanner.c" "$WORK/grammar/src/"
(cd "$WORK/grammar" && "$TS" generate >"$WORK/generate.log" 2>&1) || {
  cat "$WORK/generate.log" >&2
  echo "FAIL: tree-sitter generate" >&2
  exit 1
}
if grep -qi "warning\|conflict" "$WORK/generate.log"; then
  cat "$WORK/generate.log" >&2
  echo "FAIL: the generator reported warnings" >&2
  failed=1
fi
for f in parser.c grammar.json node-types.json tree_sitter/parser.h \
         tree_sitter/alloc.h tree_sitter/array.h; do
  if ! cmp -s "$WORK/grammar/src/$f" "$GRAMMAR/src/$f"; then
    echo "FAIL: grammar/src/$f differs from what tree-sitter generate writes;" \
         "run 'tree-sitter generate' in grammar/ and commit the result" >&2
    failed=1
  fi
done

# --- 3. corpus tests -----------------------------------------------------------
step "corpus tests"
# The CLI exits non-zero on any failing case; print only the failures.
if ! (cd "$GRAMMAR" && "$TS" test >"$WORK/test.log" 2>&1); then
  grep -v '✓' "$WORK/test.log" >&2 || true
  echo "FAIL: corpus tests" >&2
  failed=1
else
  grep -E '^Total parses' "$WORK/test.log" || true
fi

# --- 4. spans and sample files --------------------------------------------------
PGN_TREE=""
for candidate in "$BUILD_DIR/grammar/pgn-tree" "$BUILD_DIR/pgn-tree"; do
  if [[ -x "$candidate" ]]; then PGN_TREE=$candidate; break; fi
done
if [[ -z "$PGN_TREE" ]]; then
  echo "FAIL: no pgn-tree in $BUILD_DIR (build the target pgn-tree first)" >&2
  exit 1
fi

step "span checks with $PGN_TREE"
python3 "$GRAMMAR/test/check_spans.py" "$PGN_TREE" || failed=1

step "hostile input"
# pgn-read-bench (a tool of the whole build) times the parse alone, for the
# shapes compared with ordinary games.
READ_BENCH=()
if [[ -x "$BUILD_DIR/pgn-read-bench" ]]; then READ_BENCH=("$BUILD_DIR/pgn-read-bench"); fi
python3 "$GRAMMAR/test/check_stress.py" "$PGN_TREE" "${READ_BENCH[@]}" || failed=1

step "sample PGN files"
for f in "$ROOT"/tests/pgn/*.pgn; do
  if "$PGN_TREE" --fail-on-error "$f" >/dev/null; then
    echo "ok   ${f#"$ROOT"/}"
  else
    echo "FAIL ${f#"$ROOT"/}: syntax errors in the tree" >&2
    failed=1
  fi
done

if [[ $failed -ne 0 ]]; then
  echo "grammar tests FAILED" >&2
  exit 1
fi
echo "grammar tests passed"
