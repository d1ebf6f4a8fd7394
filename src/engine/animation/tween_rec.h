#pragma once
// The record behind a tween handle, shared by the tween sources only.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/animation/tween.h"

namespace mw {

namespace tween {
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
// Clock sums drift by a few ulps; a tween due within this many seconds counts as due.
constexpr double kEps = 1e-9;
// A frame far longer than a tiny loop skips the surplus loops' callbacks.
constexpr int kMaxLoopsPerAdvance = 1000;

enum Kind : int { kChain, kMove, kMoveAxis, kScale, kScaleAxis, kTurn, kFloat, kColor, kValue };
enum Place : int { kThen, kWith, kAt, kWait, kCallThen, kCallAt };
}  // namespace tween

struct TweenRec {
  uint32_t slot = 0, gen = 0;
  bool used = false;
  int kind = tween::kValue;
  // Progress.
  bool ended = false;
  bool started = false;  // start values taken
  bool paused = false;
  bool done = false;  // inside a chain: reached its end in this pass of the chain
  int64_t bornFrame = 0;
  uint32_t parent = tween::kNone;  // the chain holding it
  double pos = 0;                  // seconds since its first advance, delay included
  int cycle = 0;                   // loops completed
  // Settings.
  double delay = 0, duration = 0;
  int loops = 1;  // -1: endless
  LoopMode mode = LoopMode::Replay;
  Curve ease = Curve::QuadOut;
  // Lifetime.
  const Lifetime* target = nullptr;
  Token targetTok;
  Node* node = nullptr;
  Material* material = nullptr;
  std::vector<Token> owners;
  std::function<void()> onDone, onLoop, onFrame;
  // What moves.
  Coords coords = Coords::World;
  int axis = 0;
  TurnMode turn = TurnMode::Shortest;
  std::string property;
  Vec4 from{0}, to{0};
  Quat qFrom{1, 0, 0, 0}, qTo{1, 0, 0, 0};
  // A cumulative chain's next loop: the change to make from wherever the value then is.
  bool shift = false;
  Vec4 shiftBy{0};
  Quat turnBy{1, 0, 0, 0};
  std::function<void(const Vec4&)> set;
  // A chain.
  struct Item {
    int place = tween::kThen;
    uint32_t slot = tween::kNone;  // a tween, or tween::kNone for a call or a pause
    double at = 0;                 // kAt, kCallAt: the time; kWait: the pause
    std::function<void()> call;
    double start = 0;
  };
  std::vector<Item> items;
  std::vector<size_t> order;  // items by start time, pauses left out
  bool laidOut = false;
  double chainTime = -1;  // time last shown; below 0 before a pass has begun
};

}  // namespace mw
