// Game methods that make, take back, test and list moves.
#include "py_game.h"

namespace vg::py {

PyObject* game_make_move(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"Game.make_move()", {"move_"}};
  // This needs exclusive access because the game is changed. The Python result is the bool
  // returned by g.make_move.
  return with_game<true, arg_value<PyMove>>(self, params, args, nargs, kwnames,
                                            [](auto& g, const vg::Move& m) { return new_bool(g.make_move(m)); });
}

PyObject* game_make_move_unchecked(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"Game.make_move_unchecked()", {"move_"}};
  return with_game<true, arg_value<PyMove>>(self, params, args, nargs, kwnames, [](auto& g, const vg::Move& m) {
    // No legality check happens here, and g.make_move_unchecked's effect is the only result, so
    // the method returns None.
    g.make_move_unchecked(m);
    return new_none();
  });
}

PyObject* game_move_history(PyObject* self, PyObject*) {
  return with_game<false>(self, "Game.move_history()", [](auto& g) -> PyObject* {
    // Entries follow history order, so the list's length equals ply().
    Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(g.history.size())));
    if (!list) return nullptr;
    for (size_t i = 0; i < g.history.size(); ++i) {
      PyObject* move = new_move(g.history[i].mv);
      if (!move) return nullptr;
      PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), move);
    }
    return list.release();
  });
}

PyObject* game_unmake_move(PyObject* self, PyObject*) {
  // Returns the bool reported by g.unmake_move.
  return with_game<true>(self, "Game.unmake_move()", [](auto& g) { return new_bool(g.unmake_move()); });
}

}  // namespace vg::py
