#pragma once
// Keyframed clips: curves on objects below the animated one, and named events at times.
//
//   - type: AnimationClip
//     name: PanelDoorOpen
//     length: 1.5                      # optional: else the last key or event
//     loop: false
//     curves:
//       - {path: Door, property: rotation, keys: [[0, 0, 0, 0], [1.5, 0, 95, 0]], interpolation: smooth}
//       - {path: Door/Latch, property: position, keys: [[0, 0, 0, 0], [0.3, 0, 0.02, 0]]}
//       - {path: Gasket, property: blendShape, shape: Squeezed, keys: [[0, 0], [1, 100]]}
//       - {path: Lamp, property: active, keys: [[0, false], [1.4, true]]}
//     events:
//       - {time: 1.4, name: DoorOpened}
//
// Keys are [time, values...]: three for position, scale (or one, uniform) and rotation
// (Euler degrees), four for quaternion (x, y, z, w), one for blendShape (0 to 100) and
// active. Rotations are interpolated along the shorter arc, so keys of a full turn must lie
// less than 180 degrees apart. An empty path is the animated object itself.
#include <string>
#include <vector>

#include "engine/content/asset.h"

namespace mw {

enum class CurveProperty : uint8_t { Position, Rotation, Scale, BlendShape, Active };
enum class Interpolation : uint8_t { Linear, Step, Smooth };

struct CurveKey {
  float time = 0;
  Vec4 value{0};  // xyz for vectors, a quaternion as (x, y, z, w), x for one number
};

struct ClipCurve {
  std::string path;
  CurveProperty property = CurveProperty::Position;
  std::string shape;  // blend-shape name, for BlendShape curves
  Interpolation interpolation = Interpolation::Linear;
  std::vector<CurveKey> keys;  // in time order

  // Held at the first and last key outside them; the active flag always steps.
  Vec4 Evaluate(float time) const;
};

struct ClipEvent {
  float time = 0;
  std::string name;
};

template <>
struct FieldCodec<ClipCurve> {
  static std::string Name() { return "curve"; }
  static void Read(const YAML::Node& v, ReadContext& c, ClipCurve& out);
};
template <>
struct FieldCodec<ClipEvent> {
  static std::string Name() { return "clip event {time, name}"; }
  static void Read(const YAML::Node& v, ReadContext& c, ClipEvent& out);
};

class AnimationClip : public Asset {
  MW_TYPE(AnimationClip, Asset)
 public:
  bool loop = false;
  MW_FIELD(loop)
  std::vector<ClipCurve> curves;
  MW_FIELD(curves)
  std::vector<ClipEvent> events;
  MW_FIELD(events)

  // Seconds: as declared, else the time of the last key or event.
  double length() const;
  void SetLength(double seconds) { length_ = static_cast<float>(seconds); }

 private:
  float length_ = 0;
  MW_FIELD_AS(length_, "length")
};

}  // namespace mw
