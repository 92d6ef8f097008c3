"""The 27 game questions of UciEngine answer for the tracked game exactly as a Game answers for
itself, never touch the engine process, and refuse a shut-down engine after their argument checks."""

import gc
import sys

import pytest

import velvetgambit as vg
from conftest import KIWIPETE_FEN, START_FEN, stop_exception_type
from uci_helpers import Fake

MIRRORS = ["turn", "fullmove_number", "halfmove_clock", "castling_enabled", "has_kingside_castling_rights",
           "has_queenside_castling_rights", "is_check", "is_over", "outcome", "turn_state", "is_checkmate",
           "is_stalemate", "is_insufficient_material", "has_legal_en_passant", "en_passant_square", "legal_moves",
           "pseudo_legal_moves", "legal_moves_for_position", "is_legal_move", "move_to_lan", "move_from_lan",
           "move_to_san", "move_from_san", "width", "height", "get_piece", "to_fen"]


@pytest.fixture
def engine(tmp_path):
    e = Fake(tmp_path, []).start()
    yield e
    e.quit()
    gc.collect()


def answers(target, probe_move):
    """Every question with arguments that exercise it, as comparable values."""
    def plain(value):
        if isinstance(value, list):
            return [plain(v) for v in value]
        if isinstance(value, (vg.Move, vg.Piece, vg.Position, vg.GameOutcome)):
            return (type(value).__name__, repr(value))
        if isinstance(value, vg.TurnState):
            return repr(value)
        return value

    out = {}
    for color in (1, -1):
        out[f"k{color}"] = target.has_kingside_castling_rights(color)
        out[f"q{color}"] = target.has_queenside_castling_rights(color)
    for name in ["turn", "fullmove_number", "halfmove_clock", "castling_enabled", "is_check", "is_over", "outcome",
                 "turn_state", "is_checkmate", "is_stalemate", "is_insufficient_material", "has_legal_en_passant",
                 "en_passant_square", "legal_moves", "pseudo_legal_moves", "width", "height", "to_fen"]:
        out[name] = plain(getattr(target, name)())
    out["squares"] = [(plain(target.get_piece(c, r)), plain(target.legal_moves_for_position(c, r)))
                      for c in range(9) for r in range(9)]
    out["legal"] = target.is_legal_move(probe_move)
    out["lan"] = target.move_to_lan(probe_move)
    out["san"] = target.move_to_san(probe_move)
    out["from_lan"] = attempt(lambda: plain(target.move_from_lan(target.move_to_lan(probe_move))))
    out["from_san"] = attempt(lambda: plain(target.move_from_san(target.move_to_san(probe_move))))
    return out


def attempt(call):
    try:
        return call()
    except ValueError as error:
        return ("ValueError", str(error))


POSITIONS = [
    (START_FEN, ["e2e4"], "e7e5"),
    (KIWIPETE_FEN, [], "e1g1"),
    ("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", [], "e1f2"),  # mated
    ("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", [], "h8g8"),  # stalemate
    ("8/8/8/3k4/8/8/8/3K4 w - - 149 80", ["d1e1"], "d5e5"),  # fifty-move rule, bare kings
    ("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", ["e2e4"], "d4e3"),  # en passant
    ("8/4P3/8/8/8/8/k7/4K3 w - - 0 1", [], "e7e8q"),
]


@pytest.mark.parametrize("fen, moves, probe", POSITIONS)
def test_mirrors_answer_as_game_does(engine, fen, moves, probe):
    game = vg.Game(8, 8, fen, True)
    engine.set_position_fen(fen)
    for lan in moves:
        assert engine.make_move_lan(lan)
        assert game.make_move(game.move_from_lan(lan))
    before = engine.to_fen()
    assert answers(engine, engine.move_from_lan(probe)) == answers(game, game.move_from_lan(probe))
    assert engine.to_fen() == before  # the questions leave the game as they found it


