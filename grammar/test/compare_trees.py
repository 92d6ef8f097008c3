#!/usr/bin/env python3
"""Compare the syntax trees of two builds of the PGN grammar.

Parses the same inputs with two pgn-tree binaries (typically one built from an
earlier revision of the grammar and one from the working tree) and reports
every input whose trees differ: node kinds, fields and the byte span of every
node, named and anonymous, as pgn-tree prints them.

Inputs:
  - the inputs of the corpus tests (grammar/test/corpus/*.txt), each also with
    CRLF line ends, without its final line break, with leading whitespace and
    with a byte-order mark;
  - every *.pgn file under the given paths (default: tests/pgn);
  - generated games in several layouts (wrapped, one line per movetext, with
    and without clock comments, section headings between games);
  - random texts built from PGN fragments, and random mutations of all the
    inputs above (--random N of each).

  compare_trees.py OLD_PGN_TREE NEW_PGN_TREE [--random N] [--seed S] [PATH...]
  compare_trees.py --build-old REV BUILD_DIR OUT   # build pgn-tree from REV

--build-old compiles pgn-tree from the grammar sources of git revision REV
(parser, scanner) with the tree-sitter runtime unpacked in BUILD_DIR, so that
`compare_trees.py OUT BUILD_DIR/grammar/pgn-tree` compares REV with the
working tree. Exit status 1 when any tree differs.
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BATCH = 200

# ---------------------------------------------------------------------------
# Building an old pgn-tree
# ---------------------------------------------------------------------------


def build_old(rev, build_dir, out):
    runtime = os.path.join(build_dir, "_deps", "tree-sitter-runtime", "package",
                           "vendor", "tree-sitter", "lib")
    if not os.path.isfile(os.path.join(runtime, "src", "lib.c")):
        sys.exit(f"no tree-sitter runtime under {runtime}; configure BUILD_DIR first")
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "src")
        os.makedirs(os.path.join(src, "tree_sitter"))
        for name in ["parser.c", "scanner.c", "tree_sitter/parser.h",
                     "tree_sitter/alloc.h", "tree_sitter/array.h"]:
            text = subprocess.run(["git", "-C", ROOT, "show", f"{rev}:grammar/src/{name}"],
                                  check=True, stdout=subprocess.PIPE).stdout
            with open(os.path.join(src, name), "wb") as f:
                f.write(text)
        cc = os.environ.get("CC", "cc")
        subprocess.run([cc, "-O2", "-std=c11", "-D_POSIX_C_SOURCE=200112L", "-D_DEFAULT_SOURCE",
                        "-I", os.path.join(runtime, "include"), "-I", os.path.join(runtime, "src"),
                        "-I", src, "-I", os.path.join(ROOT, "grammar", "include"),
                        os.path.join(runtime, "src", "lib.c"), os.path.join(src, "parser.c"),
                        os.path.join(src, "scanner.c"), os.path.join(ROOT, "tools", "pgn_tree.c"),
                        "-o", out, "-lpthread"], check=True)
    print(f"built {out} from {rev}")


# ---------------------------------------------------------------------------
# Inputs
# ---------------------------------------------------------------------------


def corpus_inputs():
    corpus = os.path.join(ROOT, "grammar", "test", "corpus")
    header = re.compile(rb"^={3,}\n[^\n]*\n={3,}\n", re.M)
    for name in sorted(os.listdir(corpus)):
        with open(os.path.join(corpus, name), "rb") as f:
            text = f.read()
        starts = [m.end() for m in header.finditer(text)]
        for start in starts:
            sep = re.compile(rb"^-{3,}\n", re.M).search(text, start)
            if not sep:
                continue
            body = text[start:sep.start()]
            if body.startswith(b"\n"):
                body = body[1:]
            for variant in (body, body.rstrip(b"\n"), body.replace(b"\n", b"\r\n"),
                            b" " + body, b"\n \n" + body, b"\xef\xbb\xbf" + body):
                yield f"corpus {name}", variant


def file_inputs(paths):
    for path in paths:
        if os.path.isdir(path):
            for dirpath, _, files in sorted(os.walk(path)):
                for name in sorted(files):
                    if name.endswith(".pgn"):
                        full = os.path.join(dirpath, name)
                        with open(full, "rb") as f:
                            yield full, f.read()
        elif os.path.isfile(path):
            with open(path, "rb") as f:
                yield path, f.read()


SAN = ["e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "O-O", "Be7", "Re1", "b5", "exd5",
       "Qxd8+", "Kxd8", "e8=Q#", "Rae1", "N1d2", "R8a7", "--", "O-O-O", "h1=N"]
NAGS = ["!", "?", "!?", "$1", "$14", "+-", "=", "N", "TN", "RR", "±"]


def movetext(rng, clocks, plies):
    out = []
    for ply in range(plies):
        if ply % 2 == 0:
            out.append(f"{ply // 2 + 1}.")
        out.append(rng.choice(SAN))
        r = rng.random()
        if r < 0.1:
            out.append(rng.choice(NAGS))
        if clocks:
            out.append(f"{{[%clk 0:{rng.randrange(60):02}:{rng.randrange(60):02}]}}")
        elif r < 0.2:
            out.append("{a comment}")
        if 0.2 <= r < 0.25:
            out.append(f"({rng.choice(SAN)} {rng.choice(SAN)})")
        if 0.25 <= r < 0.27:
            out.append("N(" + rng.choice(SAN) + ")")
    return out


def wrap(words, width):
    lines, line = [], ""
    for w in words:
        if line and len(line) + 1 + len(w) > width:
            lines.append(line)
            line = w
        else:
            line = f"{line} {w}" if line else w
    if line:
        lines.append(line)
    return "\n".join(lines)


def generated_inputs(rng, count):
    for i in range(count):
        games = []
        clocks = rng.random() < 0.5
        width = rng.choice([80, 10**9])
        for g in range(rng.randint(1, 6)):
            parts = []
            if rng.random() < 0.3:
                parts.append(rng.choice(["Round 1", "Group A", "  Section", "; note"]) +
                             "\n" + "-" * rng.choice([3, 4, 40, 120, 121]) + "\n")
            result = rng.choice(["1-0", "0-1", "1/2-1/2", "*"])
            if rng.random() < 0.8:
                parts.append(f'[Event "Gen {g}"]\n[Result "{result}"]\n\n')
            words = movetext(rng, clocks, rng.randint(0, 60))
            parts.append(wrap(words + [result], width) + "\n")
            games.append("".join(parts))
        sep = rng.choice(["\n", "\n\n", " ", ""])
        yield "generated", sep.join(games).encode()


FRAGMENTS = [
    "[Event \"x\"]", "[", "]", "\"", "Event", "1.", "1...", "2. ", "e4", "e5", "Nf3",
    "N", "N(", "N)", "N{", "(", ")", "{", "}", "{[%clk 0:01:02]}", "[%", "%", "%x",
    ";", "; rest", " ", "  ", "\t", "\n", "\n", "\n", "\r\n", "\r", "\u00a0", "\u2028",
    "----", "-----", "-" * 120, "-" * 121, "---", "-", "Group A", "Round 2", "x",
    "1-0", "0-1", "1/2-1/2", "*", "½-½", "1 - 0", "$1", "!?", "+-", "=", "∞ / =",
    "O-O", "0-0-0", "exd5", "e8=Q", "--", "Z0", "&quot;", "&minus;", "\x00", "\xff",
    "\ufeff", "\u0085", "\u3000", " \n----\n", "x\r\n-----\r\n", ";\n%",
]


def random_inputs(rng, count):
    for _ in range(count):
        n = rng.randint(1, 40)
        text = "".join(rng.choice(FRAGMENTS) for _ in range(n))
        data = text.encode("utf-8", "surrogateescape").replace(b"\xc3\xbf", b"\xff")
        yield "random", data


def mutate(rng, data):
    data = bytearray(data)
    for _ in range(rng.randint(1, 8)):
        op = rng.random()
        pos = rng.randint(0, len(data))
        if op < 0.4:
            frag = rng.choice(FRAGMENTS).encode("utf-8", "surrogateescape")
            data[pos:pos] = frag
        elif op < 0.7 and data:
            end = min(len(data), pos + rng.randint(1, 8))
            del data[pos:end]
        elif data:
            pos = min(pos, len(data) - 1)
            data[pos] = rng.choice(b" \n\r\t-%N({})[]\";1x")
    return bytes(data)


# ---------------------------------------------------------------------------
# Comparison
# ---------------------------------------------------------------------------


def run_batch(binary, paths):
    proc = subprocess.run([binary] + paths, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=600)
    if proc.returncode not in (0, 3):
        raise RuntimeError(f"{binary} failed ({proc.returncode}): {proc.stderr[:300]!r}")
    if len(paths) == 1:
        return [proc.stdout]
    chunks = re.split(rb"^file: .*\n", proc.stdout, flags=re.M)[1:]
    if len(chunks) != len(paths):
        raise RuntimeError(f"{binary}: expected {len(paths)} trees, got {len(chunks)}")
    return chunks


def compare(old, new, inputs, tmp, report):
    counts = {}
    differing = 0
    pending = []

    def flush():
        nonlocal differing
        if not pending:
            return
        paths = [p for p, _, _ in pending]
        for (path, label, data), a, b in zip(pending, run_batch(old, paths), run_batch(new, paths)):
            if a != b:
                differing += 1
                if differing <= report:
                    print(f"DIFF ({label}): {data[:300]!r}")
                    for la, lb in zip(a.splitlines(), b.splitlines()):
                        if la != lb:
                            print(f"  old: {la[:200].decode(errors='replace')}")
                            print(f"  new: {lb[:200].decode(errors='replace')}")
                            break
                    else:
                        print("  (one tree is longer)")
        pending.clear()

    for label, data in inputs:
        kind = label.split(" ")[0] if not label.startswith("/") else "file"
        counts[kind] = counts.get(kind, 0) + 1
        path = os.path.join(tmp, f"in{len(pending)}.pgn")
        with open(path, "wb") as f:
            f.write(data)
        pending.append((path, label, data))
        if len(pending) == BATCH:
            flush()
    flush()
    return counts, differing


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--build-old":
        if len(sys.argv) != 5:
            sys.exit("usage: compare_trees.py --build-old REV BUILD_DIR OUT")
        build_old(*sys.argv[2:5])
        return 0
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("paths", nargs="*", default=[os.path.join(ROOT, "tests", "pgn")])
    ap.add_argument("--random", type=int, default=2000,
                    help="random texts, generated games and mutations of each input (default 2000)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--report", type=int, default=20, help="differences to print")
    args = ap.parse_args()

    rng = random.Random(args.seed)
    fixed = list(corpus_inputs()) + list(file_inputs(args.paths))
    generated = list(generated_inputs(rng, max(1, args.random // 10)))

    def all_inputs():
        yield from fixed
        yield from generated
        yield from random_inputs(rng, args.random)
        seeds = fixed + generated
        for _ in range(args.random):
            label, data = rng.choice(seeds)
            if len(data) > 20000:
                start = rng.randrange(len(data) - 10000)
                data = data[start:start + 10000]
            yield "mutated", mutate(rng, data)

    with tempfile.TemporaryDirectory() as tmp:
        counts, differing = compare(args.old, args.new, all_inputs(), tmp, args.report)
    total = sum(counts.values())
    detail = ", ".join(f"{k} {v}" for k, v in sorted(counts.items()))
    print(f"{total} inputs ({detail}): {differing} with different trees")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
