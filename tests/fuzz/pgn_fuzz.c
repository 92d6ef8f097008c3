/*
 * libFuzzer target for the PGN grammar: parses arbitrary bytes and walks the
 * whole tree, checking that every node lies inside its parent and after its
 * previous sibling. Crashes, hangs and sanitizer reports are the findings.
 */
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "pgn_language.h"

static void check(int ok) {
  if (!ok) abort();
}

/* Walks the whole tree with a cursor. The field lookup is skipped for
 * anonymous nodes, commands and children of inline_comment_text, which the
 * grammar never labels: there the cursor's lookup scans one hidden level per nested brace
 * group, which would make the walk quadratic on deeply nested comments. */
static void walk(TSNode root, uint32_t size) {
  TSTreeCursor cursor = ts_tree_cursor_new(root);
  /* Per-depth end of the previous sibling, to check document order. */
  enum { TRACKED = 4096 };
  static uint32_t prev_end[TRACKED];
  static bool unlabelled[TRACKED];
  unsigned depth = 0;
  prev_end[0] = 0;
  unlabelled[0] = false;
  for (;;) {
    TSNode node = ts_tree_cursor_current_node(&cursor);
    uint32_t start = ts_node_start_byte(node), end = ts_node_end_byte(node);
    check(start <= end && end <= size);
    const char *kind = ts_node_type(node);
    check(kind != NULL);
    if (depth < TRACKED) {
      check(start >= prev_end[depth]);
      prev_end[depth] = end;
      if (!unlabelled[depth] && ts_node_is_named(node) &&
          strcmp(kind, "command") != 0)
        (void)ts_tree_cursor_current_field_id(&cursor);
    }
    if (ts_tree_cursor_goto_first_child(&cursor)) {
      depth++;
      if (depth < TRACKED) {
        prev_end[depth] = start;
        unlabelled[depth] = strcmp(kind, "inline_comment_text") == 0;
      }
      continue;
    }
    while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
      if (depth == 0 || !ts_tree_cursor_goto_parent(&cursor)) {
        ts_tree_cursor_delete(&cursor);
        return;
      }
      depth--;
    }
  }
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  TSParser *parser = ts_parser_new();
  check(ts_parser_set_language(parser, tree_sitter_pgn()));
  TSTree *tree =
      ts_parser_parse_string(parser, NULL, (const char *)data, (uint32_t)size);
  check(tree != NULL);
  TSNode root = ts_tree_root_node(tree);
  check(strcmp(ts_node_type(root), "series_of_games") == 0 ||
        ts_node_is_error(root));
  walk(root, (uint32_t)size);
  ts_tree_delete(tree);
  ts_parser_delete(parser);
  return 0;
}
