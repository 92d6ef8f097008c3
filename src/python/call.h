// The prologue every method of the module runs, written once: the call frame, then argument
// matching, then access to the object, then the conversion of each argument in parameter order,
// then the method's own body. The order is part of the interface (a call that is both refused
// access and given a bad argument reports the access), so no method spells it out itself.
//
// Converters are the arg_* functions, `bool (PyObject*, const char* name, T& out)`, named as
// template arguments in parameter order: call<Shared<PyGame>, arg_u8, arg_u8>(...) hands the body
// the object and two uint8_t. A parameter with a default that the caller left out is not
// converted and reaches the body as a value-initialised T.
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

#include "binding.h"

namespace vg::py {

// The access guard of functions that have no object of their own: static and class methods,
// constructors, module functions. Never refuses.
struct NoObject {
  explicit NoObject(PyObject*) {}
  explicit operator bool() const { return true; }
  NoObject& operator*() { return *this; }
};

namespace call_detail {

template <class Converter>
struct converted;
template <class T>
struct converted<bool (*)(PyObject*, const char*, T&)> {
  using type = T;
};
template <auto Converter>
using converted_t = typename converted<decltype(Converter)>::type;

// What a failed call returns: nullptr for objects, -1 for hashes.
template <class R>
constexpr R failed() {
  if constexpr (std::is_pointer_v<R>) return nullptr;
  else return -1;
}

template <auto... Converters, size_t N, class Values, size_t... I>
bool convert(const Params<N>& params, const std::array<PyObject*, N>& given, Values& out, std::index_sequence<I...>) {
  return ((!given[I] || Converters(given[I], params.names[I], std::get<I>(out))) && ...);
}

// match(a) fills the parameters from the caller's arguments, whichever way they were passed.
template <class Guard, auto... Converters, size_t N, class Match, class F>
PyObject* run(PyObject* self, const Params<N>& params, Match&& match, F&& body) {
  static_assert(sizeof...(Converters) <= N, "more converters than parameters");
  return frame(params.full_name, [&]() -> PyObject* {
    std::array<PyObject*, N> given;
    if (!match(given)) return nullptr;
    Guard obj(self);
    if (!obj) return nullptr;
    std::tuple<converted_t<Converters>...> values{};
    if (!convert<Converters...>(params, given, values, std::index_sequence_for<decltype(Converters)...>{})) {
      return nullptr;
    }
    return std::apply([&](auto&... value) -> PyObject* { return body(*obj, value...); }, values);
  });
}

}  // namespace call_detail

// A METH_FASTCALL | METH_KEYWORDS method: body(obj, converted arguments...). Converters cover the
// leading parameters; any after them are matched and ignored.
template <class Guard, auto... Converters, size_t N, class F>
PyObject* call(PyObject* self, const Params<N>& params, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
               F&& body) {
  auto match = [&](std::array<PyObject*, N>& a) { return params.match(args, nargs, kwnames, a); };
  return call_detail::run<Guard, Converters...>(self, params, match, body);
}

// A METH_NOARGS method or a slot that takes only the object: body(obj), whose result type is the
// slot's (PyObject* or Py_hash_t).
template <class Guard, class F>
auto call(PyObject* self, const char* where, F&& body) {
  using R = decltype(body(*std::declval<Guard&>()));
  return frame<R>(where, call_detail::failed<R>(), [&]() -> R {
    Guard obj(self);
    if (!obj) return call_detail::failed<R>();
    return body(*obj);
  });
}

// A static or class method, or a module function: body(converted arguments...).
template <auto... Converters, size_t N, class F>
PyObject* call_static(const Params<N>& params, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                      F&& body) {
  return call<NoObject, Converters...>(nullptr, params, args, nargs, kwnames,
                                       [&](NoObject&, auto&... value) { return body(value...); });
}

// A constructor (tp_new, arguments as a tuple and a dict): body(converted arguments...).
template <auto... Converters, size_t N, class F>
PyObject* call_new(const Params<N>& params, PyObject* args, PyObject* kwargs, F&& body) {
  auto match = [&](std::array<PyObject*, N>& a) { return params.match(args, kwargs, a); };
  return call_detail::run<NoObject, Converters...>(nullptr, params, match,
                                                   [&](NoObject&, auto&... value) { return body(value...); });
}

// Reads the value of a value object (Piece, Move, a PGN record...) under shared access:
// f(value), whose result type is the slot's.
template <class Obj, class F>
auto read_value(PyObject* self, const char* where, F&& f) {
  return call<Shared<Obj>>(self, where, [&](Obj& obj) { return f(obj.value); });
}

}  // namespace vg::py
