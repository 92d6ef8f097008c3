#!/usr/bin/env bash
# The pgn-games tool's output for a small file, and the reader's message with a failing status.
set -euo pipefail
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

printf '[White "A"]\n[Black "B"]\n\n1. e4 e5 2. Nf3 {ok} (2. f4) Nc6 1-0\n\n1. d4 *\n' >"$dir/two.pgn"
expected=$'game 1\n[White "A"]\n[Black "B"]\nmoves: e2e4 e7e5 g1f3 b8c6\nresult: 1-0\ngame 2\nmoves: d2d4\nresult: *'
out=$("$tool" "$dir/two.pgn") || fail "exit status $?"
[[ $out == "$expected" ]] || fail "output: $out"

printf '1. e4 e5 2. Ke3 *\n' >"$dir/bad.pgn"
if err=$("$tool" "$dir/bad.pgn" 2>&1 >/dev/null); then fail "illegal move accepted"; fi
[[ $err == "Invalid move at move 2: 'Ke3' (No legal move matches SAN: Ke3)" ]] || fail "message: $err"

if "$tool" "$dir/missing.pgn" 2>/dev/null; then fail "missing file accepted"; fi
[[ $("$tool" /dev/null) == "" ]] || fail "empty file prints something"
echo "pgn-games command line: ok"
