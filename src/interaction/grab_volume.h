#pragma once
// A part is taken wherever it is drawn. A grabbable part whose colliders cover only some of its
// look (a half ring of 2 m held by a patch in its middle) gets boxes over the rest when it is
// made: its look's surfaces are sampled, and each cell of `kCell` that holds a point the part's
// own colliders do not reach gets a box around those points. The boxes sit on a child named
// "GrabVolume" and follow the part's first collider: disabled with it, a trigger with it; and
// they are there only while the part can be taken (a part shown with its grab off stands in
// nobody's way with its whole drawing).
#include "engine/content/types.h"
#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/toolkit/interactable.h"

namespace mw {

class GrabVolume : public Component {
  MW_TYPE(GrabVolume, Component)
 public:
  static constexpr float kCell = 0.1f;    // metres: the size of the boxes over the look
  static constexpr float kTouch = 0.03f;  // a point this close to a collider is already in reach

  // Adds the boxes to `part` (the object with the Interactable) where it needs them, once; the
  // number of boxes added. A part without a solid collider of its own is left alone: it is not
  // taken by its colliders (yet).
  static int Fit(Node& part);

  Ref<Collider> follows;  // the part's own collider whose state the boxes take
  Ref<Interactable> part;

 protected:
  void OnLateUpdate() override;
};

// Fits the grab volume of a part that has no BaseInteractable (which fits its own) when it is made.
//   - {type: FitsGrabVolume}
class FitsGrabVolume : public Component {
  MW_TYPE(FitsGrabVolume, Component)
 protected:
  void OnCreate() override { GrabVolume::Fit(node()); }
};

// Keeps a part's grab volume as its colliders give it: no boxes are fitted over its look.
//   - {type: OwnGrabVolume}
class OwnGrabVolume : public Component {
  MW_TYPE(OwnGrabVolume, Component)
};

}  // namespace mw
