"""Game construction, size dispatch, accessors, indexing, text forms, hashing and equality."""

import struct

import pytest

import velvetgambit as vg
from conftest import KIWIPETE_FEN, START_FEN, WIDE_FEN, python_hash


def empty_board_fen(width, height, extra=" w - - 0 1"):
    rows = [str(width)] * height
    rows[0] = "k" + (str(width - 1) if width > 1 else "")
    rows[-1] = "K" + str(width - 1)
    return "/".join(rows) + extra


SIZES = [(5, 5), (5, 16), (16, 5), (8, 8), (10, 8), (12, 9), (16, 16)]


@pytest.mark.parametrize("width,height", SIZES)
def test_every_size_dispatches_to_its_own_game(width, height):
    game = vg.Game(width, height, empty_board_fen(width, height), True)
    assert (game.width(), game.height()) == (width, height)
    assert game.board_shape() == (height, width)
    assert game[(0, height - 1)] == vg.Piece("k", -1) and game[(0, 0)] == vg.Piece("k", 1)
    assert game[(width - 1, 0)] is None
    assert str(game).splitlines()[0] == "Game(current_player: White)"
    assert len(str(game).splitlines()) == height + 2


@pytest.mark.parametrize("width,height,message", [
    (4, 8, "Unsupported board size: 4x8"), (8, 17, "Unsupported board size: 8x17"),
    (0, 8, "Unsupported board size: 0x8"), (17, 0, "Unsupported board size: 17x0"),
    (2**64 - 1, 8, f"Unsupported board size: {2**64 - 1}x8"),
])
def test_unsupported_sizes_refused_before_fen(width, height, message):
    with pytest.raises(ValueError) as info:
        vg.Game(width, height, "not a fen", True)
    assert str(info.value) == message


@pytest.mark.parametrize("fen,message", [
    ("not a fen", "Invalid FEN: expected 6 parts, got 3"),
    ("8/8/8/8/8/8/8/8 w - - 0 1", "No white king found in FEN position"),
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "Invalid turn in FEN"),
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ", "Invalid FEN: expected 6 parts, got 7"),
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN\u00e9 w KQkq - 0 1", "Invalid FEN character: \u00e9"),
])
def test_fen_errors_carry_the_engine_message(fen, message):
    with pytest.raises(ValueError) as info:
        vg.Game(8, 8, fen, True)
    assert str(info.value) == message


