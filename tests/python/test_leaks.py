"""Every path through the binding, success or error, gives back what it takes: repeated calls leave
no Python memory behind and no access counter taken."""

import gc
import tracemalloc

import numpy as np
import pytest

import velvetgambit as vg
from conftest import FOOLS_MATE_FEN, START_FEN


class Index:
    def __init__(self, value, action=None):
        self.value, self.action = value, action

    def __index__(self):
        if self.action:
            self.action()
        return self.value


PGN = '[White "W"]\n[Event "E"]\n\n1. e4 {[%clk 0:03:00]} e5 (1... c5) 2. Nf3 Nc6 1-0\n'


def calls(game, mated):
    """Each entry is one call; errors are expected and swallowed."""
    record = vg.parse_pgn(PGN)[0]
    return [
        lambda: vg.parse_pgn(PGN),
        lambda: vg.parse_pgn(PGN + "\n1. e4 e5 2. Ke3 *"),
        lambda: vg.parse_pgn("1. e4 {\ud800} *"),
        lambda: vg.parse_pgn(b"*"),
        lambda: (record.headers(), record.header("white"), record.header(1), record.white(), record.result()),
        lambda: (record.moves(), record.starting_fen(), record.starting_game(), record.game()),
        lambda: (str(record), repr(record)),
        lambda: vg.Game(8, 8, START_FEN, True),
        lambda: vg.Game(10, 8, "x", np.bool_(True)),
        lambda: vg.Game(4, 8, START_FEN, True),
        lambda: vg.Game(8, 8, "\ud800", True),
        lambda: vg.Game(8, 8, START_FEN, 1),
        lambda: vg.Game(8, 8, START_FEN, True, extra=1),
        lambda: vg.Game(),
        lambda: vg.Position(Index(300), 0),
        lambda: vg.Position.from_algebraic("e"),
        lambda: vg.Piece("x", 1),
        lambda: vg.Piece("p", 0),
        lambda: vg.Move.from_lan("e7e8q", 8, 8).encode(8, 8),
        lambda: vg.Move.from_lan("e2", 8, 8),
        lambda: game["e"],
        lambda: game[(4, 300)],
        lambda: game["e2"],
        lambda: list(game),
        lambda: (repr(game), str(game), hash(game), game == mated, game != "x"),
        lambda: game.clone(),
        lambda: game.turn_state().legal_moves(),
        lambda: game.has_kingside_castling_rights(Index(1, game.reward_absolute)),
        lambda: mated.reward_from_perspective(Index(1, mated.turn)),
        lambda: mated.reward_from_perspective(0),
        lambda: mated.outcome().encode_winner_from_perspective(5),
        lambda: {vg.Position(1, 2), vg.Piece("n", 1), vg.Move.from_rowcol(1, 2, 3, 4)},
    ]


def run_all(entries):
    for entry in entries:
        try:
            entry()
        except BaseException:  # noqa: BLE001 - stops included
            pass


def test_repeated_calls_leave_nothing_behind(capfd):
    game, mated = vg.Game.standard(), vg.Game(8, 8, FOOLS_MATE_FEN, True)
    entries = calls(game, mated)
    for _ in range(300):  # the interpreter's own caches fill during the first few hundred rounds
        run_all(entries)
    gc.collect()
    tracemalloc.start()
    try:
        run_all(entries)
        gc.collect()
        before = tracemalloc.get_traced_memory()[0]
        for _ in range(1000):
            run_all(entries)
        gc.collect()
        grown = tracemalloc.get_traced_memory()[0] - before
    finally:
        tracemalloc.stop()
    capfd.readouterr()  # the stop reports
    # One leaked object of the smallest class on any path would be 32 KB by now.
    assert grown < 16 * 1024, grown
    # Every counter was given back: exclusive use works on both games.
    assert game.reward_absolute() == 0.0 and mated.reward_absolute() == -1.0
