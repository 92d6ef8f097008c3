/*
 * Implements the module's CPython layer. A call's arguments are matched first: the positional
 * count is checked, keyword values are placed into a borrowed-reference array, and missing
 * required slots are reported. Each filled slot then goes through an arg_ converter, whose
 * TypeError is rewrapped with the parameter name while other errors pass unchanged. Engine stops
 * are reported on standard error and raised as a lazily created exception type. Classes are
 * readied from a ClassSpec and registered in the module together with its __all__.
 */
#include "binding.h"

#include <cstdio>
#include <cstring>

namespace vg::py {

namespace {

// The type's own name without its module, as the interpreter's messages show it.
const char* short_type_name(PyTypeObject* type) {
  // For example, "velvetgambit.Game" gives "Game", and a name with no dot is returned whole.
  const char* dot = std::strrchr(type->tp_name, '.');
  return dot ? dot + 1 : type->tp_name;
}

bool name_equals(PyObject* name, const char* text) {
  // A key that is not a str gives false before any comparison runs, so no error is set.
  return PyUnicode_Check(name) && PyUnicode_CompareWithASCIIString(name, text) == 0;
}

// ----- argument matching ------------------------------------------------------------------------

bool check_positional_count(const ParamList& params, Py_ssize_t given) {
  // Only too many positionals are caught here; too few is left to check_required after keywords
  // have had their chance to fill slots.
  if (given <= params.count) return true;
  const char* verb = given == 1 ? "was" : "were";
  if (params.required == params.count) {
    PyErr_Format(PyExc_TypeError, "%s takes %zd positional arguments but %zd %s given", params.full_name,
                 params.count, given, verb);
  } else {
    PyErr_Format(PyExc_TypeError, "%s takes from %zd to %zd positional arguments but %zd %s given",
                 params.full_name, params.required, params.count, given, verb);
  }
  return false;
}

// A keyword that hits a slot already filled by a positional or an earlier keyword is the "multiple
// values" error.
bool fill_keyword(const ParamList& params, PyObject* key, PyObject* value, PyObject** out) {
  for (Py_ssize_t i = 0; i < params.count; ++i) {
    if (!name_equals(key, params.names[i])) continue;
    if (out[i]) {
      PyErr_Format(PyExc_TypeError, "%s got multiple values for argument '%s'", params.full_name, params.names[i]);
      return false;
    }
    out[i] = value;
    return true;
  }
  PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument '%S'", params.full_name, key);
  return false;
}

// "'a'", "'a' and 'b'", "'a', 'b', and 'c'".
std::string quoted_list(const ParamList& params, PyObject* const* out) {
  std::string names;
  Py_ssize_t missing = 0;
  for (Py_ssize_t i = 0; i < params.required; ++i) missing += out[i] ? 0 : 1;
  Py_ssize_t written = 0;
  for (Py_ssize_t i = 0; i < params.required; ++i) {
    if (out[i]) continue;
    if (written > 0) {
      // The separator depends on the total missing count: with three missing, the second name gets
      // ", " and the third gets ", and ".
      if (missing == 2) names += " and ";
      else names += written + 1 == missing ? ", and " : ", ";
    }
    names += '\'';
    names += params.names[i];
    names += '\'';
    ++written;
  }
  return names;
}

bool check_required(const ParamList& params, PyObject* const* out) {
  Py_ssize_t missing = 0;
  // Only the first `required` slots are checked; a null optional slot means its default applies.
  for (Py_ssize_t i = 0; i < params.required; ++i) missing += out[i] ? 0 : 1;
  if (missing == 0) return true;
  std::string names = quoted_list(params, out);
  PyErr_Format(PyExc_TypeError, "%s missing %zd required positional %s: %s", params.full_name, missing,
               missing == 1 ? "argument" : "arguments", names.c_str());
  return false;
}

// ----- conversions --------------------------------------------------------------------------------

bool small_integer(PyObject* object, long low, long high, long& out) {
  // PyLong_AsLong returns -1 both as a value and on error, so PyErr_Occurred tells the two apart.
  // The OverflowError text copies the interpreter's own.
  long value = PyLong_AsLong(object);  // takes __index__ into account
  if (value == -1 && PyErr_Occurred()) return false;
  if (value < low || value > high) {
    PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
    return false;
  }
  out = value;
  return true;
}

// Passes success through; on failure fail_argument wraps a pending TypeError and always yields
// false.
bool converted(bool ok, const char* name) { return ok || fail_argument(name); }

// A NumPy boolean scalar: its type's module is "numpy" and its name "bool_" or "bool".
bool is_numpy_bool(PyTypeObject* type) {
  // Lookup errors are cleared, so a type without __module__ or __name__ simply counts as not a
  // NumPy bool.
  Ref module = Ref::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), "__module__"));
  if (!module) {
    PyErr_Clear();
    return false;
  }
  if (!name_equals(module.get(), "numpy")) return false;
  Ref type_name = Ref::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), "__name__"));
  if (!type_name) {
    PyErr_Clear();
    return false;
  }
  return name_equals(type_name.get(), "bool_") || name_equals(type_name.get(), "bool");
}

