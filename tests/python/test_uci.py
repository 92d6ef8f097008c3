"""UciEngine and SearchResult against the scripted fake engine: construction, the control
methods, searches, shutting down, text forms, equality, and the order in which calls are checked."""

import gc
import sys

import pytest

import velvetgambit as vg
from uci_helpers import Fake, children, open_descriptors, run_program

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
SHUT = "UCI engine has been shut down"


@pytest.fixture(autouse=True)
def no_new_children():
    """Every test ends with no child of its own left, running or zombie."""
    before = children()
    yield
    gc.collect()  # an engine caught in a traceback's reference cycle is dropped here
    assert children() <= before


@pytest.fixture
def fake(tmp_path):
    return lambda steps=(), handshake=True: Fake(tmp_path, steps, handshake)


def finished(engine, fake_script):
    """Shuts the engine down and returns every byte the fake engine received."""
    engine.quit()
    return fake_script.received()


# ----- class shape -----------------------------------------------------------------------------

METHODS = [
    "engine_name", "engine_author", "set_option", "is_ready", "new_game", "new_game_from_fen",
    "set_position_startpos", "set_position_fen", "set_position_pgn_start", "make_move", "make_move_lan",
    "go_depth", "go_movetime", "go_clock", "go_bestmove_depth", "go_bestmove_movetime",
    "turn", "fullmove_number", "halfmove_clock", "castling_enabled", "has_kingside_castling_rights",
    "has_queenside_castling_rights", "is_check", "is_over", "outcome", "turn_state", "is_checkmate",
    "is_stalemate", "is_insufficient_material", "has_legal_en_passant", "en_passant_square", "legal_moves",
    "pseudo_legal_moves", "legal_moves_for_position", "is_legal_move", "move_to_lan", "move_from_lan",
    "move_to_san", "move_from_san", "width", "height", "get_piece", "to_fen",
    "undo", "send_command", "quit", "__enter__", "__exit__",
]

DOCS = {
    "engine_name": ("engine_name($self)", "Get the engine's name (from UCI handshake)."),
    "set_option": ("set_option($self, name, value)", "Set a UCI option."),
    "is_ready": ("is_ready($self)", "Send `isready` and wait for `readyok`."),
    "new_game_from_fen": ("new_game_from_fen($self, fen)",
                          "Tell the engine a new game is starting and initialize it from a FEN."),
    "set_position_pgn_start": ("set_position_pgn_start($self, pgn_game)",
                               "Set position from the starting position of a parsed PGN game."),
    "make_move_lan": ("make_move_lan($self, lan)",
                      'Apply a move by LAN string (e.g. "e2e4"). Returns True if legal and applied.'),
    "go_clock": ("go_clock($self, wtime, btime, winc, binc)", "Search with clock parameters. Returns SearchResult."),
    "go_bestmove_movetime": ("go_bestmove_movetime($self, ms)",
                             "Search for movetime ms, auto-apply bestmove, return the Move."),
    "turn": ("turn($self)", "Get the current turn (1=White, -1=Black)."),
    "is_over": ("is_over($self)", "Check if the game is over."),
    "legal_moves": ("legal_moves($self)", "Get legal moves from the current position."),
    "is_legal_move": ("is_legal_move($self, mv)", None),
    "get_piece": ("get_piece($self, col, row)", None),
    "send_command": ("send_command($self, cmd)", "Send a raw UCI command string. Returns the next response line."),
    "__exit__": ("__exit__($self, _exc_type, _exc_value, _traceback)", None),
}


def test_method_table_in_order():
    own = [name for name in vg.UciEngine.__dict__ if name in METHODS]
    expected = [m for m in METHODS if m != "set_position_pgn_start" or hasattr(vg, "PgnGame")]
    assert own == expected


@pytest.mark.parametrize("name", sorted(DOCS))
def test_text_signatures_and_docstrings(name):
    if name == "set_position_pgn_start" and not hasattr(vg, "PgnGame"):
        pytest.skip("PgnGame is not built on this branch")
    signature, doc = DOCS[name]
    method = getattr(vg.UciEngine, name)
    assert method.__text_signature__ == signature.replace(name, "", 1)
    assert method.__doc__ == doc


