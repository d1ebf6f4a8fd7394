// Dirt a cloth is for, beside the patches wiping.cpp wipes: grime drawn on a part's own surface,
// and, in the basket steps (where the cloth keeps glowing while it is used, so a held cloth that
// glows is not always one taken too early), the patch that glows or whose wipe's bar is filling:
// the held cloth is rubbed over it; and a hand whose thing was put away while it held it (no longer
// drawn) opens.
#include <map>

#include "engine/render/look.h"
#include "engine/render/renderer.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/ui/controls.h"
#include "engine/xr/input.h"
#include "walkthrough/sight.h"
#include "walkthrough/skills.h"

namespace mw::walkthrough {

namespace {

// How much dirt a piece shows: a patch of dirt, or grime drawn over its own surface.
float DirtOf(const Drawn& d, bool* onSurface = nullptr) {
  float most = 0;
  for (const Material* m : d.renderer->sharedMaterials()) {
    if (!m) continue;
    const SurfaceLook look = LookOf(*m);
    if (!look.dirtOnly && !look.dirtMap) continue;
    most = std::max(most, look.dirt);
    if (onSurface && !look.dirtOnly && look.dirt > 0.001f) *onSurface = true;
  }
  return most;
}

// A wipe's progress bar that is shown and neither empty nor full.
bool WipeUnderway(Body& body) {
  for (UiSlider* s : body.AllOf<UiSlider>())
    if (s->value > 0.001f && s->value < 0.999f) return true;
  return false;
}

}  // namespace

bool LetGoOfVanished(Body& body) {
  Interactor* hand = body.RightHand();
  Interactable* held = hand ? hand->grabbedObject() : nullptr;
  if (!held || body.sight().IsDrawn(held->node())) return false;
  body.Grip(0);
  body.Step(10);
  return true;
}

bool WipeMarkedDirt(Body& body) {
  Interactor* hand = body.RightHand();
  Interactable* held = hand ? hand->grabbedObject() : nullptr;
  Sight& eyes = body.sight();
  if (!held || !eyes.LooksLikeCloth(held->node())) return false;
  // The dirt seen glowing, else the dirt shown nearest the cloth.
  const Vec3 cloth = eyes.MiddleOf(held->node());
  const Drawn* best = nullptr;
  bool bestGlows = false;
  const std::vector<Drawn> shown = eyes.drawn();
  for (const Drawn& d : shown) {
    if (DirtOf(d) <= 0.001f || !eyes.Unhidden(*d.node)) continue;
    const bool glows = eyes.Glows(*d.node);
    if (best && bestGlows && !glows) continue;
    if (best && bestGlows == glows && glm::length(d.box.center() - cloth) >= glm::length(best->box.center() - cloth))
      continue;
    best = &d, bestGlows = glows;
  }
  bool grime = false;
  if (best) DirtOf(*best, &grime);
  // A patch shown for later is left alone unless it glows, a wipe is under way or the cloth is
  // still marked; grime on a part's own surface is what the cloth is for.
  if (!best || !(bestGlows || grime || WipeUnderway(body) || eyes.Glows(held->node()))) return false;
  Node& dirt = *best->node;
  const Bounds box = best->box;
  const Vec3 c = box.center();
  body.LookAt(c);
  body.Shot("wipe-" + dirt.name());
  body.Note("wipe " + dirt.name());
  // On top of the dirty part, in small strokes, until the dirt is gone. A long part is worked
  // along its length from the near end; where the grime is seen to fade, the strokes go on there.
  const auto dirt_ = [&] {
    float most = 0;
    for (const Drawn& d : eyes.PiecesOf(dirt)) most = std::max(most, DirtOf(d));
    return most;
  };
  const Vec3 size = box.size();
  const int axis = size.x >= size.z ? 0 : 2;
  const Vec3 eye = body.world().Get<XrInput>().headWorld().position;
  const float half = std::max(0.0f, size[axis] / 2 - 0.1f);
  const float nearEnd = eye[axis] < c[axis] ? -half : half;
  const int spots = 1 + static_cast<int>(half * 2 / 0.3f);
  Vec3 across(0);
  across[2 - axis] = 0.06f;
  for (int spot = 0; spot < spots && dirt_() > 0.001f; ++spot) {
    Vec3 at = c;
    at[axis] += spots == 1 ? 0 : nearEnd - (nearEnd * 2) * static_cast<float>(spot) / static_cast<float>(spots - 1);
    at.y = box.max.y + 0.01f;
    for (int stroke = 0; stroke < 60; ++stroke) {
      const float before = dirt_();
      for (int k = 0; k < 2; ++k) {
        const Vec3 hold = body.world().Get<XrInput>().handWorld(Hand::Right).position - eyes.MiddleOf(held->node());
        body.MoveHandTo(at + hold + (k ? across : -across));
      }
      const float after = dirt_();
      if (after <= 0.001f || (after >= before && stroke >= 1)) break;
    }
  }
  return true;
}

}  // namespace mw::walkthrough
