#include "sims/cement/menu_stops.h"

#include <cmath>

#include "engine/animation/record_reader.h"
#include "engine/scene/node.h"
#include "interaction/player_rig.h"

namespace mw {

void FieldCodec<MenuStop>::Read(const YAML::Node& v, ReadContext& c, MenuStop& out) {
  out = {};
  records::ReadMap(v, c, "a menu stop",
                   {{"spot", records::Into(c, out.spot), true}, {"place", records::Into(c, out.place), true}});
}

void MenuStops::OnStart() {
  Attach();
  if (SimScript* s = _sim.tryGet()) s->OnSimStepComplete.Add(this, &MenuStops::StepEnded);
}

void MenuStops::OnDestroy() {
  if (RigTeleporter* t = teleporter_.tryGet()) t->Teleported.RemoveAll(this);
}

// The local rig may be made after the sim (a device that joins a session): it is looked for
// again whenever a step ends, until found.
void MenuStops::Attach() {
  if (teleporter_.tryGet()) return;
  RigTeleporter* t = LocalTeleporter(world());
  if (!t) return;
  teleporter_ = Ref<RigTeleporter>(t);
  t->Teleported.Add(this, &MenuStops::Arrived);
}

Node* MenuStops::PlaceFor(const Vec3& at) const {
  Node* best = nullptr;
  float nearest = reach;
  for (const MenuStop& s : stops) {
    const Node* spot = s.spot.tryGet();
    Node* place = s.place.tryGet();
    if (!spot || !place) continue;
    const Vec3 d = spot->position() - at;
    const float across = std::hypot(d.x, d.z);
    if (across <= nearest && std::abs(d.y) <= 0.5f) {
      nearest = across;
      best = place;
    }
  }
  return best;
}

void MenuStops::Arrived() {
  RigTeleporter* t = teleporter_.tryGet();
  Node* m = menu.valid() ? menu.tryGet() : &node();
  if (!t || !m) return;
  const Node* rig = t->rigNode();
  const Vec3 head = t->head.valid() ? t->head->position() : rig->position();
  if (Node* place = PlaceFor(Vec3(head.x, rig->position().y, head.z))) {
    m->SetPosition(place->position());
    m->SetRotation(place->rotation());
  }
}

}  // namespace mw

MW_REGISTER(mw::MenuStops)
