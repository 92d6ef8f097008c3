// Stops: a broken invariant (or a call the engine cannot honour, such as making a move from an
// empty square) ends the current operation with a fixed message. Stops unwind to the caller's
// boundary, where the Python layer turns them into its stop exception; nothing inside the engine
// catches them.
#pragma once

namespace vg {

struct Stop {
  const char* message;
};

[[noreturn]] void stop(const char* message);

}  // namespace vg
