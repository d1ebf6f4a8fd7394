// Boards: with the hand's ray shown, a board of checks in front of the trainee is read and paged
// by pointing the ray at the button that reads "Next" and pulling the trigger.
#include <map>

#include "engine/toolkit/ray_pointer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/xr/input.h"
#include "walkthrough/seen.h"
#include "walkthrough/sight.h"
#include "walkthrough/skills.h"
#include "walkthrough/trainee.h"

namespace mw::walkthrough {

bool SelectBoardNext(Body& body) {
  RayPointer* ray = ShownRay(body);
  World& w = body.world();
  const Vec3 eye = w.Get<XrInput>().headWorld().position;
  Sight& eyes = body.sight();
  // When the trainee last paged, per run: each check is read before the next.
  static std::map<World*, double> last;
  static std::map<World*, int> pages;
  const double gap = body.style() == Style::Hasty ? 1.0 : 2.5;
  if (auto it = last.find(&w); it != last.end() && w.time() - it->second < gap) return false;
  for (UiText* t : body.AllOf<UiText>()) {
    if (t->text != "Next" || !t->isActiveAndEnabled()) continue;
    // The drawn key the label lies on: the piece behind the label's canvas.
    Node* key = t->node().parent();
    while (key && !eyes.IsDrawn(*key)) key = key->parent();
    const Canvas* canvas = t->node().GetComponentInParent<Canvas>();
    if (!key || !canvas || !canvas->enabled()) continue;
    const Vec3 at = eyes.MiddleOf(*key);
    // The board in front of the trainee, not one across the site.
    if (glm::distance(at, ray ? ray->node().position() : eye) > 3.0f) continue;
    body.LookAt(at);
    if (!eyes.InView(*key)) continue;
    if (!ray && !(ray = LookForRay(body, at))) return false;
    last[&w] = w.time();
    HoldOutToward(body, at);
    // A clumsy trainee first lands the ray on the board's text, above its Next.
    if (body.style() == Style::Clumsy && pages[&w]++ == 0)
      body.trainee().PointAndSelect(ray->node(), at + Vec3(0, 0.2f, 0));
    body.Shot("page-board");
    body.Note("select Next");
    body.trainee().PointAndSelect(ray->node(), at);
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough
