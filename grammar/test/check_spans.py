#!/usr/bin/env python3
"""Checks byte spans of nodes in PGN syntax trees, using the pgn-tree tool.

Corpus tests only compare tree shapes; where whitespace ends up (skipped, or
kept at the front of a token's span) is only visible in node positions, so it
is checked here. Each case marks the expected spans in its input with
"⟦" and "⟧"; the i-th marked span must be the exact span of a node of the
i-th kind listed. A case also fails when the tree holds an ERROR or MISSING
node, unless it is marked as an error case.

Usage: check_spans.py PATH/TO/pgn-tree
"""
import os
import subprocess
import sys
import tempfile

OPEN, CLOSE = "\u27e6", "\u27e7"

HEADED = '[E "x"]\n\n1. e4'
SECTION = "old_style_twic_section_comment"

# (name, marked input, kinds of the marked spans in order, expect_error)
CASES = [
    # Header context: a line break directly before the next token joins it.
    ("line feed joins the next bracket", '[A "x"]⟦\n[⟧B "y"]\n*', ['"["'], False),
    ("space after line feed is skipped", '[A "x"]\n ⟦[⟧B "y"]\n*', ['"["'], False),
    ("line feed before first move", '[E "x"]⟦\ne4⟧ *', ["san_move"], False),
    ("whitespace after line break skipped", '[E "x"]\n ⟦e4⟧ *', ["san_move"], False),
    ("space-only line is no empty line", '[A "x"]\n ⟦\ne4⟧ *', ["san_move"], False),
    ("crlf empty line", '[A "x"]\r\n\r\n⟦1. ⟧e4 *', ["move_number"], False),
    # Main line of a game with tag pairs: a section comment could begin, so
    # whitespace stays in front of the next token while it could.
    ("headed: space before move", HEADED + "⟦ e5⟧ *", ["san_move"], False),
    ("headed: space, lf, space", HEADED + "⟦ \n e5⟧ *", ["san_move"], False),
    ("headed: leading lf skipped", HEADED + "\n⟦ e5⟧ *", ["san_move"], False),
    ("headed: lf after lf skipped", HEADED + " \n\n⟦ e5⟧ *", ["san_move"], False),
    (
        "headed: spaces on every token",
        '[E "x"]\n\n⟦1. ⟧⟦e4⟧⟦ e5⟧⟦ 2. ⟧⟦Nf3⟧⟦ *⟧',
        ["move_number", "san_move", "san_move", "move_number", "san_move", "result_code"],
        False,
    ),
    ("headed: spaced result", '[Event "x"]\n\n1. e4⟦ e5⟧⟦ 1-0⟧', ["san_move", "result_code"], False),
    (
        "headed: comment then move on next line",
        '[Event "x"]\n\n1. e4⟦ ; x⟧⟦\n e5⟧ 1-0',
        ["rest_of_line_comment", "san_move"],
        False,
    ),
    ("headed: move number takes blank lines", HEADED + "⟦ 12.\n\n ⟧⟦e5⟧ *", ["move_number", "san_move"], False),
    # Without tag pairs and inside variations whitespace is skipped.
    (
        "headless: no leading spaces",
        "⟦1. ⟧⟦e4⟧ ⟦e5⟧ ⟦2. ⟧⟦Nf3⟧ ⟦*⟧",
        ["move_number", "san_move", "san_move", "move_number", "san_move", "result_code"],
        False,
    ),
    (
        "variation: no leading spaces",
        "1. e4 (⟦1. ⟧⟦e4⟧ ⟦e5⟧ ⟦2. ⟧⟦Nf3⟧) *",
        ["move_number", "san_move", "san_move", "move_number", "san_move"],
        False,
    ),
    ("headless: spaced result", "1. e4 ⟦e5⟧ ⟦1-0⟧", ["san_move", "result_code"], False),
    ("start of text keeps spaces", "⟦  1. ⟧e4 *", ["move_number"], False),
    ("game after result keeps spaces", "1. e4 *⟦  1. ⟧d4 *", ["move_number"], False),
    ("move number takes its separators", "1. e4 ⟦12.\n\n ⟧⟦e5⟧ *", ["move_number", "san_move"], False),
    ("move number with space only", "⟦1 ⟧⟦e4⟧ *", ["move_number", "san_move"], False),
    # Rest-of-line comments.
    ("comment text keeps its space", "1. e4 ;⟦ note⟧\ne5 *", ["rest_of_line_comment_text"], False),
    ("comment takes its line break", "1. e4 ⟦; note\n⟧e5 *", ["rest_of_line_comment"], False),
    ("lone carriage return joins next token", "1. e4 ⟦; c⟧⟦\re5⟧ *", ["rest_of_line_comment", "san_move"], False),
    ("freestanding comment takes blank line", '⟦; c\n\n⟧⟦[⟧E "x"]\n*', ["rest_of_line_comment", '"["'], False),
    ("percent after byte order mark", '\ufeff⟦%c\n⟧[E "x"]\n*', ["rest_of_line_comment"], False),
    ("percent after crlf", "[E \"x\"]\r\n1. e4\r\n⟦%c\r\n⟧*", ["rest_of_line_comment"], False),
    ("percent after lone carriage return", "1. e4\r%c\n*", [], True),
    ("semicolon line before percent line", '⟦; a⟧\n⟦% b\n⟧[E "x"]\n*', ["rest_of_line_comment", "rest_of_line_comment"], False),
    # Tag values, commands.
    ("value keeps inner spaces", '[Event "⟦ x ⟧"]\n*', ["tagpair_value_contents"], False),
    ("value with guillemets", '[Event "⟦Say «hi» now⟧"]\n*', ["tagpair_value_contents"], False),
    ("quote inside value", '[Event "⟦a"b⟧"]\n*', ["tagpair_value_contents"], False),
    ("three quotes", '[Event "⟦"⟧"]\n*', ["tagpair_value_contents"], False),
    # Tag pairs sharing a line: each quote that ends a tag pair closes its
    # value, one that no "]" follows stays inside it.
    (
        "tag pairs sharing a line",
        '[A "⟦x"y⟧"] [B "⟦z⟧"]\n*',
        ["tagpair_value_contents", "tagpair_value_contents"],
        False,
    ),
    # Both readings may survive here (one value running across both pairs, or
    # two pairs); either way the text parses.
    ("two tag pairs on one line", '[A "x"] [B "y"]\n*', [], False),
    ("value then spaces before line break", '[Event "x"]   \n*', [], False),
    ("doubled closing bracket", '[Event "x"⟦]]⟧\n*', ["tagpair_delimiter_close"], False),
    ("doubled opening bracket", '⟦[[⟧Event "x"]\n*', ["tagpair_delimiter_open"], False),
    ("command parameters keep space", "1. e4 {[%clk⟦ 0:00:05⟧]} *", ["command_parameters"], False),
    ("command name after space", "1. e4 {[% ⟦clk⟧⟦ x⟧]} *", ["command_name", "command_parameters"], False),
    ("command name stops at underscore", "1. e4 {[%⟦cl⟧⟦_k 1⟧]} *", ["command_name", "command_parameters"], False),
    ("empty command parameters", "1. e4 {[%clk⟦⟧]} *", ["command_parameters"], False),
    ("nested comment text", "1. e4 {⟦a {b} c⟧} *", ["inline_comment_text"], False),
    # Annotations and novelty glyph.
    ("novelty glyph is the N alone", "1. e4 ⟦N⟧⟦(⟧e5) *", ["annotation", "variation_delimiter_open"], False),
    ("N with space is annotation", "1. e4 ⟦N ⟧(e5) *", ["annotation"], False),
    ("N with line feed is annotation", "1. e4 ⟦N\n⟧e5 *", ["annotation"], False),
    ("infinity with spaced slash", "1. e4 ⟦∞ / =⟧ *", ["annotation"], False),
    ("infinity then spaces", "1. e4 ⟦∞⟧   ⟦e5⟧ *", ["annotation", "san_move"], False),
    ("check mark excludes space", "1. e4 ⟦Nf3+⟧ *", ["san_move"], False),
    # Results written as pieces.
    ("result pieces with wide gap", "1. e4 ⟦1-  0⟧", ["result_code"], False),
    ("result with crlf between pieces", "1. e4 ⟦1-\r\n0⟧", ["result_code"], False),
    ("move number eats result start", "1. e4 1 -  0", [], True),
    # Section headings: the span starts where the whitespace before the next
    # token would have been kept, wherever on its line the heading begins.
    ("heading keeps leading spaces", "1. d4\n1-0⟦  Group A\n----\n⟧1. e4 *", [SECTION], False),
    ("heading after line feed", "1. d4\n1-0\n⟦ Group A\n----\n⟧1. e4 *", [SECTION], False),
    ("heading keeps space and line feed", "1. d4\n1-0⟦ \n Group A\n-----\r\n⟧1. e4 *",
     [SECTION], False),
    ("heading of a blank line", "1. d4\n1-0⟦ \t\n----\n⟧1. e4 *", [SECTION], False),
    ("heading of a line of dashes", "1. d4\n1-0\n⟦----\n----\n⟧1. e4 *", [SECTION], False),
    ("heading in the main line", '[E "x"]\n\n1. ⟦e4 e5 Group A\n----\n⟧1. d4 *', [SECTION], False),
    ("comment line end before heading", "⟦; c\n⟧⟦Group A\n----\n⟧1. e4 *",
     ["rest_of_line_comment", SECTION], False),
    ("comment line end in heading", "; c⟦\n Group A\n----\n⟧1. e4 *", [SECTION], False),
    ("percent comment after spaces", "1. d4 1-0 \n⟦%⟧x\n1. e4 *",
     ["rest_of_line_comment_delimiter_open"], False),
    ("novelty after space and line feed", HEADED + " \n⟦N⟧(e5) *", ["annotation"], False),
]