def test_class_texts_and_registration_order():
    assert vg.UciEngine.__text_signature__ == "(program, args=...)"
    assert vg.UciEngine.__doc__ is None
    order = vg.__all__
    assert order.index("TurnState") < order.index("UciEngine") == order.index("SearchResult") - 1
    assert order.index("SearchResult") < order.index("WHITE")
    with pytest.raises(TypeError):
        vg.SearchResult()


# ----- construction ----------------------------------------------------------------------------

def test_arguments_reach_the_program(fake, tmp_path):
    # The fake engine is the argument list itself: a list and a tuple serve alike.
    for convert in (list, tuple):
        script = fake()
        with vg.UciEngine(sys.executable, convert(script.args())) as engine:
            assert engine.engine_name() is None
        assert script.received() == b"uci\nisready\nquit\nquit\n"


@pytest.mark.parametrize("args", ["python3", None, [1], ["ok", b"bytes"], 5])
def test_bad_args_raise_type_error_and_start_nothing(args):
    with pytest.raises(TypeError, match="args"):
        vg.UciEngine(sys.executable, args)


def test_program_alone_and_empty_args(fake, tmp_path):
    # A program given alone runs with no arguments: an interpreter with no script reads stdin as a
    # program, which here answers the handshake and exits after "quit".
    program = tmp_path / "engine.sh"
    program.write_text("#!/bin/sh\nread line; echo uciok; read line; echo readyok; read line\n")
    program.chmod(0o755)
    for engine in (vg.UciEngine(str(program)), vg.UciEngine(str(program), []), vg.UciEngine(program=str(program),
                                                                                          args=())):
        assert str(engine) == "UciEngine"
        engine.quit()


@pytest.mark.parametrize("program, message", [
    ("/nonexistent/engine", "No such file or directory (os error 2)"),
    ("vg-no-such-engine", "No such file or directory (os error 2)"),
    ("nul\0byte", "nul byte found in provided data"),
])
def test_program_that_cannot_start_raises_os_error(program, message):
    with pytest.raises(OSError) as error:
        vg.UciEngine(program)
    assert str(error.value) == message
    assert type(error.value) is not RuntimeError


@pytest.mark.parametrize("steps, error, message", [
    (["expect uci", "exit 0"], RuntimeError, "Engine process exited unexpectedly"),
    (["expect uci", 'raw b"\\xff\\n"'], OSError, "stream did not contain valid UTF-8"),
    (["expect uci", "close-input", "send uciok", "sleep 100"], OSError, "Broken pipe (os error 32)"),
])
def test_failed_handshake_raises_and_leaves_no_child(fake, steps, error, message):
    with pytest.raises(error) as raised:
        fake(steps, handshake=False).start()
    assert str(raised.value) == message


def test_many_engines_leave_no_child_and_no_descriptor(fake):
    good, failing = fake(), fake(["expect uci", "exit 1"], handshake=False)
    before = open_descriptors()
    for _ in range(5):
        engines = [good.start() for _ in range(3)]
        with pytest.raises(RuntimeError):
            failing.start()
        with pytest.raises(OSError):
            vg.UciEngine("/nonexistent/engine")
        engines[0].quit()
        del engines  # the others are dropped without quit
    assert open_descriptors() == before


# ----- control ---------------------------------------------------------------------------------

def test_control_commands_byte_stream(fake):
    script = fake(["expect isready", "send info string busy", "send readyok",
                   "expect isready", "send uciok", "send readyok",
                   "expect ping", "raw b\"pong\\r\\n\""])
    engine = script.start()
    engine.set_option("Hash", "16")
    engine.is_ready()
    engine.make_move_lan("e2e4")
    engine.new_game()
    assert engine.to_fen() == START_FEN
    assert engine.send_command("ping") == "pong\r\n"
    assert finished(engine, script) == (b"uci\nisready\nsetoption name Hash value 16\nisready\n"
                                        b"ucinewgame\nisready\nping\nquit\nquit\n")


