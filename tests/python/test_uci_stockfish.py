"""UciEngine against a real engine: Debian's stockfish at /usr/games/stockfish."""

import gc
import os

import pytest

import velvetgambit as vg
from conftest import START_FEN
from uci_helpers import STOCKFISH, children, run_program

pytestmark = pytest.mark.skipif(not os.access(STOCKFISH, os.X_OK), reason="stockfish is not installed")


@pytest.fixture
def stockfish():
    before = children()
    engine = vg.UciEngine(STOCKFISH)
    yield engine
    engine.quit()
    gc.collect()
    assert children() <= before


def test_handshake_names_the_engine(stockfish):
    assert stockfish.engine_name().startswith("Stockfish")
    assert stockfish.engine_author()
    assert str(stockfish) == stockfish.engine_name()
    assert stockfish.send_command("isready") == "readyok\n"
    stockfish.is_ready()


def legal_lans(engine):
    return {m.to_lan() for m in engine.legal_moves()}


def test_searches_by_depth_time_and_clock(stockfish):
    result = stockfish.go_depth(6)
    assert result.depth == 6
    assert result.best_move_lan in legal_lans(stockfish)
    assert result.pv and result.pv[0] == result.best_move_lan
    assert result.score_cp is not None and result.nodes > 0
    assert stockfish.go_movetime(30).best_move_lan in legal_lans(stockfish)
    assert stockfish.go_clock(1000, 1000, 0, 0).best_move_lan in legal_lans(stockfish)
    assert stockfish.to_fen() == START_FEN  # searches make no move


def test_ponder_move_is_read_after_the_best_move(stockfish):
    result = stockfish.go_depth(8)
    assert result.ponder_move_lan is not None
    assert result.ponder_move.to_lan() == result.ponder_move_lan
    stockfish.make_move(result.best_move)
    assert result.ponder_move_lan in legal_lans(stockfish)


def test_mate_score(stockfish):
    stockfish.set_position_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1")
    result = stockfish.go_depth(6)
    assert result.score_mate == 1 and result.score_cp is None
    assert result.best_move_lan == "a1a8"
    stockfish.make_move(result.best_move)
    assert stockfish.is_checkmate()
    assert stockfish.outcome().winner() == vg.WHITE


def test_go_bestmove_applies_the_engine_move(stockfish):
    stockfish.set_position_fen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1")
    move = stockfish.go_bestmove_depth(5)
    assert stockfish.turn() == -1
    stockfish.undo()
    assert stockfish.is_legal_move(move)
    stockfish.make_move(move)
    reply = stockfish.go_bestmove_movetime(20)
    assert stockfish.turn() == 1
    assert stockfish.get_piece(reply.dst.col(), reply.dst.row()) == vg.Piece("k", -1)


def test_whole_game_to_its_end(stockfish):
    # A few pieces and shallow searches keep it short; every best move must be legal in the
    # tracked game, which follows each move the engine makes.
    stockfish.new_game_from_fen("4k3/8/8/8/8/8/3QP3/4K3 w - - 0 1")
    plies = 0
    while not stockfish.is_over():
        result = stockfish.go_depth(6)
        assert stockfish.is_legal_move(result.best_move), result.best_move_lan
        assert stockfish.make_move(result.best_move)
        plies += 1
        assert plies < 200
    assert stockfish.outcome() is not None
    assert stockfish.is_checkmate()


def test_pgn_start_sets_the_record_start(stockfish):
    if not hasattr(vg, "parse_pgn"):
        pytest.skip("the PGN reader is not built on this branch")
    [record] = vg.parse_pgn('[SetUp "1"]\n[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]\n\n1. e4 *\n')
    stockfish.make_move_lan("d2d4")
    stockfish.set_position_pgn_start(record)
    assert stockfish.to_fen() == "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"
    assert stockfish.go_bestmove_depth(4).to_lan() in {"e1d1", "e1d2", "e1f1", "e1f2", "e2e3", "e2e4"}
    [plain] = vg.parse_pgn("1. e4 e5 *\n")
    stockfish.set_position_pgn_start(plain)
    assert stockfish.to_fen() == START_FEN


def test_with_block_quits_the_engine():
    before = children()
    with vg.UciEngine(STOCKFISH) as engine:
        engine.go_depth(1)
    assert repr(engine) == "UciEngine(shut down)"
    with pytest.raises(RuntimeError, match="shut down"):
        engine.go_depth(1)
    assert children() <= before


def test_forked_child_that_exits_normally_leaves_the_engine_running():
    # A child that told the engine to quit would end it under its parent.
    run = run_program(f"""
        import os, sys
        import velvetgambit as vg
        engine = vg.UciEngine({STOCKFISH!r})
        if os.fork() == 0:
            del engine
            sys.exit(0)
        os.wait()
        result = engine.go_depth(4)
        print(engine.make_move(result.best_move))
        engine.quit()
    """)
    assert (run.returncode, run.stdout) == (0, "True\n"), run.stderr


def test_repeated_calls_leave_nothing_behind(stockfish, capfd):
    import tracemalloc

    shut = vg.UciEngine(STOCKFISH)
    shut.quit()
    move = stockfish.move_from_lan("e2e4")

    def search():
        result = stockfish.go_depth(1)
        return (result.best_move, result.ponder_move, result.pv, result.depth, result.nodes, str(result))

    entries = [
        stockfish.is_ready, search, lambda: stockfish.go_bestmove_depth(1) and stockfish.undo(),
        lambda: stockfish.make_move_lan("e3e4"), lambda: stockfish.set_position_fen("x"),
        lambda: (stockfish.legal_moves(), stockfish.turn_state(), stockfish.to_fen(), stockfish.get_piece(0, 0)),
        lambda: stockfish.move_to_san(move), lambda: stockfish.move_to_san(vg.Move.from_lan("e4e5", 8, 8)),
        lambda: (str(stockfish), repr(stockfish), stockfish == shut, stockfish.engine_name()),
        lambda: stockfish.go_depth(-1), lambda: stockfish.go_depth("1"),
        lambda: shut.go_depth(1), lambda: shut.width(), lambda: repr(shut),
        lambda: vg.UciEngine("/nonexistent/engine"), lambda: vg.UciEngine(STOCKFISH, "x"),
    ]

    def run_all():
        for entry in entries:
            try:
                entry()
            except BaseException:  # noqa: BLE001 - stops included
                pass

    for _ in range(200):
        run_all()
    gc.collect()
    tracemalloc.start()
    try:
        run_all()
        gc.collect()
        before = tracemalloc.get_traced_memory()[0]
        for _ in range(300):
            run_all()
        gc.collect()
        grown = tracemalloc.get_traced_memory()[0] - before
    finally:
        tracemalloc.stop()
    capfd.readouterr()
    assert grown < 8 * 1024, grown
    assert stockfish.to_fen() == START_FEN
