"""A short tour of velvetgambit: games on three board sizes, a few moves, the board, the FEN and the
outcome; then a small PGN file read into game records, one game replayed and written back; then,
when Debian's stockfish is installed, a few moves played against it from a record's start.

    python3 examples/demo.py
"""

import os
import pathlib

import velvetgambit as vg

GAMES = pathlib.Path(__file__).resolve().parent / "games.pgn"
STOCKFISH = "/usr/games/stockfish"


def show(title, game):
    print(f"== {title}: {game.width()}x{game.height()}, {len(game.legal_moves())} legal moves")
    print(game)
    print("FEN:", game.to_fen())
    print()


def play(game, sans):
    for san in sans:
        move = game.move_from_san(san)
        action = move.encode(game.width(), game.height())
        print(f"{san:>6}  LAN {move.to_lan():<6} action index {action}")
        game.make_move(move)


def main():
    # The standard game: Fool's mate in four plies.
    game = vg.Game.standard()
    play(game, ["f3", "e5", "g4", "Qh4"])
    show("standard chess after 1. f3 e5 2. g4 Qh4#", game)
    outcome = game.outcome()
    print("over:", game.is_over(), "| outcome:", outcome, "| reward for White:", game.reward_absolute())
    print("moves:", " ".join(m.to_lan() for m in game.move_history()))
    print()

    # A 10x8 board, set up from FEN, with a few moves made and one taken back.
    wide = vg.Game(10, 8, "rnbqkbbnrr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQKBBNRR w - - 0 1", False)
    play(wide, ["e4", "j5", "Ni3"])
    wide.unmake_move()
    show("10x8 after e4 j5 (Ni3 taken back)", wide)

    # The smallest board: 5x5, played until it ends or twenty plies pass, always the first legal move.
    small = vg.Game(5, 5, "rnbqk/ppppp/5/PPPPP/RNBQK w - - 0 1", False)
    while not small.is_over() and small.ply() < 20:
        small.make_move(small.legal_moves()[0])
    show(f"5x5 after {small.ply()} plies", small)
    state = small.turn_state()
    print("turn state:", repr(state), "| planes:", small.encode_game_planes()[1:])
    print()

    pgn_section()
    print()
    uci_section()


def pgn_section():
    # Every game of a PGN file; a bad move anywhere in it would raise ValueError and return nothing.
    games = vg.parse_pgn(GAMES.read_text(encoding="utf-8"))
    print(f"== {len(games)} games in {GAMES.name}")
    for record in games:
        start = " from a set-up position" if record.starting_fen() else ""
        print(f"{record.white() or '?'} - {record.black() or '?'}: {record.result()}, "
              f"{len(record.moves())} half-moves{start}")
    print()

    # Replay the first game from its starting position, move by move, on a Game of its own.
    record = games[0]
    game = record.starting_game()
    sans = []
    for move in record.moves():
        sans.append(game.move_to_san(move))
        game.make_move(move)
    print(f"== replayed {record.event()}: {' '.join(sans[:8])} ... {' '.join(sans[-3:])}")
    print(game)
    print("FEN:", game.to_fen(), "| over:", game.is_over(), "| outcome:", game.outcome())
    assert game.to_fen() == record.game().to_fen()
    print()

    # Written back as PGN: the tags as read, then the main line without comments or variations.
    print("== written back")
    print(str(record), end="")


def uci_section():
    if not os.access(STOCKFISH, os.X_OK):
        print(f"== UCI engine: {STOCKFISH} is not installed (apt-get install stockfish); skipped")
        return
    # A record that starts from a set-up position, if the file has one; its starting FEN becomes the
    # engine's position, and the engine then plays both sides for a few moves.
    records = vg.parse_pgn(GAMES.read_text(encoding="utf-8"))
    record = next((r for r in records if r.starting_fen()), records[0])
    with vg.UciEngine(STOCKFISH) as engine:
        print(f"== {engine.engine_name()} from the start of {record.event() or 'a record'}")
        engine.new_game()
        engine.set_position_pgn_start(record)
        print("FEN:", engine.to_fen())
        for _ in range(6):
            if engine.is_over():
                break
            result = engine.go_depth(10)
            san = engine.move_to_san(result.best_move)
            score = f"mate {result.score_mate}" if result.score_mate is not None else f"{result.score_cp} cp"
            print(f"{san:>8}  best {result.best_move_lan:<6} score {score:<9} depth {result.depth}")
            engine.make_move(result.best_move)
        print("FEN:", engine.to_fen())


if __name__ == "__main__":
    main()
