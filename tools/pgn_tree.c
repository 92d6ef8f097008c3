/*
 * pgn-tree: print the syntax tree of PGN files.
 *
 * For each file the first line is the S-expression of the tree with field
 * names, exactly as the parsing library prints it. Then comes one line per
 * node (named and anonymous, in document order), indented by depth:
 *
 *     [field: ]kind start-end
 *
 * where start and end are byte offsets (end exclusive). Anonymous kinds are
 * printed in double quotes, missing nodes are marked "MISSING".
 *
 * With --fail-on-error the exit status is 3 when any tree holds an ERROR or
 * MISSING node. With several files each tree is preceded by "file: NAME".
 */
#include <errno.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pgn_language.h"

static char *read_file(const char *path, size_t *length) {
  FILE *f = fopen(path, "rb");
  if (!f) {
    fprintf(stderr, "pgn-tree: %s: %s\n", path, strerror(errno));
    return NULL;
  }
  size_t cap = 1 << 16, len = 0;
  char *buf = malloc(cap);
  while (buf) {
    size_t n = fread(buf + len, 1, cap - len, f);
    len += n;
    if (len < cap) break;
    char *bigger = realloc(buf, cap * 2);
    if (!bigger) {
      free(buf);
      buf = NULL;
      break;
    }
    buf = bigger;
    cap *= 2;
  }
  bool failed = ferror(f) != 0;
  fclose(f);
  if (!buf || failed) {
    fprintf(stderr, "pgn-tree: %s: read error\n", path);
    free(buf);
    return NULL;
  }
  *length = len;
  return buf;
}

static void print_kind(const char *kind, bool named) {
  if (named) {
    fputs(kind, stdout);
    return;
  }
  putchar('"');
  for (const char *p = kind; *p; p++) {
    if (*p == '"' || *p == '\\') putchar('\\');
    putchar(*p);
  }
  putchar('"');
}

/* Walks the whole tree with a cursor (no recursion, so depth is unbounded). */
static void print_nodes(TSNode root) {
  TSTreeCursor cursor = ts_tree_cursor_new(root);
  unsigned depth = 0;
  for (;;) {
    TSNode node = ts_tree_cursor_current_node(&cursor);
    const char *field = ts_tree_cursor_current_field_name(&cursor);
    for (unsigned i = 0; i < depth; i++) fputs("  ", stdout);
    if (field) printf("%s: ", field);
    if (ts_node_is_missing(node)) fputs("MISSING ", stdout);
    print_kind(ts_node_type(node), ts_node_is_named(node));
    printf(" %u-%u\n", ts_node_start_byte(node), ts_node_end_byte(node));

    if (ts_tree_cursor_goto_first_child(&cursor)) {
      depth++;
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

int main(int argc, char **argv) {
  bool fail_on_error = false;
  int first = 1;
  if (argc > 1 && strcmp(argv[1], "--fail-on-error") == 0) {
    fail_on_error = true;
    first = 2;
  }
  if (first >= argc) {
    fprintf(stderr, "usage: pgn-tree [--fail-on-error] FILE...\n");
    return 2;
  }

  TSParser *parser = ts_parser_new();
  if (!ts_parser_set_language(parser, tree_sitter_pgn())) {
    fprintf(stderr, "pgn-tree: incompatible language ABI version\n");
    ts_parser_delete(parser);
    return 1;
  }

  int status = 0;
  for (int i = first; i < argc; i++) {
    size_t length = 0;
    char *text = read_file(argv[i], &length);
    if (!text) {
      status = 1;
      continue;
    }
    if (length > UINT32_MAX) {
      fprintf(stderr, "pgn-tree: %s: file too large\n", argv[i]);
      free(text);
      status = 1;
      continue;
    }
    TSTree *tree = ts_parser_parse_string(parser, NULL, text, (uint32_t)length);
    if (!tree) {
      fprintf(stderr, "pgn-tree: %s: parse failed\n", argv[i]);
      free(text);
      status = 1;
      continue;
    }
    TSNode root = ts_tree_root_node(tree);
    if (argc - first > 1) printf("file: %s\n", argv[i]);
    char *sexp = ts_node_string(root);
    puts(sexp);
    free(sexp);
    print_nodes(root);
    if (fail_on_error && ts_node_has_error(root) && status == 0) status = 3;
    ts_tree_delete(tree);
    free(text);
  }
  ts_parser_delete(parser);
  return status;
}