def test_new_game_from_fen_checks_the_fen_after_telling_the_engine(fake):
    script = fake(["expect isready", "send readyok", "expect go depth 1", "send bestmove e2e4",
                   "expect isready", "send readyok"])
    engine = script.start()
    engine.make_move_lan("d2d4")
    with pytest.raises(RuntimeError, match="^Invalid FEN: "):
        engine.new_game_from_fen("not a fen")
    assert engine.move_to_lan(engine.go_bestmove_depth(1)) == "e2e4"
    engine.new_game_from_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1")
    assert engine.to_fen() == "4k3/8/8/8/8/8/8/4K3 w - - 0 1"
    assert finished(engine, script) == (b"uci\nisready\nucinewgame\nisready\n"
                                        b"position startpos moves d2d4\ngo depth 1\n"
                                        b"ucinewgame\nisready\nquit\nquit\n")


def test_position_methods_and_their_errors(fake):
    engine = fake().start()
    assert engine.make_move_lan("e2e5") is False
    with pytest.raises(ValueError, match="^No piece at source square$"):
        engine.make_move_lan("e3e4")
    with pytest.raises(ValueError, match="^Invalid LAN move$"):
        engine.make_move_lan("e2")
    knight = engine.move_from_lan("g1f3")
    assert engine.make_move(knight) is True
    assert engine.make_move(knight) is False  # its square is empty now
    with pytest.raises(RuntimeError, match="^Invalid FEN: Invalid FEN: expected 6 parts, got 1$"):
        engine.set_position_fen("x")
    assert engine.turn() == -1
    engine.undo()
    engine.undo()
    assert engine.to_fen() == START_FEN
    engine.set_position_fen("4k3/8/8/8/8/8/8/4K3 b - - 3 9")
    assert engine.fullmove_number() == 9
    engine.set_position_startpos()
    assert engine.halfmove_clock() == 0


# ----- searches --------------------------------------------------------------------------------

def search(fake, output, call=lambda e: e.go_depth(1)):
    script = fake(["expect go depth 1"] + output)
    engine = script.start()
    return engine, call(engine)


def test_search_result_takes_the_last_info_line(fake):
    _, result = search(fake, ["send info depth 9 score cp 50 nodes 10 pv e2e4 e7e5",
                              "send info depth 10 score mate -3 nodes 99 nps 5 pv d2d4",
                              "send info nodes 1234",
                              "send bestmove e2e4 ponder e7e5"])
    assert (result.depth, result.score_cp, result.score_mate, result.nodes, result.pv) == (None, None, None, 1234, [])
    assert result.best_move_lan == "e2e4" and result.ponder_move_lan == "e7e5"
    assert result.best_move.to_lan() == "e2e4" and result.ponder_move.to_lan() == "e7e5"
    assert result.best_move.is_double_push  # flags come from the tracked position
    assert result.best_move is not result.best_move and result.best_move == result.best_move
    assert str(result) == repr(result) == "SearchResult(best_move=e2e4, depth=None, score_cp=None, score_mate=None)"


def test_search_result_properties_are_read_only(fake):
    _, result = search(fake, ["send info depth 18 score cp -35 pv e2e4", "send bestmove e2e4"])
    assert repr(result) == "SearchResult(best_move=e2e4, depth=Some(18), score_cp=Some(-35), score_mate=None)"
    assert result.pv == ["e2e4"] and result.ponder_move is None and result.ponder_move_lan is None
    for name in ["best_move", "best_move_lan", "ponder_move", "ponder_move_lan", "score_cp", "score_mate",
                 "depth", "nodes", "pv"]:
        with pytest.raises(AttributeError):
            setattr(result, name, None)


def test_search_without_info_lines(fake):
    _, result = search(fake, ["send bestmove e2e4"])
    assert (result.depth, result.score_cp, result.score_mate, result.nodes, result.pv) == (None, None, None, None, [])


@pytest.mark.parametrize("output, message", [
    (["send bestmove (none)"], "Invalid file character"),
    (["send bestmove e2e4 ponder zz"], "Invalid LAN move"),
    (["send bestmove a3a4"], "No piece at source square"),
])
def test_unreadable_best_move_raises_value_error_and_changes_nothing(fake, output, message):
    script = fake(["expect go depth 1"] + output + ["expect go depth 1", "send bestmove d2d4"])
    engine = script.start()
    with pytest.raises(ValueError) as error:
        engine.go_bestmove_depth(1)
    assert str(error.value) == message
    assert engine.to_fen() == START_FEN
    assert engine.go_depth(1).best_move_lan == "d2d4"  # still usable


