// Lock-out: a loose tool that glows is picked up and let go of (collected), a tool carried in
// a hand is brought to where its ghost shows it goes, a switch that glows is worked by touching
// it, what a co-worker holds out is taken and let go of, and a tool that sits in its place and
// glows again is pulled out of it. Padlocks with a zone of their own are placed by the placing
// skills.
#include <algorithm>

#include "core/object_highlighter.h"
#include "engine/physics/collider.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/snap_zone.h"
#include "engine/xr/input.h"
#include "engine/xr/scripted_input.h"
#include "sims/cement/conveyor_maintenance.h"
#include "sims/cement/energy_isolation.h"
#include "sims/cement/question_panel.h"
#include "walkthrough/skills.h"
#include "walkthrough/trainee.h"

namespace mw::walkthrough {

namespace {

bool IsZonePart(Body& body, const Interactable* part) {
  for (SnapZone* z : body.AllOf<SnapZone>(true))
    if (z->part.tryGet() == part) return true;
  return false;
}

// Tools are taken and let go of only where there is somewhere to put them on afterwards.
bool LockOutPlace(Body& body) { return !body.AllOf<ObjectTrigger>(true).empty(); }

// A wiping cloth is the wiping skills' business.
bool IsCloth(const Node& n) { return n.Find("S_Cloth") != nullptr || n.name() == "S_Cloth"; }

// Moves the left hand to a world point at a person's pace, the head already near it.
void MoveLeftHandTo(Body& body, const Vec3& world) {
  ScriptedInput& in = body.trainee().input();
  const Mat4 toTracking = glm::inverse(body.world().Get<XrInput>().trackingToWorld());
  Vec3 to = Vec3(toTracking * Vec4(world, 1));
  const Pose& head = in.state.head;
  if (glm::length(to - head.position) > 0.9f) to = head.position + glm::normalize(to - head.position) * 0.9f;
  HandSample& h = in.state.hand(Hand::Left);
  const Vec3 from = h.pose.position;
  const int steps = std::max(1, static_cast<int>(glm::length(to - from) / 0.6f / body.trainee().dt));
  for (int i = 1; i <= steps; ++i) {
    h.pose.position = glm::mix(from, to, static_cast<float>(i) / static_cast<float>(steps));
    h.aim = h.pose;
    body.Step(1);
  }
}

}  // namespace

bool TakeGlowingTool(Body& body) {
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject() || !LockOutPlace(body)) return false;
  for (ObjectHighlighter* h : body.AllOf<ObjectHighlighter>()) {
    if (!h->pulsing()) continue;
    Interactable* tool = h->node().GetComponent<Interactable>();
    if (!tool || !tool->isGrabbable || !tool->isActiveAndEnabled() || IsZonePart(body, tool) || IsCloth(tool->node()))
      continue;
    if (tool->node().parent() && tool->node().parent()->GetComponent<Interactor>()) continue;  // carried
    body.Grip(0);
    body.MoveHandTo(tool->node().position());
    body.Grip(1);
    body.Step(6);
    return true;
  }
  return false;
}

bool LetGoOfTool(Body& body) {
  Interactor* hand = body.RightHand();
  Interactable* held = hand ? hand->grabbedObject() : nullptr;
  if (!held || IsZonePart(body, held) || IsCloth(held->node()) || !LockOutPlace(body)) return false;
  body.Step(body.style() == Style::Hasty ? 2 : 20);
  body.Grip(0);
  body.Step(10);
  return true;
}

