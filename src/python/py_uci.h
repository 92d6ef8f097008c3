// The Python face of the UCI client: UciEngine, which owns one engine process and its tracked
// game, and SearchResult, the read-only outcome of one search.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "../uci/mod.h"
#include "classes.h"
#include "game_queries.h"

namespace vg::py {

struct PyUciEngine {
  PyObject_HEAD
  AccessCounter access;
  // Present from a successful construction until quit or __exit__ takes it out; never put back.
  std::optional<vg::uci::UciEngine> engine;
  static PyTypeObject type;
  static constexpr const char* name = "UciEngine";
};

// What a SearchResult keeps of a search: the moves and their texts, and the numbers and principal
// variation of the last info line before the best move.
struct SearchSummary {
  vg::Move best_move;
  std::string best_move_lan;
  std::optional<vg::Move> ponder_move;
  std::optional<std::string> ponder_move_lan;
  std::optional<int32_t> score_cp;
  std::optional<int32_t> score_mate;
  std::optional<uint32_t> depth;
  std::optional<uint64_t> nodes;
  std::vector<std::string> pv;
};

struct PySearchResult {
  PyObject_HEAD
  AccessCounter access;
  SearchSummary value;
  static PyTypeObject type;
  static constexpr const char* name = "SearchResult";
};

inline constexpr const char* SHUT_DOWN = "UCI engine has been shut down";

// The one place where a client error becomes a Python exception: Io is OSError, Setup and
// EngineExited are RuntimeError, InvalidMove is ValueError; the message is the error's text.
// Returns nullptr.
PyObject* uci_err_to_py(const vg::uci::UciError& error);

// A new SearchResult from a search's outcome; the list of info lines is released.
PyObject* from_search_result(vg::uci::SearchResult&& result);

// The commands of UciEngine (py_uci_commands.cpp), in the class's table order.
PyObject* uci_engine_name(PyObject* self, PyObject*);
PyObject* uci_engine_author(PyObject* self, PyObject*);
PyObject* uci_set_option(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* uci_is_ready(PyObject* self, PyObject*);
PyObject* uci_new_game(PyObject* self, PyObject*);
PyObject* uci_new_game_from_fen(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* uci_set_position_startpos(PyObject* self, PyObject*);
PyObject* uci_set_position_fen(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* uci_set_position_pgn_start(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* uci_make_move(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* uci_make_move_lan(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* uci_undo(PyObject* self, PyObject*);
PyObject* uci_go_depth(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* uci_go_movetime(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* uci_go_clock(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* uci_go_bestmove_depth(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* uci_go_bestmove_movetime(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* uci_send_command(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

// How the shared game questions reach a UciEngine's tracked game: refused once it has shut down.
struct UciHolder {
  using Obj = PyUciEngine;
  static constexpr const char* class_name = "UciEngine";
  static constexpr const char* move_param = "mv";
  template <class F>
  static PyObject* run(PyUciEngine& obj, F&& f) {
    if (!obj.engine) return raise_error(PyExc_RuntimeError, SHUT_DOWN);
    return f(obj.engine->game());
  }
};
using TrackedGameQuestions = GameQueries<UciHolder>;

}  // namespace vg::py
