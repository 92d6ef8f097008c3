// Stops: a broken invariant (or a call the engine cannot honour, such as making a move from an
// empty square) ends the current operation with a fixed message. Stops unwind to the caller's
// boundary, where the Python layer turns them into its stop exception; nothing inside the engine
// catches them. A stop carries where it arose, for the report.
#pragma once

#include <source_location>

namespace vg {

struct Stop {
  const char* message;
  const char* file;
  unsigned line;
};

[[noreturn]] void stop(const char* message, std::source_location where = std::source_location::current());

}  // namespace vg
