// Python class Move: the six-byte move. It has no constructor; moves come from the factories
// below and from Game methods.
#include <string>

#include "../encode.h"
#include "classes.h"

namespace vg::py {

PyTypeObject PyMove::type;

namespace {

// Builds a move from the raw bytes with flags 0 and no promotion piece. No board bounds are
// checked.
PyObject* move_from_rowcol(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<4> params{"Move.from_rowcol()", {"src_col", "src_row", "dst_col", "dst_row"}};
  return call_static<arg_u8, arg_u8, arg_u8, arg_u8>(
      params, args, nargs, kwnames, [](uint8_t src_col, uint8_t src_row, uint8_t dst_col, uint8_t dst_row) {
        // With flags 0, every flag getter reads False, even for a move that would capture.
        return new_move(vg::Move{{src_col, src_row}, {dst_col, dst_row}, 0, PieceType::None});
      });
}

PyObject* move_from_lan(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<3> params{"Move.from_lan()", {"lan", "board_width", "board_height"}};
  return call_static<arg_text, arg_u64, arg_u64>(
      params, args, nargs, kwnames, [](std::string_view lan, uint64_t width, uint64_t height) {
        // The width and height are handed to from_lan, which may reject the text for that board.
        auto move = vg::from_lan(lan, width, height);
        if (!move) return raise_value_error(move.error());
        return new_move(move.value());
      });
}

// Gives a plain (col, row) tuple, unlike the src and dst getters, which return Position objects.
PyObject* square_tuple(vg::Position p) { return Py_BuildValue("(ii)", p.col, p.row); }

PyObject* move_src(PyObject* self, void*) {
  return read_value<PyMove>(self, "Move.src", [](const vg::Move& m) { return new_position(m.src); });
}

PyObject* move_dst(PyObject* self, void*) {
  return read_value<PyMove>(self, "Move.dst", [](const vg::Move& m) { return new_position(m.dst); });
}

PyObject* move_src_square(PyObject* self, PyObject*) {
  return read_value<PyMove>(self, "Move.src_square()", [](const vg::Move& m) { return square_tuple(m.src); });
}

PyObject* move_dst_square(PyObject* self, PyObject*) {
  return read_value<PyMove>(self, "Move.dst_square()", [](const vg::Move& m) { return square_tuple(m.dst); });
}

// A move flagged as a promotion without a piece is applied as a queen promotion, so it reads as one.
PyObject* move_promotion(PyObject* self, PyObject*) {
  return read_value<PyMove>(self, "Move.promotion()", [](const vg::Move& m) -> PyObject* {
    if (!m.has(MoveFlag::PROMOTION)) return new_none();
    // A flagged promotion with PieceType::None reads as "q". Any other piece gives that piece's
    // letter.
    const char letter = m.promotion == PieceType::None ? 'q' : piece_letter(m.promotion);
    return PyUnicode_FromStringAndSize(&letter, 1);
  });
}

PyObject* move_to_lan(PyObject* self, PyObject*) {
  return read_value<PyMove>(self, "Move.to_lan()", [](const vg::Move& m) { return new_text(to_lan(m)); });
}

template <uint8_t Flag>
PyObject* move_flag(PyObject* self, void*) {
  // One getter is instantiated per flag, and each tests its own bit through has().
  return read_value<PyMove>(self, "Move flag", [](const vg::Move& m) { return new_bool(m.has(Flag)); });
}

PyObject* move_encode(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<2> params{"Move.encode()", {"width", "height"}};
  return call<Shared<PyMove>, arg_u64, arg_u64>(
      self, params, args, nargs, kwnames, [](PyMove& move, uint64_t width, uint64_t height) {
        auto index = encode_action(move.value, width, height);
        // None when the move has no action index on a board of the given size.
        if (!index) return new_none();
        return PyLong_FromUnsignedLongLong(*index);
      });
}

PyObject* move_str(PyObject* self) {
  return read_value<PyMove>(self, "Move.__str__()", [](const vg::Move& m) { return new_text(to_lan(m)); });
}

PyObject* move_repr(PyObject* self) {
  // The repr wraps the same LAN text that __str__ returns, as Move(<lan>).
  return read_value<PyMove>(self, "Move.__repr__()",
                            [](const vg::Move& m) { return new_text("Move(" + to_lan(m) + ")"); });
}

Py_hash_t move_hash(PyObject* self) {
  return read_value<PyMove>(self, "Move.__hash__()", [](const vg::Move& m) {
    SipHasher13 hasher;
    hash_position(hasher, m.src);
    hash_position(hasher, m.dst);
    hasher.write_u8(m.flags);
    // A promotion whose index is not below PIECE_TYPE_COUNT is hashed as no piece. The 0 or 1
    // marker written next keeps "no piece" distinct from a piece whose index is 0.
    const bool has_piece = type_index(m.promotion) < PIECE_TYPE_COUNT;
    hasher.write_u64(has_piece ? 1 : 0);
    if (has_piece) hasher.write_u64(static_cast<uint64_t>(type_index(m.promotion)));
    return hash_result(hasher.finish());
  });
}

PyObject* move_richcompare(PyObject* a, PyObject* b, int op) {
  return frame("Move.__eq__()", [&] {
    // Equality is decided by compare_values on the two stored moves.
    return compare_values<PyMove>(a, b, op);
  });
}

// from_rowcol is static. from_lan is a class method, so it receives the class as its ignored first
// parameter and still returns a plain Move.
PyMethodDef move_methods[] = {
    method("from_rowcol", move_from_rowcol, "from_rowcol(src_col, src_row, dst_col, dst_row)\n--\n\n", METH_STATIC),
    method("from_lan", move_from_lan, "from_lan($cls, lan, board_width, board_height)\n--\n\n", METH_CLASS),
    method("src_square", move_src_square, "src_square($self)\n--\n\n"),
    method("dst_square", move_dst_square, "dst_square($self)\n--\n\n"),
    method("promotion", move_promotion, "promotion($self)\n--\n\n"),
    method("to_lan", move_to_lan, "to_lan($self)\n--\n\n"),
    method("encode", move_encode, "encode($self, width, height)\n--\n\n"),
    {nullptr, nullptr, 0, nullptr},
};

// No setters are given, so every attribute is read-only and assigning one raises AttributeError.
PyGetSetDef move_getset[] = {
    {"src", move_src, nullptr, nullptr, nullptr},
    {"dst", move_dst, nullptr, nullptr, nullptr},
    {"is_capture", move_flag<MoveFlag::CAPTURE>, nullptr, nullptr, nullptr},
    {"is_castling", move_flag<MoveFlag::CASTLING>, nullptr, nullptr, nullptr},
    {"is_en_passant", move_flag<MoveFlag::EN_PASSANT>, nullptr, nullptr, nullptr},
    {"is_promotion", move_flag<MoveFlag::PROMOTION>, nullptr, nullptr, nullptr},
    {"is_check", move_flag<MoveFlag::CHECK>, nullptr, nullptr, nullptr},
    {"is_double_push", move_flag<MoveFlag::DOUBLE_PUSH>, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

PyObject* new_move_list(const vg::Move* moves, size_t count) {
  // Slots are filled in order. An early null return drops the list along with any slots still
  // empty.
  Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(count)));
  if (!list) return nullptr;
  for (size_t i = 0; i < count; ++i) {
    PyObject* move = new_move(moves[i]);
    if (!move) return nullptr;
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), move);
  }
  return list.release();
}

bool register_move(PyObject* module) {
  ClassSpec spec = class_spec<PyMove>(nullptr, move_methods);
  spec.getset = move_getset;
  spec.str = move_str;
  spec.repr = move_repr;
  spec.hash = move_hash;
  spec.richcompare = move_richcompare;
  // The class is added to the module only after ready_class has prepared the type.
  return ready_class(PyMove::type, spec) && add_class(module, PyMove::type);
}

}  // namespace vg::py
