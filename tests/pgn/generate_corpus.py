#!/usr/bin/env python3
"""Writes the generated PGN corpus in tests/pgn/corpus/.

The games are not written by hand: Debian's stockfish (/usr/games/stockfish) plays itself at low
depth from varied openings, and seeded random legal games and set-up positions come from the
`chess` package, which also writes the text. Decorations are added on top: clock commands,
comments, NAGs, nested variations, set-up positions with either side to move, promotions, all four
results; some files use CRLF line ends, a byte-order mark or one-line movetext.

The output is committed, so the tests neither wait for an engine nor depend on its timing. Run
again only to change the corpus:

    python3 tests/pgn/generate_corpus.py [--stockfish /usr/games/stockfish]
"""

import argparse
import pathlib
import random

import chess
import chess.engine
import chess.pgn

OUT = pathlib.Path(__file__).resolve().parent / "corpus"
NAGS = [1, 2, 3, 4, 5, 6, 10, 13, 14, 15, 16, 17, 18, 19, 22, 36, 40, 132, 146]
WORDS = ["good move", "the only move", "a mistake", "time trouble", "better was to castle",
         "sharp", "White is pressing", "Black equalises", "novelty", "with the idea of f5"]


def roster(event, rnd, white, black, result, site="Generated"):
    return {"Event": event, "Site": site, "Date": "2026.12.12", "Round": str(rnd),
            "White": white, "Black": black, "Result": result}


def clock_text(seconds):
    return f"[%clk {seconds // 3600}:{seconds // 60 % 60:02d}:{seconds % 60:02d}]"


def random_line(rng, board, plies):
    """Up to `plies` random legal moves from a copy of the board."""
    board = board.copy(stack=False)
    line = []
    for _ in range(plies):
        moves = list(board.legal_moves)
        if not moves:
            break
        move = rng.choice(moves)
        line.append(move)
        board.push(move)
    return line


def add_variation(rng, node, depth):
    """An alternative to the move after `node`: a short random line, sometimes with its own
    alternatives nested inside it."""
    board = node.board()
    choices = [m for m in board.legal_moves if m not in {v.move for v in node.variations}]
    if not choices:
        return
    var = node.add_variation(rng.choice(choices))
    if rng.random() < 0.3:
        var.comment = rng.choice(WORDS)
    if rng.random() < 0.3:
        var.nags.add(rng.choice(NAGS))
    cur = var
    for move in random_line(rng, cur.board(), rng.randint(0, 6)):
        parent = cur
        cur = cur.add_main_variation(move)
        if depth < 3 and rng.random() < 0.25:
            add_variation(rng, parent, depth + 1)


def decorate(rng, game, moves, clocks):
    """The main line with comments, clock commands, NAGs and variations."""
    node = game
    seconds = [180, 180]
    if rng.random() < 0.2:
        game.comment = "Generated game " + rng.choice(WORDS)
    for i, move in enumerate(moves):
        parent = node
        node = node.add_main_variation(move)
        side = i % 2
        if clocks:
            seconds[side] = max(0, seconds[side] - rng.randint(0, 9) + 2)
            node.comment = clock_text(seconds[side])
        if rng.random() < 0.08:
            text = rng.choice(WORDS)
            node.comment = (node.comment + " " + text).strip()
        if rng.random() < 0.08:
            node.nags.add(rng.choice(NAGS))
        if rng.random() < 0.07:
            add_variation(rng, parent, 1)


def result_of(board, rng, truncated):
    if board.is_game_over(claim_draw=True) and not truncated:
        outcome = board.outcome(claim_draw=True)
        return outcome.result() if outcome else "1/2-1/2"
    # An unfinished game: adjourned, resigned or agreed drawn.
    return rng.choice(["*", "1-0", "0-1", "1/2-1/2"])


def stockfish_games(rng, engine, count):
    games = []
    for n in range(count):
        board = chess.Board()
        moves = random_line(rng, board, rng.randint(0, 8))
        for move in moves:
            board.push(move)
        depth = rng.randint(1, 4)
        limit = rng.randint(40, 140)
        while not board.is_game_over(claim_draw=True) and len(moves) < limit:
            if rng.random() < 0.05:
                move = rng.choice(list(board.legal_moves))
            else:
                move = engine.play(board, chess.engine.Limit(depth=depth)).move
            moves.append(move)
            board.push(move)
        truncated = len(moves) >= limit and not board.is_game_over(claim_draw=True)
        result = result_of(board, rng, truncated)
        game = chess.pgn.Game(roster("Engine self-play", n + 1, f"Stockfish d{depth}", f"Stockfish d{depth}",
                                     result))
        if rng.random() < 0.5:
            game.headers["TimeControl"] = "180+2"
        decorate(rng, game, moves, clocks=rng.random() < 0.6)
        games.append(game)
    return games


def random_games(rng, count, setup):
    games = []
    for n in range(count):
        board = chess.Board()
        if setup:
            # A position from the middle of a random game, with either side to move.
            for move in random_line(rng, board, rng.randint(6, 70)):
                board.push(move)
            if board.is_game_over():
                board = chess.Board()
        start = board.copy(stack=False)
        limit = rng.randint(10, 80) if setup else rng.randint(60, 220)
        moves = random_line(rng, start, limit)
        for move in moves:
            board.push(move)
        truncated = len(moves) >= limit
        result = result_of(board, rng, truncated)
        game = chess.pgn.Game(roster("Random legal moves" + (" from a set-up" if setup else ""), n + 1,
                                     "Random A", "Random B", result))
        if setup:
            game.setup(start)
        decorate(rng, game, moves, clocks=rng.random() < 0.3)
        games.append(game)
    return games


def write(name, games, columns=80, crlf=False, bom=False, clock_without_blanks=False):
    texts = []
    for game in games:
        exporter = chess.pgn.StringExporter(headers=True, variations=True, comments=True, columns=columns)
        text = game.accept(exporter)
        if clock_without_blanks:
            text = text.replace("{ [%clk", "{[%clk").replace("] }", "]}")
        texts.append(text)
    text = "\n\n".join(texts) + "\n"
    if crlf:
        text = text.replace("\n", "\r\n")
    data = text.encode("utf-8")
    if bom:
        data = b"\xef\xbb\xbf" + data
    (OUT / name).write_bytes(data)
    return len(games), len(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    args = parser.parse_args()
    OUT.mkdir(exist_ok=True)
    rng = random.Random(20261212)
    with chess.engine.SimpleEngine.popen_uci(args.stockfish) as engine:
        engine.configure({"Threads": 1, "Hash": 16})
        engine_games = stockfish_games(rng, engine, 170)
    plain = random_games(rng, 60, setup=False)
    set_up = random_games(rng, 110, setup=True)
    files = [
        write("stockfish_selfplay.pgn", engine_games[:120], clock_without_blanks=True),
        write("stockfish_selfplay_crlf_bom.pgn", engine_games[120:], crlf=True, bom=True),
        write("random_games.pgn", plain[:40]),
        write("random_games_one_line_bom.pgn", plain[40:], columns=None, bom=True),
        write("setup_positions.pgn", set_up[:70]),
        write("setup_positions_crlf.pgn", set_up[70:], crlf=True),
    ]
    print(f"{sum(g for g, _ in files)} games, {sum(b for _, b in files)} bytes in {OUT}")


if __name__ == "__main__":
    main()
