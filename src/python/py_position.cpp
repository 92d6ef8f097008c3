// Python class Position: one square, (col, row).
#include <string>

#include "classes.h"

namespace vg::py {

// Readied by register_position; instances come from position_new or new_position.
PyTypeObject PyPosition::type;

namespace {

PyObject* position_new(PyTypeObject* subtype, PyObject* args, PyObject* kwargs) {
  static constexpr Params<2> params{"Position.__new__()", {"col", "row"}};
  // arg_u8 takes each coordinate as an unsigned byte; no board-size check is made here, so
  // Position(9, 9) passes this step.
  return call_new<arg_u8, arg_u8>(params, args, kwargs, [&](uint8_t col, uint8_t row) -> PyObject* {
    return new_object_of<PyPosition>(subtype, vg::Position{col, row});
  });
}

// Class method: the class argument is unused, so the result comes from new_position whichever
// class it is called on.
PyObject* position_from_algebraic(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"Position.from_algebraic()", {"s"}};
  return call_static<arg_text>(params, args, nargs, kwnames, [](std::string_view text) {
    auto position = vg::from_algebraic(text);
    // A string that from_algebraic rejects becomes ValueError with its error text.
    if (!position) return raise_value_error(position.error());
    return new_position(position.value());
  });
}

PyObject* position_to_algebraic(PyObject* self, PyObject*) {
  // Same text as __str__, both from square_text.
  return read_value<PyPosition>(self, "Position.to_algebraic()",
                                [](vg::Position p) { return new_text(square_text(p)); });
}

PyObject* position_col(PyObject* self, PyObject*) {
  // col() and row() return the stored numbers as ints.
  return read_value<PyPosition>(self, "Position.col()", [](vg::Position p) { return PyLong_FromLong(p.col); });
}

PyObject* position_row(PyObject* self, PyObject*) {
  return read_value<PyPosition>(self, "Position.row()", [](vg::Position p) { return PyLong_FromLong(p.row); });
}

PyObject* position_str(PyObject* self) {
  return read_value<PyPosition>(self, "Position.__str__()", [](vg::Position p) { return new_text(square_text(p)); });
}

PyObject* position_repr(PyObject* self) {
  // Numeric form, e.g. Position(4, 1) for col 4, row 1.
  return read_value<PyPosition>(self, "Position.__repr__()",
                                [](vg::Position p) { return PyUnicode_FromFormat("Position(%d, %d)", p.col, p.row); });
}

Py_hash_t position_hash(PyObject* self) {
  return read_value<PyPosition>(self, "Position.__hash__()", [](vg::Position p) {
    SipHasher13 hasher;
    hash_position(hasher, p);
    return hash_result(hasher.finish());
  });
}

PyObject* position_richcompare(PyObject* a, PyObject* b, int op) {
  return frame("Position.__eq__()", [&] {
    return compare_values<PyPosition>(a, b, op);
  });
}

PyMethodDef position_methods[] = {
    method("from_algebraic", position_from_algebraic, "from_algebraic($cls, s)\n--\n\n", METH_CLASS),
    method("to_algebraic", position_to_algebraic, "to_algebraic($self)\n--\n\n"),
    method("col", position_col, "col($self)\n--\n\n"),
    method("row", position_row, "row($self)\n--\n\n"),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

bool register_position(PyObject* module) {
  ClassSpec spec = class_spec<PyPosition>("Position(col, row)\n--\n\n", position_methods);
  // new_fn makes Position(col, row) callable from Python.
  spec.new_fn = position_new;
  spec.str = position_str;
  spec.repr = position_repr;
  spec.hash = position_hash;
  spec.richcompare = position_richcompare;
  return ready_class(PyPosition::type, spec) && add_class(module, PyPosition::type);
}

}  // namespace vg::py
