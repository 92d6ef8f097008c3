// The Python classes of the module: their object layouts, the factories that hand engine values
// to Python as new objects, and their registration.
#pragma once

#include <optional>

#include "binding.h"
#include "call.h"
#include "dispatch.h"

#include "../game/mod.h"
#include "../move.h"
#include "../pgn/pgn.h"
#include "../outcome.h"
#include "../pieces.h"
#include "../position.h"

namespace vg::py {

struct PyPosition {
  PyObject_HEAD
  AccessCounter access;
  vg::Position value;
  static PyTypeObject type;
  static constexpr const char* name = "Position";
};

struct PyPiece {
  PyObject_HEAD
  AccessCounter access;
  vg::Piece value;
  static PyTypeObject type;
  static constexpr const char* name = "Piece";
};

struct PyMove {
  PyObject_HEAD
  AccessCounter access;
  vg::Move value;
  static PyTypeObject type;
  static constexpr const char* name = "Move";
};

struct PyGameOutcome {
  PyObject_HEAD
  AccessCounter access;
  vg::GameOutcome value;
  static PyTypeObject type;
  static constexpr const char* name = "GameOutcome";
};

struct PyTurnState {
  PyObject_HEAD
  AccessCounter access;
  vg::TurnState value;
  static PyTypeObject type;
  static constexpr const char* name = "TurnState";
};

struct PyGame {
  PyObject_HEAD
  AccessCounter access;
  GameVariant variant;
  static PyTypeObject type;
  static constexpr const char* name = "Game";
};

struct PyPgnGame { PyObject_HEAD AccessCounter access; vg::pgn::PgnGame value; static PyTypeObject type; static constexpr const char* name = "PgnGame"; };

// New objects holding a copy of the value; nullptr with the error set on failure.
inline PyObject* new_position(vg::Position position) { return new_object<PyPosition>(position); }
inline PyObject* new_piece(vg::Piece piece) { return new_object<PyPiece>(piece); }
inline PyObject* new_move(const vg::Move& move) { return new_object<PyMove>(move); }
inline PyObject* new_game_outcome(vg::GameOutcome outcome) { return new_object<PyGameOutcome>(outcome); }
inline PyObject* new_turn_state(vg::TurnState&& state) { return new_object<PyTurnState>(std::move(state)); }
// A list of new Move objects, in order.
PyObject* new_move_list(const vg::Move* moves, size_t count);

// Wraps an engine game of one size in a new Python Game (or, in the constructor, of the type it was
// called on); how other parts of the module hand out games.
template <int W, int H>
PyObject* new_game(vg::Game<W, H>&& game, PyTypeObject* type = &PyGame::type) {
  PyGame* object = alloc_object<PyGame>(type);
  if (!object) return nullptr;
  object->variant.emplace(std::move(game));
  return reinterpret_cast<PyObject*>(object);
}

// Reads a piece type from the first character of a text, ASCII capitals folded; raises ValueError
// "Invalid piece type" for anything else.
bool parse_piece_type(std::string_view text, vg::PieceType& out);
// Colours cross the interface as 1 (White) and -1 (Black). These are the only places that check
// it: color_from answers the colour or nothing; to_color raises ValueError with `message`, a
// printf-style format that may show the refused value with %d (methods word it differently);
// arg_color converts a signed 8-bit argument and then checks it.
inline constexpr const char* COLOR_REFUSED = "color must be 1 (white) or -1 (black)";
std::optional<vg::Color> color_from(int8_t value);
bool to_color(int8_t value, vg::Color& out, const char* message = COLOR_REFUSED);
bool arg_color(PyObject* object, const char* name, vg::Color& out);

// Registration, in the module's order.
bool register_game(PyObject* module);
bool register_move(PyObject* module);
bool register_piece(PyObject* module);
bool register_position(PyObject* module);
bool register_game_outcome(PyObject* module);
bool register_turn_state(PyObject* module);
bool register_pgn_game(PyObject* module);
bool register_uci_engine(PyObject* module);
bool register_search_result(PyObject* module);
bool register_parse_pgn(PyObject* module);

}  // namespace vg::py
