#pragma once
// What a hand points with, drawn: a thin beam from the hand to what it aims at, and a dot where
// it meets a panel. A hand whose aim rests on a panel shows its beam; so does an active ray
// pointer (straight or curved), along its path, with the dot where it ends on something. A hand
// that aims at nothing shows none. Made once, after the hands' pointers:
//   world.Get<HandPointers>(); world.Get<PointerBeams>();
#include <array>
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/scene/math.h"
#include "engine/scene/world.h"
#include "engine/xr/input.h"

namespace mw {

class PointerBeams : public WorldSystem {
 public:
  static constexpr float kBeamRadius = 0.003f;  // metres
  static constexpr float kDotRadius = 0.008f;
  static constexpr int kSegments = 32;  // the most a hand's path is drawn with

  explicit PointerBeams(World& w);
  void EndFrame() override;
  void Shutdown() override;

  // What was drawn for a hand this frame: the points of its path (none: no beam) and whether
  // the dot shows at the last one.
  const std::vector<Vec3>& path(Hand h) const { return path_[HandIndex(h)]; }
  bool dot(Hand h) const { return dot_[HandIndex(h)]; }

 private:
  void Show(Hand h);
  World& world_;
  std::unique_ptr<Material> beam_, spot_;
  Ref<Node> root_;
  std::array<std::vector<Ref<Node>>, kHandCount> segments_;
  std::array<Ref<Node>, kHandCount> dots_;
  std::array<std::vector<Vec3>, kHandCount> path_;
  std::array<bool, kHandCount> dot_{};
};

}  // namespace mw
