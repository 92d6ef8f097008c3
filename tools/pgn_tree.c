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
 * printed in double quotes, missing nodes are marked "MISSING". Below depth
 * 64 the indentation stops growing and the line starts with "<depth N> ".
 *
 * With --fail-on-error the exit status is 3 when any tree holds an ERROR or
 * MISSING node. With several files each tree is preceded by "file: NAME".
 */
/* pthread_attr_setstacksize is POSIX. */
#define _POSIX_C_SOURCE 200112L

#include <errno.h>
#include <pthread.h>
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

typedef struct {
  TSNode node;
  char *result;
} SexpJob;

static void *sexp_thread(void *arg) {
  SexpJob *job = arg;
  job->result = ts_node_string(job->node);
  return NULL;
}

/* The library prints S-expressions recursively, one stack frame (under 200
 * bytes) per level of the internal tree, hidden levels included, so deeply
 * nested input (thousands of nested variations or brace comments) would
 * overflow the main thread's stack. The internal depth is not visible through
 * the API but is bounded by a few levels per input byte, so the printing runs
 * on a thread whose stack is sized from the input length. */
static char *node_string(TSNode root, size_t input_length) {
  if (input_length < 4096) return ts_node_string(root);
  size_t stack = ((size_t)16 << 20) + input_length * 1024;
  const size_t max_stack = (size_t)4 << 30;
  if (stack > max_stack) stack = max_stack;
  SexpJob job = {root, NULL};
  for (; stack >= ((size_t)16 << 20); stack /= 2) {
    pthread_attr_t attr;
    pthread_t thread;
    if (pthread_attr_init(&attr) != 0) break;
    bool started = pthread_attr_setstacksize(&attr, stack) == 0 &&
                   pthread_create(&thread, &attr, sexp_thread, &job) == 0;
    pthread_attr_destroy(&attr);
    if (started) {
      pthread_join(thread, NULL);
      break;
    }
  }
  return job.result;
}

#define MAX_INDENT 64u

/* Whether the grammar can label this node with a field (see print_nodes). */
static bool may_carry_field(TSNode node) {
  return ts_node_is_named(node) && strcmp(ts_node_type(node), "command") != 0;
}

/* Walks the whole tree with a cursor (no recursion, so depth is unbounded).
 *
 * The cursor finds a node's field by scanning the hidden levels between the
 * node and its visible parent. Nested brace groups inside a comment are such
 * hidden levels, one per nesting, so on deeply nested comments that scan would
 * make the walk quadratic (also below an ERROR node that holds unclosed
 * nested groups). No field of the grammar labels an anonymous node, a
 * command or a child of inline_comment_text, so the lookup is skipped for
 * those. */
static bool print_nodes(TSNode root) {
  TSTreeCursor cursor = ts_tree_cursor_new(root);
  unsigned depth = 0;
  size_t cap = 64;
  bool *unlabelled = malloc(cap * sizeof *unlabelled); /* per depth: parent labels no child */
  if (!unlabelled) return false;
  unlabelled[0] = false;
  for (;;) {
    TSNode node = ts_tree_cursor_current_node(&cursor);
    const char *kind = ts_node_type(node);
    bool named = ts_node_is_named(node);
    const char *field = unlabelled[depth] || !may_carry_field(node)
                            ? NULL
                            : ts_tree_cursor_current_field_name(&cursor);
    /* Indentation is capped so that output stays linear in the tree size
     * even for pathologically deep trees; deeper lines carry their depth. */
    unsigned indent = depth < MAX_INDENT ? depth : MAX_INDENT;
    for (unsigned i = 0; i < indent; i++) fputs("  ", stdout);
    if (depth > MAX_INDENT) printf("<depth %u> ", depth);
    if (field) printf("%s: ", field);
    if (ts_node_is_missing(node)) fputs("MISSING ", stdout);
    print_kind(kind, named);
    printf(" %u-%u\n", ts_node_start_byte(node), ts_node_end_byte(node));

    if (ts_tree_cursor_goto_first_child(&cursor)) {
      depth++;
      if (depth >= cap) {
        bool *bigger = realloc(unlabelled, 2 * cap * sizeof *unlabelled);
        if (!bigger) {
          free(unlabelled);
          ts_tree_cursor_delete(&cursor);
          return false;
        }
        unlabelled = bigger;
        cap *= 2;
      }
      unlabelled[depth] = strcmp(kind, "inline_comment_text") == 0;
      continue;
    }
    while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
      if (depth == 0 || !ts_tree_cursor_goto_parent(&cursor)) {
        free(unlabelled);
        ts_tree_cursor_delete(&cursor);
        return true;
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
    char *sexp = node_string(root, length);
    if (!sexp) {
      fprintf(stderr, "pgn-tree: %s: cannot print the tree\n", argv[i]);
      status = 1;
    } else {
      puts(sexp);
      free(sexp);
    }
    if (!print_nodes(root)) {
      fprintf(stderr, "pgn-tree: out of memory\n");
      status = 1;
    }
    if (fail_on_error && ts_node_has_error(root) && status == 0) status = 3;
    ts_tree_delete(tree);
    free(text);
  }
  ts_parser_delete(parser);
  return status;
}
