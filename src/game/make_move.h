// Making and taking back moves. One core does every edit of the bitboards of a game in play: the
// primitives below keep the bitboards, the piece counts and the stored king squares in step, and
// place_move / take_back_move build every move out of them. Make, unmake, the in-place legality
// trial and the en-passant test of FEN output all go through that core, so whatever a move does,
// taking it back undoes exactly that.
#pragma once

#include <array>
#include <bit>

#include "../stop.h"
#include "legal.h"

namespace vg {

namespace make_detail {

// The castling right whose rook starts on this square, if it is a corner.
template <int W, int H>
constexpr void clear_corner_right(CastlingRights& rights, Position p) {
  if (p.row == 0 && p.col == W - 1) rights.white_kingside = false;
  if (p.row == 0 && p.col == 0) rights.white_queenside = false;
  if (p.row == H - 1 && p.col == W - 1) rights.black_kingside = false;
  if (p.row == H - 1 && p.col == 0) rights.black_queenside = false;
}

// The rook's corner and the square beside the king's destination, for a move with CASTLING;
// `valid` is false when that square would lie off the board (a hand-made move onto an edge).
template <int W>
struct CastlingRookSquares {
  int corner;
  int target;
  bool valid;

  explicit CastlingRookSquares(const Move& m) {
    const bool kingside = m.dst.col > m.src.col;
    corner = m.src.row * W + (kingside ? W - 1 : 0);
    const int target_col = m.dst.col + (kingside ? -1 : 1);
    valid = target_col >= 0 && target_col < W;
    target = m.dst.row * W + target_col;
  }
};

// The piece a pawn becomes: the move's promotion type, or a queen when it names none (or holds
// a value that is no piece type at all).
inline PieceType promoted_type(const Move& m) {
  return type_index(m.promotion) < PIECE_TYPE_COUNT ? m.promotion : PieceType::Queen;
}

// Castling rights as one word, one byte per right, so that a move clears them with one AND.
inline uint32_t rights_bits(CastlingRights r) { return std::bit_cast<uint32_t>(r); }

// Per square, the rights that a move from (a rook's) or onto that square keeps: all but the
// right whose rook starts on it, if it is a corner.
template <int W, int H>
inline constexpr auto RIGHTS_KEPT = [] {
  std::array<uint32_t, W * H> kept{};
  for (int sq = 0; sq < W * H; ++sq) {
    CastlingRights r{true, true, true, true};
    clear_corner_right<W, H>(r, Position{static_cast<uint8_t>(sq % W), static_cast<uint8_t>(sq / W)});
    kept[sq] = std::bit_cast<uint32_t>(r);
  }
  return kept;
}();

// The rights a king's move keeps: the other colour's.
inline constexpr uint32_t KING_MOVE_KEPT[2] = {std::bit_cast<uint32_t>(CastlingRights{false, false, true, true}),
                                                std::bit_cast<uint32_t>(CastlingRights{true, true, false, false})};

inline constexpr uint8_t SPECIAL_FLAGS = MoveFlag::CASTLING | MoveFlag::EN_PASSANT | MoveFlag::PROMOTION;

}  // namespace make_detail

template <int W, int H>
[[gnu::always_inline]] inline void Game<W, H>::put_piece(int sq, Piece piece) {
  board.by_type[type_index(piece.piece_type)].set(sq);
  board.pieces_of(piece.color).set(sq);
  ++piece_counts.at(piece.piece_type, piece.color);
}

template <int W, int H>
[[gnu::always_inline]] inline void Game<W, H>::remove_piece(int sq, Piece piece) {
  board.by_type[type_index(piece.piece_type)].clear(sq);
  board.pieces_of(piece.color).clear(sq);
  --piece_counts.at(piece.piece_type, piece.color);
}

template <int W, int H>
[[gnu::always_inline]] inline void Game<W, H>::move_piece(int from, int to, Piece piece) {
  BB& type_board = board.by_type[type_index(piece.piece_type)];
  BB& colour_board = board.pieces_of(piece.color);
  type_board.clear(from);
  type_board.set(to);
  colour_board.clear(from);
  colour_board.set(to);
  if (piece.piece_type == PieceType::King) (piece.color == Color::White ? white_king : black_king) = position_of<W>(to);
}

template <int W, int H>
inline void Game<W, H>::move_castling_rook(const Move& m, Color mover, bool forward) {
  const make_detail::CastlingRookSquares<W> rook(m);
  const Piece piece{PieceType::Rook, mover};
  if (forward) move_piece(rook.corner, rook.target, piece);
  else move_piece(rook.target, rook.corner, piece);
}

template <int W, int H>
inline void Game<W, H>::place_move(const Move& m, Piece mover, MoveHistoryEntry& undo) {
  using namespace make_detail;
  const int from = square_index(m.src), to = square_index(m.dst);
  const Color c = mover.color;
  undo.mv = m;
  undo.mover = mover;
  undo.prev_king = king_square(c);
  undo.effects = 0;
  undo.captured = Piece{PieceType::None, Color::White};

  if (!(m.flags & SPECIAL_FLAGS)) [[likely]] {
    if (board.occupancy().test(to)) {
      undo.captured = Piece{board.type_at(to), board.color_at(to)};
      remove_piece(to, undo.captured);
    }
    move_piece(from, to, mover);
    return;
  }

  // Castling rights stand for the rook: if the corner holds none (or only the mover itself), or
  // the square beside the king's destination is taken, the king moves alone. The rook moves first, so that on a narrow
  // board the king can land on the corner the rook has left.
  if (m.has(MoveFlag::CASTLING)) {
    const CastlingRookSquares<W> rook(m);
    const BB& own = board.pieces_of(c);
    if (rook.valid && rook.corner != from && board.rooks().test(rook.corner) && own.test(rook.corner) &&
        !board.occupancy().test(rook.target)) {
      move_castling_rook(m, c, true);
      undo.effects |= MoveEffect::ROOK_MOVED;
    }
  }
  // Whatever still stands on the destination is captured, whatever the flags say: a move never
  // puts two pieces on one square.
  if (board.occupancy().test(to)) {
    undo.captured = Piece{board.type_at(to), board.color_at(to)};
    remove_piece(to, undo.captured);
  }
  if (m.has(MoveFlag::PROMOTION) && mover.piece_type == PieceType::Pawn) {
    undo.effects |= MoveEffect::PROMOTED;
    remove_piece(from, mover);
    put_piece(to, Piece{promoted_type(m), c});
  } else {
    move_piece(from, to, mover);
  }
  if (m.has(MoveFlag::EN_PASSANT)) {
    const int victim = m.src.row * W + m.dst.col;
    if (board.pawns().test(victim) && board.pieces_of(opponent(c)).test(victim)) {
      remove_piece(victim, Piece{PieceType::Pawn, opponent(c)});
      undo.effects |= MoveEffect::VICTIM_TAKEN;
    }
  }
}

template <int W, int H>
inline void Game<W, H>::take_back_move(const MoveHistoryEntry& undo) {
  const Move& m = undo.mv;
  const int from = square_index(m.src), to = square_index(m.dst);
  const Color c = undo.mover.color;
  if (undo.effects & MoveEffect::VICTIM_TAKEN) put_piece(m.src.row * W + m.dst.col, Piece{PieceType::Pawn, opponent(c)});
  if (undo.effects & MoveEffect::PROMOTED) {
    remove_piece(to, Piece{make_detail::promoted_type(m), c});
    put_piece(from, undo.mover);
  } else {
    move_piece(to, from, undo.mover);
  }
  if (undo.captured.piece_type != PieceType::None) put_piece(to, undo.captured);
  if (undo.effects & MoveEffect::ROOK_MOVED) move_castling_rook(m, c, false);
  (c == Color::White ? white_king : black_king) = undo.prev_king;
}

template <int W, int H>
void Game<W, H>::apply_move(const Move& m, Color c, PieceType t) {
  MoveHistoryEntry& undo = history.push_back_slot();
  undo.prev_castling_rights = castling_rights;
  undo.prev_halfmove_clock = halfmove_clock;
  undo.prev_en_passant = en_passant_square;
  place_move(m, Piece{t, c}, undo);

  // A rook leaving its corner, the king moving, or any piece landing on a corner (a capture of
  // the rook at home) ends the rights concerned, whatever the colours.
  if (uint32_t rights = make_detail::rights_bits(castling_rights)) {
    using make_detail::RIGHTS_KEPT;
    if (t == PieceType::Rook) rights &= RIGHTS_KEPT<W, H>[square_index(m.src)];
    if (t == PieceType::King) rights &= make_detail::KING_MOVE_KEPT[color_index(c)];
    rights &= RIGHTS_KEPT<W, H>[square_index(m.dst)];
    castling_rights = std::bit_cast<CastlingRights>(rights);
  }

  en_passant_square.reset();
  if (t == PieceType::Pawn || undo.captured.piece_type != PieceType::None) halfmove_clock = 0;
  else ++halfmove_clock;
  if (t == PieceType::Pawn && (m.dst.row == m.src.row + 2 || m.src.row == m.dst.row + 2)) {
    en_passant_square = Position{m.src.col, static_cast<uint8_t>((m.src.row + m.dst.row) / 2)};
  }
  if (turn == Color::Black) ++fullmove_number;
  turn = turn == Color::White ? Color::Black : Color::White;
}

template <int W, int H>
bool Game<W, H>::make_move(const Move& m) {
  // The caller names squares (and a promotion piece); the move played is the generated legal
  // move between those squares, so that its flags make castling move the rook and en passant
  // take the pawn, whatever flags the caller's move carries.
  const auto mover = mover_at(m.src);
  if (!mover || !on_board(m.dst)) return false;
  MoveList candidates;
  generate_pseudo_legal_moves_for_piece_into(m.src.col, m.src.row, mover->color, mover->piece_type, candidates);
  for (Move candidate : candidates) {
    if (candidate.dst != m.dst) continue;
    if (candidate.has(MoveFlag::PROMOTION)) {
      const PieceType p = m.promotion;
      if (p != PieceType::Knight && p != PieceType::Bishop && p != PieceType::Rook && p != PieceType::Queen) return false;
      candidate.promotion = p;
    } else if (m.promotion != PieceType::None) {
      return false;
    }
    if (!is_pseudo_legal_move_legal(candidate, mover->color, mover->piece_type)) return false;
    apply_move(candidate, mover->color, mover->piece_type);
    return true;
  }
  return false;
}

template <int W, int H>
const char* Game<W, H>::unchecked_move_refusal(const Move& m) const {
  if (!on_board(m.src) || board.type_at(square_index(m.src)) == PieceType::None) return "no piece at move source";
  // Only a hand-made move can leave the board; writing it would land on another square.
  if (!on_board(m.dst)) return "move destination off the board";
  // A piece cannot capture itself; such a move could not be taken back.
  if (m.src == m.dst) return "move source and destination are the same square";
  return nullptr;
}

template <int W, int H>
void Game<W, H>::make_move_unchecked(const Move& m) {
  if (const char* refusal = unchecked_move_refusal(m)) stop(refusal);
  apply_move(m, board.color_at(square_index(m.src)), board.type_at(square_index(m.src)));
}

template <int W, int H>
bool Game<W, H>::unmake_move() {
  if (history.empty()) return false;
  const MoveHistoryEntry& undo = history.back();
  const Move& m = undo.mv;
  // Checked before anything changes, so a stop leaves the game exactly as it was.
  if (!on_board(m.dst) || !board.occupancy().test(square_index(m.dst))) {
    stop("no piece at move dst during unmake");
  }
  take_back_move(undo);
  en_passant_square = undo.prev_en_passant;
  castling_rights = undo.prev_castling_rights;
  halfmove_clock = undo.prev_halfmove_clock;
  turn = turn == Color::White ? Color::Black : Color::White;
  if (turn == Color::Black) --fullmove_number;
  history.pop_back();
  return true;
}

}  // namespace vg
