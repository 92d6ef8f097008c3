// Game methods that make, take back, test and list moves.
#include "py_game.h"

namespace vg::py {

namespace {

// A method whose one parameter is a Move, under exclusive access: f(game, move).
template <class F>
PyObject* with_move_argument(PyObject* self, const Params<1>& params, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames, F&& f) {
  return frame(params.full_name, [&]() -> PyObject* {
    std::array<PyObject*, 1> a;
    if (!params.match(args, nargs, kwnames, a)) return nullptr;
    Exclusive<PyGame> game(self);
    if (!game) return nullptr;
    vg::Move move;
    if (!arg_value<PyMove>(a[0], params.names[0], move)) return nullptr;
    return visit(game->variant, [&](auto& g) { return f(g, move); });
  });
}

}  // namespace

PyObject* game_make_move(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"Game.make_move()", {"move_"}};
  return with_move_argument(self, params, args, nargs, kwnames,
                            [](auto& g, const vg::Move& m) { return new_bool(g.make_move(m)); });
}

PyObject* game_make_move_unchecked(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"Game.make_move_unchecked()", {"move_"}};
  return with_move_argument(self, params, args, nargs, kwnames, [](auto& g, const vg::Move& m) {
    g.make_move_unchecked(m);
    return new_none();
  });
}

PyObject* game_move_history(PyObject* self, PyObject*) {
  return with_game<false>(self, "Game.move_history()", [](auto& g) -> PyObject* {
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
  return with_game<true>(self, "Game.unmake_move()", [](auto& g) { return new_bool(g.unmake_move()); });
}

}  // namespace vg::py
