/*
 * Takes one part into place when it is released nearby, and gives it up when it is grabbed or
 * unsnapped. OnStart subscribes to the part's events; a release or Snap leads to Place, a grab or
 * Unsnap to LetGo. The bond is held on both sides, in snapped_ here and zone_ on the part, and
 * both must change together.
 */
#include "engine/toolkit/snap_zone.h"

#include "engine/physics/physics.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"

namespace mw {

Node& SnapZone::target() const { return snapPoint.valid() ? *snapPoint.raw() : node(); }

Node* SnapZone::snappedObject() const { return snapped_.valid() ? &snapped_.raw()->node() : nullptr; }

void SnapZone::OnStart() { Listen(); }

void SnapZone::Listen() {
  // The addresses, not the values, are the keys that tell the two subscriptions apart; static
  // keeps them the same from call to call, so Remove finds what Add put in.
  static const char kGrab = 0, kRelease = 0;
  if (Interactable* old = listening_.tryGet()) {
    old->Grabbed.Remove(this, &kGrab);
    old->Ungrabbed.Remove(this, &kRelease);
  }
  listening_ = part;
  Interactable* p = part.tryGet();
  if (!p) return;
  p->Grabbed.Add(this, [this](Ref<Interactor> h) { OnPartGrabbed(h); }, &kGrab);
  p->Ungrabbed.Add(this, [this](Ref<Interactor> h) { OnPartReleased(h); }, &kRelease);
}

void SnapZone::OnDestroy() {
  // The part is freed without an Unsnapped event, and zone_ is left alone if another zone has
  // taken it.
  if (Interactable* s = snapped_.tryGet(); s && s->zone_ == this) s->zone_.reset();
  glideMove_.Stop();
  glideTurn_.Stop();
}

bool SnapZone::IsPart(Collider& c) const {
  return part.valid() && !c.isTrigger && c.node().GetComponentInParent<Interactable>() == part.raw();
}

void SnapZone::OnTriggerEnter(Collider& other) {
  if (!IsPart(other)) return;
  // Counts colliders, not parts: a part with three raises Entered for the first one in and Exited
  // for the last one out.
  if (++inside_ == 1 && !snapped_.valid()) Entered.Raise(Ref<Node>(&part->node()));
}

void SnapZone::OnTriggerLeave(Collider& other) {
  if (!IsPart(other) || inside_ == 0) return;
  if (--inside_ == 0 && !snapped_.valid() && part.valid()) Exited.Raise(Ref<Node>(&part->node()));
}

void SnapZone::OnPartGrabbed(Ref<Interactor>) {
  // False leaves the part where the hand took it; it must not jump to the snap point first.
  if (snapped_.valid() && snapped_ == part) LetGo(false);
}

void SnapZone::OnPartReleased(Ref<Interactor>) {
  Interactable* p = part.tryGet();
  // A part that another zone already holds is left there, so of two overlapping zones the first to
  // hear the release gets it.
  if (!p || snapped_.valid() || !isActiveAndEnabled() || p->snapZone()) return;
  float d = glm::length(p->node().position() - target().position());
  if (inside_ > 0 || d <= snapDistance) Place(true);
}

void SnapZone::Snap() {
  Interactable* p = part.tryGet();
  if (!p || snapped_ == p) return;
  // The other zone lets go first, so it clears its own side and raises its Unsnapped.
  if (SnapZone* other = p->snapZone(); other && other != this) other->Unsnap();
  Place(false);
}

void SnapZone::Place(bool glide) {
  Interactable& p = *part;
  if (snapped_.valid()) Unsnap();
  // Both sides are set before Ungrab: the release it raises runs OnPartReleased, which must find
  // the zone taken and not place the part a second time.
  snapped_ = part;
  p.zone_ = Ref<SnapZone>(this);
  if (p.isGrabbed()) p.Ungrab();
  if (snapped_ != &p) return;  // a release listener took the part away again
  if (Body* b = p.body()) {
    b->SetKinematic(true);
  }
  Node& n = p.node();
  Node& at = target();
  glideMove_.Stop();
  glideTurn_.Stop();
  if (glide && glideSeconds > 0) {
    auto& tw = world().Get<Tweens>();
    glideMove_ = tw.Move(n, at.position(), glideSeconds).BindTo(*this);
    glideTurn_ = tw.Turn(n, QuatToEuler(at.rotation()), glideSeconds).BindTo(*this);
  } else {
    n.SetPositionAndRotation(at.position(), at.rotation());
  }
  // Raised as the glide starts, not when the part arrives.
  Snapped.Raise(Ref<Node>(&n));
}

void SnapZone::Unsnap() { LetGo(true); }

void SnapZone::LetGo(bool inPlace) {
  Interactable* s = snapped_.tryGet();
  // Emptied before Unsnapped is raised, so a listener finds the zone free. The body stays
  // kinematic.
  snapped_.reset();
  if (!s) return;
  if (s->zone_ == this) s->zone_.reset();
  if (inPlace && (glideMove_.active() || glideTurn_.active())) {
    glideMove_.Stop();
    glideTurn_.Stop();
    s->node().SetPositionAndRotation(target().position(), target().rotation());
  }
  glideMove_.Stop();
  glideTurn_.Stop();
  Unsnapped.Raise(Ref<Node>(&s->node()));
}

}  // namespace mw

MW_REGISTER(mw::SnapZone)