def test_accessors():
    game = vg.Game(8, 8, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b Kq e3 7 40", True)
    assert game.turn() == -1
    assert game.fullmove_number() == 40 and game.halfmove_clock() == 7 and game.ply() == 0
    assert game.castling_enabled() is True
    assert [game.has_kingside_castling_rights(1), game.has_queenside_castling_rights(1),
            game.has_kingside_castling_rights(-1), game.has_queenside_castling_rights(-1)] == [True, False, False, True]
    no_castling = vg.Game(8, 8, START_FEN, False)
    assert no_castling.castling_enabled() is False and no_castling.has_kingside_castling_rights(1) is False


@pytest.mark.parametrize("color", [0, 2, -2, 127])
def test_castling_rights_colour_checked(start, color):
    with pytest.raises(ValueError) as info:
        start.has_kingside_castling_rights(color)
    assert str(info.value) == "color must be 1 (white) or -1 (black)"


def test_standard_game(start):
    assert repr(start) == "Game(width=8, height=8, turn=White, over=false)"
    assert start == vg.Game(8, 8, START_FEN, True)
    assert vg.Game.standard() is not vg.Game.standard()


def test_repr_of_finished_game():
    game = vg.Game(8, 8, "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", True)
    assert repr(game) == "Game(width=8, height=8, turn=Black, over=true)"


@pytest.mark.parametrize("key,expected", [
    ("e1", vg.Piece("k", 1)), ((4, 0), vg.Piece("k", 1)), ("d8", vg.Piece("q", -1)), ("e4", None),
    ("z9", None), ((8, 0), None), ((255, 255), None), ("a9", None),
])
def test_indexing(start, key, expected):
    assert start[key] == expected


@pytest.mark.parametrize("key", ["e", "E4", "ex", ""])
def test_bad_square_names_raise_key_error(start, key):
    with pytest.raises(KeyError) as info:
        start[key]
    assert info.value.args[0] in ("Invalid position string", "Invalid file character", "Invalid row number")


@pytest.mark.parametrize("key", [(4, 300), [4, 0], (4,), (4, 0, 0), ("e", 1), 4, None, (4.0, 0), (-1, 0)])
def test_bad_keys_raise_type_error(start, key):
    with pytest.raises(TypeError) as info:
        start[key]
    assert str(info.value) == 'key must be a string (e.g. "e4") or a (col, row) tuple'
    assert info.value.__context__ is None  # the conversion error behind it is discarded


def test_iteration_and_membership_raise_key_error(start):
    with pytest.raises(TypeError, match="key must be a string"):
        list(start)
    with pytest.raises(TypeError, match="key must be a string"):
        vg.Piece("k", 1) in start  # noqa: B015
    with pytest.raises(TypeError):
        len(start)


def test_clone_is_independent():
    game = vg.Game(8, 8, KIWIPETE_FEN, True)
    copy = game.clone()
    assert copy == game and copy is not game and copy.ply() == 0
    game.reward_absolute()
    assert copy.width() == 8


def game_hash_bytes(fen_words, width, height, turn, rights, ep, halfmove):
    """The stream of the game hash, from explicit bitboards."""
    words = (width * height + 63) // 64
    data = b""
    for board in fen_words:
        data += struct.pack("<Q", words)
        for i in range(words):
            data += struct.pack("<Q", (board >> (64 * i)) & ((1 << 64) - 1))
    data += bytes([1 if turn == 1 else 0xFF]) + bytes(rights)
    if ep is not None:
        data += bytes(ep)
    return data + struct.pack("<I", halfmove)


def bitboards(game):
    width, height = game.width(), game.height()
    boards = [0] * 8
    for row in range(height):
        for col in range(width):
            piece = game[(col, row)]
            if piece is None:
                continue
            bit = 1 << (row * width + col)
            boards["pnbrqk".index(piece.piece_type())] |= bit
            boards[6 if piece.is_white else 7] |= bit
    return boards


@pytest.mark.parametrize("width,height,fen,rights,ep", [
    (8, 8, START_FEN, [1, 1, 1, 1], None),
    (8, 8, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b Kq e3 7 40", [1, 0, 0, 1], (4, 2)),
    (10, 8, WIDE_FEN, [0, 0, 0, 0], None),
    (16, 16, empty_board_fen(16, 16, " b - - 3 9"), [0, 0, 0, 0], None),
])
def test_game_hash_stream(width, height, fen, rights, ep):
    game = vg.Game(width, height, fen, True)
    expected = python_hash(game_hash_bytes(bitboards(game), width, height, game.turn(), rights, ep,
                                           game.halfmove_clock()))
    assert hash(game) == expected


def test_equality_ignores_fullmove_number_but_not_halfmove_clock():
    base = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - {} {}"
    a, b, c = (vg.Game(8, 8, base.format(h, f), True) for h, f in [(0, 1), (0, 50), (1, 1)])
    assert a == b and hash(a) == hash(b)
    assert a != c and hash(a) != hash(c)


def test_games_of_different_sizes_are_never_equal():
    a = vg.Game(8, 8, empty_board_fen(8, 8), True)
    b = vg.Game(8, 9, empty_board_fen(8, 9), True)
    assert a != b


def test_comparisons_with_other_types(start):
    assert (start == "e4") is False and (start != "e4") is True
    with pytest.raises(TypeError):
        start < start  # noqa: B015


def test_all_144_sizes_reach_their_own_engine():
    for width in range(5, 17):
        for height in range(5, 17):
            game = vg.Game(width, height, empty_board_fen(width, height), True)
            assert (game.width(), game.height(), game.board_shape()) == (width, height, (height, width))
            assert game.total_actions() == (8 * (max(width, height) - 1) + 26) * width * height
            assert game[(0, height - 1)] == vg.Piece("k", -1) and game.to_fen() == empty_board_fen(width, height)
            assert len(game.legal_moves()) == 3  # a king in its corner
