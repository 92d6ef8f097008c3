#!/usr/bin/env bash
# The perft tool's command line: divide lines in move-list order, the closing count, and refusals.
set -euo pipefail
perft=$1
start="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$perft" 8 8 "$start" 2 --divide)
[[ $(head -n 1 <<<"$out") == "b1a3: 20" ]] || fail "first divide line: $(head -n 1 <<<"$out")"
[[ $(sed -n 20p <<<"$out") == "h2h4: 20" ]] || fail "last divide line: $(sed -n 20p <<<"$out")"
[[ $(tail -n 1 <<<"$out") == "Nodes searched: 400" ]] || fail "total: $(tail -n 1 <<<"$out")"
[[ $(wc -l <<<"$out") -eq 21 ]] || fail "line count"

[[ $("$perft" 10 8 "rnbqkbbnqr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQKBBNQR w KQkq - 0 1" 1) == "Nodes searched: 24" ]] \
  || fail "10x8 depth 1: twenty pawn moves and four knight moves"

if err=$("$perft" 8 8 "not a fen" 3 2>&1); then fail "malformed FEN accepted"; fi
[[ $err == "Invalid FEN: expected 6 parts, got 3" ]] || fail "FEN message: $err"
if err=$("$perft" 4 8 "$start" 3 2>&1); then fail "4x8 accepted"; fi
[[ $err == "Unsupported board size: 4x8" ]] || fail "size message: $err"
if "$perft" 8 8 "$start" >/dev/null 2>&1; then fail "missing depth accepted"; fi
echo "perft command line: ok"
