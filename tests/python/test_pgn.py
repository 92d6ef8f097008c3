"""parse_pgn and PgnGame: arguments and errors, tag lookup, text forms, the games handed out."""

import pytest

import velvetgambit as vg
from conftest import START_FEN

PROMOTION_FEN = "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1"


def only(text):
    games = vg.parse_pgn(text)
    assert len(games) == 1
    return games[0]


def lans(game):
    return [m.to_lan() for m in game.moves()]


def setup(fen):
    return f'[SetUp "1"]\n[FEN "{fen}"]\n\n'


# --- parse_pgn: arguments, results and errors ---------------------------------------------------

def test_parse_pgn_returns_records_in_document_order():
    games = vg.parse_pgn('[White "A"]\n\n1. e4 e5 1-0\n\n{between games}\n[White "B"]\n\n1. d4 *\n')
    assert [type(g) for g in games] == [vg.PgnGame, vg.PgnGame]
    assert [g.white() for g in games] == ["A", "B"]
    assert vg.parse_pgn(pgn="1. e4 *")[0].result() == "*"


def test_tag_pairs_and_games_sharing_a_line_stand_on_their_own():
    # Each quote that ends a tag pair closes its value; a quote that no "]" follows stays inside.
    games = vg.parse_pgn('[E "x"] 1. e4 * [E "y"] [F "a"b"] 1. d4 1-0\n')
    assert [g.headers() for g in games] == [{"E": "x"}, {"E": "y", "F": 'a"b'}]
    assert [lans(g) for g in games] == [["e2e4"], ["d2d4"]]
    assert [g.result() for g in games] == ["*", "1-0"]


@pytest.mark.parametrize("text", ["", "  \n", "{only a comment}", "; a line comment\n", "not pgn at all", "*\n"])
def test_text_without_games_gives_an_empty_list(text):
    assert vg.parse_pgn(text) == []


@pytest.mark.parametrize("args,kwargs", [((), {}), (("*", "*"), {}), ((b"1. e4 *",), {}), ((None,), {}),
                                         ((), {"text": "*"})])
def test_parse_pgn_argument_errors(args, kwargs):
    with pytest.raises(TypeError):
        vg.parse_pgn(*args, **kwargs)


def test_lone_surrogate_is_an_encoding_error_before_any_parse():
    with pytest.raises(UnicodeEncodeError):
        vg.parse_pgn("1. e4 {\ud800} *")


@pytest.mark.parametrize("text,message", [
    ("1. e4 e5 1-0\n\n1. e4 e5 2. Ke3 *", "Invalid move at move 2: 'Ke3' (No legal move matches SAN: Ke3)"),
    (setup("8/8/8 w - - 0 1") + "*", "PGN parse error: Invalid FEN: expected 8 rows, got 3"),
    ("1. e4 e5 \u00bd-\u00bd", "Invalid result: \u00bd-\u00bd"),
    ("1. e4 e5 1/2 - 1/2", "Invalid result: 1/2 - 1/2"),
    ("1. e4 e5 0\u20131", "Invalid result: 0\u20131"),
    (setup("4k3/P7/8/8/8/8/8/4K3 w - - 0 1") + "1. a8Q+ Kd7 2. a8Q+ *",
     "Invalid move at move 2: 'a8Q+' (No legal move matches SAN: a8=Q)"),
    ("1. \u2658f3 *", "Invalid move at move 1: '\u2658f3' (Invalid piece character: \u2658)"),
    ("1. N@f3 *", "Invalid move at move 1: 'N@f3' (No legal move matches SAN: N@f3)"),
    ("1. e4 @e5 *", "Invalid move at move 1: '@e5' (No legal move matches SAN: @e5)"),
    ("1. e2-e5 *", "Invalid move at move 1: 'e2-e5' (Illegal move)"),
    ("1. e3-e4 *", "Invalid move at move 1: 'e3-e4' (No piece at source square)"),
])
def test_first_error_is_raised_and_no_record_is_returned(text, message):
    with pytest.raises(ValueError) as error:
        vg.parse_pgn(text)
    assert str(error.value) == message


