// Making and taking back moves. Both make operations share apply_move, which acts on the flags
// and the promotion of the move it is given; unmake recomputes from the move what the undo record
// does not hold (the rook of a castling move, the en-passant victim, the fullmove number).
#pragma once

#include "../stop.h"
#include "legal.h"

namespace vg {

namespace make_detail {

// The castling right whose rook starts on this square, if it is a corner.
template <int W, int H>
void clear_corner_right(CastlingRights& rights, Position p) {
  if (p.row == 0 && p.col == W - 1) rights.white_kingside = false;
  if (p.row == 0 && p.col == 0) rights.white_queenside = false;
  if (p.row == H - 1 && p.col == W - 1) rights.black_kingside = false;
  if (p.row == H - 1 && p.col == 0) rights.black_queenside = false;
}

}  // namespace make_detail

template <int W, int H>
void Game<W, H>::apply_move(const Move& m, Color c, PieceType t) {
  const CastlingRights prev_rights = castling_rights;
  const uint32_t prev_halfmove = halfmove_clock;
  const PieceCounts prev_counts = piece_counts;
  const std::optional<Position> prev_ep = en_passant_square;
  const int from = square_index(m.src), to = square_index(m.dst);
  BB& mine = board.pieces_of(c);
  BB& rooks = board.by_type[type_index(PieceType::Rook)];

  std::optional<Piece> captured;
  uint8_t effects = 0;
  if (m.has(MoveFlag::CASTLING)) {
    // Castling rights stand for the rook; if the corner holds none, the king moves alone.
    const bool kingside = m.dst.col > m.src.col;
    const int corner = m.src.row * W + (kingside ? W - 1 : 0);
    if (rooks.test(corner) && mine.test(corner)) {
      const int rook_to = to + (kingside ? -1 : 1);
      rooks.clear(corner);
      mine.clear(corner);
      rooks.set(rook_to);
      mine.set(rook_to);
      effects |= MoveEffect::ROOK_MOVED;
    }
  } else {
    captured = board.piece_at(to);
  }

  board.by_type[type_index(t)].clear(from);
  mine.clear(from);
  if (captured) {
    board.by_type[type_index(captured->piece_type)].clear(to);
    board.pieces_of(captured->color).clear(to);
    --piece_counts.at(captured->piece_type, captured->color);
  }
  PieceType placed = t;
  if (m.has(MoveFlag::PROMOTION) && t == PieceType::Pawn) {
    effects |= MoveEffect::PROMOTED;
    placed = m.promotion == PieceType::None ? PieceType::Queen : m.promotion;
    --piece_counts.at(PieceType::Pawn, c);
    ++piece_counts.at(placed, c);
  }
  board.by_type[type_index(placed)].set(to);
  mine.set(to);
  if (t == PieceType::King) (c == Color::White ? white_king : black_king) = m.dst;
  if (m.has(MoveFlag::EN_PASSANT)) {
    const int victim = m.src.row * W + m.dst.col;
    BB& theirs = board.pieces_of(opponent(c));
    if (board.pawns().test(victim) && theirs.test(victim)) {
      board.pawns().clear(victim);
      theirs.clear(victim);
      --piece_counts.at(PieceType::Pawn, opponent(c));
      effects |= MoveEffect::VICTIM_TAKEN;
    }
  }

  if (t == PieceType::Rook) make_detail::clear_corner_right<W, H>(castling_rights, m.src);
  if (t == PieceType::King) {
    if (c == Color::White) castling_rights.white_kingside = castling_rights.white_queenside = false;
    else castling_rights.black_kingside = castling_rights.black_queenside = false;
  }
  make_detail::clear_corner_right<W, H>(castling_rights, m.dst);

  en_passant_square.reset();
  if (t == PieceType::Pawn || captured) halfmove_clock = 0;
  else halfmove_clock = prev_halfmove + 1;
  if (t == PieceType::Pawn && (m.dst.row == m.src.row + 2 || m.src.row == m.dst.row + 2)) {
    en_passant_square = Position{m.src.col, static_cast<uint8_t>((m.src.row + m.dst.row) / 2)};
  }
  if (turn == Color::Black) ++fullmove_number;
  history.push_back(MoveHistoryEntry{prev_rights, prev_halfmove, prev_counts, captured, m, prev_ep, effects});
  turn = turn == Color::White ? Color::Black : Color::White;
}

template <int W, int H>
bool Game<W, H>::make_move(const Move& m) {
  const auto mover = mover_at(m.src);
  if (!mover || !is_legal_move(m)) return false;
  apply_move(m, mover->color, mover->piece_type);
  return true;
}

template <int W, int H>
void Game<W, H>::make_move_unchecked(const Move& m) {
  PieceType type = on_board(m.src) ? board.type_at(square_index(m.src)) : PieceType::None;
  if (type == PieceType::None) stop("no piece at move source");
  // Only a hand-made move can leave the board; writing it would land on another square.
  if (!on_board(m.dst)) stop("move destination off the board");
  apply_move(m, board.color_at(square_index(m.src)), type);
}

template <int W, int H>
bool Game<W, H>::unmake_move() {
  if (history.empty()) return false;
  const MoveHistoryEntry entry = history.back();
  const Move& m = entry.mv;
  // Checked before anything changes, so a stop leaves the game exactly as it was.
  if (!on_board(m.dst) || board.type_at(square_index(m.dst)) == PieceType::None) {
    stop("no piece at move dst during unmake");
  }
  history.pop_back();
  turn = turn == Color::White ? Color::Black : Color::White;
  const Color mover = turn;
  const int from = square_index(m.src), to = square_index(m.dst);
  BB& rooks = board.by_type[type_index(PieceType::Rook)];

  const PieceType moved = board.type_at(to);
  const Color moved_color = board.color_at(to);
  board.by_type[type_index(moved)].clear(to);
  board.pieces_of(moved_color).clear(to);
  if (entry.effects & MoveEffect::PROMOTED) {
    board.pawns().set(from);
    board.pieces_of(mover).set(from);
  } else {
    board.by_type[type_index(moved)].set(from);
    board.pieces_of(moved_color).set(from);
    if (moved == PieceType::King) (moved_color == Color::White ? white_king : black_king) = m.src;
  }
  if (entry.captured) {
    board.by_type[type_index(entry.captured->piece_type)].set(to);
    board.pieces_of(entry.captured->color).set(to);
  }
  if (entry.effects & MoveEffect::VICTIM_TAKEN) {
    const int victim = m.src.row * W + m.dst.col;
    board.pawns().set(victim);
    board.pieces_of(opponent(mover)).set(victim);
  }
  if (entry.effects & MoveEffect::ROOK_MOVED) {
    const bool kingside = m.dst.col > m.src.col;
    const int rook_at = to + (kingside ? -1 : 1);
    const int corner = m.src.row * W + (kingside ? W - 1 : 0);
    rooks.clear(rook_at);
    board.pieces_of(mover).clear(rook_at);
    rooks.set(corner);
    board.pieces_of(mover).set(corner);
  }
  en_passant_square = entry.prev_en_passant;
  castling_rights = entry.prev_castling_rights;
  halfmove_clock = entry.prev_halfmove_clock;
  piece_counts = entry.prev_piece_counts;
  if (mover == Color::Black) --fullmove_number;
  return true;
}

}  // namespace vg
