// Standard algebraic notation written and read against a position, long algebraic notation read
// against the board, and the flags that a bare pair of squares gets from the position.
#pragma once

#include <string>
#include <string_view>

#include "../stop.h"
#include "legal.h"
#include "make_move.h"
#include "snapshot.h"

namespace vg {

namespace san_detail {

inline constexpr char PIECE_LETTERS[] = "PNBRQK";

// Decimal digits of a small number, with no temporary string.
inline void append_number(std::string& out, unsigned value) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  while (n) out += digits[--n];
}

inline void append_square(std::string& out, Position p) {
  if (p.col > 25) {
    append_square_text(out, p);
    return;
  }
  out += static_cast<char>('a' + p.col);
  append_number(out, p.row + 1u);
}

// SAN text is read as characters, not bytes: the bytes of one UTF-8 character stay together, so
// messages quote whole characters and lengths count what the user typed. Only ASCII characters
// carry meaning.
inline bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

inline size_t char_count(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += !is_continuation(c);
  return n;
}

// Start of the character that ends at `end` (end > 0).
inline size_t previous_char_start(std::string_view text, size_t end) {
  size_t at = end - 1;
  while (at > 0 && is_continuation(text[at])) --at;
  return at;
}

// End of the character that starts at `start`.
inline size_t next_char_end(std::string_view text, size_t start) {
  size_t at = start + 1;
  while (at < text.size() && is_continuation(text[at])) ++at;
  return at;
}

// The piece named by a SAN letter, or None for any other character.
constexpr PieceType san_piece(char c) {
  switch (c) {
    case 'N': return PieceType::Knight;
    case 'B': return PieceType::Bishop;
    case 'R': return PieceType::Rook;
    case 'Q': return PieceType::Queen;
    case 'K': return PieceType::King;
    default: return PieceType::None;
  }
}

}  // namespace san_detail

template <int W, int H>
uint8_t Game<W, H>::infer_move_flags(uint8_t from_col, uint8_t from_row, uint8_t to_col, uint8_t to_row,
                                     PieceType type) const {
  const Position to{to_col, to_row};
  uint8_t flags = 0;
  if (on_board(to) && board.type_at(square_index(to)) != PieceType::None) flags = MoveFlag::CAPTURE;
  const int dc = int{to_col} - int{from_col}, dr = int{to_row} - int{from_row};
  if (type == PieceType::King) {
    if (dc == 2 || dc == -2) flags |= MoveFlag::CASTLING;
    // On a narrow board the king on column 2 castles queenside onto its own rook's corner (the
    // rook ends beside it). That move is no capture, so the flags agree with the generated move.
    // Any other two-column step onto an occupied square captures it.
    if (dc == -2 && to_col == 0 && is_generated_corner_castling(Position{from_col, from_row}, to)) {
      flags = MoveFlag::CASTLING;
    }
  } else if (type == PieceType::Pawn) {
    // A stored square off the board takes part in no move, as in move generation.
    if (auto ep = en_passant_index(); ep && on_board(to) && square_index(to) == *ep) {
      flags = MoveFlag::CAPTURE | MoveFlag::EN_PASSANT;
    }
    if (dr == 2 || dr == -2) flags |= MoveFlag::DOUBLE_PUSH;
  }
  return flags;
}

template <int W, int H>
bool Game<W, H>::is_generated_corner_castling(Position from, Position to) const {
  if (!castling_enabled || !on_board(from) || !on_board(to) || from != king_square(turn)) return false;
  const int corner = square_index(to);
  return queenside_right(castling_rights, turn) && board.rooks().test(corner) && board.pieces_of(turn).test(corner);
}

template <int W, int H>
std::string Game<W, H>::move_to_san(const Move& move) {
  using namespace san_detail;
  std::string out;
  if (move.has(MoveFlag::CASTLING)) {
    out = move.dst.col > move.src.col ? "O-O" : "O-O-O";
  } else {
    const PieceType type = on_board(move.src) ? board.type_at(square_index(move.src)) : PieceType::None;
    if (type == PieceType::None) stop("No piece at source square for SAN conversion");
    // A move from another board size; refused here, before the check test would make it.
    if (!on_board(move.dst)) stop("move destination off the board");
    if (type == PieceType::Pawn) {
      if (move.has(MoveFlag::CAPTURE)) {
        out += static_cast<char>('a' + move.src.col);
        out += 'x';
      }
    } else {
      out += PIECE_LETTERS[type_index(type)];
      // Only the moves of the same kind of piece onto the same square can be confused with this
      // one; the source is given by file when that tells them apart, else by row, else both.
      bool confusable = false, same_file = false, same_row = false;
      for_each_legal_move([&](const Move& other) {
        if (other.src == move.src || other.dst != move.dst || !on_board(other.src)) return false;
        if (board.type_at(square_index(other.src)) != type) return false;
        confusable = true;
        same_file |= other.src.col == move.src.col;
        same_row |= other.src.row == move.src.row;
        return false;
      });
      if (confusable) {
        if (!same_file) {
          out += static_cast<char>('a' + move.src.col);
        } else if (!same_row) {
          append_number(out, move.src.row + 1u);
        } else {
          out += static_cast<char>('a' + move.src.col);
          append_number(out, move.src.row + 1u);
        }
      }
      if (move.has(MoveFlag::CAPTURE)) out += 'x';
    }
    append_square(out, move.dst);
    if (type_index(move.promotion) < PIECE_TYPE_COUNT) {
      out += '=';
      out += PIECE_LETTERS[type_index(move.promotion)];
    }
  }

  // The check mark: the move is made exactly as given and the game is then put back from a
  // snapshot rather than by unmake, so that a move the position does not bear out (a promotion
  // flag on a knight, say) cannot leave the game changed, and neither can a stop on the way.
  ScopedGameRestore<W, H> restore(*this);
  make_move_unchecked(move);
  if (is_square_attacked_on(square_index(king_square(turn)), opponent(turn), board.occupancy())) {
    out += has_any_legal_move() ? '+' : '#';
  }
  return out;
}

