// Python class TurnState: a snapshot of whose turn it is, with the legal moves, or how the game
// ended. It compares and hashes by identity.
#include <string>

#include "py_game.h"

namespace vg::py {

PyTypeObject PyTurnState::type;

namespace {

using Ongoing = vg::TurnState::Ongoing;
using Over = vg::TurnState::Over;

PyObject* turn_state_is_over(PyObject* self, PyObject*) {
  return read_value<PyTurnState>(self, "TurnState.is_over()", [](const vg::TurnState& t) {
    // True exactly when the state holds the Over alternative.
    return new_bool(std::holds_alternative<Over>(t.state));
  });
}

PyObject* turn_state_outcome(PyObject* self, PyObject*) {
  return read_value<PyTurnState>(self, "TurnState.outcome()", [](const vg::TurnState& t) -> PyObject* {
    // None while the game is ongoing.
    if (auto* over = std::get_if<Over>(&t.state)) return new_game_outcome(over->outcome);
    return new_none();
  });
}

PyObject* turn_state_legal_moves(PyObject* self, PyObject*) {
  return read_value<PyTurnState>(self, "TurnState.legal_moves()", [](const vg::TurnState& t) -> PyObject* {
    if (auto* ongoing = std::get_if<Ongoing>(&t.state)) return new_move_list(ongoing->moves.data(), ongoing->moves.size());
    // A finished state has no moves, so it gives a new empty list rather than None.
    return PyList_New(0);
  });
}

// The outcome name when over, else text such as '20 legal moves'.
PyObject* turn_state_str(PyObject* self) {
  return read_value<PyTurnState>(self, "TurnState.__str__()", [](const vg::TurnState& t) -> PyObject* {
    if (auto* over = std::get_if<Over>(&t.state)) return new_text(outcome_name(over->outcome));
    // std::get assumes the state is Ongoing whenever it is not Over; any other alternative would
    // throw std::bad_variant_access.
    return new_text(std::to_string(std::get<Ongoing>(t.state).moves.size()) + " legal moves");
  });
}

PyObject* turn_state_repr(PyObject* self) {
  return read_value<PyTurnState>(self, "TurnState.__repr__()", [](const vg::TurnState& t) -> PyObject* {
    // e.g. 'TurnState(ongoing_moves=20)' for a state with twenty legal moves, or
    // 'TurnState(over=<outcome name>)'.
    if (auto* over = std::get_if<Over>(&t.state)) return new_text("TurnState(over=" + std::string(outcome_name(over->outcome)) + ")");
    return new_text("TurnState(ongoing_moves=" + std::to_string(std::get<Ongoing>(t.state).moves.size()) + ")");
  });
}

// None of these three methods changes the snapshot.
PyMethodDef turn_state_methods[] = {
    method("is_over", turn_state_is_over, "is_over($self)\n--\n\n"),
    method("outcome", turn_state_outcome, "outcome($self)\n--\n\n"),
    method("legal_moves", turn_state_legal_moves, "legal_moves($self)\n--\n\n"),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

bool register_turn_state(PyObject* module) {
  ClassSpec spec = class_spec<PyTurnState>(nullptr, turn_state_methods);
  spec.str = turn_state_str;
  spec.repr = turn_state_repr;
  return ready_class(PyTurnState::type, spec) && add_class(module, PyTurnState::type);
}

}  // namespace vg::py
