// The read-only questions a Python object can ask of the game it holds: side to move, clocks,
// castling state, status, outcome, move lists, LAN and SAN, size, pieces and FEN. The Game class
// asks them of its own game; UciEngine asks them of its tracked game. One definition serves both,
// through a holder that says how a class reaches its game:
//
//   struct Holder {
//     using Obj = ...;                          // the object layout (PyGame, PyUciEngine)
//     static constexpr const char* class_name;  // for messages: "Game.turn()"
//     static constexpr const char* move_param;  // the name of a Move parameter
//     static PyObject* run(Obj&, F f);          // f(game), or nullptr with the error set
//   };
//
// Every routine goes through the same steps: match the arguments, take access to the object,
// convert the arguments in order, then let the holder run the question (which is where a holder
// can refuse, as a shut-down engine does). Operations that test moves in place take exclusive
// access; the others shared access.
#pragma once

#include <string>

#include "classes.h"

namespace vg::py {

template <class H>
struct GameQueries {
  using Obj = typename H::Obj;

  // "Game.turn()": built once per routine.
  static std::string qualified(const char* method) { return std::string(H::class_name) + "." + method + "()"; }

  template <bool IsExclusive, class F>
  static PyObject* ask(PyObject* self, const char* where, F&& f) {
    return call<Access<Obj, IsExclusive>>(self, where, [&](Obj& obj) { return H::run(obj, f); });
  }

  // A question with parameters: f(game, converted arguments...).
  template <bool IsExclusive, auto... Converters, size_t N, class F>
  static PyObject* ask(PyObject* self, const Params<N>& params, PyObject* const* args, Py_ssize_t nargs,
                       PyObject* kwnames, F&& f) {
    return call<Access<Obj, IsExclusive>, Converters...>(
        self, params, args, nargs, kwnames,
        [&](Obj& obj, auto&... value) { return H::run(obj, [&](auto& g) { return f(g, value...); }); });
  }

  static PyObject* move_list(const MoveList& moves) { return new_move_list(moves.data(), moves.size()); }
  static PyObject* move_result(const Result<vg::Move>& move) {
    return move ? new_move(move.value()) : raise_value_error(move.error());
  }

  // ----- plain state ---------------------------------------------------------------------------

  static PyObject* turn(PyObject* self, PyObject*) {
    static const std::string where = qualified("turn");
    return ask<false>(self, where.c_str(), [](auto& g) { return PyLong_FromLong(static_cast<int>(g.turn)); });
  }

  static PyObject* fullmove_number(PyObject* self, PyObject*) {
    static const std::string where = qualified("fullmove_number");
    return ask<false>(self, where.c_str(), [](auto& g) { return PyLong_FromUnsignedLong(g.fullmove_number); });
  }

  static PyObject* halfmove_clock(PyObject* self, PyObject*) {
    static const std::string where = qualified("halfmove_clock");
    return ask<false>(self, where.c_str(), [](auto& g) { return PyLong_FromUnsignedLong(g.halfmove_clock); });
  }

  static PyObject* castling_enabled(PyObject* self, PyObject*) {
    static const std::string where = qualified("castling_enabled");
    return ask<false>(self, where.c_str(), [](auto& g) { return new_bool(g.castling_enabled); });
  }

  // The stored castling-rights flag of one side, as stored: castling_enabled is not consulted.
  template <bool Kingside>
  static PyObject* castling_rights(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    static const std::string where =
        qualified(Kingside ? "has_kingside_castling_rights" : "has_queenside_castling_rights");
    static const Params<1> params{where.c_str(), {"color"}};
    return ask<false, arg_color>(self, params, args, nargs, kwnames,
                                 [](auto& g, vg::Color color) {
                                   const CastlingRights& r = g.castling_rights;
                                   if (color == Color::White) {
                                     return new_bool(Kingside ? r.white_kingside : r.white_queenside);
                                        }
                                        return new_bool(Kingside ? r.black_kingside : r.black_queenside);
                                      });
  }

  static PyObject* width(PyObject* self, PyObject*) {
    static const std::string where = qualified("width");
    return ask<false>(self, where.c_str(), [](auto& g) { return PyLong_FromLong(g.WIDTH); });
  }

  static PyObject* height(PyObject* self, PyObject*) {
    static const std::string where = qualified("height");
    return ask<false>(self, where.c_str(), [](auto& g) { return PyLong_FromLong(g.HEIGHT); });
  }

  static PyObject* get_piece(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    static const std::string where = qualified("get_piece");
    static const Params<2> params{where.c_str(), {"col", "row"}};
    return ask<false, arg_u8, arg_u8>(self, params, args, nargs, kwnames, [](auto& g, uint8_t col, uint8_t row) {
      auto piece = g.get_piece(vg::Position{col, row});
      return piece ? new_piece(*piece) : new_none();
    });
  }

  // The stored square, whether or not a capture onto it is possible.
  static PyObject* en_passant_square(PyObject* self, PyObject*) {
    static const std::string where = qualified("en_passant_square");
    return ask<false>(self, where.c_str(), [](auto& g) {
      return g.en_passant_square ? new_position(*g.en_passant_square) : new_none();
    });
  }

