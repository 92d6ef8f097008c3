// The Python Game class: the call frame that every Game method shares, and the methods, which
// live in one file per topic and meet in the class's method table.
#pragma once

#include "classes.h"

namespace vg::py {

// Runs f(game) on the held game of its own size under shared or exclusive access to self.
template <bool IsExclusive, class F>
PyObject* with_game(PyObject* self, const char* where, F&& f) {
  return frame(where, [&]() -> PyObject* {
    Access<PyGame, IsExclusive> game(self);
    if (!game) return nullptr;
    return visit(game->variant, f);
  });
}

// An outcome seen from a side: a win is worth 1.0 to the winner, -1.0 to the loser, a draw 0.0.
double outcome_value(vg::GameOutcome outcome, vg::Color perspective);

// Game methods defined outside py_game.cpp, in the class's table order.
PyObject* game_reward_absolute(PyObject* self, PyObject*);
PyObject* game_reward_from_perspective(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* game_outcome(PyObject* self, PyObject*);
PyObject* game_turn_state(PyObject* self, PyObject*);

}  // namespace vg::py
