// Python class PgnGame, one game record of the PGN reader, and the module function parse_pgn.
// A record never changes after parse_pgn made it: every method reads it under shared access and
// builds its result afresh.
#include <string>

#include "classes.h"

namespace vg::py {

// Readied by register_pgn_game; parse_pgn creates its objects, one per parsed record.
PyTypeObject PyPgnGame::type;

namespace {

using vg::pgn::PgnGame;

// None for a missing value, else a new str; an empty value still gives a str.
PyObject* optional_text(std::optional<std::string_view> text) { return text ? new_text(*text) : new_none(); }

// The value of the last pair with each distinct key (keys compared exactly); a dict keeps the
// place of a key's first pair and takes each later value.
PyObject* pgn_game_headers(PyObject* self, PyObject*) {
  return read_value<PyPgnGame>(self, "PgnGame.headers()", [](const PgnGame& record) -> PyObject* {
    // Each Ref owns its new reference, so returning nullptr early drops the partial dict and keys,
    // leaving the Python error set by the failing call.
    Ref dict = Ref::steal(PyDict_New());
    if (!dict) return nullptr;
    for (const auto& [key, value] : record.headers.pairs) {
      Ref k = Ref::steal(new_text(key));
      if (!k) return nullptr;
      Ref v = Ref::steal(new_text(value));
      // PyDict_SetItem takes its own references to k and v, so the Refs release theirs at the end
      // of each iteration.
      if (!v || PyDict_SetItem(dict.get(), k.get(), v.get()) < 0) return nullptr;
    }
    return dict.release();
  });
}

PyObject* pgn_game_header(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"PgnGame.header()", {"key"}};
  return call<Shared<PyPgnGame>, arg_text>(
      self, params, args, nargs, kwnames,
      [](PyPgnGame& record, std::string_view key) { return optional_text(record.value.headers.find(key)); });
}

// Key is a char array with static storage, so it can be a template argument; each key in the table
// below gets its own instantiation.
template <const char* Key>
PyObject* named_header(PyObject* self, PyObject*) {
  // Built once per instantiation on first call; because it is static, its c_str() stays valid for
  // every later call.
  static const std::string where = std::string("PgnGame.") + Key + "()";
  return read_value<PyPgnGame>(self, where.c_str(),
                               [](const PgnGame& record) { return optional_text(record.headers.find(Key)); });
}

// Lower-case spellings passed to headers.find, the same ones pgn_game_repr uses for white and
// black.
constexpr char WHITE_KEY[] = "white";
constexpr char BLACK_KEY[] = "black";
constexpr char EVENT_KEY[] = "event";
constexpr char SITE_KEY[] = "site";
constexpr char DATE_KEY[] = "date";

PyObject* pgn_game_result(PyObject* self, PyObject*) {
  return read_value<PyPgnGame>(self, "PgnGame.result()",
                               [](const PgnGame& record) { return new_text(vg::pgn::result_text(record.result)); });
}

PyObject* pgn_game_moves(PyObject* self, PyObject*) {
  return read_value<PyPgnGame>(self, "PgnGame.moves()", [](const PgnGame& record) {
    // new_move_list gets a pointer and a count, so the list is built from the record's moves
    // without changing them.
    return new_move_list(record.moves.data(), record.moves.size());
  });
}

PyObject* pgn_game_starting_fen(PyObject* self, PyObject*) {
  return read_value<PyPgnGame>(self, "PgnGame.starting_fen()",
                               [](const PgnGame& record) { return optional_text(record.starting_fen()); });
}

PyObject* pgn_game_starting_game(PyObject* self, PyObject*) {
  return read_value<PyPgnGame>(self, "PgnGame.starting_game()", [](const PgnGame& record) -> PyObject* {
    auto game = record.starting_game();
    // A record whose starting position cannot be built raises ValueError with the error's message
    // instead of returning None.
    if (!game) return raise_value_error(game.error().message());
    // Moved out of the result, since the game is not needed here afterwards.
    return new_game(std::move(game).value());
  });
}

PyObject* pgn_game_game(PyObject* self, PyObject*) {
  // A clone, so the Python Game can be played on without touching the stored record.
  return read_value<PyPgnGame>(self, "PgnGame.game()",
                               [](const PgnGame& record) { return new_game(record.game.clone()); });
}

PyObject* pgn_game_str(PyObject* self) {
  return read_value<PyPgnGame>(self, "PgnGame.__str__()",
                               [](const PgnGame& record) { return new_text(vg::pgn::to_pgn_text(record)); });
}

PyObject* pgn_game_repr(PyObject* self) {
  return read_value<PyPgnGame>(self, "PgnGame.__repr__()", [](const PgnGame& record) {
    const auto white = record.headers.find("white");
    const auto black = record.headers.find("black");
    std::string text = "PgnGame(";
    // A missing player name shows as '?', e.g. 'PgnGame(X vs ?, <result>, 12 moves)'.
    text += white ? *white : "?";
    text += " vs ";
    text += black ? *black : "?";
    text += ", ";
    text += vg::pgn::result_text(record.result);
    text += ", " + std::to_string(record.moves.size()) + " moves)";
    return new_text(text);
  });
}

PyMethodDef pgn_game_methods[] = {
    method("headers", pgn_game_headers, "headers($self)\n--\n\n"),
    method("header", pgn_game_header, "header($self, key)\n--\n\n"),
    method("white", named_header<WHITE_KEY>, "white($self)\n--\n\n"),
    method("black", named_header<BLACK_KEY>, "black($self)\n--\n\n"),
    method("event", named_header<EVENT_KEY>, "event($self)\n--\n\n"),
    method("site", named_header<SITE_KEY>, "site($self)\n--\n\n"),
    method("date", named_header<DATE_KEY>, "date($self)\n--\n\n"),
    method("result", pgn_game_result, "result($self)\n--\n\n"),
    method("moves", pgn_game_moves, "moves($self)\n--\n\n"),
    method("starting_fen", pgn_game_starting_fen, "starting_fen($self)\n--\n\n"),
    method("starting_game", pgn_game_starting_game, "starting_game($self)\n--\n\n"),
    method("game", pgn_game_game, "game($self)\n--\n\n"),
    {nullptr, nullptr, 0, nullptr},
};

PyObject* parse_pgn(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"parse_pgn()", {"pgn"}};
  return call_static<arg_text>(params, args, nargs, kwnames, [](std::string_view text) -> PyObject* {
    // All or nothing: a parse error raises ValueError and no record of the text is returned.
    auto records = vg::pgn::parse_pgn(text);
    if (!records) return raise_value_error(records.error().message());
    std::vector<PgnGame>& games = records.value();
    // PyList_New leaves every slot null; on an early return the Ref frees the list, and the
    // unfilled null slots are skipped.
    Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(games.size())));
    if (!list) return nullptr;
    for (size_t i = 0; i < games.size(); ++i) {
      // Each record is moved into its Python object, leaving the vector's entry moved-from; the
      // vector is not read again.
      PyObject* game = new_object<PyPgnGame>(std::move(games[i]));
      if (!game) return nullptr;
      // PyList_SET_ITEM steals game's reference, so nothing else releases it.
      PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), game);
    }
    return list.release();
  });
}

// Static storage, because the function object made in register_parse_pgn keeps a pointer to this
// definition.
PyMethodDef parse_pgn_definition = method("parse_pgn", parse_pgn, "parse_pgn(pgn)\n--\n\n");

}  // namespace

bool register_pgn_game(PyObject* module) {
  ClassSpec spec = class_spec<PyPgnGame>(nullptr, pgn_game_methods);
  spec.str = pgn_game_str;
  spec.repr = pgn_game_repr;
  return ready_class(PyPgnGame::type, spec) && add_class(module, PyPgnGame::type);
}

bool register_parse_pgn(PyObject* module) {
  // Passed as the function's module object, so parse_pgn reports this module as its __module__.
  Ref module_name = Ref::steal(PyModule_GetNameObject(module));
  if (!module_name) return false;
  return add_to_module(module, "parse_pgn", PyCFunction_NewEx(&parse_pgn_definition, nullptr, module_name.get()));
}

}  // namespace vg::py