def test_move_numbers_count_from_the_first_move_of_the_list():
    start = setup("4k3/8/8/8/8/8/8/R3K3 b - - 0 40")
    with pytest.raises(ValueError, match=r"^Invalid move at move 3: 'Kd7' "):
        vg.parse_pgn(start + "40... Kf8 41. Ra8+ Ke7 42. Ra7+ Kd7 *")
    with pytest.raises(ValueError, match=r"^Invalid move at move 1: 'Rb8\+' "):
        vg.parse_pgn(start + "40... Kd8 41. Rb8+ *")


@pytest.mark.parametrize("text,setup_fen", [
    ('[SetUp "1"]\n[FEN "{fen}"]', True),
    ('[FEN "{fen}"]\n[SetUp "1"]', True),
    ('[setup "1"]\n[fen "{fen}"]', True),
    ('[SETUP "1"]\n[SetUp "0"]\n[FEN "{fen}"]', True),
    ('[SetUp "0"]\n[SetUp "1"]\n[FEN "{fen}"]', False),
    ('[SetUp " 1"]\n[FEN "{fen}"]', False),
    ('[FEN "{fen}"]', False),
    ('[SetUp "1"]', False),
])
def test_setup_and_fen_tags(text, setup_fen):
    fen = "4k3/8/8/8/8/8/8/4K2R b K - 3 20"
    game = only(text.format(fen=fen) + "\n\n*\n")
    assert game.starting_fen() == (fen if setup_fen else None)
    assert game.starting_game().to_fen() == (fen if setup_fen else START_FEN)
    assert game.game().to_fen() == game.starting_game().to_fen()


@pytest.mark.parametrize("move,lan", [("e8Q", "e7e8q"), ("e8Q+", "e7e8q"), ("e8=Q", "e7e8q"), ("exd8N", "e7d8n")])
def test_promotion_without_equals_sign(move, lan):
    assert lans(only(setup(PROMOTION_FEN) + f"1. {move} *")) == [lan]


@pytest.mark.parametrize("written,result", [("1-0", "1-0"), ("0-1", "0-1"), ("1/2-1/2", "1/2-1/2"), ("*", "*"),
                                            (" 1-0", "1-0"), ("1-0\n", "1-0")])
def test_result_texts(written, result):
    assert only("1. e4 " + written).result() == result


# --- coordinate moves ---------------------------------------------------------------------------

@pytest.mark.parametrize("text,expected", [
    ("1. e2-e4 e7-e5 2. g1-f3 *", ["e2e4", "e7e5", "g1f3"]),
    ("1. e2\u2013e4 d7&minus;d5 2. e4xd5 d8&#8722;d5 3. b1&ndash;c3+ *", ["e2e4", "d7d5", "e4d5", "d8d5", "b1c3"]),
    (setup(PROMOTION_FEN) + "1. e7xd8=N *", ["e7d8n"]),
    (setup(PROMOTION_FEN) + "1. e7-e8Q+ *", ["e7e8q"]),
    (setup(PROMOTION_FEN) + "1. e7-e8\uff1dR *", ["e7e8r"]),
    (setup(PROMOTION_FEN) + "1. e7-e8\u2657 *", ["e7e8b"]),
])
def test_coordinate_moves(text, expected):
    assert lans(only(text)) == expected


@pytest.mark.parametrize("move", ["e7-e8", "e7xd8+"])
def test_coordinate_move_onto_the_last_row_without_promotion_is_illegal(move):
    with pytest.raises(ValueError) as error:
        vg.parse_pgn(setup(PROMOTION_FEN) + f"1. {move} *")
    assert str(error.value) == f"Invalid move at move 1: '{move}' (Illegal move)"


def test_coordinate_promotion_to_a_king_is_illegal():
    with pytest.raises(ValueError) as error:
        vg.parse_pgn(setup(PROMOTION_FEN) + "1. e7-e8K *")
    assert str(error.value) == "Invalid move at move 1: 'e7-e8K' (Illegal move)"


# --- SAN of the Game class ----------------------------------------------------------------------

@pytest.mark.parametrize("san,message", [
    ("\u2658f3", "Invalid piece character: \u2658"),
    ("\u265ff5+", "Invalid piece character: \u265f"),
    ("N@f3", "No legal move matches SAN: N@f3"),
    ("@e4+", "No legal move matches SAN: @e4"),
    ("P@e4", "No legal move matches SAN: P@e4"),
])
def test_game_move_from_san_refuses_figurines_and_drops(san, message):
    game = vg.Game.standard()
    with pytest.raises(ValueError) as error:
        game.move_from_san(san)
    assert str(error.value) == message
    assert game.to_fen() == START_FEN


