"""The generated corpus (tests/pgn/corpus, written by tests/pgn/generate_corpus.py) read by
parse_pgn and, as the oracle, by the `chess` package: every game's tags, main line, result and
final position must agree, and every record must survive being written and read again."""

import io
import pathlib

import pytest

import velvetgambit as vg

chess_pgn = pytest.importorskip("chess.pgn")

CORPUS = sorted((pathlib.Path(__file__).resolve().parents[1] / "pgn" / "corpus").glob("*.pgn"))


def read_text(path):
    # Bytes as stored: CRLF line ends and a byte-order mark reach the reader unchanged.
    return path.read_bytes().decode("utf-8")


def oracle_games(text):
    stream = io.StringIO(text)
    games = []
    while (game := chess_pgn.read_game(stream)) is not None:
        assert not game.errors, game.errors
        games.append(game)
    return games


def test_corpus_is_present_and_varied():
    assert len(CORPUS) >= 6
    data = b"".join(path.read_bytes() for path in CORPUS)
    assert b"\r\n" in data and data.count(b"\xef\xbb\xbf") >= 2
    text = data.decode("utf-8")
    for feature in ("[%clk ", "$", "(", "[SetUp \"1\"]", " b ", "=Q", "1-0", "0-1", "1/2-1/2", " *"):
        assert feature in text, feature


@pytest.mark.parametrize("path", CORPUS, ids=lambda p: p.name)
def test_corpus_agrees_with_the_chess_package(path):
    text = read_text(path)
    ours = vg.parse_pgn(text)
    theirs = oracle_games(text)
    assert len(ours) == len(theirs) > 0
    for index, (record, oracle) in enumerate(zip(ours, theirs)):
        where = f"{path.name} game {index + 1}"
        assert record.headers() == dict(oracle.headers), where
        assert [m.to_lan() for m in record.moves()] == [m.uci() for m in oracle.mainline_moves()], where
        assert record.result() == oracle.headers["Result"], where
        assert record.game().to_fen() == oracle.end().board().fen(), where
        assert record.starting_game().to_fen() == oracle.board().fen(), where


@pytest.mark.parametrize("path", CORPUS, ids=lambda p: p.name)
def test_corpus_round_trip(path):
    for record in vg.parse_pgn(read_text(path)):
        text = str(record)
        assert all(len(line) <= 80 for line in text.split("\n") if not line.startswith("["))
        again = vg.parse_pgn(text)
        assert len(again) == 1
        assert again[0].moves() == record.moves()
        assert again[0].headers() == record.headers()
        assert again[0].result() == record.result()
        assert str(again[0]) == text
