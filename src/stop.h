// Stops: a broken invariant (or a call the engine cannot honour, such as making a move from an
// empty square) ends the current operation with a fixed message. Stops unwind to the caller's
// boundary, where the Python layer turns them into its stop exception; nothing inside the engine
// catches them. A stop carries where it arose, for the report.
#pragma once

namespace vg {

struct Stop {
  const char* message;
  const char* file;
  unsigned line;
};

// The defaults name the caller's file and line (builtins that g++ and clang++ share; clang 14 with
// libstdc++ has no std::source_location).
[[noreturn]] void stop(const char* message, const char* file = __builtin_FILE(), unsigned line = __builtin_LINE());

}  // namespace vg
