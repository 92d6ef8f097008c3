// Python class Game: construction, the plain accessors, indexing, text forms, hashing and
// equality, and the class's method table.
#include <string>

#include "py_game.h"

namespace vg::py {

PyTypeObject PyGame::type;

// Only the exact byte values of White and Black map to a Color. Any other value, such as 5, gives
// nullopt.
std::optional<vg::Color> color_from(int8_t value) {
  if (value != static_cast<int8_t>(Color::White) && value != static_cast<int8_t>(Color::Black)) return std::nullopt;
  return static_cast<vg::Color>(value);
}

bool to_color(int8_t value, vg::Color& out, const char* message) {
  const std::optional<vg::Color> color = color_from(value);
  if (!color) {
    // message is used as a format string and gets the value widened to int. On this path out is
    // left unchanged.
    PyErr_Format(PyExc_ValueError, message, static_cast<int>(value));
    return false;
  }
  out = *color;
  return true;
}

bool arg_color(PyObject* object, const char* name, vg::Color& out) {
  int8_t value;
  // arg_i8 runs first, so a value that is not a small integer fails with its own error before the
  // colour check runs.
  return arg_i8(object, name, value) && to_color(value, out);
}

namespace {

constexpr const char* STANDARD_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Apart from what board_hash contributes, only the side to move, the castling rights, the en
// passant square and the halfmove clock are written. A missing en passant square writes nothing at
// all.
template <int W, int H>
uint64_t game_hash(const vg::Game<W, H>& game) {
  SipHasher13 hasher;
  game.board_hash(hasher);
  hasher.write_u8(static_cast<uint8_t>(game.turn));
  hash_castling_rights(hasher, game.castling_rights);
  if (game.en_passant_square) hash_position(hasher, *game.en_passant_square);
  hasher.write_u32(game.halfmove_clock);
  return hasher.finish();
}

PyObject* game_new(PyTypeObject* subtype, PyObject* args, PyObject* kwargs) {
  // The parameter names follow the same order as the converters passed to call_new below.
  static constexpr Params<4> params{"Game.__new__()", {"width", "height", "fen", "castling_enabled"}};
  auto body = [&](uint64_t width, uint64_t height, std::string_view fen, bool castling_enabled) {
    // Sizes are refused before the FEN is looked at.
    auto unsupported = [&]() -> PyObject* {
      return raise_value_error("Unsupported board size: " + std::to_string(width) + "x" + std::to_string(height));
    };
    // with_size turns the runtime width and height into a compile-time Game<W, H>. A size with no
    // instantiation goes to unsupported instead, so 7 by 5 would raise "Unsupported board size:
    // 7x5".
    return with_size(width, height, [&]<int W, int H>() -> PyObject* {
      auto game = vg::Game<W, H>::from_fen(fen, castling_enabled);
      if (!game) return raise_value_error(game.error());
      // Passing subtype makes a subclass of Game construct as that subclass.
      return new_game(std::move(game.value()), subtype);
    }, unsupported);
  };
  return call_new<arg_u64, arg_u64, arg_text, arg_bool>(params, args, kwargs, body);
}

PyObject* game_standard(PyObject*, PyObject*) {
  return frame("Game.standard()", []() -> PyObject* {
    auto game = vg::Game<8, 8>::from_fen(STANDARD_FEN, true);
    // A failure to parse the fixed FEN goes to vg::stop rather than raising ValueError.
    if (!game) vg::stop("Failed to create standard game");
    return new_game(std::move(game.value()));
  });
}

PyObject* game_ply(PyObject* self, PyObject*) {
  // The ply count is the number of entries in history, that is, the moves made and not yet unmade.
  return with_game<false>(self, "Game.ply()", [](auto& g) { return PyLong_FromSize_t(g.history.size()); });
}

PyObject* game_board_shape(PyObject* self, PyObject*) {
  // The shape is (height, width), rows first, which matches the height-then-width order used by
  // encode_game_planes.
  return with_game<false>(self, "Game.board_shape()", [](auto& g) { return Py_BuildValue("(ii)", g.HEIGHT, g.WIDTH); });
}

PyObject* game_clone(PyObject* self, PyObject*) {
  return with_game<false>(self, "Game.clone()", [](auto& g) { return new_game(g.clone()); });
}

// ----- slots --------------------------------------------------------------------------------------

PyObject* raise_key_type_error() {
  PyErr_SetString(PyExc_TypeError, "key must be a string (e.g. \"e4\") or a (col, row) tuple");
  return nullptr;
}

// A (col, row) tuple of two integers 0..255; false (with no error set) for anything else.
bool tuple_square(PyObject* key, vg::Position& out) {
  // Anything other than a 2-tuple returns false without setting an error, and the caller then
  // raises TypeError.
  if (!PyTuple_Check(key) || PyTuple_GET_SIZE(key) != 2) return false;
  if (to_u8(PyTuple_GET_ITEM(key, 0), out.col) && to_u8(PyTuple_GET_ITEM(key, 1), out.row)) return true;
  // For an out-of-range or non-integer item, such as (300, 1) or ("a", 1), any error set by to_u8
  // is cleared so the caller can raise its single TypeError.
  PyErr_Clear();
  return false;
}

PyObject* game_getitem(PyObject* self, PyObject* key) {
  return call<Shared<PyGame>>(self, "Game.__getitem__()", [&](PyGame& game) -> PyObject* {
    vg::Position square;
    if (PyUnicode_Check(key)) {
      Py_ssize_t size = 0;
      const char* text = PyUnicode_AsUTF8AndSize(key, &size);
      // Null here means the text could not be converted to UTF-8, and Python's error is already
      // set.
      if (!text) return nullptr;
      auto parsed = vg::from_algebraic(std::string_view(text, static_cast<size_t>(size)));
      // Bad square text raises KeyError with the parser's message, which fits mapping lookup
      // rather than ValueError.
      if (!parsed) return raise_error(PyExc_KeyError, parsed.error());
      square = parsed.value();
    } else if (!tuple_square(key, square)) {
      return raise_key_type_error();
    }
    auto piece = visit(game.variant, [&](auto& g) { return g.get_piece(square); });
    // An empty square reads as None.
    return piece ? new_piece(*piece) : new_none();
  });
}

// Iteration and `in` reach __getitem__ with an integer index, which is no key.
PyObject* game_sequence_item(PyObject* self, Py_ssize_t index) {
  // An integer index therefore always ends in game_getitem's TypeError. Iteration and `in` stop at
  // their first step with that error instead of looping.
  Ref key = Ref::steal(PyLong_FromSsize_t(index));
  if (!key) return nullptr;
  return game_getitem(self, key.get());
}

PyObject* game_str(PyObject* self) {
  return with_game<false>(self, "Game.__str__()", [](auto& g) { return new_text(g.to_string()); });
}

PyObject* game_repr(PyObject* self) {
  // This takes exclusive access because is_over is called, the same access Game.is_over() uses.
  return with_game<true>(self, "Game.__repr__()", [](auto& g) {
    // The over field is written in lowercase as true or false, not as Python's True or False.
    std::string text = "Game(width=" + std::to_string(g.WIDTH) + ", height=" + std::to_string(g.HEIGHT) +
                       ", turn=" + std::string(color_name(g.turn)) + ", over=" + (g.is_over() ? "true" : "false") + ")";
    return new_text(text);
  });
}

Py_hash_t game_hash_slot(PyObject* self) {
  return call<Shared<PyGame>>(self, "Game.__hash__()", [](PyGame& game) {
    // The hash follows the game's mutable state, so it changes after make_move or set_piece. A
    // Game used as a dict key or set member is found only until it changes.
    return hash_result(visit(game.variant, [](auto& g) { return game_hash(g); }));
  });
}

// Same size and same hash; the fields themselves are not compared.
PyObject* game_richcompare(PyObject* a, PyObject* b, int op) {
  return frame("Game.__eq__()", [&] {
    return compare_objects<PyGame>(a, b, op, [](PyGame& x, PyGame& y) {
      // Games of different board sizes are never equal, because the variant alternative stands for
      // the size.
      if (x.variant.index() != y.variant.index()) return false;
      auto hash = [](auto& g) { return game_hash(g); };
      return visit(x.variant, hash) == visit(y.variant, hash);
    });
  });
}

// Only the subscript slot is filled, so game[key] can be read but not assigned. Board edits go
// through set_piece.
PyMappingMethods game_mapping = {nullptr, game_getitem, nullptr};
// Only sq_item, the fourth slot, is filled. It is the slot that iteration and `in` fall back to.
PySequenceMethods game_sequence = {nullptr, nullptr, nullptr, game_sequence_item, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr};

// Each docstring starts with "signature\n--\n\n", the form CPython reads as __text_signature__ for
// introspection.
PyMethodDef game_methods[] = {
    method("standard", game_standard, "standard()\n--\n\n", METH_STATIC),
    method("turn", GameQuestions::turn, "turn($self)\n--\n\n"),
    method("fullmove_number", GameQuestions::fullmove_number, "fullmove_number($self)\n--\n\n"),
    method("halfmove_clock", GameQuestions::halfmove_clock, "halfmove_clock($self)\n--\n\n"),
    method("ply", game_ply, "ply($self)\n--\n\n"),
    method("castling_enabled", GameQuestions::castling_enabled, "castling_enabled($self)\n--\n\n"),
    method("has_kingside_castling_rights", GameQuestions::castling_rights<true>, "has_kingside_castling_rights($self, color)\n--\n\n"),
    method("has_queenside_castling_rights", GameQuestions::castling_rights<false>, "has_queenside_castling_rights($self, color)\n--\n\n"),
    method("make_move", game_make_move, "make_move($self, move_)\n--\n\n"),
    method("make_move_unchecked", game_make_move_unchecked, "make_move_unchecked($self, move_)\n--\n\nApply a move that is already known to be legal. Skips legality checking.\n"
           "Caller must guarantee the move came from `legal_moves()` or equivalent."),
    method("move_history", game_move_history, "move_history($self)\n--\n\n"),
    method("unmake_move", game_unmake_move, "unmake_move($self)\n--\n\n"),
    method("is_legal_move", GameQuestions::is_legal_move, "is_legal_move($self, move_)\n--\n\n"),
    method("legal_moves", GameQuestions::legal_moves, "legal_moves($self)\n--\n\n"),
    method("pseudo_legal_moves", GameQuestions::pseudo_legal_moves, "pseudo_legal_moves($self)\n--\n\n"),
    method("legal_moves_for_position", GameQuestions::legal_moves_for_position, "legal_moves_for_position($self, col, row)\n--\n\n"),
    method("move_to_lan", GameQuestions::move_to_lan, "move_to_lan($self, move_)\n--\n\n"),
    method("move_from_lan", GameQuestions::move_from_lan, "move_from_lan($self, lan)\n--\n\n"),
    method("move_to_san", GameQuestions::move_to_san, "move_to_san($self, move_)\n--\n\n"),
    method("move_from_san", GameQuestions::move_from_san, "move_from_san($self, san)\n--\n\n"),
    method("is_check", GameQuestions::is_check, "is_check($self)\n--\n\n"),
    method("is_checkmate", GameQuestions::is_checkmate, "is_checkmate($self)\n--\n\n"),
    method("is_stalemate", GameQuestions::is_stalemate, "is_stalemate($self)\n--\n\n"),
    method("is_over", GameQuestions::is_over, "is_over($self)\n--\n\n"),
    method("width", GameQuestions::width, "width($self)\n--\n\n"),
    method("height", GameQuestions::height, "height($self)\n--\n\n"),
    method("get_piece", GameQuestions::get_piece, "get_piece($self, col, row)\n--\n\n"),
    method("pieces", game_pieces, "pieces($self, color)\n--\n\n"),
    method("set_piece", game_set_piece, "set_piece($self, col, row, piece)\n--\n\n"),
    method("piece_count", game_piece_count, "piece_count($self, piece_type, color)\n--\n\n"),
    method("legal_action_indices", game_legal_action_indices, "legal_action_indices($self)\n--\n\n"),
    method("apply_action", game_apply_action, "apply_action($self, action)\n--\n\n"),
    method("encode_game_planes", game_encode_game_planes, "encode_game_planes($self)\n--\n\n"),
    method("action_planes_count", game_action_planes_count, "action_planes_count($self)\n--\n\n"),
    method("decode_action", game_decode_action, "decode_action($self, action)\n--\n\n"),
    method("total_actions", game_total_actions, "total_actions($self)\n--\n\n"),
    method("board_shape", game_board_shape, "board_shape($self)\n--\n\n"),
    method("input_plane_count", game_input_plane_count, "input_plane_count($self)\n--\n\n"),
    method("reward_absolute", game_reward_absolute, "reward_absolute($self)\n--\n\n"),
    method("reward_from_perspective", game_reward_from_perspective, "reward_from_perspective($self, perspective)\n--\n\n"),
    method("is_insufficient_material", GameQuestions::is_insufficient_material, "is_insufficient_material($self)\n--\n\n"),
    method("has_legal_en_passant", GameQuestions::has_legal_en_passant, "has_legal_en_passant($self)\n--\n\n"),
    method("en_passant_square", GameQuestions::en_passant_square, "en_passant_square($self)\n--\n\n"),
    method("outcome", GameQuestions::outcome, "outcome($self)\n--\n\n"),
    method("turn_state", GameQuestions::turn_state, "turn_state($self)\n--\n\n"),
    method("to_fen", GameQuestions::to_fen, "to_fen($self)\n--\n\n"),
    method("clone", game_clone, "clone($self)\n--\n\n"),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// Because of the &&, the class is added to the module only after ready_class has prepared the
// type.
bool register_game(PyObject* module) {
  // The docstring gives the constructor's signature. Construction goes through game_new.
  ClassSpec spec = class_spec<PyGame>("Game(width, height, fen, castling_enabled)\n--\n\n", game_methods);
  spec.new_fn = game_new;
  spec.mapping = &game_mapping;
  spec.sequence = &game_sequence;
  spec.hash = game_hash_slot;
  spec.str = game_str;
  spec.repr = game_repr;
  spec.richcompare = game_richcompare;
  return ready_class(PyGame::type, spec) && add_class(module, PyGame::type);
}

}  // namespace vg::py