SEARCHES = {
    "go_depth": ("go depth 1", lambda e: e.go_depth(1)),
    "go_movetime": ("go movetime 5", lambda e: e.go_movetime(5)),
    "go_clock": ("go wtime 1 btime 2 winc 3 binc 4", lambda e: e.go_clock(1, 2, 3, 4)),
    "go_bestmove_depth": ("go depth 1", lambda e: e.go_bestmove_depth(1)),
    "go_bestmove_movetime": ("go movetime 5", lambda e: e.go_bestmove_movetime(5)),
}


@pytest.mark.parametrize("name", sorted(SEARCHES))
@pytest.mark.parametrize("line", ["bestmove e2e2 ponder e7e5", "bestmove e2e2", "bestmove e2e4 ponder e7e7"])
def test_same_square_move_raises_value_error_not_a_stop(fake, name, line):
    # A move from a square onto itself is no move: it must come back as the client's error, which
    # `except Exception` catches, never as the rules engine's stop.
    command, call = SEARCHES[name]
    script = fake([f"expect {command}", f"send {line}", f"expect {command}", "send bestmove d2d4"])
    engine = script.start()
    engine.make_move_lan("g1f3")
    try:
        call(engine)
    except Exception as error:  # noqa: BLE001 - the point is which class catches it
        assert type(error) is ValueError
        assert str(error) == "move source and destination are the same square"
    else:
        pytest.fail("no error")
    assert engine.to_fen() == "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1"
    engine.undo()
    assert engine.to_fen() == START_FEN
    again = call(engine)  # still usable
    assert (again if isinstance(again, vg.Move) else again.best_move).to_lan() == "d2d4"


def test_go_bestmove_applies_the_move_unless_the_game_refuses_it(fake):
    script = fake(["expect go depth 2", "send bestmove e2e4", "expect go movetime 5", "send bestmove e2e4",
                   "expect go depth 2", "send bestmove e7e5"])
    engine = script.start()
    assert engine.go_bestmove_depth(2).to_lan() == "e2e4"
    # e2e4 again, now from an empty square: refused silently, nothing applied.
    with pytest.raises(ValueError):
        engine.go_bestmove_movetime(5)
    move = engine.go_bestmove_depth(2)
    assert move.to_lan() == "e7e5" and move.is_double_push
    assert engine.turn() == 1
    assert finished(engine, script) == (b"uci\nisready\nposition startpos\ngo depth 2\n"
                                        b"position startpos moves e2e4\ngo movetime 5\n"
                                        b"position startpos moves e2e4\ngo depth 2\nquit\nquit\n")


def test_go_bestmove_with_an_illegal_best_move_returns_it_and_applies_nothing(fake):
    script = fake(["expect go depth 1", "send bestmove e1e2", "expect go depth 1", "send bestmove e2e4"])
    engine = script.start()
    assert engine.go_bestmove_depth(1).to_lan() == "e1e2"
    assert engine.to_fen() == START_FEN
    engine.go_depth(1)
    assert finished(engine, script).count(b"position startpos\n") == 2


def test_search_commands_byte_stream(fake):
    script = fake(["expect go wtime 0 btime 0 winc 0 binc 0", "send bestmove e2e4",
                   "expect go movetime 18446744073709551615", "send bestmove e2e4"])
    engine = script.start()
    engine.go_clock(0, 0, 0, 0)
    engine.go_movetime(2**64 - 1)
    with pytest.raises(OverflowError):
        engine.go_depth(2**32)
    with pytest.raises(OverflowError):
        engine.go_movetime(-1)
    assert finished(engine, script) == (b"uci\nisready\nposition startpos\ngo wtime 0 btime 0 winc 0 binc 0\n"
                                        b"position startpos\ngo movetime 18446744073709551615\nquit\nquit\n")


