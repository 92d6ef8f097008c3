"""Random games on several board sizes, played through the Python API, checked against the engine's
own invariants at every ply."""

import random

import pytest

import velvetgambit as vg


def start_fen(width, height):
    """A start position of any size: rooks in the corners, king and queen in the middle."""
    middle = "Q" * max(0, width - 7) + "K"
    back = ("RNB" + middle + "BNR") if width >= 8 else {5: "RNKQR", 6: "RNQKBR", 7: "RNBQKNR"}[width]
    assert len(back) == width
    rows = [back.lower(), "p" * width] + [str(width)] * (height - 4) + ["P" * width, back]
    return "/".join(rows) + " w KQkq - 0 1"


def check_position(game, width, height):
    moves = game.legal_moves()
    indices = game.legal_action_indices()
    assert indices == [m.encode(width, height) for m in moves]
    assert len(set(indices)) == len(indices)
    for move, index in zip(moves, indices):
        decoded = game.decode_action(index)
        assert (decoded.src, decoded.dst, decoded.promotion()) == (move.src, move.dst, move.promotion())
        assert game.is_legal_move(decoded)
        san = game.move_to_san(move)
        assert game.move_from_san(san) == move, san
        lan = game.move_to_lan(move)
        assert lan == move.to_lan()
        if height <= 9:  # LAN and SAN are read with one-digit rows
            assert game.move_from_lan(lan).dst == move.dst
    pieces = game.pieces(1) + game.pieces(-1)
    for kind in "pnbrqk":
        for color in (1, -1):
            assert game.piece_count(kind, color) == sum(
                1 for _, p in pieces if p.piece_type() == kind and p.color() == color)
    return moves


@pytest.mark.parametrize("width,height,seed", [(8, 8, 1), (8, 8, 2), (5, 5, 3), (6, 9, 4), (10, 8, 5), (7, 5, 6)])
def test_random_game_invariants(width, height, seed):
    rng = random.Random(seed)
    game = vg.Game(width, height, start_fen(width, height), True)
    for ply in range(80):
        moves = check_position(game, width, height)
        if not moves:
            assert game.is_over() and game.outcome() is not None
            break
        fen, history = game.to_fen(), game.move_history()
        assert len(history) == game.ply() == ply
        assert vg.Game(width, height, fen, True).to_fen() == fen
        move = rng.choice(moves)
        assert game.make_move(move)
        after = game.to_fen()
        assert game.unmake_move()
        assert (game.to_fen(), game.ply(), game.move_history()) == (fen, ply, history)
        assert game.apply_action(move.encode(width, height))
        assert game.to_fen() == after
        assert game.move_history()[-1].src == move.src
    assert game.ply() >= 20  # the game ran long enough to mean something


@pytest.mark.parametrize("width,height", [(12, 12), (16, 16), (16, 5), (5, 16)])
def test_random_playouts_on_large_boards(width, height):
    rng = random.Random(width * 100 + height)
    game = vg.Game(width, height, start_fen(width, height), True)
    fens = [game.to_fen()]
    for _ in range(40):
        moves = game.legal_moves()
        if not moves:
            break
        game.make_move(rng.choice(moves))
        fens.append(game.to_fen())
    planes, count, h, w = game.encode_game_planes()
    assert (count, h, w) == (105, height, width) and len(planes) == 105 * width * height
    while game.unmake_move():
        fens.pop()
        assert game.to_fen() == fens[-1]
    assert len(fens) == 1
