"""Moves built by hand: the checked make plays the generated legal move between the squares it is
given, and whatever the unchecked make or an action index makes, unmake takes back exactly, with
the game readable in between."""

import pytest

import velvetgambit as vg
from conftest import START_FEN

CASTLING_FEN = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"
PROMOTION_FEN = "8/4P3/8/8/8/8/k7/4K3 w - - 0 1"


def state(game):
    return game.to_fen(), game.pieces(1), game.pieces(-1), game.ply(), game.move_history()


@pytest.mark.parametrize("fen,lan,board", [
    (CASTLING_FEN, "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1"),
    (CASTLING_FEN, "e1c1", "r3k2r/8/8/8/8/8/8/2KR3R"),
    ("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "4k3/8/3P4/8/8/8/8/4K3"),
    (PROMOTION_FEN, "e7e8n", "4N3/8/8/8/8/8/k7/4K3"),
])
def test_make_move_plays_the_generated_move(fen, lan, board):
    game = vg.Game(8, 8, fen, True)
    assert game.make_move(vg.Move.from_lan(lan, 8, 8)) is True
    assert game.to_fen().split()[0] == board
    assert game.unmake_move() is True and game.to_fen() == fen


@pytest.mark.parametrize("fen,lan", [
    (PROMOTION_FEN, "e7e8"), (PROMOTION_FEN, "e7e8k"), (PROMOTION_FEN, "e7e8p"),
    (START_FEN, "e2e4q"), (START_FEN, "g1f3q"),
])
def test_make_move_refuses_promotion_pieces_that_do_not_fit(fen, lan):
    game = vg.Game(8, 8, fen, True)
    before = state(game)
    assert game.make_move(game.move_from_lan(lan)) is False
    assert state(game) == before


@pytest.mark.parametrize("width,height,fen,action", [
    (8, 8, "3rk1nr/1p3ppp/p1pP4/2b1p2b/nqQ4P/1P1P3N/P2BPPP1/1R2KB1R w k - 7 19", 4023),
    (5, 5, "rqknr/ppppp/5/PPPPP/RQKNR w KQkq - 0 1", 227),
])
def test_actions_are_readable_and_undone_exactly(width, height, fen, action):
    game = vg.Game(width, height, fen, True)
    before = state(game)
    assert game.apply_action(action) is True
    game.pieces(1), game.pieces(-1), game.encode_game_planes(), game.to_fen()
    for move in game.legal_moves():
        game.move_to_san(move)
    assert game.unmake_move() is True
    assert state(game) == before


def test_two_columns_onto_an_occupied_square_is_a_capture():
    move = vg.Game(8, 8, "4k3/8/8/8/8/8/8/5K1R w - - 0 1", True).move_from_lan("f1h1")
    assert move.is_capture and move.is_castling
