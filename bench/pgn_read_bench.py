"""PGN reading throughput: velvetgambit.parse_pgn against the `chess` package's read_game loop on
the same text, and against the bare grammar parse (build/pgn-read-bench, C++), as ratios; and the
peak memory of parse_pgn per input MB.

    PYTHONPATH=build/src/python python3 bench/pgn_read_bench.py [--mb 20] [--build build]

The large texts are built on the fly from the committed corpus (tests/pgn/corpus):
- "80 columns": every record written back by str() (no comments), the usual export shape;
- "annotated": the corpus files as generated (clock comments, NAGs, nested variations);
- "one line": the records of "80 columns" with each movetext on a single line.
The `chess` package is slow, so it reads a prefix of each text; games per second are compared.
"""

import argparse
import io
import pathlib
import re
import subprocess
import sys
import tempfile
import time

import velvetgambit as vg

try:
    import chess.pgn
except ImportError:  # the peer is for comparison only
    chess = None

ROOT = pathlib.Path(__file__).resolve().parents[1]
CORPUS = sorted((ROOT / "tests" / "pgn" / "corpus").glob("*.pgn"))


def corpus_texts():
    raw = [p.read_bytes().decode("utf-8").lstrip("\ufeff").replace("\r\n", "\n") for p in CORPUS]
    records = [record for text in raw for record in vg.parse_pgn(text)]
    exported = [str(record) for record in records]
    one_line = []
    for text in exported:
        tags, _, movetext = text.partition("\n\n")
        one_line.append(tags + "\n\n" + movetext.replace("\n", " ").rstrip() + "\n")
    return {
        "80 columns": "\n".join(exported),
        "annotated": "\n\n".join(t.strip() for t in raw) + "\n",
        "one line": "\n".join(one_line),
    }


def grow(text, megabytes):
    copies = max(1, int(megabytes * 1e6 / len(text.encode("utf-8"))) + 1)
    return (text.rstrip("\n") + "\n\n") * copies


def best(f, rounds):
    """The shortest of `rounds` calls, and the length of what the calls returned."""
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        value = f()
        times.append(time.perf_counter() - start)
        count = len(value) if hasattr(value, "__len__") else value
        del value  # the records of one round go before the next round starts
    return min(times), count


def chess_read_all(text):
    stream = io.StringIO(text)
    count = 0
    while chess.pgn.read_game(stream) is not None:
        count += 1
    return count


def prefix_of_games(text, megabytes):
    """A prefix of whole games of about the given size."""
    cut = int(megabytes * 1e6)
    if cut >= len(text):
        return text
    match = re.compile(r"\n\n\[Event ").search(text, cut)
    return text[: match.start() + 2] if match else text


def peak_memory_per_mb(path):
    """Peak resident memory that parse_pgn adds, per MB of input, measured in a fresh process from
    its own memory counters (getrusage would report the larger peak of this process, which the
    child inherits on Linux). The peak is reset once the text is read, where the kernel allows it."""
    code = (
        "import sys, velvetgambit as vg\n"
        "def kb(field):\n"
        "    for line in open('/proc/self/status'):\n"
        "        if line.startswith(field + ':'):\n"
        "            return int(line.split()[1])\n"
        "text = open(sys.argv[1], encoding='utf-8').read()\n"
        "try:\n"
        "    open('/proc/self/clear_refs', 'w').write('5')\n"
        "except OSError:\n"
        "    pass\n"
        "base = kb('VmRSS')\n"
        "games = vg.parse_pgn(text)\n"
        "print(base, kb('VmHWM'), len(games))\n"
    )
    out = subprocess.run([sys.executable, "-c", code, str(path)], capture_output=True, text=True, check=True)
    base, peak, _ = (int(x) for x in out.stdout.split())
    return (peak - base) / 1024 / (path.stat().st_size / 1e6)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mb", type=float, default=12.0, help="size of each generated text in MB")
    parser.add_argument("--chess-mb", type=float, default=2.0, help="prefix read by the chess package")
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--build", default=str(ROOT / "build"), help="build folder holding pgn-read-bench")
    args = parser.parse_args()
    driver = pathlib.Path(args.build) / "pgn-read-bench"

    print(f"{'text':<11} {'MB':>6} {'games':>7} {'parse_pgn games/s':>18} {'MB/s':>6} "
          f"{'vs grammar parse':>17} {'vs C++ read':>12} {'vs chess games/s':>17} {'peak MB/MB':>11}")
    for name, base in corpus_texts().items():
        text = grow(base, args.mb)
        size_mb = len(text.encode("utf-8")) / 1e6
        with tempfile.TemporaryDirectory() as folder:
            path = pathlib.Path(folder) / "games.pgn"
            path.write_text(text, encoding="utf-8")
            raw = subprocess.run([str(driver), str(path), str(args.rounds)], capture_output=True, text=True,
                                 check=True).stdout.split()
            parse_s, cpp_read_s = float(raw[1]), float(raw[3])
            ours_s, games = best(lambda: vg.parse_pgn(text), args.rounds)
            memory = peak_memory_per_mb(path)
        ours_rate = games / ours_s
        if chess:
            sample = prefix_of_games(text, args.chess_mb)
            chess_s, chess_games = best(lambda: chess_read_all(sample), 1)
            chess_rate = chess_games / chess_s
            versus_chess = f"{ours_rate / chess_rate:16.1f}x"
        else:
            versus_chess = f"{'n/a':>17}"
        print(f"{name:<11} {size_mb:6.1f} {games:7d} {ours_rate:18.0f} {size_mb / ours_s:6.2f} "
              f"{ours_s / parse_s:16.2f}x {ours_s / cpp_read_s:11.2f}x {versus_chess} {memory:11.1f}")
    print("vs grammar parse: parse_pgn time / bare tree-sitter parse time of the same text (aim <= 1.3)")
    print("vs chess games/s: parse_pgn games/s / chess.pgn.read_game games/s (aim >= 2 on 80 columns)")


if __name__ == "__main__":
    main()