# Every character of the grammar's whitespace separates tokens; look-alikes
# that are not whitespace do not.
WHITESPACE = [chr(c) for c in list(range(0x09, 0x0E)) + [0x20, 0x85, 0xA0, 0x1680]
              + list(range(0x2000, 0x200B)) + [0x2028, 0x2029, 0x202F, 0x205F, 0x3000]]
assert len(WHITESPACE) == 25
for ch in WHITESPACE:
    CASES.append((f"U+{ord(ch):04X} separates moves", f"⟦e4⟧{ch}e5{ch}*", ["san_move"], False))
for ch in ["\u200b", "\ufeff", "\u180e"]:
    CASES.append((f"U+{ord(ch):04X} is no whitespace", f"e4{ch}e5 *", [], True))


def unmark(marked):
    """Removes the (non-nested) markers; returns the text and the marked byte spans."""
    text, spans, stack = [], [], []
    offset = 0
    for ch in marked:
        if ch == OPEN:
            stack.append(offset)
        elif ch == CLOSE:
            spans.append((stack.pop(), offset))
        else:
            text.append(ch)
            offset += len(ch.encode("utf-8"))
    assert not stack, "unbalanced markers"
    return "".join(text).encode("utf-8"), spans


def node_lines(pgn_tree, data):
    with tempfile.NamedTemporaryFile(suffix=".pgn", delete=False) as f:
        f.write(data)
        path = f.name
    try:
        out = subprocess.run([pgn_tree, path], capture_output=True, check=True)
    finally:
        os.unlink(path)
    lines = out.stdout.decode("utf-8").split("\n")
    sexp, nodes = lines[0], []
    for line in lines[1:]:
        line = line.strip()
        if not line:
            continue
        head, span = line.rsplit(" ", 1)
        if ": " in head and not head.startswith('"'):
            head = head.split(": ", 1)[1]
        nodes.append((head, span))
    return sexp, nodes


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    pgn_tree = sys.argv[1]
    failures = 0
    for name, marked, kinds, expect_error in CASES:
        data, spans = unmark(marked)
        assert len(spans) == len(kinds), name
        sexp, nodes = node_lines(pgn_tree, data)
        problems = []
        has_error = "ERROR" in sexp or "MISSING" in sexp
        if has_error != expect_error:
            problems.append("error expected" if expect_error else "unexpected error")
        for kind, (start, end) in zip(kinds, spans):
            if (kind, f"{start}-{end}") not in nodes:
                found = [s for k, s in nodes if k == kind]
                problems.append(f"no {kind} at {start}-{end} (found {found})")
        if problems:
            failures += 1
            print(f"FAIL {name}: {data!r}")
            for p in problems:
                print(f"     {p}")
            print(f"     {sexp}")
    print(f"span checks: {len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
