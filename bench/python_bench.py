"""Operations per second of the velvetgambit Python API, beside the pure-Python `chess` package for
the 8x8 operations that both have.

    python3 bench/python_bench.py [--seconds 0.3]

The `chess` package is optional (pip install chess); without it only velvetgambit is measured.
"""

import argparse
import timeit

import velvetgambit as vg

try:
    import chess
except ImportError:  # the peer is for comparison only
    chess = None

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
BIG = ("rnbqqqqqqqqqkbnr/pppppppppppppppp/16/16/16/16/16/16/16/16/16/16/16/16/"
       "PPPPPPPPPPPPPPPP/RNBQQQQQQQQQKBNR w KQkq - 0 1")


def rate(case, seconds, per_call=1):
    """Operations per second of a case: a statement with its namespace (timed by timeit, so the
    harness adds no call of its own) or a plain callable."""
    if isinstance(case, tuple):
        stmt, namespace = case
        timer = timeit.Timer(stmt, globals=namespace)
    else:
        timer = timeit.Timer(case)
    number = 1
    while True:
        elapsed = min(timer.repeat(repeat=3, number=number))
        if elapsed * 3 >= seconds:
            return number * per_call / elapsed
        number = max(number * 2, int(number * seconds / 3 / max(elapsed, 1e-9) * 1.1))


def vg_perft(game, depth):
    if depth == 1:
        return len(game.legal_moves())
    total = 0
    for move in game.legal_moves():
        game.make_move_unchecked(move)
        total += vg_perft(game, depth - 1)
        game.unmake_move()
    return total


def chess_perft(board, depth):
    if depth == 1:
        return board.legal_moves.count()
    total = 0
    for move in board.legal_moves:
        board.push(move)
        total += chess_perft(board, depth - 1)
        board.pop()
    return total


def vg_cases(size_name, width, height, fen):
    game = vg.Game(width, height, fen, True)
    moves = game.legal_moves()
    ns = {"vg": vg, "game": game, "moves": moves, "sans": [game.move_to_san(m) for m in moves],
          "move": moves[len(moves) // 2], "fen": fen, "width": width, "height": height, "perft": vg_perft}
    cases = {
        "legal_moves()": ("game.legal_moves()", 1),
        "make_move + unmake_move": ("game.make_move(move); game.unmake_move()", 1),
        "move_to_san (all legal moves)": ("for m in moves: game.move_to_san(m)", len(moves)),
        "move_from_san (all legal moves)": ("for s in sans: game.move_from_san(s)", len(moves)),
        "to_fen()": ("game.to_fen()", 1),
        "Game(...) from FEN": ("vg.Game(width, height, fen, True)", 1),
        "legal_action_indices()": ("game.legal_action_indices()", 1),
        "encode_game_planes()": ("game.encode_game_planes()", 1),
    }
    if (width, height) == (8, 8):
        cases["perft(3) nodes"] = ("perft(game, 3)", vg_perft(game, 3))
    return {f"{size_name} {name}": ((stmt, ns), per_call) for name, (stmt, per_call) in cases.items()}


def chess_cases(size_name, fen):
    board = chess.Board(fen)
    moves = list(board.legal_moves)
    ns = {"chess": chess, "board": board, "moves": moves, "sans": [board.san(m) for m in moves],
          "move": moves[len(moves) // 2], "fen": fen, "perft": chess_perft}
    cases = {
        "legal_moves()": ("list(board.legal_moves)", 1),
        "make_move + unmake_move": ("board.push(move); board.pop()", 1),
        "move_to_san (all legal moves)": ("for m in moves: board.san(m)", len(moves)),
        "move_from_san (all legal moves)": ("for s in sans: board.parse_san(s)", len(moves)),
        "to_fen()": ("board.fen()", 1),
        "Game(...) from FEN": ("chess.Board(fen)", 1),
        "perft(3) nodes": ("perft(board, 3)", chess_perft(board, 3)),
    }
    return {f"{size_name} {name}": ((stmt, ns), per_call) for name, (stmt, per_call) in cases.items()}


def binding_floor(seconds):
    """What a call costs with next to no engine work, to tell the binding's share of each figure."""
    game = vg.Game.standard()
    ns = {"vg": vg, "game": game, "move": game.legal_moves()[0], "empty": vg.Game.standard()}
    cases = {
        "Game.turn(): access + dispatch + int": "game.turn()",
        "Game.unmake_move() on an empty history": "empty.unmake_move()",
        "Game.has_kingside_castling_rights(1): + argument matching": "game.has_kingside_castling_rights(1)",
        "Game.move_to_lan(move): + Move argument + str result": "game.move_to_lan(move)",
        "Move.from_rowcol(4, 1, 4, 3): 4 arguments + new object": "vg.Move.from_rowcol(4, 1, 4, 3)",
        "Position(1, 2): constructor": "vg.Position(1, 2)",
    }
    return {name: rate((stmt, ns), seconds) for name, stmt in cases.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=0.3, help="time per measurement")
    args = parser.parse_args()

    ours = {}
    for size_name, width, height, fen in [("8x8 start", 8, 8, START), ("8x8 kiwipete", 8, 8, KIWIPETE),
                                          ("16x16 start", 16, 16, BIG)]:
        ours.update(vg_cases(size_name, width, height, fen))
    peer = {}
    if chess:
        for size_name, fen in [("8x8 start", START), ("8x8 kiwipete", KIWIPETE)]:
            peer.update(chess_cases(size_name, fen))

    print(f"{'operation':<48} {'velvetgambit/s':>15} {'chess/s':>12} {'ratio':>8}")
    ratios = []
    for name, (case, per_call) in ours.items():
        ours_rate = rate(case, args.seconds, per_call)
        line = f"{name:<48} {ours_rate:>15,.0f}"
        if name in peer:
            peer_case, peer_per_call = peer[name]
            peer_rate = rate(peer_case, args.seconds, peer_per_call)
            ratios.append(ours_rate / peer_rate)
            line += f" {peer_rate:>12,.0f} {ours_rate / peer_rate:>7.1f}x"
        print(line)
    if ratios:
        print(f"\nlowest ratio over shared operations: {min(ratios):.1f}x")
    print("\nbinding floor (calls per second):")
    for name, value in binding_floor(args.seconds).items():
        print(f"  {name:<62} {value:>12,.0f}  ({1e9 / value:.0f} ns)")


if __name__ == "__main__":
    main()
