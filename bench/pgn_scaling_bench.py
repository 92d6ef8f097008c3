"""How PGN parsing time and memory grow with the input, for many shapes of text, valid or not.

    PYTHONPATH=build/src/python python3 bench/pgn_scaling_bench.py [--sizes 16,32,64,128,256]
        [--shapes games,prose,...] [--cap 1] [--timeout 60] [--rounds 3] [--no-reader] [--build build]
        [--list]

Each shape is built at each size (KB) and parsed twice, each in a fresh child process: by the bare
grammar (`build/pgn-read-bench --parse-only`, the tree-sitter parse with the tree deleted) and by
`parse_pgn`. For each the table gives the best time of a few runs, its growth per doubling of the
size ("x2"; 2 for linear time, 4 for quadratic), its ratio to ordinary tagged games with comments
of the same size ("vs games"), and the peak memory the parse added per input byte ("B/B"). parse_pgn
on junk raises ValueError or returns records; it is timed either way ("result").

A linear parse grows about 4x when its input does, and no shape should cost more than 10 times what
ordinary games of the same size cost. Some shapes take minutes at a few hundred KB on a quadratic
parse, so once one size of a shape takes longer than --cap seconds its larger sizes are skipped,
and a run is stopped after --timeout seconds (shown as ">T").

Memory: each child measures the rise of its own peak resident size (VmHWM) over its resident size
once the text is read, as pgn_read_bench.py does (getrusage's maximum would include what this
process held when it started the child); the grammar's figure is less that of an empty text.
parse_pgn is given the text as str, so invalid UTF-8 is decoded with U+FFFD first and its size is
counted after encoding.
"""

import argparse
import pathlib
import random
import subprocess
import sys
import tempfile
import textwrap
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
GAMES_FILE = ROOT / "tests" / "pgn" / "corpus" / "random_games.pgn"
SLOW = float("inf")  # the time of a run that was stopped


# --- shapes ----------------------------------------------------------------------------------------

def repeat(unit, size):
    """`unit` repeated to about `size` bytes, whole units only."""
    return unit * max(1, round(size / len(unit)))


def tagged_games(size):
    """Ordinary tagged games with comments, NAGs and variations: the corpus games, cycled."""
    text = GAMES_FILE.read_bytes().replace(b"\r\n", b"\n")
    games = [g.strip() + b"\n\n" for g in text.split(b"\n\n[Event ")]
    games = [games[0]] + [b"[Event " + g for g in games[1:]]
    out, i = [], 0
    while sum(map(len, out)) < size:
        out.append(games[i % len(games)])
        i += 1
    return b"".join(out)


def wrapped(words, width=80):
    return "\n".join(textwrap.wrap(" ".join(words), width)).encode() + b"\n"


