// The end of the game, decided in one fixed order everywhere: the halfmove clock, then material,
// then whether a legal move exists, then check or stalemate.
#pragma once

#include "legal.h"

namespace vg {

// The halfmove clock at which the game ends without a claim: 75 moves by each side.
inline constexpr uint32_t HALFMOVE_LIMIT = 150;

template <int W, int H>
bool Game<W, H>::is_check() const {
  return is_square_attacked_on(square_index(king_square(turn)), opponent(turn), board.occupancy());
}

template <int W, int H>
bool Game<W, H>::is_checkmate() {
  return is_check() && !has_any_legal_move();
}

template <int W, int H>
bool Game<W, H>::is_stalemate() {
  return !is_check() && !has_any_legal_move();
}

template <int W, int H>
bool Game<W, H>::is_insufficient_material() const {
  const PieceCounts& pc = piece_counts;
  for (PieceType t : {PieceType::Pawn, PieceType::Rook, PieceType::Queen}) {
    if (pc.get(t, Color::White) || pc.get(t, Color::Black)) return false;
  }
  const int white_knights = pc.get(PieceType::Knight, Color::White), black_knights = pc.get(PieceType::Knight, Color::Black);
  const int white_bishops = pc.get(PieceType::Bishop, Color::White), black_bishops = pc.get(PieceType::Bishop, Color::Black);
  if (white_knights + black_knights == 0 && white_bishops + black_bishops > 0) {
    // Bishops that all stand on one square colour can never mate, however many there are.
    bool seen[2] = {false, false};
    for (int sq : board.bishops()) seen[(sq % W + sq / W) & 1] = true;
    if (seen[0] != seen[1]) return true;
  }
  const int w = white_knights + white_bishops, b = black_knights + black_bishops;
  return (w == 0 && b <= 1) || (w == 1 && b == 0);
}

template <int W, int H>
std::optional<GameOutcome> Game<W, H>::outcome() {
  if (halfmove_clock >= HALFMOVE_LIMIT) return GameOutcome::FiftyMoveRule;
  if (is_insufficient_material()) return GameOutcome::InsufficientMaterial;
  if (has_any_legal_move()) return std::nullopt;
  if (is_check()) return turn == Color::White ? GameOutcome::BlackWin : GameOutcome::WhiteWin;
  return GameOutcome::Stalemate;
}

template <int W, int H>
bool Game<W, H>::is_over() {
  return outcome().has_value();
}

template <int W, int H>
TurnState Game<W, H>::turn_state() {
  if (halfmove_clock >= HALFMOVE_LIMIT) return TurnState{TurnState::Over{GameOutcome::FiftyMoveRule}};
  if (is_insufficient_material()) return TurnState{TurnState::Over{GameOutcome::InsufficientMaterial}};
  MoveList moves = legal_moves();
  if (!moves.empty()) return TurnState{TurnState::Ongoing{std::move(moves)}};
  if (is_check()) {
    return TurnState{TurnState::Over{turn == Color::White ? GameOutcome::BlackWin : GameOutcome::WhiteWin}};
  }
  return TurnState{TurnState::Over{GameOutcome::Stalemate}};
}

}  // namespace vg
