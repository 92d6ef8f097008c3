// Python class UciEngine: construction, shutting down, text forms, identity equality and the
// method table. The commands live in py_uci_commands.cpp; the questions about the tracked game are
// the ones the Game class asks (game_queries.h).
#include "py_uci.h"

#include <string>
#include <vector>

namespace vg::py {

// Readied by register_uci_engine; uci_new fills each instance's engine field.
PyTypeObject PyUciEngine::type;

using vg::uci::UciError;

// Sets the Python exception that matches the error kind and returns raise_error's result: OSError
// for Io, RuntimeError for Setup and EngineExited, ValueError for InvalidMove.
PyObject* uci_err_to_py(const UciError& error) {
  switch (error.kind) {
    case UciError::Kind::Io: return raise_error(PyExc_OSError, error.message());
    case UciError::Kind::Setup:
    case UciError::Kind::EngineExited: return raise_error(PyExc_RuntimeError, error.message());
    case UciError::Kind::InvalidMove: return raise_error(PyExc_ValueError, error.message());
  }
  // Reached only for a kind value outside the listed cases; it still raises RuntimeError with the
  // message.
  return raise_error(PyExc_RuntimeError, error.message());
}

namespace {

// ----- construction ----------------------------------------------------------------------------

// The engine arguments: a sequence of str, a str itself refused.
bool arg_text_sequence(PyObject* object, const char* name, std::vector<std::string>& out) {
  // A str is itself a sequence, so it is refused first; otherwise 'abc' would become three
  // one-letter arguments.
  if (PyUnicode_Check(object) || !PySequence_Check(object)) {
    raise_cannot_convert(object, "Sequence");
    return fail_argument(name);
  }
  const Py_ssize_t size = PySequence_Size(object);
  // PySequence_Size returns -1 with an error set when the object cannot report its length.
  if (size < 0) return fail_argument(name);
  out.reserve(static_cast<size_t>(size));
  for (Py_ssize_t i = 0; i < size; ++i) {
    Ref item = Ref::steal(PySequence_GetItem(object, i));
    // PySequence_GetItem returns a new reference, owned by item for this iteration.
    if (!item) return fail_argument(name);
    std::string_view text;
    // A failed conversion returns false straight away, leaving out partly filled.
    if (!arg_text(item.get(), name, text)) return false;
    // Copied into an owned std::string while item is still alive, since item's Ref drops it at the
    // end of the iteration.
    out.emplace_back(text);
  }
  return true;
}

PyObject* uci_new(PyTypeObject* subtype, PyObject* args, PyObject* kwargs) {
  static constexpr Params<2> params{"UciEngine.__new__()", {"program", "args"}, 1};
  auto body = [&](std::string_view program, std::vector<std::string>& engine_args) -> PyObject* {
    // Starts the engine before any Python object exists; uci_err_to_py turns a failure into a
    // Python exception.
    auto started = vg::uci::UciEngine::start(program, engine_args);
    if (!started) return uci_err_to_py(started.error());
    // Should allocation fail, the started engine is dropped here and its teardown runs.
    PyUciEngine* object = alloc_object<PyUciEngine>(subtype);
    if (!object) return nullptr;
    // Placement new builds the engine field in the allocated object, taking the started engine by
    // move; from here the object owns it.
    new (&object->engine) std::optional<vg::uci::UciEngine>(std::move(started).value());
    return reinterpret_cast<PyObject*>(object);
  };
  return call_new<arg_text, arg_text_sequence>(params, args, kwargs, body);
}

// Shuts an engine down at most once: a second call, or a call after __exit__, finds the optional
// empty and returns.
void shut_down(PyUciEngine& obj) {
  if (!obj.engine) return;
  // Moving out of a std::optional leaves it engaged with a moved-from value, so the explicit reset
  // is what marks the object as shut down.
  std::optional<vg::uci::UciEngine> engine = std::move(obj.engine);
  obj.engine.reset();
  // A forked child shuts down only its own copy: the engine goes on serving the parent.
  if (engine->started_in_this_process()) (void)engine->send_line("quit");
}

PyObject* uci_quit(PyObject* self, PyObject*) {
  // quit() and __exit__ share shut_down, so either may follow the other.
  return call<Exclusive<PyUciEngine>>(self, "UciEngine.quit()", [](PyUciEngine& obj) {
    shut_down(obj);
    return new_none();
  });
}

// Returns self with a new reference, so 'with UciEngine(...) as e' binds the engine itself.
PyObject* uci_enter(PyObject* self, PyObject*) { return Py_NewRef(self); }

PyObject* uci_exit(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<3> params{"UciEngine.__exit__()", {"_exc_type", "_exc_value", "_traceback"}};
  return call<Exclusive<PyUciEngine>>(self, params, args, nargs, kwnames, [](PyUciEngine& obj) {
    shut_down(obj);
    // False tells Python not to suppress an exception raised in the with block; the three
    // arguments are accepted and ignored.
    return new_bool(false);
  });
}

// ----- text forms and equality -----------------------------------------------------------------

// Between double quotes, with backslash escapes for quotes, backslashes, tab, CR, LF and NUL.
std::string quoted(std::string_view text) {
  // Only the six listed characters are escaped; a quote inside becomes backslash-quote, and every
  // other byte, other control characters included, is copied as is.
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
  return call<Shared<PyUciEngine>>(self, "UciEngine.__str__()", [](PyUciEngine& obj) {
    // After shut_down the engine field is empty, so both text forms report 'UciEngine(shut down)'
    // instead of touching the engine.
    if (!obj.engine) return new_text("UciEngine(shut down)");
    const auto& name = obj.engine->engine_name();
    // The handshake name when the engine gave one, else the plain text 'UciEngine'.
    return new_text(name ? std::string_view(*name) : std::string_view("UciEngine"));
  });
}

PyObject* uci_repr(PyObject* self) {
  return call<Shared<PyUciEngine>>(self, "UciEngine.__repr__()", [](PyUciEngine& obj) {
    if (!obj.engine) return new_text("UciEngine(shut down)");
    const auto& name = obj.engine->engine_name();
    // e.g. UciEngine(name="unknown") when no name is known.
    return new_text("UciEngine(name=" + quoted(name ? std::string_view(*name) : std::string_view("unknown")) + ")");
  });
}

PyObject* uci_richcompare(PyObject* a, PyObject* b, int op) {
  return frame("UciEngine.__eq__()", [&] {
    // Equal only when both are the same object: the lambda compares addresses, not engine state.
    return compare_objects<PyUciEngine>(a, b, op, [](PyUciEngine& x, PyUciEngine& y) { return &x == &y; });
  });
}

using Q = TrackedGameQuestions;

// Each row pairs a Python name with its routine and signature text; the null row ends the table.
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
  // Freeing a live engine writes "quit" and waits for the child; a shut-down one owns nothing.
  ClassSpec spec = class_spec<PyUciEngine>("UciEngine(program, args=...)\n--\n\n", uci_methods);
  // new_fn lets Python construct engines; this spec sets no hash.
  spec.new_fn = uci_new;
  spec.str = uci_str;
  spec.repr = uci_repr;
  spec.richcompare = uci_richcompare;
  // Added to the module only after ready_class succeeds.
  return ready_class(PyUciEngine::type, spec) && add_class(module, PyUciEngine::type);
}

}  // namespace vg::py