bool BringCarriedTool(Body& body) {
  for (ObjectTrigger* t : body.AllOf<ObjectTrigger>()) {
    Node* tool = t->object.tryGet();
    Collider* zone = t->node().GetComponent<Collider>();
    Interactor* carrier = tool && tool->parent() ? tool->parent()->GetComponent<Interactor>() : nullptr;
    if (!tool || !tool->activeInHierarchy() || !carrier || !zone || !zone->isActiveAndEnabled()) continue;
    if (carrier->hand == Hand::Right) {
      // Carried in the hand the trainee works with: that hand goes to the ghost, and back.
      const auto* box = t->node().GetComponent<CollisionBox>();
      const Vec3 at = box ? t->node().TransformPoint(box->center) : t->node().position();
      const Vec3 head = body.world().Get<XrInput>().headWorld().position;
      const Vec3 back = glm::length(head - at) > 1e-3f ? glm::normalize(head - at) * 0.3f : Vec3(0, 0.3f, 0);
      if (body.style() == Style::Clumsy && body.world().random()() % 10 < 3) {
        body.MoveHandTo(at + Vec3(0.35f, 0.3f, 0) + back);  // the wrong place first
        body.Step(30);
      }
      body.Shot("bring-" + tool->name());
      body.MoveHandTo(at);
      body.Step(20);
      body.MoveHandTo(at + back);
      return true;
    }
    if (carrier->hand != Hand::Left) continue;
    const Vec3 at = t->node().position();
    if (body.style() == Style::Clumsy && body.world().random()() % 10 < 3) {
      // Brings it to the wrong place first.
      body.MoveHandTo(at + Vec3(0, 0.4f, 0));
      MoveLeftHandTo(body, at + Vec3(0.35f, 0.3f, 0));
      body.Step(30);
    }
    body.MoveHandTo(at + Vec3(0.15f, 0, 0));
    MoveLeftHandTo(body, at);
    body.Step(20);
    MoveLeftHandTo(body, at + Vec3(0, -0.35f, -0.25f));
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough

namespace mw::walkthrough {

bool OperateGlowingSwitch(Body& body) {
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject()) return false;
  // While a question is up, what glows is to be answered about, not touched.
  for (QuestionPanel* q : body.AllOf<QuestionPanel>())
    if (q->node().activeInHierarchy()) return false;
  for (ObjectHighlighter* glow : body.AllOf<ObjectHighlighter>()) {
    auto* control = glow->node().GetComponent<Interactable>();
    auto* box = glow->node().GetComponent<CollisionBox>();
    if (!glow->pulsing() || !control || control->isGrabbable || !control->isTouchable || !box ||
        !box->isActiveAndEnabled())
      continue;
    const Vec3 at = glow->node().TransformPoint(box->center);
    body.Shot("operate-" + glow->node().name());
    body.MoveHandTo(at + Vec3(0, 0.15f, 0));
    body.MoveHandTo(at);
    body.Step(body.style() == Style::Hasty ? 4 : 15);
    body.MoveHandTo(at + Vec3(0, 0.25f, 0));
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough

namespace mw::walkthrough {

bool TakeHandedOver(Body& body) {
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject()) return false;
  for (M4_UnGrab* given : body.AllOf<M4_UnGrab>()) {
    auto* thing = given->node().GetComponent<Interactable>();
    if (!thing || !thing->isGrabbable || !thing->isActiveAndEnabled() || thing->isGrabbed()) continue;
    const auto* box = given->node().GetComponentInChildren<CollisionBox>();
    const Vec3 at = box ? box->node().TransformPoint(box->center) : given->node().position();
    body.Grip(0);
    body.MoveHandTo(at);
    body.Grip(1);
    body.Step(8);
    if (hand->grabbedObject() != thing) {
      body.Grip(0);
      body.Step(2);
      return false;
    }
    // Read, or looked at, before it is let go of.
    body.Shot("taken-" + given->node().name());
    body.Step(body.style() == Style::Careful ? 120 : 20);
    body.Grip(0);
    body.Step(10);
    return true;
  }
  return false;
}

bool PullOutGlowingTool(Body& body) {
  // The switch room's fuse puller sits on the fuse and glows when it is to be pulled; elsewhere a
  // placed part that glows is glowing for its zone and stays where it is.
  Interactor* hand = body.RightHand();
  if (!hand || hand->grabbedObject() || body.AllOf<Sim_Energy_Isolation>().empty()) return false;
  for (SnapZone* z : body.AllOf<SnapZone>()) {
    Interactable* part = z->part.tryGet();
    if (!part || !z->isSnapped() || !part->isGrabbable || !part->node().activeInHierarchy()) continue;
    bool glows = false;
    for (ObjectHighlighter* h : part->node().GetComponentsInChildren<ObjectHighlighter>())
      glows = glows || h->pulsing();
    if (!glows) continue;
    const Vec3 at = part->node().position();
    const Vec3 head = body.world().Get<XrInput>().headWorld().position;
    const Vec3 back = glm::length(head - at) > 1e-3f ? glm::normalize(head - at) * 0.3f : Vec3(0, 0.3f, 0);
    body.Grip(0);
    body.MoveHandTo(at);
    body.Grip(1);
    body.Step(8);
    body.MoveHandTo(at + back);
    body.Shot("pulled-" + part->node().name());
    // A clumsy trainee lets go of it at once; the others hold it until it is taken from them.
    if (body.style() == Style::Clumsy) body.Grip(0);
    body.Step(10);
    return true;
  }
  return false;
}

}  // namespace mw::walkthrough
