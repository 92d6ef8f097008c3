// The rules engine for every board height of width 11. One file per width, so that the 144 sizes
// compile in parallel.
#include "game/all.h"

namespace vg {

#define VG_INSTANTIATE_GAME(W, H) template struct Game<W, H>;
VG_FOR_EACH_HEIGHT(VG_INSTANTIATE_GAME, 11)

}  // namespace vg
