// The module's entry point: one module object per process, bound to the first interpreter that
// imports it, with its classes, functions and constants registered in a fixed order.
#include <atomic>

#include "../color.h"
#include "../encode.h"
#include "classes.h"

namespace vg::py {

namespace {

// The name here must match the suffix of PyInit_velvetgambit at the bottom of the file, since the
// import system looks up PyInit_ plus the module name; the method table is null because every
// function and class is attached later by the registrations.
PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "velvetgambit",
    "",
    0,  // no per-module state, so a repeated import calls the entry point and gets the same object
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Holds the identifier of the interpreter the module is bound to, or -1 while it is still unbound.
// It is set once by the compare-exchange in init_module and never reset.
std::atomic<int64_t> initialising_interpreter{-1};
// A reference is kept here for the life of the process, so each later import from the bound
// interpreter gets this same object.
PyObject* built_module = nullptr;

bool add_signed_constant(PyObject* module, const char* name, int8_t value) {
  PyObject* number = PyLong_FromLong(value);
  if (!number) vg::stop("cannot create an int constant");
  return add_to_module(module, name, number);
}

bool add_unsigned_constant(PyObject* module, const char* name, size_t value) {
  PyObject* number = PyLong_FromSize_t(value);
  if (!number) vg::stop("cannot create an int constant");
  return add_to_module(module, name, number);
}

// The && chain stops at the first constant that fails and leaves the earlier ones on the module.
// WHITE and BLACK are exported as the signed byte values of Color.
bool register_constants(PyObject* module) {
  return add_signed_constant(module, "WHITE", static_cast<int8_t>(Color::White)) &&
         add_signed_constant(module, "BLACK", static_cast<int8_t>(Color::Black)) &&
         add_unsigned_constant(module, "TOTAL_INPUT_PLANES", TOTAL_INPUT_PLANES) &&
         add_unsigned_constant(module, "HISTORY_LENGTH", HISTORY_LENGTH) &&
         add_unsigned_constant(module, "PIECE_PLANES", PIECE_PLANES) &&
         add_unsigned_constant(module, "CONSTANT_PLANES", CONSTANT_PLANES) &&
         add_unsigned_constant(module, "NUM_DIRECTIONS", NUM_DIRECTIONS) &&
         add_unsigned_constant(module, "NUM_KNIGHT_DELTAS", NUM_KNIGHT_DELTAS) &&
         add_unsigned_constant(module, "NUM_UNDERPROMO_DIRECTIONS", NUM_UNDERPROMO_DIRECTIONS) &&
         add_unsigned_constant(module, "NUM_UNDERPROMO_PIECES", NUM_UNDERPROMO_PIECES) &&
         add_unsigned_constant(module, "NUM_PROMOTION_ORIENTATIONS", NUM_PROMOTION_ORIENTATIONS);
}

using Registration = bool (*)(PyObject* module);

// The order of the module's attributes and of __all__.
constexpr Registration registrations[] = {
    register_game,         register_move,       register_piece,      register_position,
    register_game_outcome, register_turn_state, register_pgn_game,   register_uci_engine,
    register_search_result, register_parse_pgn, register_constants,
};

PyObject* build_module() {
  Ref module = Ref::steal(PyModule_Create(&module_definition));
  if (!module) return nullptr;
  PyObject* all = PyList_New(0);
  // PyModule_AddObject takes the reference only when it succeeds, so on failure the list is still
  // owned here and is released by the Py_XDECREF below.
  if (!all || PyModule_AddObject(module.get(), "__all__", all) < 0) {
    Py_XDECREF(all);
    return nullptr;
  }
  for (Registration registration : registrations) {
    // A failed registration returns null, and the Ref then drops the partly built module.
    if (!registration(module.get())) return nullptr;
  }
  return module.release();
}

PyObject* init_module() {
  PyInterpreterState* interpreter = PyInterpreterState_Get();
  // PyInterpreterState_GetID reports failure as -1 with an error set. The check below only sets
  // its own SystemError when no error is pending.
  const int64_t id = interpreter ? PyInterpreterState_GetID(interpreter) : -1;
  if (id == -1) {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "cannot read the interpreter's identifier");
    return nullptr;
  }
  int64_t expected = -1;
  // The first caller stores its id. A later caller from the same interpreter fails the exchange,
  // but expected is loaded with the stored id, which equals its own, so it passes. For example, if
  // interpreter 0 is bound, interpreter 3 reads expected = 0, which is not 3, and gets
  // ImportError.
  if (!initialising_interpreter.compare_exchange_strong(expected, id) && expected != id) {
    PyErr_SetString(PyExc_ImportError,
                    "velvetgambit does not support sub-interpreters: it is already bound to another interpreter "
                    "of this process");
    return nullptr;
  }
  // built_module is set only when building succeeds, so a failed build leaves it null and the next
  // import builds again from scratch.
  if (!built_module) built_module = build_module();
  // Hands the caller a new reference, or null with the build's error still set.
  return Py_XNewRef(built_module);
}

}  // namespace

}  // namespace vg::py

PyMODINIT_FUNC PyInit_velvetgambit() { return vg::py::frame("velvetgambit import", vg::py::init_module); }