def test_engine_that_exits_mid_search_stays_an_object_that_fails_cleanly(fake):
    engine, _ = fake(["expect go depth 1", "send info depth 1", "close-input", "exit 0"]).start(), None
    with pytest.raises(RuntimeError, match="^Engine process exited unexpectedly$"):
        engine.go_depth(1)
    with pytest.raises(OSError, match=r"^Broken pipe \(os error 32\)$"):
        engine.is_ready()
    assert engine.legal_moves()  # the tracked game still answers
    engine.quit()


# ----- shutting down, text forms, equality -----------------------------------------------------

def test_quit_shuts_down_once(fake):
    script = fake()
    engine = script.start()
    assert engine.quit() is None
    assert engine.quit() is None
    assert str(engine) == repr(engine) == "UciEngine(shut down)"
    for call in (engine.engine_name, engine.undo, lambda: engine.go_depth(1), engine.width,
                 lambda: engine.has_queenside_castling_rights(1), lambda: engine.set_option("a", "b")):
        with pytest.raises(RuntimeError, match=f"^{SHUT}$"):
            call()
    # Arguments are checked before the shut-down test.
    with pytest.raises(OverflowError):
        engine.go_depth(-1)
    with pytest.raises(OverflowError):
        engine.has_queenside_castling_rights(200)
    with pytest.raises(ValueError, match=r"^color must be 1 \(white\) or -1 \(black\)$"):
        engine.has_queenside_castling_rights(2)
    with pytest.raises(TypeError):
        engine.go_depth()
    assert engine.__enter__() is engine
    assert engine.__exit__(None, None, None) is False
    assert script.received() == b"uci\nisready\nquit\nquit\n"


def test_with_block_ends_the_engine_and_lets_the_exception_through(fake):
    script = fake()
    with pytest.raises(KeyError):
        with script.start() as engine:
            assert engine.turn() == 1
            raise KeyError("inside")
    assert repr(engine) == "UciEngine(shut down)"
    assert script.received() == b"uci\nisready\nquit\nquit\n"


def test_dropping_a_live_engine_runs_the_teardown(fake):
    script = fake()
    engine = script.start()
    del engine
    assert script.received() == b"uci\nisready\nquit\n"


# "quit", then 200 KB of output, more than a pipe holds: the engine can exit only once the client
# has read it.
FLOOD_AFTER_QUIT = ["expect quit"] + ["send info string " + "x" * 4000] * 50


@pytest.mark.parametrize("ending, quits", [
    ("engine = start()\nengine.quit()", 2),
    ("with start() as engine:\n    pass", 2),
    ("engine = start()\ndel engine", 1),
    ("engine = start()", 1),  # dropped as the interpreter exits
])
def test_teardown_reads_away_what_the_engine_still_writes(fake, ending, quits):
    script = fake(FLOOD_AFTER_QUIT)
    run = run_program(f"import sys\nimport velvetgambit as vg\n"
                      f"def start():\n    return vg.UciEngine(sys.executable, {script.args()!r})\n{ending}\n")
    assert run.returncode == 0, run.stderr
    assert script.received() == b"uci\nisready\n" + b"quit\n" * quits


@pytest.mark.parametrize("in_child", ["del engine", "engine.quit()", "with engine: pass", None])
def test_forked_child_leaves_the_engine_to_its_parent(fake, in_child):
    # The child ends normally, so its interpreter tears down what it still holds; shutting the
    # engine down first shows that its teardown runs there and closes the child's two pipe ends.
    script = fake(["expect go depth 1", "send bestmove e2e4"])
    run = run_program(f"""
        import os, sys
        import velvetgambit as vg
        engine = vg.UciEngine(sys.executable, {script.args()!r})
        if os.fork() == 0:
            before = len(os.listdir("/proc/self/fd"))
            {in_child or "sys.exit(0)"}
            sys.exit(0 if len(os.listdir("/proc/self/fd")) == before - 2 else 3)
        _, status = os.wait()
        print(os.waitstatus_to_exitcode(status), engine.go_depth(1).best_move_lan)
        engine.quit()
    """)
    assert (run.returncode, run.stdout) == (0, "0 e2e4\n"), run.stderr
    assert script.received() == b"uci\nisready\nposition startpos\ngo depth 1\nquit\nquit\n"


