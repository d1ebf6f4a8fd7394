#pragma once
// Opaque faces on one plane: where two objects of different paint put a face on the same plane
// facing the same way, the depth test picks either surface pixel by pixel and the pair shows as a
// ragged band, whatever the depth buffer's precision.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/math.h"

namespace mw {

class Node;
class World;

namespace surfaces {

struct CoincidentPair {
  std::string a, b;  // the two objects by their paths from their roots
  float area = 0;    // of the faces they share where they can be seen, in m²
  Vec3 at{0};        // a point of that area, in world space
  Vec3 normal{0};    // and the way the faces there face
  // "A and B: 12.5 cm²"
  std::string ToString() const;
};

// Every pair of objects below `root` (anywhere in the world when null) that put a face on one
// another's where it can be seen; a third object's face pressed against the pair hides it.
// Objects `leaveOut` holds for are neither paired nor hide a pair.
std::vector<CoincidentPair> FindCoincident(World& world, const Node* root,
                                           const std::function<bool(const Node&)>& leaveOut = {});

// The same, each as "A and B: area".
std::vector<std::string> CoincidentPairs(World& world, const Node* root);

}  // namespace surfaces
}  // namespace mw
