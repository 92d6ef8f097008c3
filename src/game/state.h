// Building a game from FEN, and reading and editing its pieces.
#pragma once

#include <limits>

#include "../stop.h"
#include "mod.h"

namespace vg {

namespace fen_detail {

// Splits at every occurrence of sep into at most Max pieces kept in place, and counts them all;
// consecutive, leading and trailing separators give empty pieces. No allocation: a FEN has six
// fields and at most sixteen rows.
template <size_t Max>
struct Split {
  std::string_view parts[Max];
  // Keeps counting past Max even though parts beyond it are not stored, so a caller comparing
  // count with an expected number still sees when there are too many pieces.
  size_t count = 0;

  Split(std::string_view text, char sep) {
    size_t start = 0;
    while (true) {
      // Example: "a//b" split on '/' gives "a", "" and "b" with count 3, and an empty text gives
      // one empty piece with count 1.
      const size_t at = text.find(sep, start);
      const std::string_view part = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
      if (count < Max) parts[count] = part;
      ++count;
      if (at == std::string_view::npos) return;
      start = at + 1;
    }
  }
};

// An unsigned 32-bit decimal with one optional leading '+'.
inline std::optional<uint32_t> parse_u32(std::string_view text) {
  // A lone "+" becomes empty and is rejected on the next line, while "+7" gives 7.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after every digit, so value never exceeds ten times the limit plus nine and the
    // 64-bit arithmetic cannot wrap; "4294967296" fails on its last digit.
    if (value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// Length in bytes of the UTF-8 character that starts with byte b (1 for stray bytes).
inline size_t utf8_length(unsigned char b) {
  if (b >= 0xF0 && b <= 0xF7) return 4;
  if (b >= 0xE0) return b <= 0xEF ? 3 : 1;
  if (b >= 0xC0) return 2;
  return 1;
}

}  // namespace fen_detail

template <int W, int H>
Result<Game<W, H>> Game<W, H>::from_fen(std::string_view fen, bool castling_enabled) {
  using namespace fen_detail;
  // Split<6> still counts a seventh field, so extra fields are reported rather than dropped.
  const Split<6> split_fields(fen, ' ');
  if (split_fields.count != 6) return Error{"Invalid FEN: expected 6 parts, got " + std::to_string(split_fields.count)};
  const std::string_view* fields = split_fields.parts;

  Game game;  // every field is set below; value-initialising would clear the whole inline history
  game.castling_enabled = castling_enabled;
  game.piece_counts = PieceCounts{};

  const Split<H> split_rows(fields[0], '/');
  if (split_rows.count != static_cast<size_t>(H)) {
    return Error{"Invalid FEN: expected " + std::to_string(H) + " rows, got " + std::to_string(split_rows.count)};
  }
  const std::string_view* rows = split_rows.parts;
  for (size_t i = 0; i < static_cast<size_t>(H); ++i) {
    // FEN lists rows from the top, so the first text row is row H-1 and the last is row 0.
    const int row = H - 1 - static_cast<int>(i);
    std::string_view text = rows[i];
    uint64_t col = 0;  // saturates instead of wrapping, so no digit run brings it back on the board
    size_t at = 0;
    while (at < text.size()) {
      char c = text[at];
      if (c >= '0' && c <= '9') {
        // A whole digit run is one number, so on a wide board "12" means twelve empty squares, not
        // one and then two.
        size_t end = at;
        uint64_t run = 0;
        bool overflow = false;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
          uint64_t digit = static_cast<uint64_t>(text[end] - '0');
          // run*10+digit fits exactly when run is at most (max-digit)/10; after an overflow the
          // loop still reads to the end of the run, so the error quotes the whole number.
          if (run > (std::numeric_limits<uint64_t>::max() - digit) / 10) overflow = true;
          else run = run * 10 + digit;
          ++end;
        }
        if (overflow) return Error{"Invalid FEN number: " + std::string(text.substr(at, end - at))};
        // Saturating add: a column pinned at the maximum then fails the piece bounds check or the
        // row-length check.
        col = run > std::numeric_limits<uint64_t>::max() - col ? std::numeric_limits<uint64_t>::max() : col + run;
        at = end;
        continue;
      }
      // Only A-Z counts as white; every other byte, lower-case or not, is tried as a black piece
      // letter.
      Color color = (c >= 'A' && c <= 'Z') ? Color::White : Color::Black;
      char lower = color == Color::White ? static_cast<char>(c - 'A' + 'a') : c;
      PieceType type = piece_type_from_letter(lower);
      if (type == PieceType::None) {
        // Quotes the whole UTF-8 character that the bad byte begins, clipped at the row's end so a
        // cut-off sequence never reads past the text.
        size_t len = std::min(utf8_length(static_cast<unsigned char>(c)), text.size() - at);
        return Error{"Invalid FEN character: " + std::string(text.substr(at, len))};
      }
      // Checked before placing, so a piece never spills into the next row; with W = 8, row 7 and
      // col 4 give square 60.
      if (col >= static_cast<uint64_t>(W)) return Error{"Invalid FEN: col index out of bounds"};
      game.put_piece(row * W + static_cast<int>(col), Piece{type, color});  // each square is read once
      ++col;
      ++at;
    }
    // Catches short and long rows alike: "7" on an 8-wide board leaves col at 7.
    if (col != static_cast<uint64_t>(W)) {
      return Error{"Invalid FEN: row " + std::to_string(row) + " has wrong number of squares"};
    }
  }

  if (fields[1] == "w") game.turn = Color::White;
  else if (fields[1] == "b") game.turn = Color::Black;
  else return Error{"Invalid turn in FEN"};

  // With castling disabled the field is never read, so any text there passes; with it enabled,
  // repeated letters and a '-' among letters pass too.
  game.castling_rights = CastlingRights{false, false, false, false};
  if (castling_enabled) {
    for (char c : fields[2]) {
      switch (c) {
        case 'K': game.castling_rights.white_kingside = true; break;
        case 'Q': game.castling_rights.white_queenside = true; break;
        case 'k': game.castling_rights.black_kingside = true; break;
        case 'q': game.castling_rights.black_queenside = true; break;
        case '-': break;
        default: return Error{"Invalid castling rights in FEN"};
      }
    }
  }

  if (fields[3] != "-") {
    auto square = from_algebraic(fields[3]);
    if (!square) return Error{square.error()};
    game.en_passant_square = square.value();
  }

  auto halfmove = parse_u32(fields[4]);
  if (!halfmove) return Error{"Invalid halfmove clock in FEN"};
  game.halfmove_clock = *halfmove;
  auto fullmove = parse_u32(fields[5]);
  if (!fullmove) return Error{"Invalid fullmove number in FEN"};
  game.fullmove_number = *fullmove;

  auto white_king = find_king(game.board, Color::White);
  if (!white_king) return Error{"No white king found in FEN position"};
  auto black_king = find_king(game.board, Color::Black);
  if (!black_king) return Error{"No black king found in FEN position"};
  game.white_king = *white_king;
  game.black_king = *black_king;
  return game;
}

template <int W, int H>
std::optional<Piece> Game<W, H>::get_piece(Position p) const {
  // An off-board position gives nothing instead of an index outside the board.
  if (!on_board(p)) return std::nullopt;
  return board.piece_at(square_index(p));
}

template <int W, int H>
void Game<W, H>::set_piece(Position p, std::optional<Piece> piece) {
  if (!on_board(p)) return;
  const int sq = square_index(p);
  // The old piece is removed first, so replacing a piece, or clearing it with nullopt, goes
  // through remove_piece before put_piece.
  if (auto old = board.piece_at(sq)) remove_piece(sq, *old);
  if (piece) put_piece(sq, *piece);
}

template <int W, int H>
std::vector<std::pair<Position, Piece>> Game<W, H>::pieces(Color c) const {
  std::vector<std::pair<Position, Piece>> list;
  for (int sq : board.pieces_of(c)) {
    PieceType t = board.type_at(sq);
    // A square in the colour's set with no type means the boards disagree, so the game is stopped.
    if (t == PieceType::None) stop("next: piece type must exist for color bitboard index");
    list.emplace_back(position_of<W>(sq), Piece{t, c});
  }
  return list;
}

template <int W, int H>
void Game<W, H>::board_hash(SipHasher13& hasher) const {
  auto feed = [&](const BB& bb) {
    // Each board's word count goes ahead of its words; boards are fed type by type, then white,
    // then black, so the hash depends on that order.
    hasher.write_u64(static_cast<uint64_t>(BB::WORDS));
    for (uint64_t word : bb.words) hasher.write_u64(word);
  };
  for (const BB& bb : board.by_type) feed(bb);
  feed(board.white_pieces);
  feed(board.black_pieces);
}

}  // namespace vg
