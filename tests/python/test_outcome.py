"""GameOutcome, TurnState and the reward methods."""

import struct

import pytest

import velvetgambit as vg
from conftest import FOOLS_MATE_FEN, STALEMATE_FEN, python_hash, stop_exception_type

# Outcomes the engine produces, each from a position: code, name, winner, absolute value.
OUTCOMES = [
    (FOOLS_MATE_FEN, 1, "black_win", -1, -1.0),
    ("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 0, "white_win", 1, 1.0),
    (STALEMATE_FEN, 2, "stalemate", None, 0.0),
    ("7k/8/6K1/8/8/8/8/8 b - - 0 1", 3, "insufficient_material", None, 0.0),
    ("7k/8/6K1/8/8/8/8/R7 b - - 150 90", 5, "fifty_move_rule", None, 0.0),
]


@pytest.mark.parametrize("fen,code,name,winner,value", OUTCOMES)
def test_outcome_answers(fen, code, name, winner, value):
    game = vg.Game(8, 8, fen, True)
    outcome = game.outcome()
    assert outcome.reason() == name and str(outcome) == name and repr(outcome) == f"GameOutcome({name})"
    assert outcome.winner() == winner
    assert outcome.encode_winner_absolute() == value
    assert outcome.encode_winner_from_perspective(1) == value
    assert outcome.encode_winner_from_perspective(-1) == -value
    assert outcome.is_checkmate() is (winner is not None) and outcome.is_draw() is (winner is None)
    tests = {2: outcome.is_stalemate(), 3: outcome.is_insufficient_material(), 4: outcome.is_threefold_repetition(),
             5: outcome.is_fifty_move_rule()}
    assert [c for c, answer in tests.items() if answer] == ([code] if code in tests else [])
    assert hash(outcome) == python_hash(struct.pack("<Q", code))
    assert game.reward_absolute() == value
    assert game.reward_from_perspective(1) == value and game.reward_from_perspective(-1) == -value


@pytest.mark.parametrize("fen", [row[0] for row in OUTCOMES])
def test_draws_are_positive_zero(fen):
    game = vg.Game(8, 8, fen, True)
    for value in (game.reward_from_perspective(-1), game.outcome().encode_winner_from_perspective(-1)):
        assert str(value) in ("0.0", "1.0", "-1.0")


@pytest.mark.parametrize("fen", [FOOLS_MATE_FEN, STALEMATE_FEN])
@pytest.mark.parametrize("perspective", [0, 2, -128])
def test_unrecognized_perspective_is_a_stop(fen, perspective):
    outcome = vg.Game(8, 8, fen, True).outcome()
    with pytest.raises(stop_exception_type()) as info:
        outcome.encode_winner_from_perspective(perspective)
    assert str(info.value) == "Unrecognized perspective"
    with pytest.raises(OverflowError):
        outcome.encode_winner_from_perspective(300)


def test_reward_perspective_checked_only_with_an_outcome(start):
    assert start.reward_absolute() == 0.0
    assert start.reward_from_perspective(0) == 0.0 and start.reward_from_perspective(5) == 0.0
    mated = vg.Game(8, 8, FOOLS_MATE_FEN, True)
    with pytest.raises(stop_exception_type()) as info:
        mated.reward_from_perspective(0)
    assert str(info.value) == "Invalid perspective"
    assert mated == vg.Game(8, 8, FOOLS_MATE_FEN, True) and mated.reward_absolute() == -1.0


def test_outcome_objects_compare_by_value():
    game = vg.Game(8, 8, FOOLS_MATE_FEN, True)
    a, b = game.outcome(), game.outcome()
    assert a == b and a is not b and hash(a) == hash(b)
    assert a != vg.Game(8, 8, STALEMATE_FEN, True).outcome()
    assert (a == "black_win") is False
    with pytest.raises(TypeError):
        a < b  # noqa: B015


def test_no_outcome_while_playing(start):
    assert start.outcome() is None


def test_turn_state_ongoing(start):
    state = start.turn_state()
    assert state.is_over() is False and state.outcome() is None
    moves = state.legal_moves()
    assert len(moves) == 20 and all(type(m) is vg.Move for m in moves)
    assert moves == state.legal_moves() and moves[0] is not state.legal_moves()[0]
    assert str(state) == "20 legal moves" and repr(state) == "TurnState(ongoing_moves=20)"


def test_turn_state_over():
    game = vg.Game(8, 8, STALEMATE_FEN, True)
    state = game.turn_state()
    assert state.is_over() is True and state.legal_moves() == []
    assert state.outcome() == game.outcome()
    assert str(state) == "stalemate" and repr(state) == "TurnState(over=stalemate)"


def test_turn_states_compare_by_identity(start):
    a, b = start.turn_state(), start.turn_state()
    assert a != b and a == a
    assert hash(a) == object.__hash__(a)
