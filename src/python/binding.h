// The module's own layer over the CPython C API, shared by every class: owned references, the
// per-object access counter, argument matching and conversion with their exact messages, and the
// call frame that turns engine stops into the stop exception.
//
// Ownership: functions that return PyObject* return a new reference or nullptr with the error set;
// arguments handed to them are borrowed. Functions that return bool report failure with false and
// the error set.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "../stop.h"

namespace vg::py {

// ---------------------------------------------------------------------------------------------
// References

// One owned reference; released when it goes out of scope unless handed on with release().
class Ref {
 public:
  Ref() = default;
  static Ref steal(PyObject* object) {
    Ref ref;
    ref.object_ = object;
    return ref;
  }
  static Ref borrow(PyObject* object) {
    Py_XINCREF(object);
    return steal(object);
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      Py_XDECREF(object_);
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ~Ref() { Py_XDECREF(object_); }

  PyObject* get() const { return object_; }
  PyObject* release() { return std::exchange(object_, nullptr); }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  PyObject* object_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Access counter: 0 unused, n > 0 shared uses running, -1 one exclusive use running. Every object
// of the module's classes carries one right after its object header.

class AccessCounter {
 public:
  bool try_shared() {
    intptr_t n = count_.load(std::memory_order_relaxed);
    do {
      if (n == -1) return false;
    } while (!count_.compare_exchange_weak(n, n + 1, std::memory_order_acquire, std::memory_order_relaxed));
    return true;
  }
  bool try_exclusive() {
    intptr_t expected = 0;
    return count_.compare_exchange_strong(expected, -1, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void release_shared() { count_.fetch_sub(1, std::memory_order_release); }
  void release_exclusive() { count_.store(0, std::memory_order_release); }

 private:
  std::atomic<intptr_t> count_{0};
};

inline constexpr const char* SHARED_REFUSED = "Already mutably borrowed";
inline constexpr const char* EXCLUSIVE_REFUSED = "Already borrowed";

// Every object of the module's classes: PyObject_HEAD, the access counter, then the value. Obj is
// such a struct with a static `type` member (its PyTypeObject) and a static `name`.
template <class Obj>
Obj* as(PyObject* object) {
  return reinterpret_cast<Obj*>(object);
}

template <class Obj>
bool is_instance(PyObject* object) {
  return Py_IS_TYPE(object, &Obj::type) || PyObject_TypeCheck(object, &Obj::type);
}

// Raises TypeError "'{}' object cannot be converted to '{}'".
void raise_cannot_convert(PyObject* object, const char* target);

// Shared or exclusive access to one object for the guard's lifetime; an empty guard means access
// was refused (or self was of the wrong class) and the error is set.
template <class Obj, bool Exclusive>
class Access {
 public:
  explicit Access(PyObject* object) {
    if (!is_instance<Obj>(object)) {
      raise_cannot_convert(object, Obj::name);
      return;
    }
    Obj* obj = as<Obj>(object);
    if (Exclusive ? obj->access.try_exclusive() : obj->access.try_shared()) {
      obj_ = obj;
    } else {
      PyErr_SetString(PyExc_RuntimeError, Exclusive ? EXCLUSIVE_REFUSED : SHARED_REFUSED);
    }
  }
  // Takes shared access without raising: for equality, which answers NotImplemented instead.
  struct Quiet {};
  Access(PyObject* object, Quiet) {
    static_assert(!Exclusive);
    Obj* obj = as<Obj>(object);
    if (obj->access.try_shared()) obj_ = obj;
  }
  Access(const Access&) = delete;
  Access& operator=(const Access&) = delete;
  ~Access() {
    if (!obj_) return;
    if (Exclusive) obj_->access.release_exclusive();
    else obj_->access.release_shared();
  }

  explicit operator bool() const { return obj_ != nullptr; }
  Obj* operator->() const { return obj_; }
  Obj& operator*() const { return *obj_; }

 private:
  Obj* obj_ = nullptr;
};

template <class Obj>
using Shared = Access<Obj, false>;
template <class Obj>
using Exclusive = Access<Obj, true>;

// ---------------------------------------------------------------------------------------------
// Argument matching

// The parameter list of one method: the full name used in messages ("Game.make_move()") and the
// parameter names, of which the first `required` have no default.
struct ParamList {
  const char* full_name;
  const char* const* names;
  Py_ssize_t count;
  Py_ssize_t required;
};

// Fills out[0..count) with borrowed references (nullptr for an unfilled parameter with a default).
bool match_vector(const ParamList& params, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                  PyObject** out);
bool match_tuple(const ParamList& params, PyObject* args, PyObject* kwargs, PyObject** out);

template <size_t N>
struct Params {
  const char* full_name;
  std::array<const char*, N> names;
  size_t required = N;

  ParamList list() const {
    return {full_name, names.data(), static_cast<Py_ssize_t>(N), static_cast<Py_ssize_t>(required)};
  }
  bool match(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, std::array<PyObject*, N>& out) const {
    return match_vector(list(), args, nargs, kwnames, out.data());
  }
  bool match(PyObject* args, PyObject* kwargs, std::array<PyObject*, N>& out) const {
    return match_tuple(list(), args, kwargs, out.data());
  }
};

// ---------------------------------------------------------------------------------------------
// Argument conversion. A TypeError is re-raised as "argument '{name}': {message}" with the original
// as its cause; other errors pass unchanged.

bool arg_u8(PyObject* object, const char* name, uint8_t& out);
bool arg_i8(PyObject* object, const char* name, int8_t& out);
bool arg_u64(PyObject* object, const char* name, uint64_t& out);
// The view stays valid while the str object lives (the interpreter caches the UTF-8 form).
bool arg_text(PyObject* object, const char* name, std::string_view& out);
bool arg_bool(PyObject* object, const char* name, bool& out);

// Wraps the pending TypeError with the parameter's name; always returns false.
bool fail_argument(const char* name);

// An instance of a module class, handed on as it is: for a method that takes access to it itself.
template <class Obj>
bool arg_instance(PyObject* object, const char* name, PyObject*& out) {
  if (!is_instance<Obj>(object)) {
    raise_cannot_convert(object, Obj::name);
    return fail_argument(name);
  }
  out = object;
  return true;
}

// An instance of a module class, copied out under shared access to it.
template <class Obj>
bool arg_value(PyObject* object, const char* name, decltype(Obj::value)& out) {
  if (!arg_instance<Obj>(object, name, object)) return false;
  Shared<Obj> access(object);
  if (!access) return false;
  out = access->value;
  return true;
}

// Unsigned 8-bit conversion without the parameter wrapper: for keys whose errors are replaced.
bool to_u8(PyObject* object, uint8_t& out);

// ---------------------------------------------------------------------------------------------
// Results

inline PyObject* new_bool(bool value) { return Py_NewRef(value ? Py_True : Py_False); }
inline PyObject* new_none() { return Py_NewRef(Py_None); }
PyObject* new_text(std::string_view text);
// Raises ValueError with an engine message; returns nullptr.
PyObject* raise_value_error(std::string_view message);
// Raises `type` with a text message; returns nullptr.
PyObject* raise_error(PyObject* type, std::string_view message);

// SipHash result as a Python hash: -1 is reserved for errors and becomes -2.
inline Py_hash_t hash_result(uint64_t hash) {
  auto value = static_cast<Py_hash_t>(hash);
  return value == -1 ? -2 : value;
}

// Allocates an object of a module class whose value is constructed in place afterwards; the
// access counter starts at 0. Unlike the generic allocator this does not clear the block first:
// a Game is several kilobytes, and every value is constructed over it anyway. (The classes take
// no part in garbage collection and cannot be subclassed, so the plain allocator matches their
// tp_free.)
template <class Obj>
Obj* alloc_object(PyTypeObject* type) {
  void* block = PyObject_Malloc(static_cast<size_t>(type->tp_basicsize));
  if (!block) {
    PyErr_NoMemory();
    return nullptr;
  }
  PyObject* object = PyObject_Init(static_cast<PyObject*>(block), type);
  Obj* obj = as<Obj>(object);
  new (&obj->access) AccessCounter();
  return obj;
}

// Frees an object of a module class. An object that owns resources (a game, a PGN record, an
// engine process, a list of moves) runs its destructor first, which destroys what it holds; for a
// plain value there is nothing to run.
template <class Obj>
void dealloc_object(PyObject* self) {
  if constexpr (!std::is_trivially_destructible_v<Obj>) std::destroy_at(as<Obj>(self));
  Py_TYPE(self)->tp_free(self);
}

// A new object of a module class whose value is made from `args` (a value of its type, usually):
// the one way values become Python objects. `type` is the class, or in a constructor the type it
// was called on.
template <class Obj, class... Args>
PyObject* new_object_of(PyTypeObject* type, Args&&... args) {
  Obj* obj = alloc_object<Obj>(type);
  if (!obj) return nullptr;
  new (&obj->value) decltype(Obj::value)(std::forward<Args>(args)...);
  return reinterpret_cast<PyObject*>(obj);
}

template <class Obj, class... Args>
PyObject* new_object(Args&&... args) {
  return new_object_of<Obj>(&Obj::type, std::forward<Args>(args)...);
}

// ---------------------------------------------------------------------------------------------
// Stops and the call frame

// Reports an engine stop on standard error (the Python method, the engine's source location and
// the message) and raises the stop exception; returns nullptr.
PyObject* raise_stop(const char* where, const char* message, const char* file = nullptr, unsigned line = 0);

// Runs one call: every way out of `body` releases what it took (guards are locals of body), and an
// engine stop or an allocation failure becomes a Python exception instead of ending the process.
template <class R, class F>
R frame(const char* where, R failed, F&& body) noexcept {
  try {
    return body();
  } catch (const vg::Stop& s) {
    raise_stop(where, s.message, s.file, s.line);
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (...) {
    raise_stop(where, "unexpected C++ exception");
  }
  return failed;
}

template <class F>
PyObject* frame(const char* where, F&& body) noexcept {
  return frame<PyObject*>(where, nullptr, std::forward<F>(body));
}

// ---------------------------------------------------------------------------------------------
// Declarations

using FastMethod = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);
using NoArgsMethod = PyObject* (*)(PyObject*, PyObject*);

inline PyMethodDef method(const char* name, FastMethod fn, const char* doc, int extra_flags = 0) {
  return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(fn)),
          METH_FASTCALL | METH_KEYWORDS | extra_flags, doc};
}
inline PyMethodDef method(const char* name, NoArgsMethod fn, const char* doc, int extra_flags = 0) {
  return {name, fn, METH_NOARGS | extra_flags, doc};
}

// Fills the fields that every class of the module shares and readies the type; classes have no
// module of their own ("builtins") and cannot be subclassed. Returns false with the error set.
struct ClassSpec {
  const char* name;
  const char* doc;
  Py_ssize_t basicsize;
  destructor dealloc;
  PyMethodDef* methods;
  PyGetSetDef* getset = nullptr;
  newfunc new_fn = nullptr;
  reprfunc repr = nullptr;
  reprfunc str = nullptr;
  hashfunc hash = nullptr;
  richcmpfunc richcompare = nullptr;
  PyMappingMethods* mapping = nullptr;
  PySequenceMethods* sequence = nullptr;
};
bool ready_class(PyTypeObject& type, const ClassSpec& spec);

// The declaration of the class whose object layout is Obj: its name, size and deallocator follow
// from the layout.
template <class Obj>
ClassSpec class_spec(const char* doc, PyMethodDef* methods) {
  return ClassSpec{Obj::name, doc, sizeof(Obj), dealloc_object<Obj>, methods};
}

// Appends the name to the module's __all__ and sets the attribute; steals `value`.
bool add_to_module(PyObject* module, const char* name, PyObject* value);
bool add_class(PyObject* module, PyTypeObject& type);

// Equality shared by the module's classes: two objects of the class are compared by equal(a, b)
// under shared access (a refused access answers NotImplemented), `!=` negates the interpreter's
// `==`, orderings answer NotImplemented.
template <class Obj, class Equal>
PyObject* compare_objects(PyObject* a, PyObject* b, int op, Equal equal) {
  if (op == Py_NE) {
    PyObject* eq = PyObject_RichCompare(a, b, Py_EQ);
    if (!eq) return nullptr;
    int truth = PyObject_IsTrue(eq);
    Py_DECREF(eq);
    if (truth < 0) return nullptr;
    return new_bool(!truth);
  }
  if (op != Py_EQ || !is_instance<Obj>(a) || !is_instance<Obj>(b)) Py_RETURN_NOTIMPLEMENTED;
  Shared<Obj> left(a, typename Shared<Obj>::Quiet{});
  if (!left) Py_RETURN_NOTIMPLEMENTED;
  Shared<Obj> right(b, typename Shared<Obj>::Quiet{});
  if (!right) Py_RETURN_NOTIMPLEMENTED;
  return new_bool(equal(*left, *right));
}

// The value classes compare their whole value.
template <class Obj>
PyObject* compare_values(PyObject* a, PyObject* b, int op) {
  return compare_objects<Obj>(a, b, op, [](Obj& x, Obj& y) { return x.value == y.value; });
}

}  // namespace vg::py
