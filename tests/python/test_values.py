"""Position, Piece and Move: text forms, parsing, equality and hashes."""

import struct

import pytest

import velvetgambit as vg
from conftest import python_hash


@pytest.mark.parametrize("col,row,text", [(4, 3, "e4"), (0, 9, "a10"), (26, 0, "26-1"), (255, 255, "255-256"),
                                          (16, 16, "q17"), (25, 0, "z1")])
def test_position_text(col, row, text):
    p = vg.Position(col, row)
    assert p.to_algebraic() == text and str(p) == text
    assert repr(p) == f"Position({col}, {row})"
    assert (p.col(), p.row()) == (col, row)


@pytest.mark.parametrize("text,message", [("E4", "Invalid file character"), ("e", "Invalid position string"),
                                          ("26-1", "Invalid file character"), ("ex", "Invalid row number"),
                                          ("e999", "Invalid row number")])
def test_position_from_algebraic_errors(text, message):
    with pytest.raises(ValueError) as info:
        vg.Position.from_algebraic(text)
    assert str(info.value) == message


def test_position_from_algebraic_reads_back():
    assert vg.Position.from_algebraic("e4") == vg.Position(4, 3)
    assert vg.Position.from_algebraic("b10") == vg.Position(1, 9)
    assert type(vg.Position.from_algebraic("e4")) is vg.Position


def test_position_equality_and_hash():
    a, b = vg.Position(1, 2), vg.Position(1, 2)
    assert a == b and not (a != b) and a is not b
    assert a == vg.Move.from_rowcol(1, 2, 1, 2).src
    assert (a == (1, 2)) is False and (a != (1, 2)) is True
    assert len({a, b}) == 1
    with pytest.raises(TypeError):
        a < vg.Position(2, 2)  # noqa: B015


@pytest.mark.parametrize("col,row", [(0, 0), (4, 3), (255, 255), (7, 200)])
def test_position_hash_is_siphash_of_bytes(col, row):
    assert hash(vg.Position(col, row)) == python_hash(bytes([col, row]))


@pytest.mark.parametrize("text,color,symbol,name", [
    ("n", 1, "N", "Piece(Knight, White)"), ("Q", -1, "q", "Piece(Queen, Black)"),
    ("Knight", 1, "K", "Piece(King, White)"), ("nx", 1, "N", "Piece(Knight, White)"),
    ("pawn", -1, "p", "Piece(Pawn, Black)"), ("R", 1, "R", "Piece(Rook, White)"),
])
def test_piece_parsing_and_text(text, color, symbol, name):
    piece = vg.Piece(text, color)
    assert piece.symbol() == symbol and str(piece) == symbol and repr(piece) == name
    assert piece.piece_type() == symbol.lower() and piece.color() == color
    assert piece.is_white is (color == 1) and piece.is_black is (color == -1)


@pytest.mark.parametrize("text,color,error,message", [
    ("", 1, ValueError, "Invalid piece type"),
    ("x", 5, ValueError, "Invalid piece type"),
    ("\u00e9", 1, ValueError, "Invalid piece type"),
    ("p", 0, ValueError, "Invalid color: must be 1 (White) or -1 (Black), got 0"),
    ("p", -2, ValueError, "Invalid color: must be 1 (White) or -1 (Black), got -2"),
    ("p", 200, OverflowError, "out of range integral type conversion attempted"),
])
def test_piece_errors(text, color, error, message):
    with pytest.raises(error) as info:
        vg.Piece(text, color)
    assert str(info.value) == message


def test_piece_type_must_be_text():
    with pytest.raises(TypeError, match="^argument 'piece_type': "):
        vg.Piece(1, 1)


def test_piece_equality_and_hash():
    assert vg.Piece("p", 1) == vg.Piece("P", 1)
    assert vg.Piece("p", 1) != vg.Piece("p", -1)
    assert hash(vg.Piece("n", 1)) == python_hash(struct.pack("<Q", 1) + b"\x01")
    assert hash(vg.Piece("k", -1)) == python_hash(struct.pack("<Q", 5) + b"\xff")


def test_move_from_rowcol():
    m = vg.Move.from_rowcol(4, 1, 4, 3)
    assert m.to_lan() == "e2e4" and str(m) == "e2e4" and repr(m) == "Move(e2e4)"
    assert m.promotion() is None
    assert not any([m.is_capture, m.is_castling, m.is_en_passant, m.is_promotion, m.is_check, m.is_double_push])
    assert m.src_square() == (4, 1) and m.dst_square() == (4, 3)
    assert m.src == vg.Position(4, 1) and m.dst == vg.Position(4, 3)
    assert hash(m) == python_hash(bytes([4, 1, 4, 3, 0]) + struct.pack("<Q", 0))


@pytest.mark.parametrize("lan,promotion", [("e7e8q", "q"), ("e7e8n", "n"), ("e7e8R", "r"), ("a2a1b", "b")])
def test_move_from_lan_promotions(lan, promotion):
    m = vg.Move.from_lan(lan, 8, 8)
    assert m.is_promotion and m.promotion() == promotion
    assert m.to_lan() == lan.lower()
    code = "pnbrqk".index(promotion)
    assert hash(m) == python_hash(bytes([*m.src_square(), *m.dst_square(), 0x10]) + struct.pack("<QQ", 1, code))


@pytest.mark.parametrize("lan,width,height,message", [
    ("e2", 8, 8, "Invalid LAN move"), ("e2e9", 8, 8, "Move positions out of bounds"),
    ("i1a1", 8, 8, "Move positions out of bounds"), ("e7e8x", 8, 8, "Invalid promotion piece"),
    ("E2e4", 8, 8, "Invalid file character"), ("e2ex", 8, 8, "Invalid row number"),
])
def test_move_from_lan_errors(lan, width, height, message):
    with pytest.raises(ValueError) as info:
        vg.Move.from_lan(lan, width, height)
    assert str(info.value) == message


def test_move_from_lan_on_wide_board():
    assert vg.Move.from_lan("i1j2", 10, 8).dst_square() == (9, 1)


def test_generated_double_push_differs_from_plain_move(start):
    pushes = [m for m in start.turn_state().legal_moves() if m.to_lan() == "e2e4"]
    assert len(pushes) == 1 and pushes[0].is_double_push
    plain = vg.Move.from_rowcol(4, 1, 4, 3)
    assert pushes[0] != plain and hash(pushes[0]) != hash(plain)


def test_move_encode():
    assert vg.Move.from_rowcol(4, 1, 4, 3).encode(8, 8) == 76
    assert vg.Move.from_rowcol(6, 0, 5, 2).encode(8, 8) == 4038
    assert vg.Move.from_rowcol(4, 1, 4, 1).encode(8, 8) is None  # no plane describes a null move
    with pytest.raises(OverflowError):
        vg.Move.from_rowcol(4, 1, 4, 3).encode(-1, 8)


def test_move_equality_includes_flags():
    a = vg.Move.from_lan("e7e8q", 8, 8)
    assert a == vg.Move.from_lan("e7e8Q", 8, 8)
    assert a != vg.Move.from_lan("e7e8n", 8, 8)
    assert a != vg.Move.from_rowcol(4, 6, 4, 7)
    with pytest.raises(TypeError):
        a <= a  # noqa: B015
