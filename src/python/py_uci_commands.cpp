// UciEngine methods that talk to the engine or move the tracked position: identification,
// readiness and new games, options, positions and moves, searches and raw commands.
#include "py_uci.h"

#include <string>

namespace vg::py {

using vg::uci::UciError;

namespace {

// ----- the shared shape of a method --------------------------------------------------------------

// A command of a live engine: its arguments are matched, access taken and the arguments converted
// (call) before a shut-down engine is refused, so a call on a shut-down engine with a bad argument
// reports the argument. Then f(engine, converted arguments...).
template <bool IsExclusive, auto... Converters, size_t N, class F>
PyObject* with_engine(PyObject* self, const Params<N>& params, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames, F&& f) {
  // Only engine_name and engine_author pass false for shared access, since they just read stored
  // text; every other command that goes through this helper passes true, because each one writes
  // to the engine or changes the tracked game.
  return call<Access<PyUciEngine, IsExclusive>, Converters...>(
      self, params, args, nargs, kwnames, [&](PyUciEngine& obj, auto&... value) -> PyObject* {
        if (!obj.engine) return raise_error(PyExc_RuntimeError, SHUT_DOWN);
        // f gets the engine itself, not the PyUciEngine, so it cannot empty the optional; the
        // converted values reach it as lvalues already of their C++ types.
        return f(*obj.engine, value...);
      });
}

// A command without parameters.
template <bool IsExclusive, class F>
PyObject* with_engine(PyObject* self, const char* where, F&& f) {
  // This is the overload for methods with no arguments: call gets only the method's name string
  // instead of a Params table, so there is nothing to convert.
  return call<Access<PyUciEngine, IsExclusive>>(self, where, [&](PyUciEngine& obj) -> PyObject* {
    if (!obj.engine) return raise_error(PyExc_RuntimeError, SHUT_DOWN);
    return f(*obj.engine);
  });
}

// An empty success becomes Python None; any failure goes to uci_err_to_py, which sets the
// exception and returns nullptr, the value CPython expects for a raised error.
PyObject* none_or_error(const vg::uci::UciResult<>& result) { return result ? new_none() : uci_err_to_py(result.error()); }

// The result is moved, so from_search_result can release its info lines instead of copying them; a
// failed search raises and returns nullptr.
PyObject* search_or_error(vg::uci::UciResult<vg::uci::SearchResult>&& result) {
  if (!result) return uci_err_to_py(result.error());
  return from_search_result(std::move(result).value());
}

// The best move of a search, made on the tracked game when the game accepts it; the move is
// handed back either way, as it was read before it was made.
PyObject* apply_best_move(vg::uci::UciEngine& engine, vg::uci::UciResult<vg::uci::SearchResult>&& result) {
  if (!result) return uci_err_to_py(result.error());
  // best is copied before make_move runs, so the Move handed back is the engine's choice whether
  // or not the tracked game takes it; make_move's bool is dropped, so the return value does not
  // show whether the move was made.
  const vg::Move best = result.value().best_move;
  (void)engine.make_move(best);
  return new_move(best);
}

// An absent name or author becomes None, not an empty string.
PyObject* optional_text(const std::optional<std::string>& text) { return text ? new_text(*text) : new_none(); }

}  // namespace

// ----- identification and control -------------------------------------------------------------

PyObject* uci_engine_name(PyObject* self, PyObject*) {
  // engine_name yields a plain optional rather than a UciResult, so the only failures here are a
  // shut-down engine or a bad self.
  return with_engine<false>(self, "UciEngine.engine_name()",
                            [](vg::uci::UciEngine& e) { return optional_text(e.engine_name()); });
}

PyObject* uci_engine_author(PyObject* self, PyObject*) {
  return with_engine<false>(self, "UciEngine.engine_author()",
                            [](vg::uci::UciEngine& e) { return optional_text(e.engine_author()); });
}

PyObject* uci_set_option(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<2> params{"UciEngine.set_option()", {"name", "value"}};
  // The line is built verbatim. For example, name "Hash" and value "64" send "setoption name Hash
  // value 64". Only the write is checked; nothing waits for the engine to act on it, so call
  // is_ready() afterwards when confirmation is needed.
  return with_engine<true, arg_text, arg_text>(
      self, params, args, nargs, kwnames, [](vg::uci::UciEngine& e, std::string_view name, std::string_view value) {
        std::string line = "setoption name ";
        line += name;
        line += " value ";
        line += value;
        return none_or_error(e.send_line(line));
      });
}

// This is the UCI readiness handshake. A failed send returns its error at once, so wait_ready is
// never reached for a line that was not written.
static vg::uci::UciResult<> is_ready(vg::uci::UciEngine& e) {
  auto sent = e.send_line("isready");
  if (!sent) return sent;
  return e.wait_ready();
}

// ucinewgame is always followed by the isready handshake, so the engine has acknowledged the reset
// before any position command comes after it.
static vg::uci::UciResult<> announce_new_game(vg::uci::UciEngine& e) {
  auto sent = e.send_line("ucinewgame");
  if (!sent) return sent;
  return is_ready(e);
}

PyObject* uci_is_ready(PyObject* self, PyObject*) {
  return with_engine<true>(self, "UciEngine.is_ready()", [](vg::uci::UciEngine& e) { return none_or_error(is_ready(e)); });
}

PyObject* uci_new_game(PyObject* self, PyObject*) {
  return with_engine<true>(self, "UciEngine.new_game()", [](vg::uci::UciEngine& e) -> PyObject* {
    // The tracked game is reset only after the handshake succeeds; on error it keeps its current
    // position.
    auto ready = announce_new_game(e);
    if (!ready) return uci_err_to_py(ready.error());
    e.set_position_startpos();
    return new_none();
  });
}

// The FEN is checked only after the engine has been told: an invalid one leaves the tracked
// position as it was.
PyObject* uci_new_game_from_fen(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.new_game_from_fen()", {"fen"}};
  return with_engine<true, arg_text>(
      self, params, args, nargs, kwnames,
      [](vg::uci::UciEngine& e, std::string_view fen) -> PyObject* {
        auto ready = announce_new_game(e);
        if (!ready) return uci_err_to_py(ready.error());
        // A rejected FEN is raised as it is; the ucinewgame already sent is not taken back.
        return none_or_error(e.set_position_fen(fen));
      });
}

// ----- tracked position ------------------------------------------------------------------------

PyObject* uci_set_position_startpos(PyObject* self, PyObject*) {
  // set_position_startpos reports no result, so on a live engine this always returns None.
  return with_engine<true>(self, "UciEngine.set_position_startpos()", [](vg::uci::UciEngine& e) {
    e.set_position_startpos();
    return new_none();
  });
}

PyObject* uci_set_position_fen(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.set_position_fen()", {"fen"}};
  // A bad FEN raises through uci_err_to_py. new_game_from_fen is the variant that first announces
  // a new game.
  return with_engine<true, arg_text>(
      self, params, args, nargs, kwnames,
      [](vg::uci::UciEngine& e, std::string_view fen) { return none_or_error(e.set_position_fen(fen)); });
}

// The record is read under shared access for the whole call; nothing is sent.
PyObject* uci_set_position_pgn_start(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.set_position_pgn_start()", {"pgn_game"}};
  // This method calls call directly instead of with_engine because a second object must be held:
  // call takes exclusive access to the engine, and shared access to the record is taken inside.
  return call<Exclusive<PyUciEngine>, arg_instance<PyPgnGame>>(
      self, params, args, nargs, kwnames, [](PyUciEngine& obj, PyObject* pgn_game) -> PyObject* {
        Shared<PyPgnGame> record(pgn_game);
        // If shared access to the record cannot be had, the error is already set. This comes
        // before the shut-down check, so that failure is reported first.
        if (!record) return nullptr;
        if (!obj.engine) return raise_error(PyExc_RuntimeError, SHUT_DOWN);
        const std::optional<std::string_view> fen = record->value.starting_fen();
        // A record without a starting FEN begins at the standard position. Only the record's
        // starting point is used; none of its moves are played.
        if (!fen) {
          obj.engine->set_position_startpos();
          return new_none();
        }
        return none_or_error(obj.engine->set_position_fen(*fen));
      });
}

PyObject* uci_make_move(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.make_move()", {"mv"}};
  return with_engine<true, arg_value<PyMove>>(
      self, params, args, nargs, kwnames,
      [](vg::uci::UciEngine& e, const vg::Move& move) { return new_bool(e.make_move(move)); });
}

PyObject* uci_make_move_lan(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.make_move_lan()", {"lan"}};
  return with_engine<true, arg_text>(
      self, params, args, nargs, kwnames,
      [](vg::uci::UciEngine& e, std::string_view lan) -> PyObject* {
        // The LAN is parsed against the tracked game's current position, so the same text can be
        // valid in one position and not in another. A parse failure is wrapped as InvalidMove,
        // which becomes ValueError, while a parsed move the game then refuses gives False.
        auto move = e.game().move_from_lan(lan);
        if (!move) return uci_err_to_py(UciError::invalid_move(move.error()));
        return new_bool(e.make_move(move.value()));
      });
}

PyObject* uci_undo(PyObject* self, PyObject*) {
  return with_engine<true>(self, "UciEngine.undo()", [](vg::uci::UciEngine& e) {
    // undo reports no result, so on a live engine this returns None.
    e.undo();
    return new_none();
  });
}

// ----- searches --------------------------------------------------------------------------------

static bool arg_u32(PyObject* object, const char* name, uint32_t& out) {
  uint64_t value;
  // A failure inside arg_u64 is passed on with its error already set.
  if (!arg_u64(object, name, value)) return false;
  // The full 64-bit value is read first and then narrowed: 4294967295 passes, and 4294967296
  // raises OverflowError.
  if (value > UINT32_MAX) {
    PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
    return false;
  }
  out = static_cast<uint32_t>(value);
  return true;
}

PyObject* uci_go_depth(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.go_depth()", {"depth"}};
  // Depth is narrowed to 32 bits by arg_u32, while the movetime and clock values stay 64-bit
  // through arg_u64.
  return with_engine<true, arg_u32>(
      self, params, args, nargs, kwnames,
      [](vg::uci::UciEngine& e, uint32_t depth) { return search_or_error(e.go_depth(depth)); });
}

PyObject* uci_go_movetime(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.go_movetime()", {"ms"}};
  return with_engine<true, arg_u64>(
      self, params, args, nargs, kwnames,
      [](vg::uci::UciEngine& e, uint64_t ms) { return search_or_error(e.go_movetime(ms)); });
}

PyObject* uci_go_clock(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<4> params{"UciEngine.go_clock()", {"wtime", "btime", "winc", "binc"}};
  return with_engine<true, arg_u64, arg_u64, arg_u64, arg_u64>(
      self, params, args, nargs, kwnames,
      [](vg::uci::UciEngine& e, uint64_t wtime, uint64_t btime, uint64_t winc, uint64_t binc) {
        // The four values keep the order wtime, btime, winc, binc, which matches both the keyword
        // names and go_clock's parameters.
        return search_or_error(e.go_clock(wtime, btime, winc, binc));
      });
}

PyObject* uci_go_bestmove_depth(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.go_bestmove_depth()", {"depth"}};
  // This runs the same search as go_depth, but returns only the best move instead of a
  // SearchResult, after trying it on the tracked game.
  return with_engine<true, arg_u32>(
      self, params, args, nargs, kwnames,
      [](vg::uci::UciEngine& e, uint32_t depth) { return apply_best_move(e, e.go_depth(depth)); });
}

PyObject* uci_go_bestmove_movetime(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.go_bestmove_movetime()", {"ms"}};
  return with_engine<true, arg_u64>(
      self, params, args, nargs, kwnames,
      [](vg::uci::UciEngine& e, uint64_t ms) { return apply_best_move(e, e.go_movetime(ms)); });
}

// ----- raw commands and shutting down ----------------------------------------------------------

PyObject* uci_send_command(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.send_command()", {"cmd"}};
  return with_engine<true, arg_text>(
      self, params, args, nargs, kwnames,
      [](vg::uci::UciEngine& e, std::string_view cmd) -> PyObject* {
        // The command is written unchanged, whatever it is. Exactly one line is then read through
        // read_line_buf and returned from line_buf as text.
        auto sent = e.send_line(cmd);
        if (!sent) return uci_err_to_py(sent.error());
        auto read = e.read_line_buf();
        if (!read) return uci_err_to_py(read.error());
        return new_text(e.line_buf());
      });
}

// Takes the engine out, so the object is shut down from here on, writes "quit" and drops the
// record, whose teardown writes "quit" once more and waits for the child.

}  // namespace vg::py