# --- PgnGame methods ----------------------------------------------------------------------------

def test_headers_last_wins_while_lookups_take_the_first_match_ignoring_case():
    game = only('[Event "A"]\n[Event "B"]\n[EVENT "C"]\n[White "W"]\n[Site ""]\n[Odd "x\\"y"]\n\n*')
    assert game.headers() == {"Event": "B", "EVENT": "C", "White": "W", "Site": "", "Odd": 'x\\"y'}
    assert game.event() == "A"
    assert game.header("event") == game.header("EVENT") == "A"
    assert game.header("Event ") is None and game.header("Events") is None and game.header("") is None
    assert game.white() == "W" and game.site() == "" and game.black() is None and game.date() is None
    assert game.header(key="odd") == 'x\\"y'
    assert str(game).startswith('[Event "A"]\n[Event "B"]\n[EVENT "C"]\n[White "W"]\n[Site ""]\n[Odd "x\\"y"]\n\n')


def test_record_without_tags_or_moves():
    game = only("{nothing} *")
    assert game.headers() == {}
    assert [game.white(), game.black(), game.event(), game.site(), game.date()] == [None] * 5
    assert game.moves() == []
    assert str(game) == "\n*\n"
    assert repr(game) == "PgnGame(? vs ?, *, 0 moves)"
    assert game.game().to_fen() == game.starting_game().to_fen() == START_FEN


def test_repr_names_players_result_and_half_moves():
    assert repr(only('[White "X"]\n\n1. e4 e5 2. Nf3 1/2-1/2')) == "PgnGame(X vs ?, 1/2-1/2, 3 moves)"


@pytest.mark.parametrize("movetext,expected", [
    # A 75-character line takes a 4-character token and sends a 5-character one to the next line.
    ("1. f3 f6 2. g4 b5 3. Bh3 Nc6 4. c4 Kf7 5. b4 e6 6. Qb3 bxc4 7. Kd1 Nce7 8. d4 g6 9. Nd2 Rb8 10. a3 f5 "
     "11. e4 Nf6 12. gxf5 Neg8 13. Qa4 Qe8 14. Qb3 g5 15. f4 gxf4 *",
     "\n1. f3 f6 2. g4 b5 3. Bh3 Nc6 4. c4 Kf7 5. b4 e6 6. Qb3 bxc4 7. Kd1 Nce7 8. d4 g6\n"
     "9. Nd2 Rb8 10. a3 f5 11. e4 Nf6 12. gxf5 Neg8 13. Qa4 Qe8 14. Qb3 g5 15. f4 gxf4\n*\n"),
    ("1. f4 a5 2. b3 f6 3. Bb2 Ra6 4. g4 Nh6 5. Kf2 c6 6. d4 e5 7. Bc3 Qb6 8. Qc1 Bd6 9. f5 1-0",
     "\n1. f4 a5 2. b3 f6 3. Bb2 Ra6 4. g4 Nh6 5. Kf2 c6 6. d4 e5 7. Bc3 Qb6 8. Qc1 Bd6\n9. f5 1-0\n"),
    # After a 79-character line the result goes to a line of its own.
    ("1. d4 a6 2. c3 Nh6 3. e4 f6 4. Nf3 b6 5. Bd2 Bb7 6. b3 Ng8 7. Bxa6 Nc6 8. g4 Rc8 9. Ng5 Na5 10. Na3 h5 "
     "11. Bxb7 Ra8 12. b4 Nh6 13. Ba6 Nxg4 14. Bf4 f5 15. Qc2 d6 *",
     "\n1. d4 a6 2. c3 Nh6 3. e4 f6 4. Nf3 b6 5. Bd2 Bb7 6. b3 Ng8 7. Bxa6 Nc6 8. g4 Rc8\n"
     "9. Ng5 Na5 10. Na3 h5 11. Bxb7 Ra8 12. b4 Nh6 13. Ba6 Nxg4 14. Bf4 f5 15. Qc2 d6\n*\n"),
    # Black to move first: numbers still start at 1 and stand before every even-indexed move.
    ('[SetUp "1"]\n[FEN "4k3/8/8/8/8/8/8/R3K3 b Q - 0 40"]\n\n40... Kf8 41. O-O-O Ke8 42. Rd7 *',
     '[SetUp "1"]\n[FEN "4k3/8/8/8/8/8/8/R3K3 b Q - 0 40"]\n\n1. Kf8 O-O-O 2. Ke8 Rd7 *\n'),
])
def test_str_writes_pgn_wrapped_at_80_columns(movetext, expected):
    text = str(only(movetext))
    assert text == expected
    assert all(len(line) <= 80 and not line.endswith(" ") for line in text.split("\n"))


