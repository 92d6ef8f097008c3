// The game of a Python Game object: one engine game of any of the 144 sizes, held in place, with
// its tag. Every method reaches the game of its own size through one switch on the tag; nothing
// is allocated or converted to find it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "../game/mod.h"

namespace vg::py {

// The tag of a size: the engine's size_index, (W - 5) * 12 + (H - 5): 8x8 is 39, 10x8 is 63.
constexpr int variant_index(int width, int height) { return size_index(width, height); }

namespace dispatch_detail {

constexpr size_t largest_game() {
  size_t size = 0;
#define VG_GAME_SIZE(W, H) size = std::max(size, sizeof(Game<W, H>));
  VG_FOR_EACH_SIZE(VG_GAME_SIZE)
#undef VG_GAME_SIZE
  return size;
}

constexpr size_t strictest_alignment() {
  size_t align = 1;
#define VG_GAME_ALIGN(W, H) align = std::max(align, alignof(Game<W, H>));
  VG_FOR_EACH_SIZE(VG_GAME_ALIGN)
#undef VG_GAME_ALIGN
  return align;
}

}  // namespace dispatch_detail

// A tagged union of the 144 size instances. It holds a game from emplace() until its destructor;
// the Python object that owns it runs each exactly once (the object's memory is never constructed
// as a whole, so there is no constructor to speak of).
class GameVariant {
 public:
  GameVariant(const GameVariant&) = delete;
  GameVariant& operator=(const GameVariant&) = delete;
  ~GameVariant();

  int index() const { return index_; }

  template <int W, int H>
  Game<W, H>& get() {
    return *std::launder(reinterpret_cast<Game<W, H>*>(storage_));
  }
  template <int W, int H>
  const Game<W, H>& get() const {
    return *std::launder(reinterpret_cast<const Game<W, H>*>(storage_));
  }

  template <int W, int H>
  void emplace(Game<W, H>&& game) {
    new (storage_) Game<W, H>(std::move(game));
    index_ = static_cast<uint8_t>(variant_index(W, H));
  }

 private:
  alignas(dispatch_detail::strictest_alignment()) unsigned char storage_[dispatch_detail::largest_game()];
  uint8_t index_;
};

// Calls f(game) with the held game of its own size; every arm must return the same type. The tag
// is set once, from one of the engine's sizes.
template <class F>
decltype(auto) visit(GameVariant& variant, F&& f) {
  return with_size_index(variant.index(), [&]<int W, int H>() -> decltype(auto) {
    return f(variant.template get<W, H>());
  });
}

inline GameVariant::~GameVariant() {
  visit(*this, [](auto& game) {
    using G = std::remove_reference_t<decltype(game)>;
    game.~G();
  });
}

}  // namespace vg::py
