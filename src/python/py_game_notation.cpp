// Game methods for LAN, SAN and FEN text and the status questions of a game.
#include "py_game.h"

namespace vg::py {

namespace {

// A method whose one parameter is `Param` (a Move or a text), under the given access:
// f(game, argument).
template <bool IsExclusive, class Param, class Convert, class F>
PyObject* with_argument(PyObject* self, const Params<1>& params, PyObject* const* args, Py_ssize_t nargs,
                        PyObject* kwnames, Convert convert, F&& f) {
  // Arguments are matched before access to the game is taken, and converted after it. A wrong
  // argument count therefore fails without touching the game.
  return frame(params.full_name, [&]() -> PyObject* {
    std::array<PyObject*, 1> a;
    if (!params.match(args, nargs, kwnames, a)) return nullptr;
    // A false Access means access could not be obtained, with the error already set.
    Access<PyGame, IsExclusive> game(self);
    if (!game) return nullptr;
    Param argument;
    if (!convert(a[0], params.names[0], argument)) return nullptr;
    return visit(game->variant, [&](auto& g) { return f(g, argument); });
  });
}

PyObject* move_result(const Result<vg::Move>& move) {
  // A parse failure raises ValueError carrying the parser's message.
  return move ? new_move(move.value()) : raise_value_error(move.error());
}

}  // namespace

// The move's own text: neither the size nor the position is consulted.
PyObject* game_move_to_lan(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"Game.move_to_lan()", {"move_"}};
  return frame(params.full_name, [&]() -> PyObject* {
    std::array<PyObject*, 1> a;
    if (!params.match(args, nargs, kwnames, a)) return nullptr;
    // Exclusive access is still acquired, so this call fails the same way other Game methods do
    // when access is refused, although the game is never read.
    Exclusive<PyGame> game(self);
    if (!game) return nullptr;
    vg::Move move;
    // The literal name matches params.names[0], so conversion errors name the parameter.
    if (!arg_value<PyMove>(a[0], "move_", move)) return nullptr;
    return new_text(to_lan(move));
  });
}

PyObject* game_move_from_lan(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"Game.move_from_lan()", {"lan"}};
  // Parsing LAN only reads the game, so shared access is enough.
  return with_argument<false, std::string_view>(self, params, args, nargs, kwnames, arg_text,
                                                [](auto& g, std::string_view lan) { return move_result(g.move_from_lan(lan)); });
}

PyObject* game_move_to_san(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"Game.move_to_san()", {"move_"}};
  // SAN for a move is produced under exclusive access.
  return with_argument<true, vg::Move>(self, params, args, nargs, kwnames, arg_value<PyMove>,
                                       [](auto& g, const vg::Move& m) { return new_text(g.move_to_san(m)); });
}

PyObject* game_move_from_san(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"Game.move_from_san()", {"san"}};
  // SAN parsing also takes exclusive access. Errors go through move_result.
  return with_argument<true, std::string_view>(self, params, args, nargs, kwnames, arg_text,
                                               [](auto& g, std::string_view san) { return move_result(g.move_from_san(san)); });
}

PyObject* game_is_check(PyObject* self, PyObject*) {
  // A check test only needs shared access.
  return with_game<false>(self, "Game.is_check()", [](auto& g) { return new_bool(g.is_check()); });
}

PyObject* game_is_checkmate(PyObject* self, PyObject*) {
  // Checkmate, stalemate, is_over, has_legal_en_passant and to_fen all take exclusive access
  // below.
  return with_game<true>(self, "Game.is_checkmate()", [](auto& g) { return new_bool(g.is_checkmate()); });
}

PyObject* game_is_stalemate(PyObject* self, PyObject*) {
  return with_game<true>(self, "Game.is_stalemate()", [](auto& g) { return new_bool(g.is_stalemate()); });
}

PyObject* game_is_over(PyObject* self, PyObject*) {
  return with_game<true>(self, "Game.is_over()", [](auto& g) { return new_bool(g.is_over()); });
}

PyObject* game_is_insufficient_material(PyObject* self, PyObject*) {
  // Material counting only reads the game, so it takes shared access.
  return with_game<false>(self, "Game.is_insufficient_material()",
                          [](auto& g) { return new_bool(g.is_insufficient_material()); });
}

PyObject* game_has_legal_en_passant(PyObject* self, PyObject*) {
  return with_game<true>(self, "Game.has_legal_en_passant()", [](auto& g) { return new_bool(g.has_legal_en_passant()); });
}

// The stored square, whether or not a capture onto it is possible.
PyObject* game_en_passant_square(PyObject* self, PyObject*) {
  return with_game<false>(self, "Game.en_passant_square()", [](auto& g) {
    return g.en_passant_square ? new_position(*g.en_passant_square) : new_none();
  });
}

PyObject* game_to_fen(PyObject* self, PyObject*) {
  return with_game<true>(self, "Game.to_fen()", [](auto& g) { return new_text(g.to_fen()); });
}

}  // namespace vg::py
