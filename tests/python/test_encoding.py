"""Pieces, action indices and input planes through the Game methods."""

import numpy as np
import pytest

import velvetgambit as vg
from conftest import START_FEN, WIDE_FEN


def test_get_piece(start):
    assert start.get_piece(4, 0) == vg.Piece("k", 1) and start.get_piece(3, 7) == vg.Piece("q", -1)
    assert start.get_piece(8, 0) is None and start.get_piece(0, 8) is None and start.get_piece(4, 4) is None
    for col, row in [(256, 0), (-1, 0)]:
        with pytest.raises(OverflowError):
            start.get_piece(col, row)


def test_pieces(start):
    white = start.pieces(1)
    assert len(white) == 16
    assert white[0] == (vg.Position(0, 0), vg.Piece("r", 1)) and white[8] == (vg.Position(0, 1), vg.Piece("p", 1))
    assert start.pieces(-1)[0][0] == vg.Position(0, 6)
    squares = [p.col() + 8 * p.row() for p, _ in start.pieces(-1)]
    assert squares == sorted(squares)


@pytest.mark.parametrize("color,error", [(0, ValueError), (2, ValueError), (128, OverflowError), ("w", TypeError)])
def test_pieces_colour_errors(start, color, error):
    with pytest.raises(error) as info:
        start.pieces(color)
    if error is ValueError:
        assert str(info.value) == "color must be 1 (white) or -1 (black)"


def test_set_piece(start):
    queen = vg.Piece("q", 1)
    start.set_piece(4, 4, queen)
    assert start.get_piece(4, 4) == queen and start.piece_count("q", 1) == 2
    start.set_piece(4, 4, None)
    assert start.get_piece(4, 4) is None and start.piece_count("q", 1) == 1
    before = start.to_fen()
    start.set_piece(8, 0, queen)
    start.set_piece(0, 200, queen)
    assert start.to_fen() == before


@pytest.mark.parametrize("piece", ["Q", 1, vg.Position(1, 1)])
def test_set_piece_type_errors(start, piece):
    with pytest.raises(TypeError, match="^argument 'piece': "):
        start.set_piece(4, 4, piece)
    assert start.get_piece(4, 4) is None


@pytest.mark.parametrize("piece_type,color,count", [("p", 1, 8), ("Q", -1, 1), ("pawn", 1, 8), ("knight", 1, 1),
                                                     ("b", -1, 2)])
def test_piece_count(start, piece_type, color, count):
    assert start.piece_count(piece_type, color) == count


@pytest.mark.parametrize("piece_type,color,error,message", [
    ("", 1, ValueError, "Invalid piece type"), ("x", 7, ValueError, "Invalid piece type"),
    ("p", 0, ValueError, "color must be 1 (white) or -1 (black)"),
    ("x", 300, OverflowError, "out of range integral type conversion attempted"),
])
def test_piece_count_errors(start, piece_type, color, error, message):
    with pytest.raises(error) as info:
        start.piece_count(piece_type, color)
    assert str(info.value) == message


def test_action_indices_on_the_start(start):
    indices = start.legal_action_indices()
    moves = start.legal_moves()
    assert len(indices) == 20 and indices == [m.encode(8, 8) for m in moves]
    lan = {m.to_lan(): i for m, i in zip(moves, indices)}
    assert lan["e2e4"] == 76 and lan["g1f3"] == 4038
    assert start.decode_action(76) == start.move_from_lan("e2e4")
    reference = start.clone()
    reference.make_move(start.move_from_lan("e2e4"))
    assert start.apply_action(76) is True and start == reference and start.move_history() == reference.move_history()


@pytest.mark.parametrize("action", [5248, 10**6, 2**64 - 1])
def test_undecodable_actions(start, action):
    assert start.decode_action(action) is None
    assert start.apply_action(action) is False and start.to_fen() == START_FEN


def test_action_argument_errors(start):
    with pytest.raises(OverflowError):
        start.apply_action(-1)
    with pytest.raises(OverflowError):
        start.decode_action(2**64)
    with pytest.raises(TypeError, match="^argument 'action': "):
        start.decode_action(1.0)


@pytest.mark.parametrize("width,height,planes,total", [
    (5, 5, 58, 1450), (5, 6, 66, 1980), (6, 5, 66, 1980), (8, 8, 82, 5248), (10, 8, 98, 7840), (8, 10, 98, 7840),
    (12, 12, 114, 16416), (5, 16, 146, 11680), (16, 5, 146, 11680), (16, 16, 146, 37376),
])
def test_action_counts(width, height, planes, total):
    fen = "/".join(["k" + str(width - 1)] + [str(width)] * (height - 2) + ["K" + str(width - 1)]) + " w - - 0 1"
    game = vg.Game(width, height, fen, True)
    assert game.action_planes_count() == planes and game.total_actions() == total
    assert game.input_plane_count() == 105
    assert game.decode_action(total) is None
    flat, count, h, w = game.encode_game_planes()
    assert (count, h, w) == (105, height, width) and len(flat) == 105 * height * width


def test_planes_layout_on_wide_board():
    game = vg.Game(10, 8, WIDE_FEN, True)
    result = game.encode_game_planes()
    assert len(result) == 4 and result[1:] == (105, 8, 10)
    planes = np.array(result[0], dtype=np.float32).reshape(105, 8, 10)
    assert planes.dtype == np.float32 and set(np.unique(planes[:12])) <= {0.0, 1.0}
    # The first history slot holds the current position: every occupied square is set on exactly one
    # of its twelve piece planes, and no empty square is.
    occupied = np.array([[game[(c, r)] is not None for c in range(10)] for r in range(8)])
    assert (planes[:12].sum(axis=0) == occupied).all()