  // ----- status --------------------------------------------------------------------------------

  static PyObject* is_check(PyObject* self, PyObject*) {
    static const std::string where = qualified("is_check");
    return ask<false>(self, where.c_str(), [](auto& g) { return new_bool(g.is_check()); });
  }

  static PyObject* is_checkmate(PyObject* self, PyObject*) {
    static const std::string where = qualified("is_checkmate");
    return ask<true>(self, where.c_str(), [](auto& g) { return new_bool(g.is_checkmate()); });
  }

  static PyObject* is_stalemate(PyObject* self, PyObject*) {
    static const std::string where = qualified("is_stalemate");
    return ask<true>(self, where.c_str(), [](auto& g) { return new_bool(g.is_stalemate()); });
  }

  static PyObject* is_over(PyObject* self, PyObject*) {
    static const std::string where = qualified("is_over");
    return ask<true>(self, where.c_str(), [](auto& g) { return new_bool(g.is_over()); });
  }

  static PyObject* is_insufficient_material(PyObject* self, PyObject*) {
    static const std::string where = qualified("is_insufficient_material");
    return ask<false>(self, where.c_str(), [](auto& g) { return new_bool(g.is_insufficient_material()); });
  }

  static PyObject* has_legal_en_passant(PyObject* self, PyObject*) {
    static const std::string where = qualified("has_legal_en_passant");
    return ask<true>(self, where.c_str(), [](auto& g) { return new_bool(g.has_legal_en_passant()); });
  }

  static PyObject* outcome(PyObject* self, PyObject*) {
    static const std::string where = qualified("outcome");
    return ask<true>(self, where.c_str(), [](auto& g) {
      auto outcome = g.outcome();
      return outcome ? new_game_outcome(*outcome) : new_none();
    });
  }

  static PyObject* turn_state(PyObject* self, PyObject*) {
    static const std::string where = qualified("turn_state");
    return ask<true>(self, where.c_str(), [](auto& g) { return new_turn_state(g.turn_state()); });
  }

  static PyObject* to_fen(PyObject* self, PyObject*) {
    static const std::string where = qualified("to_fen");
    return ask<true>(self, where.c_str(), [](auto& g) { return new_text(g.to_fen()); });
  }

  // ----- moves ---------------------------------------------------------------------------------

  static PyObject* legal_moves(PyObject* self, PyObject*) {
    static const std::string where = qualified("legal_moves");
    return ask<true>(self, where.c_str(), [](auto& g) { return move_list(g.legal_moves()); });
  }

  static PyObject* pseudo_legal_moves(PyObject* self, PyObject*) {
    static const std::string where = qualified("pseudo_legal_moves");
    return ask<false>(self, where.c_str(), [](auto& g) { return move_list(g.pseudo_legal_moves()); });
  }

  static PyObject* legal_moves_for_position(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                            PyObject* kwnames) {
    static const std::string where = qualified("legal_moves_for_position");
    static const Params<2> params{where.c_str(), {"col", "row"}};
    return ask<true, arg_u8, arg_u8>(self, params, args, nargs, kwnames, [](auto& g, uint8_t col, uint8_t row) {
      return move_list(g.legal_moves_for_position(col, row));
    });
  }

  static PyObject* is_legal_move(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    static const std::string where = qualified("is_legal_move");
    static const Params<1> params{where.c_str(), {H::move_param}};
    return ask<true, arg_value<PyMove>>(self, params, args, nargs, kwnames,
                                        [](auto& g, const vg::Move& m) { return new_bool(g.is_legal_move(m)); });
  }

  // The move's own text: neither the size nor the position is consulted.
  static PyObject* move_to_lan(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    static const std::string where = qualified("move_to_lan");
    static const Params<1> params{where.c_str(), {H::move_param}};
    return ask<true, arg_value<PyMove>>(self, params, args, nargs, kwnames,
                                        [](auto&, const vg::Move& m) { return new_text(to_lan(m)); });
  }

  static PyObject* move_from_lan(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    static const std::string where = qualified("move_from_lan");
    static const Params<1> params{where.c_str(), {"lan"}};
    return ask<false, arg_text>(self, params, args, nargs, kwnames,
                                [](auto& g, std::string_view lan) { return move_result(g.move_from_lan(lan)); });
  }

  static PyObject* move_to_san(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    static const std::string where = qualified("move_to_san");
    static const Params<1> params{where.c_str(), {H::move_param}};
    return ask<true, arg_value<PyMove>>(self, params, args, nargs, kwnames,
                                        [](auto& g, const vg::Move& m) { return new_text(g.move_to_san(m)); });
  }

  static PyObject* move_from_san(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    static const std::string where = qualified("move_from_san");
    static const Params<1> params{where.c_str(), {"san"}};
    return ask<true, arg_text>(self, params, args, nargs, kwnames,
                               [](auto& g, std::string_view san) { return move_result(g.move_from_san(san)); });
  }
};

}  // namespace vg::py
