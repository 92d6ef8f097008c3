// The rules engine for every board height of one width, VG_WIDTH. The build compiles this file
// once per width with that definition, so that the 144 sizes compile in parallel.
#include "game/all.h"

#ifndef VG_WIDTH
#error "VG_WIDTH must name the board width whose sizes this translation unit compiles"
#endif

namespace vg {

static_assert(is_board_size(VG_WIDTH, MIN_BOARD_SIZE), "VG_WIDTH is not a supported board width");

#define VG_INSTANTIATE_GAME(W, H) template struct Game<W, H>;
VG_FOR_EACH_HEIGHT(VG_INSTANTIATE_GAME, VG_WIDTH)
#undef VG_INSTANTIATE_GAME

}  // namespace vg