// ----- stops --------------------------------------------------------------------------------------

// Created the first time a stop reaches Python; lives for the rest of the process.
PyObject* stop_exception_type() {
  // If creation fails, type stays null and the next stop tries again.
  static PyObject* type = nullptr;
  if (!type) {
    type = PyErr_NewExceptionWithDoc("velvetgambit.EngineStop",
                                     "An internal check of the engine stopped the operation.",
                                     PyExc_BaseException, nullptr);
  }
  return type;
}

}  // namespace

void raise_cannot_convert(PyObject* object, const char* target) {
  PyErr_Format(PyExc_TypeError, "'%s' object cannot be converted to '%s'", short_type_name(Py_TYPE(object)), target);
}

// In the vectorcall layout the keyword values follow the positionals in args, so the value for
// kwnames[k] is args[nargs + k].
bool match_vector(const ParamList& params, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                  PyObject** out) {
  if (!check_positional_count(params, nargs)) return false;
  // Unfilled slots start null; fill_keyword relies on this to detect duplicates and check_required
  // to find missing ones.
  for (Py_ssize_t i = 0; i < params.count; ++i) out[i] = i < nargs ? args[i] : nullptr;
  if (kwnames) {
    const Py_ssize_t nkw = PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t k = 0; k < nkw; ++k) {
      if (!fill_keyword(params, PyTuple_GET_ITEM(kwnames, k), args[nargs + k], out)) return false;
    }
  }
  return check_required(params, out);
}

bool match_tuple(const ParamList& params, PyObject* args, PyObject* kwargs, PyObject** out) {
  const Py_ssize_t nargs = PyTuple_GET_SIZE(args);
  if (!check_positional_count(params, nargs)) return false;
  for (Py_ssize_t i = 0; i < params.count; ++i) out[i] = i < nargs ? PyTuple_GET_ITEM(args, i) : nullptr;
  if (kwargs) {
    Py_ssize_t pos = 0;
    PyObject *key, *value;
    while (PyDict_Next(kwargs, &pos, &key, &value)) {
      if (!fill_keyword(params, key, value, out)) return false;
    }
  }
  return check_required(params, out);
}

bool fail_argument(const char* name) {
  // Non-TypeErrors are left as they are: arg_u8 given 300 still raises the OverflowError from
  // small_integer.
  if (!PyErr_ExceptionMatches(PyExc_TypeError)) return false;
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  // Normalizing turns the pending error into an exception instance, which is needed to attach the
  // traceback and to use it as the cause.
  PyErr_NormalizeException(&type, &value, &traceback);
  Ref cause = Ref::steal(value);
  Py_XDECREF(type);
  if (traceback) {
    PyException_SetTraceback(cause.get(), traceback);
    Py_DECREF(traceback);
  }
  Ref text = Ref::steal(PyObject_Str(cause.get()));
  if (!text) return false;
  Ref message = Ref::steal(PyUnicode_FromFormat("argument '%s': %U", name, text.get()));
  if (!message) return false;
  Ref error = Ref::steal(PyObject_CallOneArg(PyExc_TypeError, message.get()));
  if (!error) return false;
  // Both setters steal a reference, so the context gets a new one while the cause takes cause's
  // own.
  PyException_SetContext(error.get(), Py_NewRef(cause.get()));
  PyException_SetCause(error.get(), cause.release());
  // The new error carries no traceback; the original's traceback stays reachable through the
  // cause.
  PyErr_Restore(Py_NewRef(PyExc_TypeError), error.release(), nullptr);
  return false;
}

bool to_u8(PyObject* object, uint8_t& out) {
  long value;
  if (!small_integer(object, 0, 255, value)) return false;
  out = static_cast<uint8_t>(value);
  return true;
}

bool arg_u8(PyObject* object, const char* name, uint8_t& out) { return converted(to_u8(object, out), name); }

bool arg_i8(PyObject* object, const char* name, int8_t& out) {
  long value;
  if (!small_integer(object, -128, 127, value)) return fail_argument(name);
  out = static_cast<int8_t>(value);
  return true;
}

bool arg_u64(PyObject* object, const char* name, uint64_t& out) {
  // PyNumber_Index rejects non-integers with a TypeError, which is wrapped. A negative or
  // too-large value raises OverflowError from the conversion, which is not wrapped.
  Ref index = Ref::steal(PyNumber_Index(object));
  if (!index) return fail_argument(name);
  unsigned long long value = PyLong_AsUnsignedLongLong(index.get());
  // All ones is a valid uint64 result, so only a set error marks failure.
  if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return fail_argument(name);
  out = static_cast<uint64_t>(value);
  return true;
}

