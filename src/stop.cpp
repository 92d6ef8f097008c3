#include "stop.h"

namespace vg {

void stop(const char* message, std::source_location where) {
  throw Stop{message, where.file_name(), static_cast<unsigned>(where.line())};
}

}  // namespace vg