def tag_pairs_wrapped(size):
    """Tag pairs several to a line, wrapped at 80 columns, then one movetext."""
    names = ["Event", "Site", "Date", "Round", "White", "Black", "Result", "ECO"]
    count = max(1, size // 14)
    pairs = [f'[{names[i % len(names)]} "v{i}"]' for i in range(count)]
    return wrapped(pairs) + b"\n1. e4 *\n"


PROSE = (b"The opening went as planned, and after the exchange of queens White kept a small but "
         b"lasting\nedge in the endgame, which he converted with patience and some help from "
         b"his opponent.\n")


def random_text(alphabet):
    def make(size):
        rng = random.Random(size)
        return bytes(rng.choice(alphabet) for _ in range(size))
    return make


def random_bytes(size):
    return random.Random(size).randbytes(size)


def games_and_junk(size):
    """Games, each followed by a paragraph of prose and a line of stray PGN characters."""
    game = tagged_games(1)
    junk = PROSE + b"])}{ 1-0 [Event ;x %y\n\n"
    return repeat(game + junk, size)


def crlf(make):
    return lambda size: make(size).replace(b"\n", b"\r\n")


PGN_CHARACTERS = b'[]{}()"%;\n\r .1-0/2*NOe4x=+#$!?'

# (key, description, maker of about `size` bytes). The first is the reference the others are
# compared with. After the reference: the shapes of the first report, then junk of every kind, then
# shapes found since (tag pairs the grammar cannot close, runs of words in error recovery) and
# linear controls beside them.
SHAPES = [
    ("games", "ordinary tagged games with comments", tagged_games),
    ("event-line", '[Event "x"] repeated on one line', lambda n: repeat(b'[Event "x"] ', n)),
    ("tags-wrapped", "tag pairs several to a line, wrapped at 80", tag_pairs_wrapped),
    ("unclosed-quote", 'tag pairs with an unclosed quote, one a line: [Event "x]',
     lambda n: repeat(b'[Event "x]\n', n)),
    ("prose", "English prose lines, no games", lambda n: repeat(PROSE, n)),
    ("long-word", "one long word after a move: 1. e4 xxxx...", lambda n: b"1. e4 " + b"x" * n + b"\n"),
    ("dashes", "lines underlined by dashes: a, ----, ----", lambda n: repeat(b"a\n----\n----\n", n)),
    ("nf", "Nf Nf Nf ...", lambda n: repeat(b"Nf ", n)),
    ("colons", ":::...", lambda n: b":" * n),
    ("random-bytes", "random bytes", random_bytes),
    ("random-pgn", "random PGN characters", random_text(PGN_CHARACTERS)),
    ("games-junk", "games alternating with prose and stray PGN characters", games_and_junk),
    ("games-one-line", 'games sharing one line: [E "x"] 1. e4 e5 * ...',
     lambda n: repeat(b'[E "x"] 1. e4 e5 * ', n)),
    ("unquoted-tags", "tag pairs without quotes, one a line: [Event x]", lambda n: repeat(b"[Event x]\n", n)),
    ("unclosed-tags", 'tag pairs without ], one a line: [Event "x"', lambda n: repeat(b'[Event "x"\n', n)),
    ("key-only-tags", "tag keys alone, one a line: [Event]", lambda n: repeat(b"[Event]\n", n)),
    ("curly-quotes", "tag pairs in curly quotes on one line: [Event \u201cx\u201d]",
     lambda n: repeat("[Event \u201cx\u201d] ".encode(), n)),
    ("game-then-prose", "one game, then English prose", lambda n: b'[E "x"]\n\n1. e4 *\n' + repeat(PROSE, n)),
    ("prose-crlf", "English prose lines, CRLF line ends", crlf(lambda n: repeat(PROSE, n))),
    ("move-then-nf", "a move, then Nf Nf Nf ...", lambda n: b"1. e4 " + repeat(b"Nf ", n)),
    ("results-alone", "results without games: 1-0 1-0 ...", lambda n: repeat(b"1-0 ", n)),
    ("games-crlf", "ordinary games, CRLF line ends", crlf(tagged_games)),
    ("letters", "file letters: a a a ...", lambda n: repeat(b"a ", n)),
    ("nested", "nested variations, then as many closing", lambda n: b"1. e4 " + b"(e5 " * (n // 5)
     + b")" * (n // 5) + b" *"),
]
KEYS = [key for key, _, _ in SHAPES]


# --- measuring -------------------------------------------------------------------------------------

def grammar_run(tool, path, rounds, timeout):
    """Best time of `rounds` parses by the bare grammar, and the peak KB the parse added."""
    try:
        out = subprocess.run([str(tool), "--parse-only", str(path), str(rounds)], capture_output=True,
                             text=True, timeout=timeout, check=True).stdout.split()
    except subprocess.TimeoutExpired:
        return SLOW, 0
    return float(out[1]), int(out[5])


READER_CHILD = """
import sys, time, velvetgambit as vg
def kb(field):
    for line in open('/proc/self/status'):
        if line.startswith(field + ':'):
            return int(line.split()[1])
text = open(sys.argv[1], encoding='utf-8').read()
rounds = int(sys.argv[2])
try:
    open('/proc/self/clear_refs', 'w').write('5')
except OSError:
    pass
base = kb('VmRSS')
best = float('inf')
for _ in range(rounds):
    start = time.perf_counter()
    try:
        outcome = len(vg.parse_pgn(text))
    except ValueError:
        outcome = 'ValueError'
    best = min(best, time.perf_counter() - start)
print(best, kb('VmHWM') - base, outcome)
"""


def reader_run(path, rounds, timeout):
    """Best parse_pgn time, peak KB added, and the number of records or 'ValueError'."""
    try:
        out = subprocess.run([sys.executable, "-c", READER_CHILD, str(path), str(rounds)],
                             capture_output=True, text=True, timeout=timeout, check=True).stdout
    except subprocess.TimeoutExpired:
        return SLOW, 0, "-"
    seconds, peak_kb, outcome = out.split()
    return float(seconds), int(peak_kb), outcome


def best_of(run, rounds):
    """One run, and a few more when it was quick: slow shapes are not repeated."""
    first = run(1)
    if first[0] < 0.25 and rounds > 1:
        again = run(rounds)
        return (min(first[0], again[0]),) + tuple(again[1:])
    return first


# --- the table -------------------------------------------------------------------------------------

class Series:
    """The times of one parser on one shape, by size, and the reference times by size."""

    def __init__(self, reference=None):
        self.times = {}
        self.reference = reference

    def cells(self, size, seconds, peak_kb, input_bytes):
        self.times[size] = seconds
        if seconds == SLOW:
            return f"{'>T':>8} {'':>5} {'':>8} {'':>6}"
        half = self.times.get(size // 2)
        growth = f"{seconds / half:5.1f}" if half and half != SLOW and half > 0 else f"{'':>5}"
        ref = self.reference.times.get(size) if self.reference else seconds
        versus = f"{seconds / ref:8.1f}" if ref and ref != SLOW else f"{'':>8}"
        return f"{seconds:8.3f} {growth} {versus} {peak_kb * 1024 / input_bytes:6.0f}"


def measure_shape(key, make, args, tmp, references):
    tool = pathlib.Path(args.build) / "pgn-read-bench"
    grammar = Series(references.get("grammar"))
    reader = Series(references.get("reader"))
    empty = tmp / "empty.pgn"
    empty.write_bytes(b"")
    _, empty_kb = grammar_run(tool, empty, 1, args.timeout)
    stopped_grammar = stopped_reader = False
    for size_kb in args.sizes:
        data = make(size_kb * 1024)
        grammar_path, reader_path = tmp / "shape.pgn", tmp / "shape_text.pgn"
        grammar_path.write_bytes(data)
        text = data.decode("utf-8", errors="replace").encode("utf-8")
        reader_path.write_bytes(text)
        row = f"{key:<15} {size_kb:>5} "
        if stopped_grammar:
            row += f"{'skip':>8} {'':>5} {'':>8} {'':>6}"
        else:
            seconds, rss_kb = best_of(lambda r: grammar_run(tool, grammar_path, r, args.timeout),
                                      args.rounds)
            row += grammar.cells(size_kb, seconds, max(0, rss_kb - empty_kb), len(data))
            stopped_grammar = seconds > args.cap
        if args.no_reader:
            pass
        elif stopped_reader:
            row += f" | {'skip':>8}"
        else:
            seconds, peak_kb, outcome = best_of(lambda r: reader_run(reader_path, r, args.timeout),
                                                args.rounds)
            row += " | " + reader.cells(size_kb, seconds, max(0, peak_kb), len(text)) + f" {outcome:>10}"
            stopped_reader = seconds > args.cap
        print(row, flush=True)
    return grammar, reader


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", default="16,32,64,128,256", help="sizes in KB, comma-separated")
    parser.add_argument("--shapes", default=",".join(KEYS), help="shape keys, comma-separated (--list)")
    parser.add_argument("--cap", type=float, default=1.0, help="skip larger sizes after a run this long (s)")
    parser.add_argument("--timeout", type=float, default=60.0, help="stop a run after this long (s)")
    parser.add_argument("--rounds", type=int, default=3, help="runs of each quick parse; the best counts")
    parser.add_argument("--no-reader", action="store_true", help="time the grammar only")
    parser.add_argument("--build", default=str(ROOT / "build"), help="build folder holding pgn-read-bench")
    parser.add_argument("--list", action="store_true", help="list the shapes and exit")
    args = parser.parse_args()
    if args.list:
        for key, description, _ in SHAPES:
            print(f"{key:<15} {description}")
        return 0
    args.sizes = [int(s) for s in args.sizes.split(",")]
    wanted = args.shapes.split(",")
    unknown = set(wanted) - set(KEYS)
    if unknown:
        parser.error(f"unknown shapes: {', '.join(sorted(unknown))} (see --list)")
    # The reference is always measured first: the other shapes are compared with it.
    chosen = [s for s in SHAPES if s[0] == KEYS[0] or s[0] in wanted]

    columns = f"{'s':>8} {'x2':>5} {'vs games':>8} {'B/B':>6}"
    print(f"{'':<21} {'grammar':<30}" + ("" if args.no_reader else f" | {'parse_pgn':<30}"))
    print(f"{'shape':<15} {'KB':>5} {columns}" + ("" if args.no_reader else f" | {columns} {'result':>10}"))
    references = {}
    with tempfile.TemporaryDirectory() as folder:
        for key, _, make in chosen:
            grammar, reader = measure_shape(key, make, args, pathlib.Path(folder), references)
            references.setdefault("grammar", grammar)
            references.setdefault("reader", reader)
    print("x2: time / time at half the size (2 linear, 4 quadratic); vs games: time / time of the "
          "'games' shape of the same size (aim <= 10); B/B: peak bytes added per input byte; "
          ">T: stopped after --timeout; skip: an earlier size took longer than --cap")
    return 0


if __name__ == "__main__":
    sys.exit(main())
