// Positions as text: FEN output, the board diagram and the game's text form.
#pragma once

#include "legal.h"

namespace vg {

// Returns true only when a pawn of the side to move can capture onto the stored square and the
// capture leaves its own king unattacked; each candidate is tried on the board and taken back,
// which is why this is not const.
template <int W, int H>
bool Game<W, H>::has_legal_en_passant() {
  auto ep = en_passant_index();  // a stored square off this board cannot be captured onto
  if (!ep) return false;
  const Color us = turn;
  // Reverse lookup: a pawn of `us` attacks the target from exactly the squares that an opponent
  // pawn standing on the target would attack.
  const BB candidates = board.pawns() & board.pieces_of(us) & GEOMETRY<W, H>.pawn_attacks[color_index(opponent(us))][*ep];
  for (int from : candidates) {
    if (is_pseudo_legal_move_legal(make_move_value<W>(from, *ep, MoveFlag::CAPTURE | MoveFlag::EN_PASSANT), us,
                                   PieceType::Pawn)) {
      return true;
    }
  }
  return false;
}

template <int W, int H>
std::string Game<W, H>::to_fen() {
  std::string out;
  // A capacity hint only: the board part needs at most N characters plus H-1 slashes, and 32
  // leaves room for the fields.
  out.reserve(static_cast<size_t>(N + H + 32));
  for (int row = H - 1; row >= 0; --row) {
    // Runs of empty squares become one number, so on width 8 a row holding a pawn on column 3
    // alone gives "3P4".
    int empty = 0;
    for (int col = 0; col < W; ++col) {
      auto piece = board.piece_at(row * W + col);
      if (!piece) {
        ++empty;
        continue;
      }
      if (empty) out += std::to_string(empty);
      empty = 0;
      out += fen_letter(*piece);
    }
    if (empty) out += std::to_string(empty);
    if (row) out += '/';
  }
  out += turn == Color::White ? " w " : " b ";
  const CastlingRights& r = castling_rights;
  if (r.white_kingside) out += 'K';
  if (r.white_queenside) out += 'Q';
  if (r.black_kingside) out += 'k';
  if (r.black_queenside) out += 'q';
  if (!(r.white_kingside || r.white_queenside || r.black_kingside || r.black_queenside)) out += '-';
  out += ' ';
  // The square is written only when a legal en-passant capture exists; has_legal_en_passant
  // returning true means the stored square is set and on the board.
  if (has_legal_en_passant()) append_square_text(out, *en_passant_square);
  else out += '-';
  out += ' ';
  out += std::to_string(halfmove_clock);
  out += ' ';
  out += std::to_string(fullmove_number);
  return out;
}

template <int W, int H>
std::string Game<W, H>::board_text() const {
  std::string out;
  for (int row = H - 1; row >= 0; --row) {
    // Single-digit row numbers get a leading space so that they line up with two-digit rows on
    // tall boards.
    if (row + 1 < 10) out += ' ';
    out += std::to_string(row + 1);
    out += ' ';
    for (int col = 0; col < W; ++col) {
      auto piece = board.piece_at(row * W + col);
      out += piece ? fen_letter(*piece) : '.';
      out += ' ';
    }
    out += '\n';
  }
  // Three spaces match the width of a row label such as " 1 ".
  out += "   ";
  for (int col = 0; col < W; ++col) {
    out += static_cast<char>('a' + col);
    out += ' ';
  }
  return out;
}

template <int W, int H>
std::string Game<W, H>::to_string() const {
  return "Game(current_player: " + std::string(color_name(turn)) + ")\n" + board_text();
}

}  // namespace vg