def test_mirror_calls_send_nothing_and_change_nothing(tmp_path):
    script = Fake(tmp_path, ["expect go depth 1", "send bestmove e7e5", "expect go depth 1", "send bestmove e7e5"])
    engine = script.start()
    engine.make_move_lan("e2e4")
    engine.go_depth(1)
    fen, moves, turn = engine.to_fen(), engine.legal_moves(), engine.turn()
    answers(engine, engine.move_from_lan("e7e5"))
    assert (engine.to_fen(), engine.legal_moves(), engine.turn()) == (fen, moves, turn)
    engine.go_depth(1)
    engine.quit()
    assert script.received().count(b"position startpos moves e2e4\ngo depth 1\n") == 2
    assert b"e7e5" not in script.received()


def test_edge_cases_of_the_questions(engine):
    assert engine.width() == engine.height() == 8
    assert engine.turn() == 1 and isinstance(engine.turn(), int)
    assert engine.outcome() is None
    assert len(engine.turn_state().legal_moves()) == 20
    assert engine.get_piece(7, 7) == vg.Piece("r", -1)
    assert engine.get_piece(8, 0) is None and engine.get_piece(0, 255) is None
    for col, row in ((256, 0), (-1, 0)):
        with pytest.raises(OverflowError):
            engine.get_piece(col, row)
    assert engine.legal_moves_for_position(8, 0) == []
    assert engine.legal_moves_for_position(4, 6) == []  # Black's pawn, White to move
    assert engine.move_from_lan("e2e5").to_lan() == "e2e5"
    with pytest.raises(ValueError, match="^No piece at source square$"):
        engine.move_from_lan("e3e4")
    with pytest.raises(ValueError, match="^No legal move matches SAN: Ke2$"):
        engine.move_from_san("Ke2")
    engine.make_move_lan("e2e4")
    assert engine.en_passant_square() == vg.Position(4, 2)
    assert engine.has_legal_en_passant() is False
    assert engine.to_fen().split()[3] == "-"
    assert engine.castling_enabled() is True


def test_move_parameter_is_named_mv(engine):
    move = engine.move_from_lan("e2e4")
    assert engine.is_legal_move(mv=move) is True
    assert engine.move_to_lan(mv=move) == "e2e4"
    assert engine.move_to_san(mv=move) == "e4"
    with pytest.raises(TypeError):
        engine.is_legal_move(move_=move)
    with pytest.raises(TypeError, match="mv"):
        engine.is_legal_move("e2e4")
    # Only squares are matched: other flags and a promotion piece do not matter.
    odd = vg.Move.from_lan("e2e4q", 8, 8)
    assert engine.is_legal_move(odd) is True
    assert engine.move_to_lan(vg.Move.from_lan("a1h8", 8, 8)) == "a1h8"


def test_move_to_san_of_an_empty_square_stops_and_changes_nothing(engine):
    with pytest.raises(stop_exception_type(), match="No piece at source square for SAN conversion"):
        engine.move_to_san(vg.Move.from_lan("e4e5", 8, 8))
    assert engine.to_fen() == START_FEN
    assert engine.legal_moves()  # access released


def test_every_mirror_refuses_a_shut_down_engine_after_its_argument_checks(tmp_path):
    engine = Fake(tmp_path, []).start()
    move = engine.move_from_lan("e2e4")
    engine.quit()
    arguments = {"has_kingside_castling_rights": (1,), "has_queenside_castling_rights": (1,),
                 "legal_moves_for_position": (4, 1), "is_legal_move": (move,), "move_to_lan": (move,),
                 "move_from_lan": ("e2e4",), "move_to_san": (move,), "move_from_san": ("e4",), "get_piece": (0, 0)}
    for name in MIRRORS:
        with pytest.raises(RuntimeError, match="^UCI engine has been shut down$"):
            getattr(engine, name)(*arguments.get(name, ()))
    with pytest.raises(OverflowError):
        engine.get_piece(-1, 0)
    with pytest.raises(ValueError, match="color must be"):
        engine.has_kingside_castling_rights(0)
    with pytest.raises(TypeError):
        engine.move_to_lan("e2e4")


def test_mirror_docstrings():
    for name in MIRRORS:
        doc = getattr(vg.UciEngine, name).__doc__
        if name in ("turn", "is_over", "legal_moves"):
            assert doc
        else:
            assert doc is None, name
    assert vg.UciEngine.height.__text_signature__ == "($self)"
    assert vg.UciEngine.legal_moves_for_position.__text_signature__ == "($self, col, row)"
