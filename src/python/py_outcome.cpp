// Python class GameOutcome, and the two Game methods that turn a game's outcome into a reward.
#include "py_game.h"

namespace vg::py {

// Filled in by ready_class inside register_game_outcome; until that succeeds it is a zeroed static
// and not a usable type.
PyTypeObject PyGameOutcome::type;

// Reward of an outcome for one side: 1.0 if that side won, -1.0 if it lost, 0.0 for every other
// code. Example: BlackWin seen by Black gives sign -1.0, so -sign is 1.0.
double outcome_value(vg::GameOutcome outcome, vg::Color perspective) {
  // Every colour other than White is treated as Black, so the caller must pass a valid Color.
  const double sign = perspective == Color::White ? 1.0 : -1.0;
  if (outcome == GameOutcome::WhiteWin) return sign;
  if (outcome == GameOutcome::BlackWin) return -sign;
  return 0.0;  // never -0.0: draws are worth the same to both sides
}

namespace {

// One method per test of the outcome code.
template <bool (*Test)(GameOutcome)>
PyObject* outcome_test(PyObject* self, PyObject*) {
  // Test is a compile-time function pointer, so each instantiation is a separate C function the
  // method table can point at; read_value hands the lambda the stored outcome.
  return read_value<PyGameOutcome>(self, "GameOutcome test", [](GameOutcome o) { return new_bool(Test(o)); });
}

// A draw here is any code that is not one of the two wins, so is_draw and is_checkmate split every
// outcome between them with no overlap.
constexpr bool is_draw(GameOutcome o) { return o != GameOutcome::WhiteWin && o != GameOutcome::BlackWin; }
constexpr bool is_checkmate(GameOutcome o) { return !is_draw(o); }
// One instantiation per outcome code, each an exact comparison; the table uses it for the four
// draw kinds.
template <GameOutcome Code>
constexpr bool is_code(GameOutcome o) {
  return o == Code;
}

PyObject* outcome_winner(PyObject* self, PyObject*) {
  return read_value<PyGameOutcome>(self, "GameOutcome.winner()", [](GameOutcome o) -> PyObject* {
    // Same numbering as the turn() docstring in UciEngine: 1 for White, -1 for Black, and None for
    // any draw.
    if (o == GameOutcome::WhiteWin) return PyLong_FromLong(1);
    if (o == GameOutcome::BlackWin) return PyLong_FromLong(-1);
    return new_none();
  });
}

PyObject* outcome_encode_absolute(PyObject* self, PyObject*) {
  // Fixed to White's view: WhiteWin gives 1.0, BlackWin gives -1.0, and draws give 0.0.
  return read_value<PyGameOutcome>(self, "GameOutcome.encode_winner_absolute()",
                                   [](GameOutcome o) { return PyFloat_FromDouble(outcome_value(o, Color::White)); });
}

PyObject* outcome_encode_perspective(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"GameOutcome.encode_winner_from_perspective()", {"perspective"}};
  return call<Shared<PyGameOutcome>, arg_i8>(
      self, params, args, nargs, kwnames, [](PyGameOutcome& outcome, int8_t perspective) {
        // The perspective is checked even for a draw, unlike Game.reward_from_perspective, which
        // skips the check when there is no outcome.
        const std::optional<Color> side = color_from(perspective);
        if (!side) vg::stop("Unrecognized perspective");
        return PyFloat_FromDouble(outcome_value(outcome.value, *side));
      });
}

PyObject* outcome_reason(PyObject* self, PyObject*) {
  // reason() and __str__ return the same text from outcome_name.
  return read_value<PyGameOutcome>(self, "GameOutcome.reason()",
                                   [](GameOutcome o) { return new_text(outcome_name(o)); });
}

PyObject* outcome_str(PyObject* self) {
  return read_value<PyGameOutcome>(self, "GameOutcome.__str__()",
                                   [](GameOutcome o) { return new_text(outcome_name(o)); });
}

PyObject* outcome_repr(PyObject* self) {
  return read_value<PyGameOutcome>(self, "GameOutcome.__repr__()", [](GameOutcome o) {
    return new_text("GameOutcome(" + std::string(outcome_name(o)) + ")");
  });
}

// Only the code's integer value goes into the hash, so two objects holding the same outcome hash
// alike.
Py_hash_t outcome_hash(PyObject* self) {
  return read_value<PyGameOutcome>(self, "GameOutcome.__hash__()", [](GameOutcome o) {
    SipHasher13 hasher;
    hasher.write_u64(static_cast<uint64_t>(o));
    return hash_result(hasher.finish());
  });
}

PyObject* outcome_richcompare(PyObject* a, PyObject* b, int op) {
  return frame("GameOutcome.__eq__()", [&] {
    // compare_values handles whichever op Python passes; the label stays the __eq__ one for all of
    // them.
    return compare_values<PyGameOutcome>(a, b, op);
  });
}

// The all-null entry ends the table, as CPython requires; the is_* rows reuse outcome_test with
// different predicates.
PyMethodDef outcome_methods[] = {
    method("winner", outcome_winner, "winner($self)\n--\n\n"),
    method("encode_winner_absolute", outcome_encode_absolute, "encode_winner_absolute($self)\n--\n\n"),
    method("encode_winner_from_perspective", outcome_encode_perspective,
           "encode_winner_from_perspective($self, perspective)\n--\n\n"),
    method("is_draw", outcome_test<is_draw>, "is_draw($self)\n--\n\n"),
    method("is_checkmate", outcome_test<is_checkmate>, "is_checkmate($self)\n--\n\n"),
    method("is_stalemate", outcome_test<is_code<GameOutcome::Stalemate>>, "is_stalemate($self)\n--\n\n"),
    method("is_insufficient_material", outcome_test<is_code<GameOutcome::InsufficientMaterial>>,
           "is_insufficient_material($self)\n--\n\n"),
    method("is_threefold_repetition", outcome_test<is_code<GameOutcome::ThreefoldRepetition>>,
           "is_threefold_repetition($self)\n--\n\n"),
    method("is_fifty_move_rule", outcome_test<is_code<GameOutcome::FiftyMoveRule>>,
           "is_fifty_move_rule($self)\n--\n\n"),
    method("reason", outcome_reason, "reason($self)\n--\n\n"),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

bool register_game_outcome(PyObject* module) {
  ClassSpec spec = class_spec<PyGameOutcome>(nullptr, outcome_methods);
  spec.str = outcome_str;
  spec.repr = outcome_repr;
  spec.hash = outcome_hash;
  spec.richcompare = outcome_richcompare;
  // && short-circuits, so the class is added to the module only once ready_class has succeeded.
  return ready_class(PyGameOutcome::type, spec) && add_class(module, PyGameOutcome::type);
}

// ----- rewards ------------------------------------------------------------------------------------

PyObject* game_reward_absolute(PyObject* self, PyObject*) {
  return with_game<true>(self, "Game.reward_absolute()", [](auto& game) {
    // game.outcome() is empty while the game is still going; that counts as 0.0, the same as a
    // draw.
    auto outcome = game.outcome();
    return PyFloat_FromDouble(outcome ? outcome_value(*outcome, Color::White) : 0.0);
  });
}

PyObject* game_reward_from_perspective(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static constexpr Params<1> params{"Game.reward_from_perspective()", {"perspective"}};
  auto body = [](PyGame& game, int8_t perspective) {
    // visit calls outcome() on whichever concrete game the variant holds.
    auto outcome = visit(game.variant, [](auto& g) { return g.outcome(); });
    if (!outcome) return PyFloat_FromDouble(0.0);  // no outcome: the perspective is never looked at
    const std::optional<Color> side = color_from(perspective);
    if (!side) vg::stop("Invalid perspective");
    // Seen from the given side, so the same WhiteWin gives 1.0 for White and -1.0 for Black.
    return PyFloat_FromDouble(outcome_value(*outcome, *side));
  };
  return call<Exclusive<PyGame>, arg_i8>(self, params, args, nargs, kwnames, body);
}

}  // namespace vg::py
