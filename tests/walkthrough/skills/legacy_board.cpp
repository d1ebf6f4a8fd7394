// Boards: with the hand's ray shown, a board of checks in front of the trainee is read and paged
// by pointing the ray at its Next and pulling the trigger.
#include <map>

#include "engine/physics/collider.h"
#include "engine/toolkit/ray_pointer.h"
#include "walkthrough/skills.h"
#include "walkthrough/trainee.h"

namespace mw::walkthrough {

bool SelectBoardNext(Body& body) {
  RayPointer* ray = nullptr;
  for (RayPointer* p : body.AllOf<RayPointer>())
    if (p->hand == Hand::Right && !p->curved && p->isActiveAndEnabled()) ray = p;
  if (!ray) return false;
  World& w = body.world();
  // When the trainee last paged, per run: each check is read before the next.
  static std::map<World*, double> last;
  static std::map<World*, int> pages;
  const double gap = body.style() == Style::Hasty ? 1.0 : 2.5;
  if (auto it = last.find(&w); it != last.end() && w.time() - it->second < gap) return false;
  for (Collider* c : body.AllOf<Collider>()) {
    Node& n = c->node();
    if (!c->enabled() || c->isTrigger || !n.activeInHierarchy() || !n.CompareTag("Next")) continue;
    // The board in front of the trainee, not one across the site.
    if (glm::distance(n.position(), ray->node().position()) > 3.0f) continue;
    last[&w] = w.time();
    const Vec3 at = n.position();
    // A clumsy trainee first lands the ray on the board's text, above its Next.
    if (body.style() == Style::Clumsy && pages[&w]++ == 0)
      body.trainee().PointAndSelect(ray->node(), at + Vec3(0, 0.2f, 0));
    body.Shot("page-board");
    body.trainee().PointAndSelect(ray->node(), at);
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough
