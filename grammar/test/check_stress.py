#!/usr/bin/env python3
"""Hostile input for the PGN grammar: pgn-tree must finish every case in time,
exit 0 and print a tree.

The cases are the shapes most likely to hurt a parser: deep nesting of
variations and brace comments (unclosed too), one very long line of text and
of junk, NUL bytes, invalid UTF-8 and random bytes. The fuzz target covers
arbitrary input more widely; this is the quick regression check.

The long-line shapes, and the shapes of bad text that once made the parse
quadratic (tag pairs sharing a line, tag pairs the grammar cannot close, runs
of words and letters that error recovery takes in one token at a time), are
also checked for parse time proportional to their size: each is parsed at
full and at a quarter of its size, and the full size may take at most
PROPORTIONAL_LIMIT times as long as the quarter (4 for linear time, 16 for
quadratic). Each time is the best of a few runs, and the limit lies halfway
between the two, so that a loaded machine does not fail the check and a
quadratic parser cannot pass it. The sizes are chosen so that a quadratic
parse takes well over a tenth of a second at the quarter size, where the
start of the process no longer hides it. Valid text must parse without
syntax errors; bad text only without a failure.

Text with a syntax error every few bytes (results alone, each read as a game
whose missing move number the parser inserts) is linear but was once many
times dearer than ordinary games: every error searched the parse table once
per terminal. With pgn-read-bench given, such shapes are timed against
ordinary games of the same size, parse alone, and may cost at most
RELATIVE_LIMIT times as much (about 2 now, 16 to 19 before).

Usage: check_stress.py PATH/TO/pgn-tree [PATH/TO/pgn-read-bench]
"""
import os
import random
import subprocess
import sys
import tempfile
import time

TIMEOUT_SECONDS = 30
PROPORTIONAL_LIMIT = 8.0
PROPORTIONAL_RUNS = 5
RELATIVE_LIMIT = 10.0
RELATIVE_SIZE = 256 * 1024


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


def one_line_movetext(size):
    """One game with tag pairs whose movetext is one line of about `size` bytes."""
    units, length, number = [], 0, 1
    while length < size:
        unit = b"%d. e4 {[%%clk 0:03:00]} e5 {[%%clk 0:02:59]} Nf3 Nc6 Bb5 a6" % number
        units.append(unit)
        length += len(unit) + 1
        number += 1
    return b'[Event "Long"]\n[Result "*"]\n\n' + b" ".join(units) + b" *\n"


def games_on_one_line(count):
    """`count` games without tag pairs, all on one line: a section heading may
    begin after every result."""
    game = (b"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 "
            b"7. Bb3 d6 8. c3 O-O 1/2-1/2")
    return b" ".join(game for _ in range(count)) + b"\n"


def repeated(unit, size):
    """`unit` repeated to about `size` bytes."""
    return unit * (size // len(unit))


def tag_pairs_wrapped(size):
    """Tag pairs several to a line, wrapped at 80 columns, then one move."""
    lines, line = [], ""
    for i in range(size // 14):
        pair = f'[Event "v{i}"]'
        if line and len(line) + 1 + len(pair) > 80:
            lines.append(line)
            line = pair
        else:
            line = f"{line} {pair}" if line else pair
    return ("\n".join(lines + [line]) + "\n\n1. e4 *\n").encode()


PROSE = (b"The opening went as planned, and after the exchange of queens White kept "
         b"a small but lasting\nedge in the endgame, which he converted with patience "
         b"and some help from his opponent.\n")


def scaled(make, size):
    """The case maker for the proportional check: `make` at `size` bytes, or at
    a quarter of it."""
    return lambda quarter: make(size // 4 if quarter else size)


KB = 1024


def proportional_cases():
    """(name, whether the text is valid PGN, maker of the full or quarter
    size). Each full size is about where a quadratic parse took a second or
    more."""
    yield "movetext of 1 MB on one line", True, scaled(one_line_movetext, 1 << 20)
    yield "10,000 games on one line", True, lambda quarter: games_on_one_line(
        2500 if quarter else 10000)
    yield "games with tag pairs on one line", True, scaled(
        lambda n: repeated(b'[E "x"] * ', n), 256 * KB)
    yield "tag pairs repeated on one line", True, scaled(
        lambda n: repeated(b'[Event "x"] ', n) + b"\n*\n", 256 * KB)
    yield "tag pairs several to a line", True, scaled(tag_pairs_wrapped, 128 * KB)
    yield "tag pairs in curly quotes on one line", False, scaled(
        lambda n: repeated("[Event \u201cx\u201d] ".encode(), n), 128 * KB)
    yield "tag pairs with an unclosed quote", False, scaled(
        lambda n: repeated(b'[Event "x]\n', n), 256 * KB)
    yield "tag pairs without quotes", False, scaled(
        lambda n: repeated(b"[Event x]\n", n), 256 * KB)
    yield "tag pairs without a closing bracket", False, scaled(
        lambda n: repeated(b'[Event "x"\n', n), 256 * KB)
    yield "tag keys alone", False, scaled(lambda n: repeated(b"[Event]\n", n), 256 * KB)
    yield "English prose", False, scaled(lambda n: repeated(PROSE, n), 128 * KB)
    yield "one long word after a move", False, scaled(
        lambda n: b"1. e4 " + b"x" * n + b"\n", 128 * KB)
    yield "lines underlined by dashes", False, scaled(
        lambda n: repeated(b"a\n----\n----\n", n), 512 * KB)
    yield "piece and file letters", False, scaled(lambda n: repeated(b"Nf ", n), 128 * KB)
    yield "colons", False, scaled(lambda n: b":" * n, 256 * KB)


def timed_parse(tree, path, valid, good_enough=0.0):
    """Best wall time of PROPORTIONAL_RUNS parses, or None on failure. Valid
    text must parse without syntax errors. The runs stop early once one takes
    no longer than `good_enough`: more runs could only make the best smaller."""
    best = None
    command = [tree, "--fail-on-error", path] if valid else [tree, path]
    for _ in range(PROPORTIONAL_RUNS):
        start = time.monotonic()
        try:
            proc = subprocess.run(command, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            return None, f"no tree after {TIMEOUT_SECONDS} s"
        if proc.returncode != 0:
            return None, f"exit status {proc.returncode}, stderr {proc.stderr[:200]!r}"
        elapsed = time.monotonic() - start
        best = elapsed if best is None else min(best, elapsed)
        if best <= good_enough:
            break
    return best, None


def check_proportional(tree, tmp):
    failures = 0
    for name, valid, make in proportional_cases():
        times = []
        for quarter in (True, False):
            path = os.path.join(tmp, "case.pgn")
            with open(path, "wb") as f:
                f.write(make(quarter))
            good_enough = 0.0 if quarter else times[0] * PROPORTIONAL_LIMIT
            elapsed, error = timed_parse(tree, path, valid, good_enough)
            if error:
                print(f"FAIL {name}{' (quarter size)' if quarter else ''}: {error}")
                failures += 1
                break
            times.append(elapsed)
        else:
            ratio = times[1] / times[0]
            verdict = "ok  " if ratio <= PROPORTIONAL_LIMIT else "FAIL"
            print(f"{verdict} {name}: {times[1]:.2f} s, quarter size {times[0]:.2f} s, "
                  f"ratio {ratio:.2f} (limit {PROPORTIONAL_LIMIT})")
            failures += verdict == "FAIL"
    return failures


def ordinary_games(size):
    """Tagged games with a comment, about `size` bytes."""
    return repeated(b'[Event "x"]\n[Site "y"]\n\n1. e4 {a comment} e5 2. Nf3 Nc6 '
                    b'3. Bb5 a6 *\n\n', size)


def relative_cases():
    """(name, maker of the text at a size): shapes with an error every few
    bytes, each compared with ordinary games of the same size."""
    yield "results alone", lambda n: repeated(b"1-0 ", n)
    yield "drawn results alone", lambda n: repeated(b"1/2-1/2 ", n)


def parse_seconds(read_bench, path):
    """The best parse time of a few rounds, as pgn-read-bench measures it."""
    proc = subprocess.run([read_bench, "--parse-only", path, str(PROPORTIONAL_RUNS)],
                          capture_output=True, text=True, timeout=TIMEOUT_SECONDS * 5)
    if proc.returncode != 0:
        raise RuntimeError(f"exit status {proc.returncode}, stderr {proc.stderr[:200]!r}")
    return float(proc.stdout.split()[1])


def check_relative(read_bench, tmp):
    failures = 0
    path = os.path.join(tmp, "case.pgn")
    with open(path, "wb") as f:
        f.write(ordinary_games(RELATIVE_SIZE))
    games = parse_seconds(read_bench, path)
    for name, make in relative_cases():
        with open(path, "wb") as f:
            f.write(make(RELATIVE_SIZE))
        try:
            elapsed = parse_seconds(read_bench, path)
        except (RuntimeError, subprocess.TimeoutExpired) as error:
            print(f"FAIL {name}: {error}")
            failures += 1
            continue
        ratio = elapsed / games
        verdict = "ok  " if ratio <= RELATIVE_LIMIT else "FAIL"
        print(f"{verdict} {name}: {elapsed:.3f} s, ordinary games {games:.3f} s, "
              f"ratio {ratio:.2f} (limit {RELATIVE_LIMIT})")
        failures += verdict == "FAIL"
    return failures


def main():
    if len(sys.argv) not in (2, 3):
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
        failures += check_proportional(sys.argv[1], tmp)
        if len(sys.argv) == 3:
            failures += check_relative(sys.argv[2], tmp)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
