// The Python Game class: the call frame that every Game method shares, and the methods, which
// live in one file per topic and meet in the class's method table.
#pragma once

#include "classes.h"
#include "game_queries.h"

namespace vg::py {

// Runs f(game) on the held game of its own size under shared or exclusive access to self.
template <bool IsExclusive, class F>
PyObject* with_game(PyObject* self, const char* where, F&& f) {
  return call<Access<PyGame, IsExclusive>>(self, where, [&](PyGame& game) { return visit(game.variant, f); });
}

// The same for a method with parameters: f(game, converted arguments...).
template <bool IsExclusive, auto... Converters, size_t N, class F>
PyObject* with_game(PyObject* self, const Params<N>& params, PyObject* const* args, Py_ssize_t nargs,
                    PyObject* kwnames, F&& f) {
  return call<Access<PyGame, IsExclusive>, Converters...>(
      self, params, args, nargs, kwnames,
      [&](PyGame& game, auto&... value) { return visit(game.variant, [&](auto& g) { return f(g, value...); }); });
}

// How the shared game questions reach a Game's own game: through the size dispatch.
struct GameHolder {
  using Obj = PyGame;
  static constexpr const char* class_name = "Game";
  static constexpr const char* move_param = "move_";
  template <class F>
  static PyObject* run(PyGame& game, F&& f) {
    return visit(game.variant, f);
  }
};
using GameQuestions = GameQueries<GameHolder>;

// An outcome seen from a side: a win is worth 1.0 to the winner, -1.0 to the loser, a draw 0.0.
double outcome_value(vg::GameOutcome outcome, vg::Color perspective);

// Game methods of its own, defined outside py_game.cpp, in the class's table order.
PyObject* game_make_move(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* game_make_move_unchecked(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* game_move_history(PyObject* self, PyObject*);
PyObject* game_unmake_move(PyObject* self, PyObject*);
PyObject* game_pieces(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* game_set_piece(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* game_piece_count(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* game_legal_action_indices(PyObject* self, PyObject*);
PyObject* game_apply_action(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* game_encode_game_planes(PyObject* self, PyObject*);
PyObject* game_action_planes_count(PyObject* self, PyObject*);
PyObject* game_decode_action(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* game_total_actions(PyObject* self, PyObject*);
PyObject* game_input_plane_count(PyObject* self, PyObject*);
PyObject* game_reward_absolute(PyObject* self, PyObject*);
PyObject* game_reward_from_perspective(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace vg::py
