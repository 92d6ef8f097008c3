/*
 * External scanner of the PGN grammar.
 *
 * Two tokens cannot be expressed by the generated lexer:
 *   - a zero-width assertion that the next character is a "%" in the first
 *     column, so that "%" opens a rest-of-line comment only there;
 *   - the novelty glyph "N" directly followed by "(", ")" or "{", which the
 *     generated lexer would otherwise take as the start of a knight move.
 *
 * The scanner keeps no state, so creation, destruction and (de)serialisation
 * are trivial and the answer depends only on the text ahead.
 */
#include "tree_sitter/parser.h"

#include <stdbool.h>
#include <stdint.h>

enum TokenType {
  FULL_LINE_COMMENT_DELIMITER_BOL_ASSERTION,
  NOVELTY_GLYPH_BEFORE_PUNCTUATION,
};

/* The grammar's whitespace: the same 25 characters as its extras. */
static bool is_pgn_whitespace(int32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

void *tree_sitter_pgn_external_scanner_create(void) { return NULL; }

void tree_sitter_pgn_external_scanner_destroy(void *payload) { (void)payload; }

unsigned tree_sitter_pgn_external_scanner_serialize(void *payload,
                                                    char *buffer) {
  (void)payload;
  (void)buffer;
  return 0;
}

void tree_sitter_pgn_external_scanner_deserialize(void *payload,
                                                  const char *buffer,
                                                  unsigned length) {
  (void)payload;
  (void)buffer;
  (void)length;
}

bool tree_sitter_pgn_external_scanner_scan(void *payload, TSLexer *lexer,
                                           const bool *valid_symbols) {
  (void)payload;

  if (valid_symbols[FULL_LINE_COMMENT_DELIMITER_BOL_ASSERTION]) {
    /* Skipped whitespace belongs to no token; the assertion itself is empty
     * and lies directly before the "%". */
    while (!lexer->eof(lexer) && is_pgn_whitespace(lexer->lookahead)) {
      lexer->advance(lexer, true);
    }
    if (lexer->lookahead == '%' && lexer->get_column(lexer) == 0) {
      lexer->result_symbol = FULL_LINE_COMMENT_DELIMITER_BOL_ASSERTION;
      return true;
    }
  }

  if (valid_symbols[NOVELTY_GLYPH_BEFORE_PUNCTUATION] &&
      lexer->lookahead == 'N') {
    lexer->advance(lexer, false);
    if (lexer->lookahead == '(' || lexer->lookahead == ')' ||
        lexer->lookahead == '{') {
      lexer->result_symbol = NOVELTY_GLYPH_BEFORE_PUNCTUATION;
      return true;
    }
  }

  return false;
}
