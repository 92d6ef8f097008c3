// Python class Piece: a piece type and a colour.
#include <string>

#include "classes.h"

namespace vg::py {

// Readied by register_piece; piece_new builds instances of it or of a subclass.
PyTypeObject PyPiece::type;

// On failure sets ValueError and returns false, so a caller returns nullptr at once; out is
// written either way, None on failure.
bool parse_piece_type(std::string_view text, vg::PieceType& out) {
  // Only the first character counts; a non-ASCII one never names a piece, so its first byte
  // decides as well as the whole character would.
  char first = text.empty() ? '\0' : text[0];
  // Folds ASCII capitals, so 'Q', 'q' and 'queen' all reach piece_type_from_letter as 'q'; an
  // empty string sends '\0'.
  if (first >= 'A' && first <= 'Z') first = static_cast<char>(first - 'A' + 'a');
  out = piece_type_from_letter(first);
  if (out != PieceType::None) return true;
  PyErr_SetString(PyExc_ValueError, "Invalid piece type");
  return false;
}

namespace {

PyObject* piece_new(PyTypeObject* subtype, PyObject* args, PyObject* kwargs) {
  static constexpr Params<2> params{"Piece.__new__()", {"piece_type", "color"}};
  auto body = [&](std::string_view type_text, int8_t color) -> PyObject* {
    vg::PieceType type;
    if (!parse_piece_type(type_text, type)) return nullptr;
    vg::Color side;
    if (!to_color(color, side, "Invalid color: must be 1 (White) or -1 (Black), got %d")) return nullptr;
    // new_object_of gets the type Python asked for, so calling a subclass yields that subclass.
    return new_object_of<PyPiece>(subtype, vg::Piece{type, side});
  };
  return call_new<arg_text, arg_i8>(params, args, kwargs, body);
}

PyObject* symbol_text(vg::Piece p) {
  const char letter = fen_letter(p);
  return PyUnicode_FromStringAndSize(&letter, 1);
}

PyObject* piece_piece_type(PyObject* self, PyObject*) {
  return read_value<PyPiece>(self, "Piece.piece_type()", [](vg::Piece p) {
    // Only the type's letter, unlike symbol(), which uses fen_letter on the whole piece.
    const char letter = piece_letter(p.piece_type);
    return PyUnicode_FromStringAndSize(&letter, 1);
  });
}

PyObject* piece_color(PyObject* self, PyObject*) {
  // The colour's underlying integer value.
  return read_value<PyPiece>(self, "Piece.color()",
                             [](vg::Piece p) { return PyLong_FromLong(static_cast<int>(p.color)); });
}

PyObject* piece_symbol(PyObject* self, PyObject*) { return read_value<PyPiece>(self, "Piece.symbol()", symbol_text); }

// Exposed as read-only attributes through piece_getset, not as methods.
PyObject* piece_is_white(PyObject* self, void*) {
  return read_value<PyPiece>(self, "Piece.is_white", [](vg::Piece p) { return new_bool(p.color == Color::White); });
}

PyObject* piece_is_black(PyObject* self, void*) {
  return read_value<PyPiece>(self, "Piece.is_black", [](vg::Piece p) { return new_bool(p.color == Color::Black); });
}

// Same text as symbol().
PyObject* piece_str(PyObject* self) { return read_value<PyPiece>(self, "Piece.__str__()", symbol_text); }

PyObject* piece_repr(PyObject* self) {
  return read_value<PyPiece>(self, "Piece.__repr__()", [](vg::Piece p) {
    std::string text = "Piece(";
    // Gives e.g. 'Piece(<type name>, <colour name>)', built from piece_type_name and color_name.
    text += piece_type_name(p.piece_type);
    text += ", ";
    text += color_name(p.color);
    text += ')';
    return new_text(text);
  });
}

Py_hash_t piece_hash(PyObject* self) {
  return read_value<PyPiece>(self, "Piece.__hash__()", [](vg::Piece p) {
    SipHasher13 hasher;
    // Both fields feed the hash: the type through type_index and the colour as one byte.
    hasher.write_u64(static_cast<uint64_t>(type_index(p.piece_type)));
    hasher.write_u8(static_cast<uint8_t>(p.color));
    return hash_result(hasher.finish());
  });
}

PyObject* piece_richcompare(PyObject* a, PyObject* b, int op) {
  return frame("Piece.__eq__()", [&] {
    return compare_values<PyPiece>(a, b, op);
  });
}

PyMethodDef piece_methods[] = {
    method("piece_type", piece_piece_type, "piece_type($self)\n--\n\n"),
    method("color", piece_color, "color($self)\n--\n\n"),
    method("symbol", piece_symbol, "symbol($self)\n--\n\n"),
    {nullptr, nullptr, 0, nullptr},
};

// With no setter, assigning is_white or is_black raises; the null entry ends the table.
PyGetSetDef piece_getset[] = {
    {"is_white", piece_is_white, nullptr, nullptr, nullptr},
    {"is_black", piece_is_black, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

bool register_piece(PyObject* module) {
  // The text before '--' gives the constructor signature Python shows; new_fn, set below, makes
  // Piece(...) callable.
  ClassSpec spec = class_spec<PyPiece>("Piece(piece_type, color)\n--\n\n", piece_methods);
  spec.getset = piece_getset;
  spec.new_fn = piece_new;
  spec.str = piece_str;
  spec.repr = piece_repr;
  spec.hash = piece_hash;
  spec.richcompare = piece_richcompare;
  return ready_class(PyPiece::type, spec) && add_class(module, PyPiece::type);
}

}  // namespace vg::py
