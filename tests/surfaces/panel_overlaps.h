#pragma once
// What passes through a panel: a part that stands in a board's face or pokes through it hides
// the text and the buttons there, and a hand that reaches for a button meets the part first.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/math.h"

namespace mw {

class Node;
class World;

namespace surfaces {

// A flat panel as a Canvas draws it: centred on its node, facing the node's -Z, `size` metres
// across in the node's X and Y. The panel is taken to reach from `nearZ` to `farZ` along the
// node's Z: the screens of one board stand a little apart in depth, and a part within a few
// millimetres behind the face is in it as far as the eye can tell.
struct Panel {
  std::string name;
  Mat4 toWorld{1};
  Vec2 size{1, 1};
  float nearZ = -0.005f, farZ = 0.005f;
};

struct PanelOverlap {
  std::string object, panel;  // the object by its path from its root
  Vec3 min{0}, max{0};        // the extent of the object's surface inside the panel, in the panel's frame
  Vec3 at{0};                 // the middle of that, in world space
  // "A through Board: 0.120 × 0.030 m, x -0.100..0.020 y -0.340..-0.310 of its middle, 4 mm deep"
  std::string ToString() const;
};

// The layers the camera drawing to the screen sees (the last enabled one found); -1, all, when
// there is none.
int ScreenLayers(World& world);

// Every object a camera seeing `layers` draws (active, its renderer and mesh switched on) whose
// surface, triangle by triangle, lies inside one of the panels: an object whose bounds take in a
// panel while its surface stays clear of it (a ring round the board) is not one. Objects
// `leaveOut` holds for, and what lies below them, are passed over.
std::vector<PanelOverlap> FindThroughPanels(World& world, const std::vector<Panel>& panels, int layers = -1,
                                            const std::function<bool(const Node&)>& leaveOut = {});

}  // namespace surfaces
}  // namespace mw
