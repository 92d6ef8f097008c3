"""Module entry, registration, constants, text signatures and the stop exception."""

import importlib
import subprocess
import sys
import textwrap

import pytest

import velvetgambit as vg
from conftest import FOOLS_MATE_FEN, stop_exception_type

REGISTERED = ["Game", "Move", "Piece", "Position", "GameOutcome", "TurnState"]
CONSTANTS = {
    "WHITE": 1, "BLACK": -1, "TOTAL_INPUT_PLANES": 105, "HISTORY_LENGTH": 8, "PIECE_PLANES": 12,
    "CONSTANT_PLANES": 9, "NUM_DIRECTIONS": 8, "NUM_KNIGHT_DELTAS": 8, "NUM_UNDERPROMO_DIRECTIONS": 3,
    "NUM_UNDERPROMO_PIECES": 3, "NUM_PROMOTION_ORIENTATIONS": 2,
}
LATER_CLASSES = ["PgnGame", "UciEngine", "SearchResult", "parse_pgn"]


def test_all_lists_registrations_in_order():
    present_later = [name for name in LATER_CLASSES if hasattr(vg, name)]
    assert vg.__all__ == REGISTERED + present_later + list(CONSTANTS)
    for name in vg.__all__:
        assert hasattr(vg, name)


@pytest.mark.parametrize("name,value", CONSTANTS.items())
def test_constants(name, value):
    assert getattr(vg, name) == value and type(getattr(vg, name)) is int


def test_reimport_returns_the_same_module():
    first = sys.modules.pop("velvetgambit")
    try:
        again = importlib.import_module("velvetgambit")
        assert again is first
    finally:
        sys.modules["velvetgambit"] = first


def test_second_interpreter_is_refused():
    interpreters = pytest.importorskip("_xxsubinterpreters")
    interp = interpreters.create()
    try:
        with pytest.raises(Exception, match="sub-interpreters"):
            interpreters.run_string(interp, "import velvetgambit")
    finally:
        interpreters.destroy(interp)
    assert vg.Game.standard().width() == 8  # the first interpreter's module is untouched


@pytest.mark.parametrize("cls", [vg.Game, vg.Move, vg.Piece, vg.Position, vg.GameOutcome, vg.TurnState, vg.PgnGame])
def test_classes_are_builtins_and_final(cls):
    assert cls.__module__ == "builtins"
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})
    with pytest.raises((TypeError, AttributeError)):
        cls.extra = 1


@pytest.mark.parametrize("cls", [vg.Move, vg.GameOutcome, vg.TurnState, vg.PgnGame])
def test_classes_without_constructor(cls):
    with pytest.raises(TypeError):
        cls()


@pytest.mark.parametrize("obj,signature", [
    (vg.Game, "(width, height, fen, castling_enabled)"),
    (vg.Position, "(col, row)"),
    (vg.Piece, "(piece_type, color)"),
    (vg.Game.turn, "($self)"),
    (vg.Game.standard, "()"),
    (vg.Game.has_kingside_castling_rights, "($self, color)"),
    (vg.Move.from_rowcol, "(src_col, src_row, dst_col, dst_row)"),
    (vg.Move.from_lan, "($cls, lan, board_width, board_height)"),
    (vg.Position.from_algebraic, "($cls, s)"),
    (vg.GameOutcome.encode_winner_from_perspective, "($self, perspective)"),
])
def test_text_signatures(obj, signature):
    assert obj.__text_signature__ == signature


def test_docs_are_signature_only():
    assert vg.Game.__doc__ is None and vg.Move.__doc__ is None and vg.Game.turn.__doc__ is None


def test_stop_passes_except_exception_and_object_stays_usable(capfd):
    game = vg.Game(8, 8, FOOLS_MATE_FEN, True)
    caught = None
    try:
        try:
            game.reward_from_perspective(0)
        except Exception:  # noqa: BLE001 - must not catch a stop
            pytest.fail("a stop was caught by except Exception")
    except BaseException as error:  # noqa: BLE001
        caught = error
    stop_type = stop_exception_type()
    assert type(caught) is stop_type and str(caught) == "Invalid perspective"
    assert stop_type.__bases__ == (BaseException,)
    assert not hasattr(vg, stop_type.__name__)
    assert "Invalid perspective" in capfd.readouterr().err
    assert game.reward_absolute() == -1.0 and game.ply() == 0  # released and unchanged


def test_hashes_are_the_same_in_every_process():
    code = textwrap.dedent("""
        import velvetgambit as vg
        g = vg.Game.standard()
        print(hash(g), hash(vg.Position(4, 3)), hash(vg.Piece("q", -1)), hash(vg.Move.from_lan("e7e8q", 8, 8)))
    """)
    runs = {
        subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True,
                       env={"PYTHONHASHSEED": seed}).stdout
        for seed in ("1", "2", "3")
    }
    assert len(runs) == 1
