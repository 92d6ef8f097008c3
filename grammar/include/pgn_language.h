/* Entry point of the PGN grammar for the tree-sitter parsing library. */
#ifndef VELVETGAMBIT_PGN_LANGUAGE_H
#define VELVETGAMBIT_PGN_LANGUAGE_H

#include <tree_sitter/api.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The language record of the PGN grammar (constant data, shareable across
 * parsers and threads). */
const TSLanguage *tree_sitter_pgn(void);

#ifdef __cplusplus
}
#endif

#endif
