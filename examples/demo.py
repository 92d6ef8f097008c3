"""A short tour of velvetgambit: games on three board sizes, a few moves, the board, the FEN and the
outcome.

    python3 examples/demo.py
"""

import velvetgambit as vg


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


if __name__ == "__main__":
    main()
