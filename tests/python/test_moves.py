"""Making, taking back, testing and listing moves, and perft through the Python API."""

import pytest

import velvetgambit as vg
from conftest import FOOLS_MATE_FEN, KIWIPETE_FEN, STALEMATE_FEN, START_FEN, WIDE_FEN, stop_exception_type


def perft(game, depth):
    if depth == 0:
        return 1
    moves = game.legal_moves()
    if depth == 1:
        return len(moves)
    total = 0
    for move in moves:
        game.make_move_unchecked(move)
        total += perft(game, depth - 1)
        game.unmake_move()
    return total


@pytest.mark.parametrize("fen,depth,nodes", [
    (START_FEN, 1, 20), (START_FEN, 2, 400), (START_FEN, 3, 8902),
    (KIWIPETE_FEN, 1, 48), (KIWIPETE_FEN, 2, 2039), (KIWIPETE_FEN, 3, 97862),
])
def test_perft(fen, depth, nodes):
    game = vg.Game(8, 8, fen, True)
    assert perft(game, depth) == nodes
    assert game.to_fen() == fen and game.ply() == 0


def test_new_game_has_no_history(start):
    assert start.unmake_move() is False and start.move_history() == []


def test_every_legal_move_is_legal_and_makes_and_unmakes():
    game = vg.Game(8, 8, KIWIPETE_FEN, True)
    fen = game.to_fen()
    for move in game.legal_moves():
        assert game.is_legal_move(move)
        assert game.make_move(move) is True
        assert game.ply() == 1 and game.move_history() == [move]
        assert game.unmake_move() is True
        assert game.to_fen() == fen and game.ply() == 0 and game.move_history() == []


def test_history_lists_moves_as_given(start):
    moves = [start.move_from_san(s) for s in ("e4",)]
    start.make_move(moves[0])
    moves.append(start.move_from_san("c5"))
    start.make_move(moves[1])
    plain = vg.Move.from_rowcol(6, 0, 5, 2)  # Nf3, no flags
    assert start.make_move(plain) is True
    history = start.move_history()
    assert history == [moves[0], moves[1], plain] and history[2].is_double_push is False
    assert history[0].is_double_push and start.ply() == 3


@pytest.mark.parametrize("lan", ["e7e5", "e3e4", "i1i2", "e2e5", "e1e2"])
def test_make_move_refuses_without_change(start, lan):
    move = vg.Move.from_rowcol(*(ord(lan[0]) - 97, int(lan[1]) - 1, ord(lan[2]) - 97, int(lan[3]) - 1))
    assert start.is_legal_move(move) is False
    assert start.make_move(move) is False
    assert start.to_fen() == START_FEN and start.ply() == 0


def test_make_move_unchecked_from_empty_square_stops(start, capfd):
    with pytest.raises(stop_exception_type()) as info:
        start.make_move_unchecked(vg.Move.from_rowcol(0, 2, 0, 3))
    assert str(info.value) == "no piece at move source"
    report = capfd.readouterr().err
    assert "no piece at move source" in report
    assert "make_move.h:" in report  # where in the engine the stop arose
    assert start.to_fen() == START_FEN and start.ply() == 0
    assert len(start.legal_moves()) == 20


def test_make_move_unchecked_moves_either_colour(start):
    start.make_move_unchecked(vg.Move.from_rowcol(4, 6, 4, 4))  # a black pawn, White to move
    assert start.turn() == -1 and start[(4, 4)] == vg.Piece("p", -1) and start.ply() == 1


@pytest.mark.parametrize("col,row", [(8, 0), (0, 8), (255, 255), (4, 6)])
def test_legal_moves_for_position_off_board_or_foreign(start, col, row):
    assert start.legal_moves_for_position(col, row) == []


def test_legal_moves_for_position_on_wide_board():
    game = vg.Game(10, 8, WIDE_FEN, True)
    assert [m.to_lan() for m in game.legal_moves_for_position(9, 1)] == ["j2j3", "j2j4"]
    assert game.legal_moves_for_position(10, 0) == []
    with pytest.raises(OverflowError):
        game.legal_moves_for_position(256, 0)
    with pytest.raises(OverflowError):
        game.legal_moves_for_position(0, -1)
    with pytest.raises(TypeError, match="^argument 'col': "):
        game.legal_moves_for_position("a", 0)


@pytest.mark.parametrize("fen", [FOOLS_MATE_FEN, STALEMATE_FEN])
def test_finished_positions_have_no_legal_moves(fen):
    game = vg.Game(8, 8, fen, True)
    assert game.legal_moves() == [] and len(game.pseudo_legal_moves()) > 0


def test_move_lists_are_fresh(start):
    a, b = start.legal_moves(), start.legal_moves()
    assert a == b and a is not b and all(x is not y for x, y in zip(a, b))
    a.clear()
    assert b and len(start.legal_moves()) == 20


@pytest.mark.parametrize("method", ["make_move", "make_move_unchecked", "is_legal_move"])
def test_move_argument_must_be_a_move(start, method):
    with pytest.raises(TypeError) as info:
        getattr(start, method)("e2e4")
    assert str(info.value) == "argument 'move_': 'str' object cannot be converted to 'Move'"
    with pytest.raises(TypeError, match="got an unexpected keyword argument 'move'"):
        getattr(start, method)(move=vg.Move.from_rowcol(4, 1, 4, 3))
    assert getattr(start, "is_legal_move")(move_=vg.Move.from_rowcol(4, 1, 4, 3)) is True


def test_clone_is_independent_after_moves(start):
    copy = start.clone()
    copy.make_move(copy.move_from_san("e4"))
    assert copy != start and start.to_fen() == START_FEN and start.ply() == 0
    again = copy.clone()
    assert again.move_history() == copy.move_history() and again == copy
    assert again.unmake_move() and again == start and copy.ply() == 1


def test_turn_state_is_a_snapshot(start):
    state = start.turn_state()
    start.make_move(start.legal_moves()[0])
    assert len(state.legal_moves()) == 20 and str(state) == "20 legal moves"


def test_reentrant_conversion_refused_during_exclusive_move_listing(start):
    class Col:
        def __index__(self):
            start.legal_moves()
            return 4

    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        start.legal_moves_for_position(Col(), 1)
    assert len(start.legal_moves_for_position(4, 1)) == 2
