"""The call conventions shared by every method: argument matching, conversions, access counter."""

import numpy as np
import pytest

import velvetgambit as vg
from conftest import FOOLS_MATE_FEN, START_FEN

FEN = START_FEN


@pytest.mark.parametrize("call,message", [
    (lambda: vg.Game(8, 8), "Game.__new__() missing 2 required positional arguments: 'fen' and 'castling_enabled'"),
    (lambda: vg.Game(),
     "Game.__new__() missing 4 required positional arguments: 'width', 'height', 'fen', and 'castling_enabled'"),
    (lambda: vg.Game(8, 8, FEN), "Game.__new__() missing 1 required positional argument: 'castling_enabled'"),
    (lambda: vg.Game(8, 8, FEN, True, 1), "Game.__new__() takes 4 positional arguments but 5 were given"),
    (lambda: vg.Game(8, 8, FEN, True, width=8), "Game.__new__() got multiple values for argument 'width'"),
    (lambda: vg.Game(8, 8, FEN, True, colour=1), "Game.__new__() got an unexpected keyword argument 'colour'"),
    (lambda: vg.Game.standard().has_kingside_castling_rights(1, 2),
     "Game.has_kingside_castling_rights() takes 1 positional arguments but 2 were given"),
    (lambda: vg.Game.standard().reward_from_perspective(),
     "Game.reward_from_perspective() missing 1 required positional argument: 'perspective'"),
    (lambda: vg.Move.from_rowcol(1, 2, 3, 4, 5), "Move.from_rowcol() takes 4 positional arguments but 5 were given"),
    (lambda: vg.Move.from_rowcol(1), "Move.from_rowcol() missing 3 required positional arguments: "
                                     "'src_row', 'dst_col', and 'dst_row'"),
    (lambda: vg.Position.from_algebraic(), "Position.from_algebraic() missing 1 required positional argument: 's'"),
    (lambda: vg.Position(1, row=2, col=3), "Position.__new__() got multiple values for argument 'col'"),
    (lambda: vg.Move.from_lan("e2e4", 8, 8, x=1), "Move.from_lan() got an unexpected keyword argument 'x'"),
])
def test_argument_matching_messages(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


def test_positional_count_checked_before_keywords():
    with pytest.raises(TypeError, match="takes 2 positional arguments but 3 were given"):
        vg.Position(1, 2, 3, bogus=1)


def test_unexpected_keyword_reported_before_missing():
    with pytest.raises(TypeError, match="unexpected keyword argument 'bogus'"):
        vg.Position(bogus=1)


def test_keywords_fill_every_parameter():
    game = vg.Game(width=8, height=8, fen=FEN, castling_enabled=True)
    assert game == vg.Game.standard()
    assert vg.Move.from_rowcol(dst_row=3, src_col=4, src_row=1, dst_col=4).to_lan() == "e2e4"
    assert game.has_queenside_castling_rights(color=-1) is True


def test_noargs_method_refuses_arguments():
    with pytest.raises(TypeError):
        vg.Game.standard().turn(1)


class Index:
    """An integer-like object through __index__ alone."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


@pytest.mark.parametrize("value,error", [
    (256, OverflowError), (-1, OverflowError), (2**70, OverflowError),
    ("1", TypeError), (1.0, TypeError), (None, TypeError), (Index(300), OverflowError),
])
def test_u8_conversion_errors(value, error):
    with pytest.raises(error) as info:
        vg.Position(value, 0)
    if error is TypeError:
        assert str(info.value).startswith("argument 'col': ")
        assert isinstance(info.value.__cause__, TypeError)
    else:
        assert "argument" not in str(info.value)


def test_u8_range_message():
    with pytest.raises(OverflowError) as info:
        vg.Position(0, 256)
    assert str(info.value) == "out of range integral type conversion attempted"


@pytest.mark.parametrize("value,col", [(0, 0), (255, 255), (True, 1), (Index(7), 7)])
def test_u8_accepts_integers(value, col):
    assert vg.Position(value, 0).col() == col


@pytest.mark.parametrize("value,error", [
    (128, OverflowError), (-129, OverflowError), ("1", TypeError), (1.5, TypeError),
])
def test_i8_conversion_errors(value, error):
    with pytest.raises(error):
        vg.Game.standard().has_kingside_castling_rights(value)


@pytest.mark.parametrize("value,error", [(-1, OverflowError), (2**64, OverflowError), ("8", TypeError),
                                         (8.0, TypeError)])
def test_u64_conversion_errors(value, error):
    with pytest.raises(error) as info:
        vg.Game(value, 8, FEN, True)
    if error is TypeError:
        assert str(info.value).startswith("argument 'width': ")


def test_u64_accepts_index_objects():
    assert vg.Game(Index(8), Index(8), FEN, True).width() == 8


@pytest.mark.parametrize("value", [1, 0, None, "True", np.int64(1)])
def test_bool_refuses_non_booleans(value):
    with pytest.raises(TypeError) as info:
        vg.Game(8, 8, FEN, value)
    assert str(info.value) == f"argument 'castling_enabled': '{type(value).__name__}' object cannot be converted to 'PyBool'"


@pytest.mark.parametrize("value,expected", [(True, True), (False, False), (np.bool_(True), True),
                                            (np.bool_(False), False)])
def test_bool_accepts_python_and_numpy_booleans(value, expected):
    assert vg.Game(8, 8, FEN, value).castling_enabled() is expected


def test_text_refuses_non_str_and_lone_surrogates():
    with pytest.raises(TypeError) as info:
        vg.Game(8, 8, b"not text", True)
    assert str(info.value) == "argument 'fen': 'bytes' object cannot be converted to 'PyString'"
    with pytest.raises(UnicodeEncodeError):
        vg.Game(8, 8, "\ud800", True)
    with pytest.raises(UnicodeEncodeError):
        vg.Position.from_algebraic("e\udc004")


def test_text_accepts_str_subclasses():
    class Fen(str):
        pass

    assert vg.Game(8, 8, Fen(FEN), True) == vg.Game.standard()


def test_conversion_order_follows_parameters():
    # The text is wrong and the size is fine: the text is reported even though size checks come later.
    with pytest.raises(TypeError, match="argument 'fen'"):
        vg.Game(8, 8, 123, True)
    # Both wrong: the first parameter is reported.
    with pytest.raises(TypeError, match="argument 'width'"):
        vg.Game("8", 8, 123, True)


def test_self_of_the_wrong_class_is_refused():
    with pytest.raises(TypeError):
        vg.Game.turn(vg.Position(1, 1))


class Reenter:
    """An integer whose conversion calls back into a game."""

    def __init__(self, action, value=1):
        self.action, self.value = action, value

    def __index__(self):
        self.action()
        return self.value


def test_reentrant_use_refused_under_exclusive_access():
    game = vg.Game(8, 8, FOOLS_MATE_FEN, True)
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        game.reward_from_perspective(Reenter(game.turn))
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        game.reward_from_perspective(Reenter(lambda: hash(game)))
    assert game.reward_from_perspective(1) == -1.0  # the counter was given back


def test_reentrant_exclusive_use_refused_under_shared_access():
    game = vg.Game.standard()
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        game.has_kingside_castling_rights(Reenter(game.reward_absolute))
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        game.has_kingside_castling_rights(Reenter(lambda: repr(game)))
    # Shared uses may overlap.
    assert game.has_kingside_castling_rights(Reenter(game.turn)) is True
    assert repr(game) == "Game(width=8, height=8, turn=White, over=false)"


def test_equality_during_exclusive_use_answers_not_implemented():
    game = vg.Game(8, 8, FOOLS_MATE_FEN, True)
    twin = vg.Game(8, 8, FOOLS_MATE_FEN, True)
    seen = []
    game.reward_from_perspective(Reenter(lambda: seen.append((game == twin, game == game))))
    # The values cannot be read, so only the interpreter's identity fallback answers.
    assert seen == [(False, True)]
    assert game == twin


def test_errors_in_conversion_release_access():
    game = vg.Game.standard()
    for _ in range(3):
        with pytest.raises(OverflowError):
            game.reward_from_perspective(1000)
    assert game.reward_absolute() == 0.0 and game.turn() == 1
