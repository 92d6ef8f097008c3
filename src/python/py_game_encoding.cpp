// Game methods that read and edit pieces, and the learning encodings: action indices and input
// planes.
#include <cstring>

#include "../encode.h"
#include "py_game.h"

namespace vg::py {

namespace {

// (col, row) then a body f(game, square) under the given access.
template <bool IsExclusive, size_t N, class F>
PyObject* with_square(PyObject* self, const Params<N>& params, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames, F&& f) {
  return frame(params.full_name, [&]() -> PyObject* {
    std::array<PyObject*, N> a;
    if (!params.match(args, nargs, kwnames, a)) return nullptr;
    Access<PyGame, IsExclusive> game(self);
    if (!game) return nullptr;
    vg::Position square;
    if (!arg_u8(a[0], "col", square.col) || !arg_u8(a[1], "row", square.row)) return nullptr;
    return f(*game, square, a);
  });
}

// One unsigned 64-bit action index, then f(game, index).
template <bool IsExclusive, class F>
PyObject* with_action(PyObject* self, const Params<1>& params, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames, F&& f) {
  return frame(params.full_name, [&]() -> PyObject* {
    std::array<PyObject*, 1> a;
    if (!params.match(args, nargs, kwnames, a)) return nullptr;
    Access<PyGame, IsExclusive> game(self);
    if (!game) return nullptr;
    uint64_t action;
    if (!arg_u64(a[0], "action", action)) return nullptr;
    return visit(game->variant, [&](auto& g) { return f(g, action); });
  });
}

// A list of floats. Planes are long runs of a few values (mostly 0 and 1), so entries with the
// same bits share one float object made for this list: a fresh object per entry would cost more
// than the encoding itself.
PyObject* float_list(const std::vector<float>& values) {
  Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(values.size())));
  if (!list) return nullptr;
  constexpr int KEPT = 4;  // the most recent distinct values
  uint32_t kept_bits[KEPT] = {};
  Ref kept[KEPT];
  int next = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    uint32_t bits;
    std::memcpy(&bits, &values[i], sizeof bits);
    PyObject* item = nullptr;
    for (int k = 0; k < KEPT && !item; ++k) {
      if (kept[k] && kept_bits[k] == bits) item = kept[k].get();
    }
    if (!item) {
      Ref made = Ref::steal(PyFloat_FromDouble(static_cast<double>(values[i])));
      if (!made) return nullptr;
      item = made.get();
      kept[next] = std::move(made);
      kept_bits[next] = bits;
      next = (next + 1) % KEPT;
    }
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), Py_NewRef(item));
  }
  return list.release();
}

}  // namespace

PyObject* game_pieces(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"Game.pieces()", {"color"}};
  return frame(params.full_name, [&]() -> PyObject* {
    std::array<PyObject*, 1> a;
    if (!params.match(args, nargs, kwnames, a)) return nullptr;
    Shared<PyGame> game(self);
    if (!game) return nullptr;
    vg::Color color;
    if (!arg_color(a[0], "color", color)) return nullptr;
    auto pieces = visit(game->variant, [&](auto& g) { return g.pieces(color); });
    Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(pieces.size())));
    if (!list) return nullptr;
    for (size_t i = 0; i < pieces.size(); ++i) {
      Ref position = Ref::steal(new_position(pieces[i].first));
      if (!position) return nullptr;
      Ref piece = Ref::steal(new_piece(pieces[i].second));
      if (!piece) return nullptr;
      PyObject* pair = PyTuple_Pack(2, position.get(), piece.get());
      if (!pair) return nullptr;
      PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), pair);
    }
    return list.release();
  });
}

PyObject* game_set_piece(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<3> params{"Game.set_piece()", {"col", "row", "piece"}};
  return with_square<true>(self, params, args, nargs, kwnames, [](PyGame& game, vg::Position square, auto& a) {
    std::optional<vg::Piece> piece;
    if (a[2] != Py_None) {
      vg::Piece value;
      if (!arg_value<PyPiece>(a[2], "piece", value)) return static_cast<PyObject*>(nullptr);
      piece = value;
    }
    visit(game.variant, [&](auto& g) { g.set_piece(square, piece); });
    return new_none();
  });
}

PyObject* game_piece_count(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<2> params{"Game.piece_count()", {"piece_type", "color"}};
  return frame(params.full_name, [&]() -> PyObject* {
    std::array<PyObject*, 2> a;
    if (!params.match(args, nargs, kwnames, a)) return nullptr;
    Shared<PyGame> game(self);
    if (!game) return nullptr;
    std::string_view type_text;
    int8_t color;
    if (!arg_text(a[0], "piece_type", type_text) || !arg_i8(a[1], "color", color)) return nullptr;
    vg::PieceType type;
    if (!parse_piece_type(type_text, type)) return nullptr;
    if (color != 1 && color != -1) {
      PyErr_SetString(PyExc_ValueError, "color must be 1 (white) or -1 (black)");
      return nullptr;
    }
    return visit(game->variant, [&](auto& g) {
      return PyLong_FromLong(g.piece_counts.get(type, static_cast<vg::Color>(color)));
    });
  });
}

PyObject* game_legal_action_indices(PyObject* self, PyObject*) {
  return with_game<true>(self, "Game.legal_action_indices()", [](auto& g) -> PyObject* {
    const MoveList moves = g.legal_moves();
    Ref list = Ref::steal(PyList_New(0));
    if (!list) return nullptr;
    for (const vg::Move& move : moves) {
      auto index = encode_action(move, g.WIDTH, g.HEIGHT);
      if (!index) continue;  // every generated move has one; a move without is left out
      Ref number = Ref::steal(PyLong_FromUnsignedLongLong(*index));
      if (!number || PyList_Append(list.get(), number.get()) < 0) return nullptr;
    }
    return list.release();
  });
}

PyObject* game_apply_action(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"Game.apply_action()", {"action"}};
  return with_action<true>(self, params, args, nargs, kwnames,
                           [](auto& g, uint64_t action) { return new_bool(g.apply_action(action)); });
}

PyObject* game_encode_game_planes(PyObject* self, PyObject*) {
  return with_game<true>(self, "Game.encode_game_planes()", [](auto& g) -> PyObject* {
    const std::vector<float> planes = g.encode_game_planes();
    Ref list = Ref::steal(float_list(planes));
    if (!list) return nullptr;
    return Py_BuildValue("(Niii)", list.release(), TOTAL_INPUT_PLANES, g.HEIGHT, g.WIDTH);
  });
}

PyObject* game_action_planes_count(PyObject* self, PyObject*) {
  return with_game<false>(self, "Game.action_planes_count()",
                          [](auto& g) { return PyLong_FromSize_t(action_planes_count(g.WIDTH, g.HEIGHT)); });
}

PyObject* game_decode_action(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"Game.decode_action()", {"action"}};
  return with_action<false>(self, params, args, nargs, kwnames, [](auto& g, uint64_t action) {
    auto move = g.decode_action(action);
    return move ? new_move(*move) : new_none();
  });
}

PyObject* game_total_actions(PyObject* self, PyObject*) {
  return with_game<false>(self, "Game.total_actions()",
                          [](auto& g) { return PyLong_FromSize_t(total_actions(g.WIDTH, g.HEIGHT)); });
}

PyObject* game_input_plane_count(PyObject* self, PyObject*) {
  return with_game<false>(self, "Game.input_plane_count()",
                          [](auto&) { return PyLong_FromLong(TOTAL_INPUT_PLANES); });
}

}  // namespace vg::py
