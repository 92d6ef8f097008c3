#!/usr/bin/env python3
"""Hostile input for the PGN grammar: pgn-tree must finish every case in time,
exit 0 and print a tree.

The cases are the shapes most likely to hurt a parser: deep nesting of
variations and brace comments (unclosed too), one very long line of text and
of junk, NUL bytes, invalid UTF-8 and random bytes. The fuzz target covers
arbitrary input more widely; this is the quick regression check.

Usage: check_stress.py PATH/TO/pgn-tree
"""
import os
import random
import subprocess
import sys
import tempfile
import time

TIMEOUT_SECONDS = 30


def cases():
    rng = random.Random(7)
    yield "nested variations", b"1. e4 " + b"(e5 " * 20000 + b")" * 20000 + b" *"
    yield "nested brace comments", b"1. e4 {" + b"{a " * 50000 + b"}" * 50000 + b"} *"
    # An unclosed comment around many closed nested groups ends in an ERROR
    # node with one hidden level per group.
    yield "unclosed comment around nested groups", b"1. e4 {" + b"{a " * 50000 + b"}" * 49999
    yield "unclosed comment around nested commands", b"1. e4 {" + b"{[%a x] " * 50000 + b"}" * 49999
    yield "unclosed nesting", b"1. e4 " + b"(" * 30000 + b"{" * 30000
    yield "long comment line", b'[E "x"]\n1. e4 ; ' + b"x" * 3_000_000 + b"\n*"
    yield "long tag value", b'[E "' + b"v" * 3_000_000 + b'"]\n*'
    yield "long line of junk", b"#" * 300_000
    yield "NUL bytes", b'[Event "a\x00b"]\n1. e4\x00 e5 {\x00} *\x00' * 2000
    yield "invalid UTF-8", (b'[Event "\xff\xfe\xc3"]\n1. e4 \xc3\x28 e5 {\xed\xa0\x80} '
                            b"\xf8\x88\x80\x80\x80 *\n") * 2000
    yield "random bytes", bytes(rng.getrandbits(8) for _ in range(200_000))
    yield "random PGN characters", bytes(rng.choice(b'[]{}()"%;\n\r .1-0/2*NOe4x=+#$!?') for _ in range(200_000))


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, data in cases():
            path = os.path.join(tmp, "case.pgn")
            with open(path, "wb") as f:
                f.write(data)
            start = time.monotonic()
            try:
                proc = subprocess.run([sys.argv[1], path], stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
            except subprocess.TimeoutExpired:
                print(f"FAIL {name}: no tree after {TIMEOUT_SECONDS} s")
                failures += 1
                continue
            elapsed = time.monotonic() - start
            first = proc.stdout.split(b"\n", 1)[0]
            if proc.returncode != 0 or not first.startswith(b"("):
                print(f"FAIL {name}: exit status {proc.returncode}, "
                      f"stderr {proc.stderr[:200]!r}")
                failures += 1
            else:
                print(f"ok   {name} ({len(data)} bytes, {elapsed:.2f} s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
