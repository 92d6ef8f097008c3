// Python class UciEngine: construction, control of the engine, the tracked position, searches,
// shutting down, text forms and identity equality. The questions about the tracked game are the
// ones the Game class asks (game_queries.h); the method table lists both.
#include "py_uci.h"

#include <string>
#include <vector>

namespace vg::py {

PyTypeObject PyUciEngine::type;

using vg::uci::UciError;

PyObject* uci_err_to_py(const UciError& error) {
  switch (error.kind) {
    case UciError::Kind::Io: return raise_error(PyExc_OSError, error.message());
    case UciError::Kind::Setup:
    case UciError::Kind::EngineExited: return raise_error(PyExc_RuntimeError, error.message());
    case UciError::Kind::InvalidMove: return raise_error(PyExc_ValueError, error.message());
  }
  return raise_error(PyExc_RuntimeError, error.message());
}

namespace {

// ----- the shared shape of a method --------------------------------------------------------------

// Matches N parameters, takes access, converts them with `convert(a)` (false with the error set),
// refuses a shut-down engine, then runs f(engine). The order is the class's contract: argument
// errors come before access errors' consequences and before the shut-down test.
template <bool IsExclusive, size_t N, class Convert, class F>
PyObject* with_engine(PyObject* self, const Params<N>& params, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames, Convert&& convert, F&& f) {
  return frame(params.full_name, [&]() -> PyObject* {
    std::array<PyObject*, N> a;
    if (!params.match(args, nargs, kwnames, a)) return nullptr;
    Access<PyUciEngine, IsExclusive> obj(self);
    if (!obj) return nullptr;
    if (!convert(a)) return nullptr;
    if (!obj->engine) return raise_error(PyExc_RuntimeError, SHUT_DOWN);
    return f(*obj->engine);
  });
}

// A method without parameters.
template <bool IsExclusive, class F>
PyObject* with_engine(PyObject* self, const char* where, F&& f) {
  return frame(where, [&]() -> PyObject* {
    Access<PyUciEngine, IsExclusive> obj(self);
    if (!obj) return nullptr;
    if (!obj->engine) return raise_error(PyExc_RuntimeError, SHUT_DOWN);
    return f(*obj->engine);
  });
}

PyObject* none_or_error(const vg::uci::UciResult<>& result) { return result ? new_none() : uci_err_to_py(result.error()); }

PyObject* search_or_error(vg::uci::UciResult<vg::uci::SearchResult>&& result) {
  if (!result) return uci_err_to_py(result.error());
  return from_search_result(std::move(result).value());
}

// The best move of a search, made on the tracked game when the game accepts it; the move is
// handed back either way, as it was read before it was made.
PyObject* apply_best_move(vg::uci::UciEngine& engine, vg::uci::UciResult<vg::uci::SearchResult>&& result) {
  if (!result) return uci_err_to_py(result.error());
  const vg::Move best = result.value().best_move;
  (void)engine.make_move(best);
  return new_move(best);
}

PyObject* optional_text(const std::optional<std::string>& text) { return text ? new_text(*text) : new_none(); }

// ----- construction ----------------------------------------------------------------------------

// The engine arguments: a sequence of str, a str itself refused.
bool arg_text_sequence(PyObject* object, const char* name, std::vector<std::string>& out) {
  if (PyUnicode_Check(object) || !PySequence_Check(object)) {
    raise_cannot_convert(object, "Sequence");
    return fail_argument(name);
  }
  const Py_ssize_t size = PySequence_Size(object);
  if (size < 0) return fail_argument(name);
  out.reserve(static_cast<size_t>(size));
  for (Py_ssize_t i = 0; i < size; ++i) {
    Ref item = Ref::steal(PySequence_GetItem(object, i));
    if (!item) return fail_argument(name);
    std::string_view text;
    if (!arg_text(item.get(), name, text)) return false;
    out.emplace_back(text);
  }
  return true;
}

PyObject* uci_new(PyTypeObject* subtype, PyObject* args, PyObject* kwargs) {
  static constexpr Params<2> params{"UciEngine.__new__()", {"program", "args"}, 1};
  return frame(params.full_name, [&]() -> PyObject* {
    std::array<PyObject*, 2> a;
    if (!params.match(args, kwargs, a)) return nullptr;
    std::string_view program;
    std::vector<std::string> engine_args;
    if (!arg_text(a[0], "program", program)) return nullptr;
    if (a[1] && !arg_text_sequence(a[1], "args", engine_args)) return nullptr;
    auto started = vg::uci::UciEngine::start(program, engine_args);
    if (!started) return uci_err_to_py(started.error());
    // Should allocation fail, the started engine is dropped here and its teardown runs.
    PyUciEngine* object = alloc_object<PyUciEngine>(subtype);
    if (!object) return nullptr;
    new (&object->engine) std::optional<vg::uci::UciEngine>(std::move(started).value());
    return reinterpret_cast<PyObject*>(object);
  });
}

// Dropping a live engine writes "quit" and waits for the child; a shut-down one owns nothing.
void uci_dealloc(PyObject* self) {
  as<PyUciEngine>(self)->engine.~optional();
  Py_TYPE(self)->tp_free(self);
}

// ----- identification and control -------------------------------------------------------------

PyObject* uci_engine_name(PyObject* self, PyObject*) {
  return with_engine<false>(self, "UciEngine.engine_name()",
                            [](vg::uci::UciEngine& e) { return optional_text(e.engine_name()); });
}

PyObject* uci_engine_author(PyObject* self, PyObject*) {
  return with_engine<false>(self, "UciEngine.engine_author()",
                            [](vg::uci::UciEngine& e) { return optional_text(e.engine_author()); });
}

PyObject* uci_set_option(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<2> params{"UciEngine.set_option()", {"name", "value"}};
  std::string_view name, value;
  return with_engine<true>(
      self, params, args, nargs, kwnames,
      [&](auto& a) { return arg_text(a[0], "name", name) && arg_text(a[1], "value", value); },
      [&](vg::uci::UciEngine& e) {
        std::string line = "setoption name ";
        line += name;
        line += " value ";
        line += value;
        return none_or_error(e.send_line(line));
      });
}

vg::uci::UciResult<> is_ready(vg::uci::UciEngine& e) {
  auto sent = e.send_line("isready");
  if (!sent) return sent;
  return e.wait_ready();
}

vg::uci::UciResult<> announce_new_game(vg::uci::UciEngine& e) {
  auto sent = e.send_line("ucinewgame");
  if (!sent) return sent;
  return is_ready(e);
}

PyObject* uci_is_ready(PyObject* self, PyObject*) {
  return with_engine<true>(self, "UciEngine.is_ready()", [](vg::uci::UciEngine& e) { return none_or_error(is_ready(e)); });
}

PyObject* uci_new_game(PyObject* self, PyObject*) {
  return with_engine<true>(self, "UciEngine.new_game()", [](vg::uci::UciEngine& e) -> PyObject* {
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
  std::string_view fen;
  return with_engine<true>(
      self, params, args, nargs, kwnames, [&](auto& a) { return arg_text(a[0], "fen", fen); },
      [&](vg::uci::UciEngine& e) -> PyObject* {
        auto ready = announce_new_game(e);
        if (!ready) return uci_err_to_py(ready.error());
        return none_or_error(e.set_position_fen(fen));
      });
}

// ----- tracked position ------------------------------------------------------------------------

PyObject* uci_set_position_startpos(PyObject* self, PyObject*) {
  return with_engine<true>(self, "UciEngine.set_position_startpos()", [](vg::uci::UciEngine& e) {
    e.set_position_startpos();
    return new_none();
  });
}

PyObject* uci_set_position_fen(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.set_position_fen()", {"fen"}};
  std::string_view fen;
  return with_engine<true>(
      self, params, args, nargs, kwnames, [&](auto& a) { return arg_text(a[0], "fen", fen); },
      [&](vg::uci::UciEngine& e) { return none_or_error(e.set_position_fen(fen)); });
}

// The record is read under shared access for the whole call; nothing is sent.
PyObject* uci_set_position_pgn_start(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.set_position_pgn_start()", {"pgn_game"}};
  return frame(params.full_name, [&]() -> PyObject* {
    std::array<PyObject*, 1> a;
    if (!params.match(args, nargs, kwnames, a)) return nullptr;
    Exclusive<PyUciEngine> obj(self);
    if (!obj) return nullptr;
    if (!is_instance<PyPgnGame>(a[0])) {
      raise_cannot_convert(a[0], PyPgnGame::name);
      fail_argument("pgn_game");
      return nullptr;
    }
    Shared<PyPgnGame> record(a[0]);
    if (!record) return nullptr;
    if (!obj->engine) return raise_error(PyExc_RuntimeError, SHUT_DOWN);
    const std::optional<std::string_view> fen = record->value.starting_fen();
    if (!fen) {
      obj->engine->set_position_startpos();
      return new_none();
    }
    return none_or_error(obj->engine->set_position_fen(*fen));
  });
}

PyObject* uci_make_move(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.make_move()", {"mv"}};
  vg::Move move;
  return with_engine<true>(
      self, params, args, nargs, kwnames, [&](auto& a) { return arg_value<PyMove>(a[0], "mv", move); },
      [&](vg::uci::UciEngine& e) { return new_bool(e.make_move(move)); });
}

PyObject* uci_make_move_lan(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.make_move_lan()", {"lan"}};
  std::string_view lan;
  return with_engine<true>(
      self, params, args, nargs, kwnames, [&](auto& a) { return arg_text(a[0], "lan", lan); },
      [&](vg::uci::UciEngine& e) -> PyObject* {
        auto move = e.game().move_from_lan(lan);
        if (!move) return uci_err_to_py(UciError::invalid_move(move.error()));
        return new_bool(e.make_move(move.value()));
      });
}

PyObject* uci_undo(PyObject* self, PyObject*) {
  return with_engine<true>(self, "UciEngine.undo()", [](vg::uci::UciEngine& e) {
    e.undo();
    return new_none();
  });
}

// ----- searches --------------------------------------------------------------------------------

bool arg_u32(PyObject* object, const char* name, uint32_t& out) {
  uint64_t value;
  if (!arg_u64(object, name, value)) return false;
  if (value > UINT32_MAX) {
    PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
    return false;
  }
  out = static_cast<uint32_t>(value);
  return true;
}

PyObject* uci_go_depth(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.go_depth()", {"depth"}};
  uint32_t depth;
  return with_engine<true>(
      self, params, args, nargs, kwnames, [&](auto& a) { return arg_u32(a[0], "depth", depth); },
      [&](vg::uci::UciEngine& e) { return search_or_error(e.go_depth(depth)); });
}

PyObject* uci_go_movetime(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.go_movetime()", {"ms"}};
  uint64_t ms;
  return with_engine<true>(
      self, params, args, nargs, kwnames, [&](auto& a) { return arg_u64(a[0], "ms", ms); },
      [&](vg::uci::UciEngine& e) { return search_or_error(e.go_movetime(ms)); });
}

PyObject* uci_go_clock(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<4> params{"UciEngine.go_clock()", {"wtime", "btime", "winc", "binc"}};
  uint64_t wtime, btime, winc, binc;
  return with_engine<true>(
      self, params, args, nargs, kwnames,
      [&](auto& a) {
        return arg_u64(a[0], "wtime", wtime) && arg_u64(a[1], "btime", btime) && arg_u64(a[2], "winc", winc) &&
               arg_u64(a[3], "binc", binc);
      },
      [&](vg::uci::UciEngine& e) { return search_or_error(e.go_clock(wtime, btime, winc, binc)); });
}

PyObject* uci_go_bestmove_depth(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.go_bestmove_depth()", {"depth"}};
  uint32_t depth;
  return with_engine<true>(
      self, params, args, nargs, kwnames, [&](auto& a) { return arg_u32(a[0], "depth", depth); },
      [&](vg::uci::UciEngine& e) { return apply_best_move(e, e.go_depth(depth)); });
}

PyObject* uci_go_bestmove_movetime(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.go_bestmove_movetime()", {"ms"}};
  uint64_t ms;
  return with_engine<true>(
      self, params, args, nargs, kwnames, [&](auto& a) { return arg_u64(a[0], "ms", ms); },
      [&](vg::uci::UciEngine& e) { return apply_best_move(e, e.go_movetime(ms)); });
}

// ----- raw commands and shutting down ----------------------------------------------------------

PyObject* uci_send_command(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"UciEngine.send_command()", {"cmd"}};
  std::string_view cmd;
  return with_engine<true>(
      self, params, args, nargs, kwnames, [&](auto& a) { return arg_text(a[0], "cmd", cmd); },
      [&](vg::uci::UciEngine& e) -> PyObject* {
        auto sent = e.send_line(cmd);
        if (!sent) return uci_err_to_py(sent.error());
        auto read = e.read_line_buf();
        if (!read) return uci_err_to_py(read.error());
        return new_text(e.line_buf());
      });
}

// Takes the engine out, so the object is shut down from here on, writes "quit" and drops the
// record, whose teardown writes "quit" once more and waits for the child.
void shut_down(PyUciEngine& obj) {
  if (!obj.engine) return;
  std::optional<vg::uci::UciEngine> engine = std::move(obj.engine);
  obj.engine.reset();
  (void)engine->send_line("quit");
}

PyObject* uci_quit(PyObject* self, PyObject*) {
  return frame("UciEngine.quit()", [&]() -> PyObject* {
    Exclusive<PyUciEngine> obj(self);
    if (!obj) return nullptr;
    shut_down(*obj);
    return new_none();
  });
}

PyObject* uci_enter(PyObject* self, PyObject*) { return Py_NewRef(self); }

PyObject* uci_exit(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<3> params{"UciEngine.__exit__()", {"_exc_type", "_exc_value", "_traceback"}};
  return frame(params.full_name, [&]() -> PyObject* {
    std::array<PyObject*, 3> a;
    if (!params.match(args, nargs, kwnames, a)) return nullptr;
    Exclusive<PyUciEngine> obj(self);
    if (!obj) return nullptr;
    shut_down(*obj);
    return new_bool(false);
  });
}

// ----- text forms and equality -----------------------------------------------------------------

// Between double quotes, with backslash escapes for quotes, backslashes, tab, CR, LF and NUL.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\0': out += "\\0"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

PyObject* uci_str(PyObject* self) {
  return frame("UciEngine.__str__()", [&]() -> PyObject* {
    Shared<PyUciEngine> obj(self);
    if (!obj) return nullptr;
    if (!obj->engine) return new_text("UciEngine(shut down)");
    const auto& name = obj->engine->engine_name();
    return new_text(name ? std::string_view(*name) : std::string_view("UciEngine"));
  });
}

PyObject* uci_repr(PyObject* self) {
  return frame("UciEngine.__repr__()", [&]() -> PyObject* {
    Shared<PyUciEngine> obj(self);
    if (!obj) return nullptr;
    if (!obj->engine) return new_text("UciEngine(shut down)");
    const auto& name = obj->engine->engine_name();
    return new_text("UciEngine(name=" + quoted(name ? std::string_view(*name) : std::string_view("unknown")) + ")");
  });
}

PyObject* uci_richcompare(PyObject* a, PyObject* b, int op) {
  return frame("UciEngine.__eq__()", [&] {
    return compare_objects<PyUciEngine>(a, b, op, [](PyUciEngine& x, PyUciEngine& y) { return &x == &y; });
  });
}

using Q = TrackedGameQuestions;

PyMethodDef uci_methods[] = {
    method("engine_name", uci_engine_name, "engine_name($self)\n--\n\nGet the engine's name (from UCI handshake)."),
    method("engine_author", uci_engine_author, "engine_author($self)\n--\n\nGet the engine's author (from UCI handshake)."),
    method("set_option", uci_set_option, "set_option($self, name, value)\n--\n\nSet a UCI option."),
    method("is_ready", uci_is_ready, "is_ready($self)\n--\n\nSend `isready` and wait for `readyok`."),
    method("new_game", uci_new_game, "new_game($self)\n--\n\nTell the engine a new game is starting and reset to the standard position."),
    method("new_game_from_fen", uci_new_game_from_fen, "new_game_from_fen($self, fen)\n--\n\nTell the engine a new game is starting and initialize it from a FEN."),
    method("set_position_startpos", uci_set_position_startpos, "set_position_startpos($self)\n--\n\nReset to standard starting position."),
    method("set_position_fen", uci_set_position_fen, "set_position_fen($self, fen)\n--\n\nSet position from FEN string."),
    method("set_position_pgn_start", uci_set_position_pgn_start, "set_position_pgn_start($self, pgn_game)\n--\n\nSet position from the starting position of a parsed PGN game."),
    method("make_move", uci_make_move, "make_move($self, mv)\n--\n\nApply a move (by Move object). Returns True if legal and applied."),
    method("make_move_lan", uci_make_move_lan, "make_move_lan($self, lan)\n--\n\nApply a move by LAN string (e.g. \"e2e4\"). Returns True if legal and applied."),
    method("go_depth", uci_go_depth, "go_depth($self, depth)\n--\n\nSearch to a given depth. Returns SearchResult."),
    method("go_movetime", uci_go_movetime, "go_movetime($self, ms)\n--\n\nSearch for a given time in milliseconds. Returns SearchResult."),
    method("go_clock", uci_go_clock, "go_clock($self, wtime, btime, winc, binc)\n--\n\nSearch with clock parameters. Returns SearchResult."),
    method("go_bestmove_depth", uci_go_bestmove_depth, "go_bestmove_depth($self, depth)\n--\n\nSearch to depth, auto-apply bestmove, return the Move."),
    method("go_bestmove_movetime", uci_go_bestmove_movetime, "go_bestmove_movetime($self, ms)\n--\n\nSearch for movetime ms, auto-apply bestmove, return the Move."),
    method("turn", Q::turn, "turn($self)\n--\n\nGet the current turn (1=White, -1=Black)."),
    method("fullmove_number", Q::fullmove_number, "fullmove_number($self)\n--\n\n"),
    method("halfmove_clock", Q::halfmove_clock, "halfmove_clock($self)\n--\n\n"),
    method("castling_enabled", Q::castling_enabled, "castling_enabled($self)\n--\n\n"),
    method("has_kingside_castling_rights", Q::castling_rights<true>, "has_kingside_castling_rights($self, color)\n--\n\n"),
    method("has_queenside_castling_rights", Q::castling_rights<false>, "has_queenside_castling_rights($self, color)\n--\n\n"),
    method("is_check", Q::is_check, "is_check($self)\n--\n\n"),
    method("is_over", Q::is_over, "is_over($self)\n--\n\nCheck if the game is over."),
    method("outcome", Q::outcome, "outcome($self)\n--\n\n"),
    method("turn_state", Q::turn_state, "turn_state($self)\n--\n\n"),
    method("is_checkmate", Q::is_checkmate, "is_checkmate($self)\n--\n\n"),
    method("is_stalemate", Q::is_stalemate, "is_stalemate($self)\n--\n\n"),
    method("is_insufficient_material", Q::is_insufficient_material, "is_insufficient_material($self)\n--\n\n"),
    method("has_legal_en_passant", Q::has_legal_en_passant, "has_legal_en_passant($self)\n--\n\n"),
    method("en_passant_square", Q::en_passant_square, "en_passant_square($self)\n--\n\n"),
    method("legal_moves", Q::legal_moves, "legal_moves($self)\n--\n\nGet legal moves from the current position."),
    method("pseudo_legal_moves", Q::pseudo_legal_moves, "pseudo_legal_moves($self)\n--\n\n"),
    method("legal_moves_for_position", Q::legal_moves_for_position, "legal_moves_for_position($self, col, row)\n--\n\n"),
    method("is_legal_move", Q::is_legal_move, "is_legal_move($self, mv)\n--\n\n"),
    method("move_to_lan", Q::move_to_lan, "move_to_lan($self, mv)\n--\n\n"),
    method("move_from_lan", Q::move_from_lan, "move_from_lan($self, lan)\n--\n\n"),
    method("move_to_san", Q::move_to_san, "move_to_san($self, mv)\n--\n\n"),
    method("move_from_san", Q::move_from_san, "move_from_san($self, san)\n--\n\n"),
    // Every tracked game is 8x8: both names are served by one routine.
    method("width", Q::width, "width($self)\n--\n\n"),
    method("height", Q::width, "height($self)\n--\n\n"),
    method("get_piece", Q::get_piece, "get_piece($self, col, row)\n--\n\n"),
    method("to_fen", Q::to_fen, "to_fen($self)\n--\n\n"),
    method("undo", uci_undo, "undo($self)\n--\n\nUndo the last move."),
    method("send_command", uci_send_command, "send_command($self, cmd)\n--\n\nSend a raw UCI command string. Returns the next response line."),
    method("quit", uci_quit, "quit($self)\n--\n\nShut down the engine process."),
    method("__enter__", uci_enter, "__enter__($self)\n--\n\n"),
    method("__exit__", uci_exit, "__exit__($self, _exc_type, _exc_value, _traceback)\n--\n\n"),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

bool register_uci_engine(PyObject* module) {
  ClassSpec spec{"UciEngine", "UciEngine(program, args=...)\n--\n\n", sizeof(PyUciEngine), uci_dealloc, uci_methods};
  spec.new_fn = uci_new;
  spec.str = uci_str;
  spec.repr = uci_repr;
  spec.richcompare = uci_richcompare;
  return ready_class(PyUciEngine::type, spec) && add_class(module, PyUciEngine::type);
}

}  // namespace vg::py