template <int W, int H>
Result<Move> Game<W, H>::move_from_san(std::string_view san) {
  using namespace san_detail;
  while (!san.empty() && (san.back() == '+' || san.back() == '#')) san.remove_suffix(1);
  if (san.empty()) return Error{"Empty SAN string"};
  // Only ASCII letters name pieces, and a drop is no move of standard chess. Read leniently,
  // '♘f3' would play f2-f3 and 'N@f3' Ng1-f3: a wrong game with no error.
  if (static_cast<unsigned char>(san[0]) >= 0x80) {
    return Error{"Invalid piece character: " + std::string(san.substr(0, next_char_end(san, 0)))};
  }
  if (san.find('@') != std::string_view::npos) return Error{"No legal move matches SAN: " + std::string(san)};
  const MoveList moves = legal_moves();

  const bool kingside = san == "O-O" || san == "0-0";
  if (kingside || san == "O-O-O" || san == "0-0-0") {
    for (const Move& m : moves) {
      if (m.has(MoveFlag::CASTLING) && (kingside ? m.dst.col > m.src.col : m.dst.col < m.src.col)) return m;
    }
    return Error{kingside ? "Kingside castling not available" : "Queenside castling not available"};
  }

  PieceType type = PieceType::Pawn;
  size_t body_start = 0;
  if (san[0] >= 'A' && san[0] <= 'Z') {
    type = san_piece(san[0]);
    if (type == PieceType::None) return Error{"Invalid piece character: " + std::string(1, san[0])};
    body_start = 1;
  }
  if (char_count(san) == 1) return Error{"SAN too short to contain destination square"};

  size_t body_end = san.size();
  PieceType promotion = PieceType::None;
  const size_t last = previous_char_start(san, san.size());
  if (last > 0 && san[last - 1] == '=') {
    promotion = san_piece(san[last]);
    if (promotion == PieceType::None) return Error{"Invalid promotion piece: " + std::string(san.substr(last))};
    body_end = last - 1;
  }

  const std::string_view body = san.substr(body_start, body_end - body_start);
  if (char_count(body) < 2) return Error{"SAN too short to contain destination square"};
  const size_t rank_at = previous_char_start(body, body.size());
  const size_t file_at = previous_char_start(body, rank_at);
  const char file = body[file_at], rank = body[rank_at];
  if (file < 'a' || file > 'z' || rank < '0' || rank > '9') {
    return Error{"Invalid destination square: " + std::string(body.substr(file_at))};
  }
  auto dst = from_algebraic(body.substr(file_at));
  if (!dst) return Error{dst.error()};

  int file_hint = -1, row_hint = -1;
  bool has_row_hint = false;
  for (char c : body.substr(0, file_at)) {
    if (c == 'x') continue;
    if (c >= 'a' && c <= 'z') file_hint = c - 'a';
    else if (c >= '0' && c <= '9') {
      row_hint = c - '1';  // "0" names no row
      has_row_hint = true;
    }
  }

  const Move* found = nullptr;
  size_t count = 0;
  for (const Move& m : moves) {
    if (m.dst != dst.value() || !on_board(m.src)) continue;
    if (board.type_at(square_index(m.src)) != type) continue;
    if (file_hint >= 0 && m.src.col != file_hint) continue;
    if (has_row_hint && m.src.row != row_hint) continue;
    if (m.promotion != promotion) continue;
    found = &m;
    ++count;
  }
  if (count == 0) return Error{"No legal move matches SAN: " + std::string(san)};
  if (count > 1) return Error{"Ambiguous SAN: " + std::string(san) + " matches " + std::to_string(count) + " moves"};
  return *found;
}

template <int W, int H>
Result<Move> Game<W, H>::move_from_lan(std::string_view lan) const {
  auto read = from_lan(lan, W, H);
  if (!read) return Error{read.error()};
  Move m = read.value();
  const PieceType type = board.type_at(square_index(m.src));
  if (type == PieceType::None) return Error{"No piece at source square"};
  m.flags |= infer_move_flags(m.src.col, m.src.row, m.dst.col, m.dst.row, type);
  return m;
}

}  // namespace vg
