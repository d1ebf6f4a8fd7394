#include "engine/physics_scene.h"
#include "engine/scene/world.h"

using namespace mw;
using namespace mw::test;

namespace {

// A slab hanging off a pivot at its top edge.
Body* Slab(World& w, Node*& n, Vec3 at) {
  n = At(w, "slab", at);
  auto* box = Box(n, {0.2f, 1, 0.2f});
  box->SetCenter({0, -0.5f, 0});
  return Dynamic(n);
}

// Every axis locked: the joint holds its body as one with its partner, or with the world.
Joint* Locked(Node* n) {
  auto* j = n->AddComponent<SixAxisJoint>();
  j->angularX = j->angularY = j->angularZ = JointMotion::Locked;
  return j;
}

}  // namespace

TEST(PhysicsJoint, ALockedJointHoldsToTheWorldOrCarriesItsPartner) {
  World w;
  World::Scope s(w);
  Node* lamp;
  Slab(w, lamp, {0, 3, 0});
  Locked(lamp);
  Node* top;
  Body* topBody = Slab(w, top, {2, 3, 0});
  Node* under;
  Slab(w, under, {2, 2, 0});
  Locked(under)->connectedBody = topBody;
  Steps(w, 50);
  EXPECT_NEAR(glm::distance(lamp->position(), Vec3(0, 3, 0)), 0, 0.01f);
  EXPECT_LT(Tilt(*lamp), 1);
  EXPECT_LT(top->position().y, 0);  // the pair falls together
  EXPECT_NEAR(glm::distance(top->position(), under->position()), 1, 0.01f);
}

TEST(PhysicsJoint, SixAxisJointKeepsAStickOnItsPivotWithinItsAngularLimits) {
  World w;
  World::Scope s(w);
  Node* stick = At(w, "stick", {0, 1, 0});
  auto* box = Box(stick, {0.05f, 0.4f, 0.05f});
  box->SetCenter({0, 0.2f, 0});
  Body* body = Dynamic(stick);
  auto* joint = stick->AddComponent<SixAxisJoint>();
  joint->angularX = joint->angularY = joint->angularZ = JointMotion::Limited;
  Steps(w, 1);
  joint->SetAngularLimits(-15, 30, 20, 20);  // as a joystick sets them at its first frame
  struct Push {
    Vec3 spin;
    int axis;  // local Euler angle that it drives
    float limit;
  };
  for (Push p : {Push{{4, 0, 0}, 0, 30}, Push{{-4, 0, 0}, 0, -15}, Push{{0, 4, 0}, 1, 20}}) {
    body->SetAngularVelocity(p.spin);
    Steps(w, 50);
    Vec3 e = stick->localEulerAngles();
    float a = e[p.axis] > 180 ? e[p.axis] - 360 : e[p.axis];
    EXPECT_NEAR(a, p.limit, 3) << p.spin.x << " " << p.spin.y;
    EXPECT_NEAR(glm::distance(stick->position(), Vec3(0, 1, 0)), 0, 0.01f);
    body->SetAngularVelocity({0, 0, 0});
    stick->SetRotation(Quat(1, 0, 0, 0));  // back to the centre, as a release would
    Steps(w, 1);
  }
}
