#pragma once
// Shared by the animator and the clip player: where a clip is in time (and which events it
// passed), and how its curves reach the objects below the animated one.
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/blend_shapes.h"
#include "engine/scene/node.h"

namespace mw {

int64_t ClipUs(double seconds);

// A clip's position in unwrapped microseconds: passes of a looping clip add up, so each
// event fires once per pass however the frames fall.
class ClipCursor {
 public:
  // Starts at `atUs`; the events at that very time fire with the next TakeEvents.
  void Enter(int64_t atUs);
  void Move(int64_t deltaUs) { pos_ += deltaUs; }
  int64_t pos() const { return pos_; }
  // Names of the events passed since the last call, in the order they were passed. At most
  // a bounded number of passes are reported when a frame spans very many.
  void TakeEvents(const AnimationClip& clip, bool loop, std::vector<std::string>& out);
  // Clip seconds to sample: wrapped when looping, else held at the ends.
  static double SampleTime(int64_t pos, const AnimationClip& clip, bool loop);

 private:
  int64_t pos_ = 0;
  int64_t from_ = 0;
  bool inclusive_ = true;
};

// Curves bound to the objects they move. Each (path, property, shape) is one channel; the
// value a channel had when it was first bound is its rest value, which overlays blend from.
class ClipBinding {
 public:
  void Reset(Node* root);
  // Channel of each curve of the clip (-1: its target is missing), bound on first use.
  const std::vector<int>& ChannelsOf(const AnimationClip& clip);
  // Writes the clip's values at `time` into the frame's pose; below full weight each value
  // is blended from what the pose holds (its rest value if nothing wrote it yet).
  void Sample(const AnimationClip& clip, double time, float weight = 1);
  // Puts the rest value into the pose for every channel of the clip not written yet.
  void Rest(const AnimationClip& clip);
  // Sets the pose on the objects, touching only values that differ, and starts a new pose.
  // Switching an object on or off runs hooks; when they end `owner` (what holds this
  // binding), Apply stops there.
  void Apply(Token owner);

 private:
  struct Channel {
    std::string path, shape;
    CurveProperty property;
    Ref<Node> node;
    Ref<BlendShapeSet> shapes;
    int shapeIndex = -1;
    Vec4 rest{0};
  };
  struct ClipMap {
    Ref<AnimationClip> clip;
    std::vector<int> channels;
  };
  int Bind(const ClipCurve& curve);
  void Write(int ch, const Vec4& v);

  Ref<Node> root_;
  std::vector<Channel> channels_;
  std::vector<ClipMap> maps_;
  std::vector<Vec4> pose_;
  std::vector<uint8_t> written_;
  std::vector<int> order_;  // channels written this frame
};

}  // namespace mw