def test_games_handed_out_are_independent_copies():
    record = only("1. e4 e5 2. Nf3 Nc6 *")
    first, second = record.game(), record.game()
    assert first is not second and first == second
    first.make_move(first.move_from_san("Bb5"))
    assert second.to_fen() != first.to_fen()
    assert record.game().to_fen() == second.to_fen()
    assert str(record) == "\n1. e4 e5 2. Nf3 Nc6 *\n"
    moves = record.moves()
    moves.clear()
    assert len(record.moves()) == 4


def test_final_game_unmakes_back_to_the_starting_position():
    record = only(setup("4k3/8/8/8/8/8/4P3/4K3 w - - 0 7") + "1. e4 Kd7 2. e5 Ke6 *")
    game = record.game()
    assert game.move_history() == record.moves()
    for _ in record.moves():
        assert game.unmake_move()
    assert not game.unmake_move()
    assert game.to_fen() == record.starting_game().to_fen() == "4k3/8/8/8/8/8/4P3/4K3 w - - 0 7"


@pytest.mark.parametrize("name", ["headers", "white", "black", "event", "site", "date", "result", "moves",
                                  "starting_fen", "starting_game", "game"])
def test_methods_without_parameters(name):
    record = only("1. e4 *")
    with pytest.raises(TypeError):
        getattr(record, name)(1)
    with pytest.raises(TypeError):
        getattr(vg.PgnGame, name)(vg.Game.standard())
    assert getattr(vg.PgnGame, name).__text_signature__ == "($self)"
    assert getattr(vg.PgnGame, name).__doc__ is None


@pytest.mark.parametrize("args,kwargs", [((), {}), ((1,), {}), (("a", "b"), {}), ((), {"name": "a"})])
def test_header_argument_errors(args, kwargs):
    with pytest.raises(TypeError):
        only("1. e4 *").header(*args, **kwargs)


def test_class_and_function_surface():
    assert vg.PgnGame.header.__text_signature__ == "($self, key)"
    assert vg.parse_pgn.__text_signature__ == "(pgn)" and vg.parse_pgn.__doc__ is None
    assert vg.PgnGame.__doc__ is None
    with pytest.raises(TypeError):
        vg.PgnGame()
    a, b = vg.parse_pgn("1. e4 *\n\n1. e4 *")
    assert a != b and a == a


# --- bad input ----------------------------------------------------------------------------------

def test_nul_bytes_and_huge_comments():
    assert lans(only("1. e4\0 e5 *\n\0\0[Event")) == ["e2e4", "e7e5"]
    assert only('[Event "a\0b"]\n\n1. e4 *').event() == "a\0b"
    assert lans(only("1. e4 {" + "x" * 5_000_000 + "} e5 *")) == ["e2e4", "e7e5"]
    assert vg.parse_pgn("1. e4 " + "(" * 100_000 + " *") == []
    assert vg.parse_pgn('[Event "x"]\n\n1. e4 ' + "{" * 100_000 + " *") == []


def test_every_truncation_gives_a_list_or_an_error():
    text = '[Event "E"]\n[White "W"]\n\n1. e4 {[%clk 0:03:00]} e5 (1... c5 2. Nf3) 2. Nf3 $1 Nc6 3. Bb5 1-0\n'
    full = lans(only(text))
    for cut in range(len(text)):
        try:
            games = vg.parse_pgn(text[:cut])
        except ValueError:
            continue
        for game in games:
            assert lans(game) == full[:len(game.moves())]