bool arg_text(PyObject* object, const char* name, std::string_view& out) {
  if (!PyUnicode_Check(object)) {
    raise_cannot_convert(object, "PyString");
    return fail_argument(name);
  }
  Py_ssize_t size = 0;
  // A str with lone surrogates cannot be encoded; that UnicodeEncodeError is not a TypeError and
  // passes unchanged.
  const char* data = PyUnicode_AsUTF8AndSize(object, &size);
  if (!data) return fail_argument(name);
  out = std::string_view(data, static_cast<size_t>(size));
  return true;
}

bool arg_bool(PyObject* object, const char* name, bool& out) {
  // Only the two singletons are accepted directly; ints such as 0 and 1 fall to the NumPy check
  // and are refused.
  if (object == Py_True || object == Py_False) {
    out = object == Py_True;
    return true;
  }
  PyTypeObject* type = Py_TYPE(object);
  if (!is_numpy_bool(type)) {
    raise_cannot_convert(object, "PyBool");
    return fail_argument(name);
  }
  if (!type->tp_as_number || !type->tp_as_number->nb_bool) {
    PyErr_Format(PyExc_TypeError, "object of type '%s' does not define a '__bool__' conversion",
                 short_type_name(type));
    return fail_argument(name);
  }
  int truth = type->tp_as_number->nb_bool(object);
  // A negative result means __bool__ raised, and that error is then passed to fail_argument.
  if (truth < 0) return fail_argument(name);
  out = truth != 0;
  return true;
}

PyObject* new_text(std::string_view text) {
  // "replace" turns invalid UTF-8 in engine text into U+FFFD instead of failing.
  return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
}

PyObject* raise_error(PyObject* type, std::string_view message) {
  Ref text = Ref::steal(new_text(message));
  // If decoding fails, its error stays set; nullptr is returned either way.
  if (text) PyErr_SetObject(type, text.get());
  return nullptr;
}

PyObject* raise_value_error(std::string_view message) { return raise_error(PyExc_ValueError, message); }

PyObject* raise_stop(const char* where, const char* message, const char* file, unsigned line) {
  // file is null when the stop carries no source location, as for frame's catch-all.
  if (file) std::fprintf(stderr, "velvetgambit: engine stop in %s at %s:%u: %s\n", where, file, line, message);
  else std::fprintf(stderr, "velvetgambit: engine stop in %s: %s\n", where, message);
  std::fflush(stderr);
  PyObject* type = stop_exception_type();
  if (!type) return nullptr;  // the failure to create it is the error
  return raise_error(type, message);
}

bool ready_class(PyTypeObject& type, const ClassSpec& spec) {
  if (type.tp_flags & Py_TPFLAGS_READY) return true;  // a retried import reuses the type
  Py_SET_REFCNT(reinterpret_cast<PyObject*>(&type), 1);
  type.tp_name = spec.name;
  type.tp_doc = spec.doc;
  type.tp_basicsize = spec.basicsize;
  type.tp_itemsize = 0;
  type.tp_dealloc = spec.dealloc;
  type.tp_free = PyObject_Free;  // pairs with alloc_object
  // Without Py_TPFLAGS_BASETYPE the class cannot be subclassed, and without the GC flag its
  // objects stay out of garbage collection, which fits alloc_object and PyObject_Free.
  type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE;
  // Without new_fn the class cannot be called from Python, so its objects come only from
  // new_object.
  if (!spec.new_fn) type.tp_flags |= Py_TPFLAGS_DISALLOW_INSTANTIATION;
  type.tp_methods = spec.methods;
  type.tp_getset = spec.getset;
  type.tp_new = spec.new_fn;
  type.tp_repr = spec.repr;
  type.tp_str = spec.str;
  type.tp_hash = spec.hash;
  type.tp_richcompare = spec.richcompare;
  type.tp_as_mapping = spec.mapping;
  type.tp_as_sequence = spec.sequence;
  return PyType_Ready(&type) == 0;
}

bool add_to_module(PyObject* module, const char* name, PyObject* value) {
  // Taking ownership first means every early return releases value; a null value, such as a failed
  // constructor result, returns false with its error still set.
  Ref owned = Ref::steal(value);
  if (!owned) return false;
  PyObject* all = PyObject_GetAttrString(module, "__all__");
  if (!all) return false;
  Ref all_ref = Ref::steal(all);
  Ref text = Ref::steal(PyUnicode_FromString(name));
  if (!text) vg::stop("cannot create a name text");
  if (PyList_Append(all, text.get()) < 0) return false;
  // PyModule_AddObjectRef adds its own reference, and owned drops the stolen one on return.
  return PyModule_AddObjectRef(module, name, owned.get()) == 0;
}

bool add_class(PyObject* module, PyTypeObject& type) {
  // tp_name doubles as the attribute name. The new reference is needed because add_to_module
  // steals it while the type itself lives on.
  return add_to_module(module, type.tp_name, Py_NewRef(reinterpret_cast<PyObject*>(&type)));
}

}  // namespace vg::py
