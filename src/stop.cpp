/*
 * Throws a Stop carrying the message and its source location.
 */
#include "stop.h"

namespace vg {

void stop(const char* message, const char* file, unsigned line) { throw Stop{message, file, line}; }

}  // namespace vg
