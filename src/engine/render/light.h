#pragma once
// Lights as state. A directional light shines along its node's forward (+Z) and may cast
// shadows; a point light fades out at its range; an ambient light fills from above with
// `color` and from below with `groundColor`.
//
//   - {type: Light, kind: directional, color: [1, 0.96, 0.9], intensity: 3, shadows: true}
//   - {type: Light, kind: point, color: "#ffd9a0", intensity: 2, range: 6}
//   - {type: Light, kind: ambient, color: [0.55, 0.6, 0.7], groundColor: [0.3, 0.28, 0.25]}
#include "engine/content/types.h"
#include "engine/scene/component.h"

namespace mw {

enum class LightKind { Directional, Point, Ambient };

class Light : public Component {
  MW_TYPE(Light, Component)
 public:
  LightKind kind = LightKind::Directional;
  MW_FIELD(kind)
  Color color{1, 1, 1, 1};
  MW_FIELD(color)
  float intensity = 1;
  MW_FIELD(intensity)
  float range = 10;  // metres, point lights
  MW_FIELD(range)
  bool shadows = true;  // directional lights
  MW_FIELD(shadows)
  Color groundColor{0.3f, 0.3f, 0.3f, 1};  // ambient lights
  MW_FIELD(groundColor)
};

}  // namespace mw
