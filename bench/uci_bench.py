"""Cost of one UCI round trip through velvetgambit's UciEngine, against a raw pipe to the same
engine and against the chess package's SimpleEngine, in the same run; printed as ratios.

    PYTHONPATH=build/src/python python3 bench/uci_bench.py [--engine /usr/games/stockfish]

Two round trips are timed: "isready" answered by "readyok", and a depth-1 search from the start
position ("position startpos", "go depth 1", info lines, "bestmove"). Each is repeated in batches;
the figure per client is the fastest batch's time per round trip, which is the least disturbed by
other work on the machine. The chess package is a benchmark-only dependency.
"""

import argparse
import statistics
import subprocess
import time

import velvetgambit as vg

try:
    import chess
    import chess.engine
except ImportError:  # the benchmark still compares against the raw pipe
    chess = None


class RawPipe:
    """The least a Python client can do: line-buffered text pipes, one readline per line."""

    def __init__(self, program):
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.send("uci")
        self.wait_for("uciok")
        self.is_ready()

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait_for(self, word):
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("engine exited")
            if line.strip() == word:
                return line

    def is_ready(self):
        self.send("isready")
        self.wait_for("readyok")

    def go_depth_1(self):
        self.send("position startpos")
        self.send("go depth 1")
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("engine exited")
            if line.startswith("bestmove "):
                return line.split()[1]

    def close(self):
        self.send("quit")
        self.process.stdin.close()
        self.process.wait()


def per_call(call, count, batches):
    """Fastest batch's seconds per call, after one warm-up batch."""
    for _ in range(count):
        call()
    times = []
    for _ in range(batches):
        start = time.perf_counter()
        for _ in range(count):
            call()
        times.append((time.perf_counter() - start) / count)
    return min(times), statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", default="/usr/games/stockfish")
    parser.add_argument("--pings", type=int, default=2000, help="isready round trips per batch")
    parser.add_argument("--searches", type=int, default=300, help="depth-1 searches per batch")
    parser.add_argument("--batches", type=int, default=7)
    options = parser.parse_args()

    ours = vg.UciEngine(options.engine)
    raw = RawPipe(options.engine)
    clients = {"velvetgambit": (ours.is_ready, lambda: ours.go_depth(1)),
               "raw pipe": (raw.is_ready, raw.go_depth_1)}
    simple = None
    if chess is not None:
        simple = chess.engine.SimpleEngine.popen_uci(options.engine)
        board = chess.Board()
        clients["chess SimpleEngine"] = (simple.ping, lambda: simple.play(board, chess.engine.Limit(depth=1)))

    print(f"engine: {ours.engine_name()} ({options.engine}); fastest of {options.batches} batches")
    results = {}
    for name, (ping, search) in clients.items():
        results[name] = (per_call(ping, options.pings, options.batches),
                         per_call(search, options.searches, options.batches))
        (ping_best, ping_median), (search_best, search_median) = results[name]
        print(f"{name:>20}: isready {ping_best * 1e6:8.1f} us (median {ping_median * 1e6:7.1f})"
              f" | go depth 1 {search_best * 1e6:8.1f} us (median {search_median * 1e6:7.1f})")

    ours_ping, ours_search = results["velvetgambit"][0][0], results["velvetgambit"][1][0]
    for peer in [name for name in results if name != "velvetgambit"]:
        peer_ping, peer_search = results[peer][0][0], results[peer][1][0]
        print(f"velvetgambit / {peer}: isready {ours_ping / peer_ping:.2f}x the time"
              f" ({peer_ping / ours_ping:.1f}x faster), go depth 1 {ours_search / peer_search:.2f}x the time"
              f" ({peer_search / ours_search:.1f}x faster)")

    ours.quit()
    raw.close()
    if simple is not None:
        simple.quit()


if __name__ == "__main__":
    main()
