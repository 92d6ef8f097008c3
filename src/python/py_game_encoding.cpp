// Game methods that read and edit pieces, and the learning encodings: action indices and input
// planes.
#include <cstring>

#include "../encode.h"
#include "py_game.h"

namespace vg::py {

namespace {

// A piece, or None for an empty square.
bool arg_piece_or_none(PyObject* object, const char* name, std::optional<vg::Piece>& out) {
  // None leaves out as nullopt, which set_piece treats as emptying the square.
  if (object == Py_None) return true;
  vg::Piece piece;
  if (!arg_value<PyPiece>(object, name, piece)) return false;
  out = piece;
  return true;
}

// A list of floats. Planes are long runs of a few values (mostly 0 and 1), so entries with the
// same bits share one float object made for this list: a fresh object per entry would cost more
// than the encoding itself.
PyObject* float_list(const std::vector<float>& values) {
  // The list starts with empty slots, and every slot is filled before release. On an early return
  // the Ref drops the partly filled list.
  Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(values.size())));
  if (!list) return nullptr;
  constexpr int KEPT = 4;  // the most recent distinct values
  uint32_t kept_bits[KEPT] = {};
  Ref kept[KEPT];
  int next = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    uint32_t bits;
    // Entries are matched by bit pattern, not by value. So 0.0 and -0.0 get separate objects,
    // while NaNs with identical bits share one.
    std::memcpy(&bits, &values[i], sizeof bits);
    PyObject* item = nullptr;
    for (int k = 0; k < KEPT && !item; ++k) {
      if (kept[k] && kept_bits[k] == bits) item = kept[k].get();
    }
    if (!item) {
      Ref made = Ref::steal(PyFloat_FromDouble(static_cast<double>(values[i])));
      if (!made) return nullptr;
      item = made.get();
      // Slots are replaced in turn. With the values 0, 1, 0.5, 2 and then 3, the 3 replaces the
      // slot holding 0, and a later 0 makes a fresh object.
      kept[next] = std::move(made);
      kept_bits[next] = bits;
      next = (next + 1) % KEPT;
    }
    // PyList_SET_ITEM takes over a reference, so the list gets its own. The cache's references are
    // dropped when kept goes out of scope.
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), Py_NewRef(item));
  }
  return list.release();
}

}  // namespace

PyObject* game_pieces(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"Game.pieces()", {"color"}};
  auto body = [](PyGame& game, vg::Color color) -> PyObject* {
    auto pieces = visit(game.variant, [&](auto& g) { return g.pieces(color); });
    Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(pieces.size())));
    if (!list) return nullptr;
    for (size_t i = 0; i < pieces.size(); ++i) {
      Ref position = Ref::steal(new_position(pieces[i].first));
      if (!position) return nullptr;
      Ref piece = Ref::steal(new_piece(pieces[i].second));
      if (!piece) return nullptr;
      // PyTuple_Pack adds its own references, so position and piece still release theirs. The
      // pair's reference then passes to the list.
      PyObject* pair = PyTuple_Pack(2, position.get(), piece.get());
      if (!pair) return nullptr;
      PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), pair);
    }
    return list.release();
  };
  // arg_color rejects anything other than White or Black before body runs.
  return call<Shared<PyGame>, arg_color>(self, params, args, nargs, kwnames, body);
}

PyObject* game_set_piece(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<3> params{"Game.set_piece()", {"col", "row", "piece"}};
  return with_game<true, arg_u8, arg_u8, arg_piece_or_none>(
      self, params, args, nargs, kwnames, [](auto& g, uint8_t col, uint8_t row, std::optional<vg::Piece> piece) {
        // Here col and row are only checked to fit in a byte.
        g.set_piece(vg::Position{col, row}, piece);
        return new_none();
      });
}

PyObject* game_piece_count(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<2> params{"Game.piece_count()", {"piece_type", "color"}};
  return with_game<false, arg_text, arg_i8>(
      self, params, args, nargs, kwnames, [](auto& g, std::string_view type_text, int8_t color) -> PyObject* {
        vg::PieceType type;
        if (!parse_piece_type(type_text, type)) return nullptr;
        vg::Color side;
        if (!to_color(color, side)) return nullptr;  // checked after the piece type
        return PyLong_FromLong(g.piece_counts.get(type, side));
      });
}

PyObject* game_legal_action_indices(PyObject* self, PyObject*) {
  // This takes exclusive access because legal_moves is called on the game.
  return with_game<true>(self, "Game.legal_action_indices()", [](auto& g) -> PyObject* {
    const MoveList moves = g.legal_moves();
    Ref list = Ref::steal(PyList_New(0));
    if (!list) return nullptr;
    for (const vg::Move& move : moves) {
      auto index = encode_action(move, g.WIDTH, g.HEIGHT);
      if (!index) continue;  // every generated move has one; a move without is left out
      Ref number = Ref::steal(PyLong_FromUnsignedLongLong(*index));
      // PyList_Append adds its own reference, and the Ref drops this one.
      if (!number || PyList_Append(list.get(), number.get()) < 0) return nullptr;
    }
    return list.release();
  });
}

PyObject* game_apply_action(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"Game.apply_action()", {"action"}};
  // The result is the bool returned by the game's own apply_action for this index.
  return with_game<true, arg_u64>(self, params, args, nargs, kwnames,
                                  [](auto& g, uint64_t action) { return new_bool(g.apply_action(action)); });
}

PyObject* game_encode_game_planes(PyObject* self, PyObject*) {
  return with_game<true>(self, "Game.encode_game_planes()", [](auto& g) -> PyObject* {
    const std::vector<float> planes = g.encode_game_planes();
    Ref list = Ref::steal(float_list(planes));
    if (!list) return nullptr;
    // The N code hands the list's reference to the tuple, which is why it is released in place.
    // The flat list comes back with the plane count, height and width, in that order.
    return Py_BuildValue("(Niii)", list.release(), TOTAL_INPUT_PLANES, g.HEIGHT, g.WIDTH);
  });
}

PyObject* game_action_planes_count(PyObject* self, PyObject*) {
  // The count depends only on the board size, so shared access is enough.
  return with_game<false>(self, "Game.action_planes_count()",
                          [](auto& g) { return PyLong_FromSize_t(action_planes_count(g.WIDTH, g.HEIGHT)); });
}

PyObject* game_decode_action(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"Game.decode_action()", {"action"}};
  return with_game<false, arg_u64>(self, params, args, nargs, kwnames, [](auto& g, uint64_t action) {
    auto move = g.decode_action(action);
    // None when the index does not decode to a move for this game.
    return move ? new_move(*move) : new_none();
  });
}

PyObject* game_total_actions(PyObject* self, PyObject*) {
  return with_game<false>(self, "Game.total_actions()",
                          [](auto& g) { return PyLong_FromSize_t(total_actions(g.WIDTH, g.HEIGHT)); });
}

PyObject* game_input_plane_count(PyObject* self, PyObject*) {
  // The game is not consulted: every size reports the same plane count.
  return with_game<false>(self, "Game.input_plane_count()",
                          [](auto&) { return PyLong_FromLong(TOTAL_INPUT_PLANES); });
}

}  // namespace vg::py
