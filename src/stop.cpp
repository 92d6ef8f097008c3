#include "stop.h"

namespace vg {

void stop(const char* message) { throw Stop{message}; }

}  // namespace vg
