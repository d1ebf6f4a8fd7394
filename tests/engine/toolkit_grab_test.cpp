/*
 * Plays out touching, grabbing, carrying and releasing with scripted hands, and checks both sides
 * of each grab. A Tally counts the events of the object, while the hand's Interactor tells what it
 * touches and holds. Hand poses and grip values take effect only as frames run, which MoveHand,
 * Grip and GrabAt do themselves; a test that calls an object or a hand directly runs frames
 * afterwards where the result needs them.
 */
#include "engine/toolkit/object_relations.h"
#include "toolkit_fixture.h"

namespace mw::test {
namespace {

TEST(ToolkitGrab, AHandCarriesWhatItGrabsAndDropsItWhereItLetsGo) {
  Play p;
  Node* crate = Crate(p.w, "Crate", {0.3f, 1.0f, 0.5f});
  auto& it = *crate->GetComponent<Interactable>();
  Tally t(it);
  // The crate is 10 cm wide, so its near face is at z 0.45 and the hand stops 2 cm inside it, 3 cm
  // short of the centre.
  p.MoveHand(Hand::Right, {0.3f, 1.0f, 0.47f});
  EXPECT_EQ(t.touched, 1);
  EXPECT_EQ(p.hand(Hand::Right).touchedObject(), &it);
  p.Grip(Hand::Right, true);
  EXPECT_EQ(t.grabbed, 1);
  EXPECT_TRUE(it.isGrabbed());
  EXPECT_EQ(p.hand(Hand::Right).grabbedObject(), &it);
  EXPECT_FALSE(crate->GetComponent<Body>()->isKinematic);  // the physics carries it

  p.MoveHand(Hand::Right, {0.0f, 1.3f, 0.6f}, 0.8f);
  // Physics moves the crate, so it gets a few frames to catch up with the hand.
  p.Frames(10);
  // It keeps the offset it was taken at: 3 cm in front of the hand.
  EXPECT_LT(Near(crate->position(), {0.0f, 1.3f, 0.63f}), 0.01f);

  p.Grip(Hand::Right, false);
  EXPECT_EQ(t.ungrabbed, 1);
  EXPECT_FALSE(it.isGrabbed());
  p.Seconds(1);
  EXPECT_LT(crate->position().y, 1.0f);  // let go in the air, it falls
  EXPECT_EQ(t.grabbed, 1);
}

// Tries the release from both ends, the object's and the hand's. The body stays kinematic because
// only a grab would have freed it.
TEST(ToolkitGrab, ReleasingWhatNobodyHoldsDoesNothing) {
  Play p;
  Node* crate = Crate(p.w, "Crate", {0, 1, 1});
  auto& it = *crate->GetComponent<Interactable>();
  Tally t(it);
  it.Ungrab();
  p.hand(Hand::Left).ForceRelease();
  p.Frames(2);
  EXPECT_EQ(t.ungrabbed, 0);
  EXPECT_TRUE(crate->GetComponent<Body>()->isKinematic);
}

// Each way of taking a held object away frees the hand, once.
TEST(ToolkitGrab, HidingDestroyingReparentingOrSwitchingOffAHeldObjectFreesTheHand) {
  // One way of losing a held object. The action also gets the play area, since some cases need its
  // world.
  struct Case {
    const char* what;
    std::function<void(Node&, Play&)> act;
  };
  std::vector<Case> cases = {
      {"hidden", [](Node& n, Play&) { n.SetActive(false); }},
      {"destroyed", [](Node& n, Play& p) { p.w.Destroy(&n); }},
      {"re-parented", [](Node& n, Play& p) { n.SetParent(p.w.CreateNode("Shelf")); }},
      {"component off", [](Node& n, Play&) { n.GetComponent<Interactable>()->SetEnabled(false); }},
      {"grab off", [](Node& n, Play&) { n.GetComponent<Interactable>()->SetGrabbable(false); }},
      {"forced", [](Node& n, Play&) { n.GetComponent<Interactable>()->Ungrab(); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh world for each case, so nothing carries over from the one before.
    Play p;
    Node* crate = Crate(p.w, "Crate", {0.3f, 1.0f, 0.5f});
    Tally t(*crate->GetComponent<Interactable>());
    int handReleases = 0;
    // Declared after the counter it writes to, so the listener ends first.
    Lifetime ears;
    p.hand(Hand::Right).Ungrabbed.Add(&ears, [&](Interactable*) { ++handReleases; });
    p.GrabAt(Hand::Right, {0.3f, 1.0f, 0.5f});
    // Without a real grab the checks below would show nothing about releasing.
    ASSERT_TRUE(p.hand(Hand::Right).isGrabbing());
    c.act(*crate, p);
    // Lets a queued destruction happen. The grip stays squeezed meanwhile, so a second grab and
    // release would raise the counts above one. In the destroyed case the crate pointer is dead
    // after this.
    p.Frames(3);
    EXPECT_FALSE(p.hand(Hand::Right).isGrabbing());
    EXPECT_EQ(t.ungrabbed, 1);
    EXPECT_EQ(handReleases, 1);
    EXPECT_EQ(p.w.log().scriptFailures(), 0);
  }
}

TEST(ToolkitGrab, AForcedReleaseNeedsANewSqueezeToGrabAgain) {
  Play p;
  Node* crate = Crate(p.w, "Crate", {0.3f, 1.0f, 0.5f});
  Tally t(*crate->GetComponent<Interactable>());
  p.GrabAt(Hand::Right, {0.3f, 1.0f, 0.5f});
  p.hand(Hand::Right).ForceRelease();
  // The grip value is still 1 through these frames, and a grip that is merely held does not take
  // the crate again.
  p.Frames(5);
  EXPECT_EQ(t.grabbed, 1);
  EXPECT_FALSE(p.hand(Hand::Right).isGrabbing());
  p.Grip(Hand::Right, false);
  p.Grip(Hand::Right, true);
  EXPECT_EQ(t.grabbed, 2);
}

TEST(ToolkitGrab, GrabAndTouchSwitchSeparately) {
  Play p;
  Node* crate = Crate(p.w, "Crate", {0.3f, 1.0f, 0.5f});
  auto& it = *crate->GetComponent<Interactable>();
  Tally t(it);
  it.SetGrabbable(false);
  p.GrabAt(Hand::Right, {0.3f, 1.0f, 0.5f});
  EXPECT_EQ(t.touched, 1);  // grab off leaves touch on
  EXPECT_EQ(t.grabbed, 0);
  it.SetTouchable(false);
  // The touch ends within the call itself, before another frame runs.
  EXPECT_EQ(t.untouched, 1);
  p.Frames(3);
  EXPECT_EQ(t.touched, 1);
  it.SetTouchable(true);
  it.SetGrabbable(true);
  // The grip has been held since the failed grab, so it must open and close again before it can
  // take the crate. The frames these two calls run also let the hand touch it anew.
  p.Grip(Hand::Right, false);
  p.Grip(Hand::Right, true);
  EXPECT_EQ(t.touched, 2);
  EXPECT_EQ(t.grabbed, 1);
}

TEST(ToolkitGrab, TheOtherHandTakesOverAndTheNearestObjectIsTaken) {
  Play p;
  Node* a = Crate(p.w, "A", {0.0f, 1.0f, 0.5f}, 0.06f);
  Node* b = Crate(p.w, "B", {0.08f, 1.0f, 0.5f}, 0.06f);
  // The boxes are 6 cm wide: A ends at x 0.03 and B begins at 0.05. The hand is 2 cm from B's
  // centre and 6 cm from A's.
  p.GrabAt(Hand::Right, {0.06f, 1.0f, 0.5f});
  EXPECT_EQ(p.hand(Hand::Right).grabbedObject(), b->GetComponent<Interactable>());
  // Attached after the first grab, so it counts just the handover: one release by the right hand
  // and one grab by the left.
  Tally t(*b->GetComponent<Interactable>());
  p.GrabAt(Hand::Left, {0.08f, 1.0f, 0.45f});
  EXPECT_EQ(p.hand(Hand::Left).grabbedObject(), b->GetComponent<Interactable>());
  EXPECT_FALSE(p.hand(Hand::Right).isGrabbing());
  EXPECT_EQ(t.ungrabbed, 1);
  EXPECT_EQ(t.grabbed, 1);
  EXPECT_FALSE(a->GetComponent<Interactable>()->isGrabbed());
}

// Carried past another object, the hand goes on touching what it holds, and touches the other
// only once it lets go.
TEST(ToolkitGrab, AHandTouchesWhatItHoldsAndNothingItCarriesItPast) {
  Play p;
  Node* a = Crate(p.w, "A", {0.3f, 1.0f, 0.5f}, 0.06f);
  Node* b = Crate(p.w, "B", {0.0f, 1.0f, 0.5f}, 0.06f);
  Tally ta(*a->GetComponent<Interactable>()), tb(*b->GetComponent<Interactable>());
  p.GrabAt(Hand::Right, {0.3f, 1.0f, 0.5f});
  ASSERT_EQ(p.hand(Hand::Right).grabbedObject(), a->GetComponent<Interactable>());
  // A was taken at its centre, so it is carried to 3 cm in front of B's centre and the two boxes
  // overlap, with the hand on B's near face.
  p.MoveHand(Hand::Right, {0.0f, 1.0f, 0.47f}, 0.8f);
  p.Frames(5);
  EXPECT_EQ(p.hand(Hand::Right).touchedObject(), a->GetComponent<Interactable>());
  EXPECT_EQ(ta.untouched, 0);
  EXPECT_EQ(tb.touched, 0);
  p.Grip(Hand::Right, false);
  // Half a second for A, no longer kinematic, to fall away from the hand. B is still kinematic and
  // stays in reach.
  p.Frames(30);
  EXPECT_EQ(ta.untouched, 1);
  EXPECT_EQ(tb.touched, 1);
  EXPECT_EQ(p.hand(Hand::Right).touchedObject(), b->GetComponent<Interactable>());
}

TEST(ToolkitGrab, AnOrientationHandleThatNamesTheHandLiesInIt) {
  Play p;
  Node* wrench = Crate(p.w, "Wrench", {0.3f, 1.0f, 0.5f}, 0.2f);
  Node* grip = p.w.CreateNode("Grip", wrench);
  grip->SetLocalPosition({0.05f, 0, 0});
  grip->SetLocalRotation(AngleAxis(90, {0, 1, 0}));
  auto* rel = wrench->AddComponent<ObjectRelations>();
  // Links the handle to the node of the right hand, so a grab by that hand lines up the handle and
  // not the middle of the wrench.
  rel->Add(p.hands[HandIndex(Hand::Right)], grip);
  p.GrabAt(Hand::Right, {0.3f, 1.0f, 0.5f});
  p.Frames(10);
  // Measured at the handle: its 5 cm offset and quarter turn must be made up for by the wrench's
  // own pose.
  EXPECT_LT(Near(grip->position(), p.hands[HandIndex(Hand::Right)]->position()), 0.01f);
  EXPECT_LT(Angle(grip->rotation(), p.hands[HandIndex(Hand::Right)]->rotation()), 2.0f);
}

TEST(ToolkitGrab, AJointedHandleSwingsAboutItsPivot) {
  Play p;
  // A stick standing on a ball joint at the floor, its grip 0.5 m up.
  Node* stick = p.w.CreateNode("Stick");
  stick->SetPosition({0, 0.5f, 0.5f});
  auto* body = stick->AddComponent<Body>();
  // With gravity off, the stick leans only as far as the hand pulls it.
  body->gravity = false;
  auto* joint = stick->AddComponent<SixAxisJoint>();
  // The anchor is the stick's own origin, at height 0.5, which puts the knob 0.5 m above the
  // pivot.
  joint->anchor = {0, 0, 0};
  Node* knob = p.w.CreateNode("Knob", stick);
  knob->SetLocalPosition({0, 0.5f, 0});
  knob->AddComponent<CollisionSphere>()->radius = 0.04f;
  knob->AddComponent<Interactable>();
  p.GrabAt(Hand::Right, {0, 1.0f, 0.5f});
  ASSERT_TRUE(p.hand(Hand::Right).isGrabbing());
  // The hand ends 0.47 m above the pivot and 0.1 m beyond it, about 0.48 m away and so slightly
  // inside the knob's circle. The lean follows the direction to the hand, which gives about 12
  // degrees.
  p.MoveHand(Hand::Right, {0, 0.97f, 0.6f}, 0.3f);
  p.Frames(30);
  EXPECT_LT(Near(stick->position(), {0, 0.5f, 0.5f}), 0.01f);            // it stays on its pivot
  EXPECT_NEAR(Angle(stick->rotation(), Quat(1, 0, 0, 0)), 12.0f, 0.5f);  // atan(0.1 / 0.47)
}

}  // namespace
}  // namespace mw::test
