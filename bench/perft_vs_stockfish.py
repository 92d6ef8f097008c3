#!/usr/bin/env python3
"""Perft speed against Stockfish's own `go perft`, on the same positions in the same run.

Usage: bench/perft_vs_stockfish.py [BUILD_DIR] [REPEATS]

Our side runs the `perft` tool; Stockfish runs as a UCI engine and is timed from the `go perft`
command to its "Nodes searched" line, so its start-up is not counted. Each figure is the best of
REPEATS runs, the two programs taking turns, so that a busy machine hurts both alike.
"""
import subprocess
import sys
import time
from pathlib import Path

STOCKFISH = "/usr/games/stockfish"
POSITIONS = [
    ("start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6),
    ("kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5),
]


def nodes_from(lines):
    for line in lines:
        if line.startswith("Nodes searched:"):
            return int(line.split(":")[1])
    raise RuntimeError("no node count in output")


def run_ours(perft, fen, depth):
    start = time.perf_counter()
    out = subprocess.run([perft, "8", "8", fen, str(depth)], capture_output=True, text=True, check=True)
    return nodes_from(out.stdout.splitlines()), time.perf_counter() - start


def run_stockfish(engine, fen, depth):
    engine.stdin.write(f"position fen {fen}\nisready\n")
    engine.stdin.flush()
    while engine.stdout.readline().strip() != "readyok":
        pass
    start = time.perf_counter()
    engine.stdin.write(f"go perft {depth}\n")
    engine.stdin.flush()
    while True:
        line = engine.stdout.readline()
        if not line:
            raise RuntimeError("stockfish exited")
        if line.startswith("Nodes searched:"):
            return nodes_from([line]), time.perf_counter() - start


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    perft = str(build / "perft")
    engine = subprocess.Popen([STOCKFISH], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    engine.stdin.write("uci\n")
    engine.stdin.flush()
    while engine.stdout.readline().strip() != "uciok":
        pass
    print(f"{'position':10} {'depth':>5} {'nodes':>12} {'ours M/s':>9} {'stockfish M/s':>14} {'ratio':>6}")
    for name, fen, depth in POSITIONS:
        best_ours = best_theirs = float("inf")
        for _ in range(repeats):
            nodes, t = run_ours(perft, fen, depth)
            best_ours = min(best_ours, t)
            their_nodes, t = run_stockfish(engine, fen, depth)
            best_theirs = min(best_theirs, t)
            if their_nodes != nodes:
                raise SystemExit(f"{name}: node counts differ: ours {nodes}, stockfish {their_nodes}")
        ours, theirs = nodes / best_ours / 1e6, nodes / best_theirs / 1e6
        print(f"{name:10} {depth:>5} {nodes:>12} {ours:>9.1f} {theirs:>14.1f} {ours / theirs:>6.2f}")
    engine.stdin.write("quit\n")
    engine.stdin.flush()
    engine.wait()


if __name__ == "__main__":
    main()
