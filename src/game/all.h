// Every rule of the game, for the translation units that compile the size instances.
#pragma once

#include "action.h"
#include "check_pin.h"
#include "count_moves.h"
#include "fen_out.h"
#include "legal.h"
#include "make_move.h"
#include "mod.h"
#include "movegen.h"
#include "notation.h"
#include "planes.h"
#include "state.h"
#include "status.h"