@pytest.mark.parametrize("name, text, quoted", [
    ("Foo Bar", "Foo Bar", '"Foo Bar"'),
    ('say "hi" \\ now', 'say "hi" \\ now', r'"say \"hi\" \\ now"'),
    ("tab\there", "tab\there", r'"tab\there"'),
])
def test_text_forms(fake, name, text, quoted):
    engine = fake(handshake=False, steps=["expect uci", "send id name " + name] + [
        "send uciok", "expect isready", "send readyok"]).start()
    assert str(engine) == text
    assert repr(engine) == f"UciEngine(name={quoted})"


def test_text_forms_without_a_name(fake):
    engine = fake().start()
    assert engine.engine_name() is None and engine.engine_author() is None
    assert str(engine) == "UciEngine"
    assert repr(engine) == 'UciEngine(name="unknown")'


def test_equality_is_identity_and_there_is_no_hash(fake):
    e, f = fake().start(), fake().start()
    assert e == e and not (e != e)
    assert e != f and not (e == f)
    assert (e == 5) is False
    with pytest.raises(TypeError):
        e < e  # noqa: B015
    with pytest.raises(TypeError):
        hash(e)
    e.quit()
    assert e == e


def test_overlapping_use_is_refused_by_the_borrow_check(fake):
    engine = fake().start()

    class Sneaky:
        def __index__(self):
            engine.turn()  # a shared use while the exclusive go_depth holds the object
            return 1

    with pytest.raises(RuntimeError, match="^Already borrowed|^Already mutably borrowed"):
        engine.go_depth(Sneaky())
    assert engine.turn() == 1


def test_set_position_pgn_start(fake):
    script = fake()
    engine = script.start()
    [with_setup, plain] = vg.parse_pgn('[SetUp "1"]\n[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]\n\n1. e4 *\n\n'
                                       "1. d4 d5 *\n")
    engine.make_move_lan("e2e4")
    engine.set_position_pgn_start(with_setup)
    assert engine.to_fen() == "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"
    engine.set_position_pgn_start(pgn_game=plain)
    assert engine.to_fen() == START_FEN
    with pytest.raises(TypeError, match="pgn_game"):
        engine.set_position_pgn_start(with_setup.game())  # a Game is no PgnGame
    engine.quit()
    with pytest.raises(TypeError, match="pgn_game"):
        engine.set_position_pgn_start(None)
    with pytest.raises(RuntimeError, match=f"^{SHUT}$"):
        engine.set_position_pgn_start(plain)
    assert script.received() == b"uci\nisready\nquit\nquit\n"  # nothing sent


def test_send_command_reads_one_line_whole_whatever_its_length(fake):
    long_line = "info string " + "x" * 9000
    script = fake(["expect a", "send " + "y" * 299, "expect b", "send " + long_line,
                   "expect c", 'raw b"caf\\xe9\\n"', "expect d", 'raw b"last"', "close-output"])
    engine = script.start()
    assert engine.send_command("a") == "y" * 299 + "\n"
    assert engine.send_command("b") == long_line + "\n"
    with pytest.raises(OSError, match="^stream did not contain valid UTF-8$"):
        engine.send_command("c")
    assert engine.send_command("d") == "last"
    with pytest.raises(RuntimeError, match="^Engine process exited unexpectedly$"):
        engine.send_command("e")
    engine.quit()
    assert script.received() == b"uci\nisready\na\nb\nc\nd\ne\nquit\nquit\n"


def test_broken_pipe_never_kills_an_interpreter_that_restored_sigpipe(fake):
    # Python ignores SIGPIPE by default; a program that restores the default action must still get
    # OSError from a write to an engine that has closed its input, not die of the signal.
    script = fake(["expect ping", "close-input", "send pong"])
    run = run_program(f"""
        import signal, sys
        signal.signal(signal.SIGPIPE, signal.SIG_DFL)
        import velvetgambit as vg
        engine = vg.UciEngine(sys.executable, {script.args()!r})
        engine.send_command("ping")
        for _ in range(3):
            try:
                engine.is_ready()
            except OSError as error:
                print(error)
        engine.quit()
        print("alive")
    """)
    assert run.returncode == 0, run.stderr
    assert run.stdout == "Broken pipe (os error 32)\n" * 3 + "alive\n"
