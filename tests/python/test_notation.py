"""LAN, SAN and FEN through the Game methods, and the status questions."""

import pytest

import velvetgambit as vg
from conftest import FOOLS_MATE_FEN, KIWIPETE_FEN, STALEMATE_FEN, START_FEN, stop_exception_type


@pytest.mark.parametrize("width,height", [(5, 5), (8, 8), (16, 16)])
def test_move_to_lan_ignores_the_board(width, height):
    fen = "/".join(["k" + str(width - 1)] + [str(width)] * (height - 2) + ["K" + str(width - 1)]) + " w - - 0 1"
    game = vg.Game(width, height, fen, True)
    move = vg.Move.from_rowcol(0, 0, 12, 12)
    assert game.move_to_lan(move) == "a1m13" == move.to_lan()
    assert game.move_to_lan(move_=vg.Move.from_lan("b7b8n", 8, 8)) == "b7b8n"


def test_move_from_lan_infers_flags(start):
    move = start.move_from_lan(lan="e2e4")
    assert move.is_double_push and move != vg.Move.from_lan("e2e4", 8, 8)
    with pytest.raises(TypeError, match="unexpected keyword argument 'san'"):
        start.move_from_lan(san="e2e4")


@pytest.mark.parametrize("lan,message", [("a3a4", "No piece at source square"), ("e2", "Invalid LAN move"),
                                         ("e2e9", "Move positions out of bounds"), ("E2e4", "Invalid file character")])
def test_move_from_lan_errors(start, lan, message):
    with pytest.raises(ValueError) as info:
        start.move_from_lan(lan)
    assert str(info.value) == message
    assert start.to_fen() == START_FEN


@pytest.mark.parametrize("fen,san", [
    (START_FEN, ["Na3", "Nc3", "Nf3", "Nh3", "a3", "a4", "b3", "b4"]),
    (KIWIPETE_FEN, ["O-O", "O-O-O", "Nxd7", "Bxa6", "Qxf6", "gxh3", "dxe6"]),
])
def test_san_round_trip(fen, san):
    game = vg.Game(8, 8, fen, True)
    texts = [game.move_to_san(move_=m) for m in game.legal_moves()]
    assert set(san) <= set(texts)
    for move, text in zip(game.legal_moves(), texts):
        assert game.move_from_san(text) == move
    assert game.to_fen() == fen and game.ply() == 0


def test_san_check_and_mate_marks():
    game = vg.Game(8, 8, "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", True)
    mate = game.move_from_san("Qh4")
    assert game.move_to_san(mate) == "Qh4#"
    game.make_move(mate)
    assert game.is_check() and game.is_checkmate() and game.is_over() and not game.is_stalemate()


def test_move_to_san_from_empty_square_stops(start):
    with pytest.raises(stop_exception_type()) as info:
        start.move_to_san(vg.Move.from_rowcol(0, 2, 0, 3))
    assert str(info.value) == "No piece at source square for SAN conversion"
    assert start.to_fen() == START_FEN


@pytest.mark.parametrize("san", ["Ke2", "e5", "Nf6", "", "Zz9", "O-O"])
def test_move_from_san_refused(start, san):
    with pytest.raises(ValueError):
        start.move_from_san(san)
    assert start.to_fen() == START_FEN


@pytest.mark.parametrize("method,arg,error", [
    ("move_from_san", 5, "argument 'san': 'int' object cannot be converted to 'PyString'"),
    ("move_from_lan", None, "argument 'lan': 'NoneType' object cannot be converted to 'PyString'"),
    ("move_to_san", "e4", "argument 'move_': 'str' object cannot be converted to 'Move'"),
    ("move_to_lan", vg.Position(1, 1), "argument 'move_': 'Position' object cannot be converted to 'Move'"),
])
def test_argument_types(start, method, arg, error):
    with pytest.raises(TypeError) as info:
        getattr(start, method)(arg)
    assert str(info.value) == error


def test_en_passant_square_versus_fen(start):
    start.make_move(start.move_from_san("e4"))
    assert start.en_passant_square() == vg.Position(4, 2)
    assert start.has_legal_en_passant() is False
    assert start.to_fen().split()[3] == "-"
    for san in ("a6", "e5", "d5"):
        start.make_move(start.move_from_san(san))
    assert start.has_legal_en_passant() is True and start.to_fen().split()[3] == "d6"
    capture = start.move_from_san("exd6")
    assert capture.is_en_passant and capture.is_capture


@pytest.mark.parametrize("fen,check,mate,stale,over,insufficient", [
    (START_FEN, False, False, False, False, False),
    (FOOLS_MATE_FEN, True, True, False, True, False),
    (STALEMATE_FEN, False, False, True, True, False),
    ("7k/8/6K1/8/8/8/8/5B2 b - - 0 1", False, False, False, True, True),
])
def test_status(fen, check, mate, stale, over, insufficient):
    game = vg.Game(8, 8, fen, True)
    assert [game.is_check(), game.is_checkmate(), game.is_stalemate(), game.is_over(),
            game.is_insufficient_material()] == [check, mate, stale, over, insufficient]
    assert game.to_fen() == fen


def test_status_methods_leave_the_game_unchanged():
    game = vg.Game(8, 8, KIWIPETE_FEN, True)
    game.make_move(game.legal_moves()[3])
    before = (game.to_fen(), game.ply(), game.move_history())
    for call in (game.is_check, game.is_checkmate, game.is_stalemate, game.is_over, game.outcome, game.turn_state,
                 game.has_legal_en_passant, game.is_insufficient_material, game.legal_action_indices,
                 game.encode_game_planes):
        call()
    for move in game.legal_moves():
        game.move_to_san(move)
    assert (game.to_fen(), game.ply(), game.move_history()) == before
