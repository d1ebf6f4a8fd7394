// The interaction components on small scenes of their own, for the figures and edge cases the
// workshop does not reach.
#include <cmath>

#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/xr/scripted_input.h"
#include "interaction/base_interactable.h"
#include "interaction/hands.h"
#include "interaction/interactable_detector.h"
#include "interaction/player_rig.h"
#include "interaction/player_spawner.h"
#include "interaction/props.h"
#include "interaction/pumps.h"
#include "interaction/surface_cleaner.h"
#include "interaction/trigger_zones.h"
#include "session/platform.h"
#include "workshop_fixture.h"

namespace mw::test {
namespace {

// Each test in this file builds its own scene on this, with a scripted hand and head in place of a
// real headset, so nothing placed by one test reaches the next. Time moves only when a test calls
// Frames or Seconds.
struct Bare {
  World w;
  // Declared after the world, so it is destroyed first and ends while the world still exists.
  World::Scope scope{w};
  // Borrowed: SetSource takes ownership of the input, and this pointer is what SetSource hands
  // back for the tests to steer it with.
  ScriptedInput* script;
  Material paint;  // what a glowing item is drawn in
  Bare() {
    Log::SetDefaultEcho(false);
    w.log().SetEcho(false);
    script = w.Get<XrInput>().SetSource(std::make_unique<ScriptedInput>());
    w.Get<PhysicsWorld>();
  }
  // A script failure logged during a test fails that test even when its own expectations passed.
  // The body runs before the members are destroyed, so the log can still be read here.
  ~Bare() { EXPECT_EQ(w.log().scriptFailures(), 0); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w.Tick(kFrame);
  }
  // Rounds to the nearest whole frame; plain truncation could lose a frame when the division lands
  // just under a whole number.
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kFrame))); }
  // A loose item: kinematic box with its relay.
  Node* Item(const char* name, Vec3 at, bool kinematic = true, bool glows = false) {
    Node* n = w.CreateNode(name);
    // Kept inactive until the position, collider, body and relay are in place, so that nothing on
    // the item starts half built.
    n->SetActive(false);
    n->SetPosition(at);
    n->AddComponent<CollisionBox>()->size = Vec3(0.1f);
    n->AddComponent<Body>()->isKinematic = kinematic;
    n->AddComponent<Interactable>();
    if (glows) {
      n->AddComponent<Renderer>()->SetMaterial(&paint);
      n->AddComponent<ObjectHighlighter>();
    }
    n->AddComponent<BaseInteractable>();
    n->SetActive(true);
    return n;
  }
  // Only the volume; the caller adds the script that reacts to it. Unlike Item, the node is active
  // from the start.
  Node* Zone(const char* name, Vec3 at, Vec3 size) {
    Node* n = w.CreateNode(name);
    n->SetPosition(at);
    auto* b = n->AddComponent<CollisionBox>();
    b->size = size;
    b->SetTrigger(true);
    return n;
  }
};

// Each case gets a fresh scene with the item already lying under the height limit, so the outcome
// depends on the flags alone and not on a fall.
TEST(Relay, ResetsAreOnlyForLooseObjectsAndGoToTheResetPointWhenThereIsOne) {
  struct Case {
    const char* what;
    bool doReset, held, withPoint;
    bool resets;
  };
  const Case cases[] = {
      {"loose", true, false, false, true},
      {"to its reset point", true, false, true, true},
      {"resets off", false, false, false, false},
      {"held below 0.1", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bare b;
    Node* point = b.w.CreateNode("ResetPoint");
    point->SetPosition({1, 1, 1});
    Node* it = b.Item("Valve", {0, 0.05f, 0.5f});  // already below 0.1
    auto& relay = *it->GetComponent<BaseInteractable>();
    relay.SetDoReset(c.doReset);
    if (c.withPoint) relay.SetResetLocation(point);
    Node* hand = b.w.CreateNode("Hand");
    // The same spot as the item, so a held item is not lifted over the limit by the grab itself.
    hand->SetPosition({0, 0.05f, 0.5f});
    auto* grip = hand->AddComponent<Interactor>();
    if (c.held) grip->Grab(*it->GetComponent<Interactable>());
    int pre = 0, done = 0;
    // Declared after the counters, so it goes first and no listener is left to write to a counter
    // that is gone.
    Lifetime ears;
    relay.PreResetEvent.Add(&ears, [&](BaseInteractable*) { ++pre; });
    relay.ResetEvent.Add(&ears, [&](BaseInteractable*) { ++done; });
    // The bench test times a reset as 0.5 s to the check, 0.1 s to the return and 1.5 s more until
    // ResetEvent, 2.1 s in all. So 2.5 s has room for one full reset but not for a second.
    b.Seconds(2.5);
    EXPECT_EQ(done, c.resets ? 1 : 0);
    EXPECT_EQ(pre, c.resets ? 1 : 0);
    if (c.resets) {
      // Without a reset point the item is put back where it already lay, so there the event counts
      // are the real proof; the case with a point shows an actual move.
      Vec3 want = c.withPoint ? Vec3(1, 1, 1) : Vec3(0, 0.05f, 0.5f);
      EXPECT_LT(glm::length(it->position() - want), 1e-5f);
      EXPECT_TRUE(it->GetComponent<Body>()->isKinematic);
    }
    if (c.held) EXPECT_TRUE(relay.IsResetting());  // a new check every half second, never a reset
  }
}

TEST(Relay, AnOutOfReachVolumePutsBackOnlyLooseMovingObjects) {
  Bare b;
  // Centred at 0.5 and 1 high, so the top of the pit is at height 1, with the two falling items
  // starting a metre above that.
  Node* pit = b.Zone("Pit", {0, 0.5f, 0}, {4, 1, 4});
  pit->AddComponent<OutOfReachTrigger>();
  Node* dropped = b.Item("Dropped", {0, 2, 0}, false, true);
  // Starts inside the pit but is kinematic, so it touches the volume without being a moving object
  // and must be left alone.
  Node* resting = b.Item("Resting", {1, 0.5f, 0}, true);
  // Falls just as Dropped does but is not made to pulse, which shows that a reset gives back an
  // earlier glow and does not switch one on.
  Node* grey = b.Item("Grey", {-1, 2, 0}, false, true);
  dropped->GetComponent<ObjectHighlighter>()->StartPulse(-1, 1);
  // Under normal gravity 0.3 s is a fall of about 0.44 m, from 2 to about 1.56, so the item is
  // still above the pit and its glow must be untouched.
  b.Seconds(0.3);
  EXPECT_TRUE(dropped->GetComponent<ObjectHighlighter>()->pulsing()) << "stopped before it went back";
  // Three seconds in all: under half a second of falling plus the 2.1 s of a reset, with some to
  // spare.
  b.Seconds(2.7);
  EXPECT_TRUE(b.w.log().Contains("Dropped was reset."));
  EXPECT_FALSE(b.w.log().Contains("Resting was reset."));
  EXPECT_LT(glm::length(dropped->position() - Vec3(0, 2, 0)), 1e-5f);
  // What glowed as it fell, offered to a hand, glows again where it was; what did not, does not.
  EXPECT_TRUE(dropped->GetComponent<ObjectHighlighter>()->pulsing());
  EXPECT_TRUE(b.w.log().Contains("Grey was reset."));
  EXPECT_FALSE(grey->GetComponent<ObjectHighlighter>()->pulsing());
  (void)resting;
}

// The limit reports are called directly, with no joint or physics, so each letter of a case is
// exactly one report and the order is fully controlled.
TEST(Pumps, StrokesCountOnlyWhereTheyShouldAndOnlyAlternately) {
  struct Case {
    LinearPumpinghandler::LimitToPump limit;
    const char* reports;  // l = lower, u = upper
    std::vector<int> counts;
  };
  // With Both, each report that alternates is a stroke, so "lul" gives 1, 2, 3. With a single
  // limit the other end adds nothing: "lulu" counts 1 and 2 at its two u's under UpperLimit, and
  // at its two l's under LowerLimit.
  const Case cases[] = {
      {LinearPumpinghandler::LimitToPump::Both, "lul", {1, 2, 3}},
      {LinearPumpinghandler::LimitToPump::UpperLimit, "lulu", {1, 2}},
      {LinearPumpinghandler::LimitToPump::LowerLimit, "lulu", {1, 2}},
      {LinearPumpinghandler::LimitToPump::Both, "ullu", {1, 2}},  // upper first and a second lower are ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reports);
    Bare b;
    auto* pump = b.w.CreateNode("Pump")->AddComponent<LinearPumpinghandler>();
    pump->_limit = c.limit;
    // The event is raised for each counted stroke and not just for the last: the first case gets
    // as far as three, the others stop at two and still report.
    pump->_requiredPumps = 3;
    std::vector<int> counts;
    Lifetime ears;
    pump->OnPumpCompleted.Add(&ears, [&](int n) { counts.push_back(n); });
    for (const char* r = c.reports; *r; ++r)
      if (*r == 'l')
        pump->OnLowerLimitReached();
      else
        pump->OnUpperLimitReached();
    // Compares the whole sequence, so a skipped, repeated or extra count fails as well as a wrong
    // total.
    EXPECT_EQ(counts, c.counts);
    EXPECT_TRUE(b.w.log().lines().empty());  // quiet without _debug
  }
}

TEST(ProgressCircleFigures, ShowsAtOnceOrEasesAndRoundsHalvesToEven) {
  Bare b;
  auto* c = b.w.CreateNode("Circle")->AddComponent<ProgressCircle>();
  c->SetProgress(0.5f, true);
  EXPECT_EQ(c->text(), "50%");
  // 0.125 is exact in binary, so this is a true half, 12.5. Rounding halves up would show 13%;
  // rounding to the even neighbour shows 12%.
  c->SetProgress(0.125f, true);
  EXPECT_EQ(c->text(), "12%");
  // Out of range on purpose: the target is held to 1, as the last two expectations show.
  c->SetProgress(2, false);
  b.Seconds(0.5);
  // Easing runs at a steady one full circle a second: 0.125 + 0.5 = 0.625. Spreading the remaining
  // 0.875 over one second would give 0.5625 here, outside the tolerance.
  EXPECT_NEAR(c->fillAmount(), 0.625f, 0.02f);
  b.Seconds(0.5);
  // The remaining way takes 0.875 s, so after a full second the fill has arrived and must stand at
  // exactly 1, without overshoot.
  EXPECT_EQ(c->fillAmount(), 1);
  EXPECT_EQ(c->text(), "100%");
}

TEST(TriggerZones, AnItemWithTwoCollidersEntersOnceAndLeavesWithItsLast) {
  Bare b;
  Node* zone = b.Zone("Zone", {0, 1, 0}, {1, 1, 1});
  auto* z = zone->AddComponent<TriggerHandler>();
  std::vector<std::string> log;
  Lifetime ears;
  z->EnteredEvent.Add(&ears, [&](const Arguments& a) { log.push_back("in " + a.Item->node().name()); });
  z->ExitEvent.Add(&ears, [&](const Arguments& a) { log.push_back("out " + a.Item->node().name()); });
  Node* item = b.Item("Pipe", {0, 1, 0});
  // A child with its own collider at the item's place, so the zone is touched twice by what counts
  // as one item.
  Node* end = b.w.CreateNode("End", item);
  end->AddComponent<CollisionBox>()->size = Vec3(0.1f);
  b.Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"in Pipe"}));
  // Switches off one of the two colliders; End still touches the zone, so no exit may be raised
  // yet.
  item->GetComponent<CollisionBox>()->SetEnabled(false);
  b.Frames(3);
  EXPECT_EQ(log.size(), 1u);
  // This time the whole node goes inactive, not just a collider component. The zone must notice
  // that too and raise the exit for the item, under the parent's name.
  end->SetActive(false);
  b.Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"in Pipe", "out Pipe"}));
}

TEST(TriggerZones, ATableTakesOnlyStillItemsNeverHandsAndAForcedResetRaisesTheFirstAgain) {
  Bare b;
  Node* table = b.Zone("Table", {0, 1, 0}, {2, 0.4f, 2});
  auto* t = table->AddComponent<TableTrigger>();
  int entered = 0;
  std::vector<std::string> who;
  Lifetime ears;
  t->EnteredEvent.Add(&ears, [&](const Arguments& a) {
    // Counted before the item check, so an entry raised for a hand, which has no item to name,
    // would still show up in the total.
    ++entered;
    if (a.Item) who.push_back(a.Item->node().name());
  });
  Node* hand = b.w.CreateNode("Hand");
  hand->SetPosition({0.5f, 1, 0});
  hand->AddComponent<CollisionSphere>()->radius = 0.05f;
  // Inactive while the controller is added, so that its model container is set before it starts.
  hand->SetActive(false);
  hand->AddComponent<HandController>()->handGfxContainer = Ref<Node>(b.w.CreateNode("Model", hand));
  hand->SetActive(true);
  b.Item("A", {-0.5f, 1, 0});
  b.Item("B", {0, 1, 0.5f});
  b.Frames(3);
  EXPECT_EQ(entered, 2);  // the two items, one a frame; never the hand
  EXPECT_FALSE(t->HasEntered(nullptr, hand->GetComponent<HandController>(), nullptr));
  // Raises the event inside the call, since no frame runs before the check below. A comes up again
  // and not B, because A was the first to enter.
  t->CheckForValidTrigger(true);
  EXPECT_EQ(who, (std::vector<std::string>{"A", "B", "A"}));
}

TEST(Detector, WaitsForAHeldItemForgetsItAfterAThirdOfASecondAndLogsNothingForOthers) {
  Bare b;
  Node* zone = b.Zone("Drawer", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
  auto* d = zone->AddComponent<InteractableDetector>();
  Node* spanner = b.Item("Spanner", {0, 1, 0});
  // Lies in the drawer as well but is not the item to detect, so it must cause neither an event
  // nor a log line.
  b.Item("Stranger", {0.1f, 1, 0});
  d->SetItemToDetect(spanner->GetComponent<BaseInteractable>());
  d->SetItemMustBeGrabbed(true);
  int seen = 0;
  Lifetime ears;
  d->ItemDetectedEvent.Add(&ears, [&](InteractableDetector*, const ItemDetectedArgs&) { ++seen; });
  b.Frames(5);
  EXPECT_EQ(seen, 0);  // lying loose
  EXPECT_FALSE(b.w.log().Contains("valid Object Entered!"));
  Node* hand = b.w.CreateNode("Hand");
  hand->SetPosition({0, 1, 0});
  hand->AddComponent<Interactor>()->Grab(*spanner->GetComponent<Interactable>());
  b.Frames(3);
  // The spanner has been in the drawer all along, so the detection comes from its being grabbed
  // there and does not need a fresh entry.
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(d->DetectedItem(), spanner->GetComponent<BaseInteractable>());
  // Taken out of the drawer (its hand moves it away), forgotten 0.3 s after it last touched.
  hand->SetPosition({0, 3, 0});
  // The two checks bracket the 0.3 s: still remembered after 12 frames, forgotten by 22. At 60
  // frames a second that is 0.2 s and about 0.37 s.
  b.Frames(12);
  EXPECT_EQ(d->DetectedItem(), spanner->GetComponent<BaseInteractable>());
  b.Frames(10);
  EXPECT_EQ(d->DetectedItem(), nullptr);
  // Forgetting the item is silent: DetectedItem goes back to null without another detection event.
  EXPECT_EQ(seen, 1);
}

TEST(Hands, TheSelectorCyclesModelPairsWithThePrimaryButton) {
  Bare b;
  Node* rig = b.w.CreateNode("Rig");
  Node* left = b.w.CreateNode("Left", rig);
  Node* right = b.w.CreateNode("Right", rig);
  // The selected number is used as a child index below, so the order of creation is what ties a
  // number to its model.
  for (int i = 0; i < 3; ++i) {
    b.w.CreateNode("L" + std::to_string(i), left);
    b.w.CreateNode("R" + std::to_string(i), right);
  }
  auto* sel = rig->AddComponent<HandSelector>();
  sel->LeftHandGfxContainer = Ref<Node>(left);
  sel->RightHandGfxContainer = Ref<Node>(right);
  sel->ChangeHands = true;
  b.Frames(1);
  std::vector<int> shown;
  for (int i = 0; i < 4; ++i) {
    // Held for one frame and released for one, so that each round of the loop is a new press and
    // not one long hold.
    b.script->state.hand(Hand::Right).primary = true;
    b.Frames(1);
    b.script->state.hand(Hand::Right).primary = false;
    b.Frames(1);
    shown.push_back(sel->_selectedHandGFX);
    EXPECT_TRUE(right->child(sel->_selectedHandGFX)->activeSelf());
  }
  // Starts from pair 0, so the first press shows 1; after 2 the choice wraps round to 0.
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1}));
}

TEST(Hands, AGripPointLetsGoWhenTheControllerWandersTooFarFromIt) {
  Bare b;
  Node* hand = b.w.CreateNode("RightHand");
  hand->AddComponent<TrackedPose>()->source = PoseSource::RightHand;
  Node* gfx = b.w.CreateNode("Gfx", hand);
  auto* grip = hand->AddComponent<Interactor>();
  hand->SetActive(false);
  auto* hc = hand->AddComponent<HandController>();
  hc->handType = HandType::RightHand;
  hc->handGfxContainer = Ref<Node>(gfx);
  hc->handInteractor = Ref<Interactor>(grip);
  hand->SetActive(true);
  Node* rod = b.Item("Rod", {0.2f, 1.1f, 0.3f});
  Node* point = b.w.CreateNode("RightGrip", rod);
  auto* snap = rod->AddComponent<SnapAttach>();
  snap->SnapAttachTransform_RightHand = Ref<Node>(point);
  snap->grabDistance = 0.2f;
  // Item hands back a node that is already active, so the rod is switched off and on to start
  // again with its grip point and distance filled in.
  rod->SetActive(false);
  rod->SetActive(true);
  b.Frames(2);
  b.script->state.hand(Hand::Right).grip = 1;
  b.Frames(2);
  ASSERT_TRUE(grip->isGrabbing());
  EXPECT_EQ(gfx->parent(), point);
  // Pinned: the rod cannot follow, and 0.2 m away the hand lets go.
  rod->GetComponent<Body>()->SetKinematic(true);
  // The rod is at z 0.3 and only z differs, so the hand is 0.19 m away, just inside the grab
  // distance of 0.2.
  b.script->state.hand(Hand::Right).pose.position = {0.2f, 1.1f, 0.49f};
  b.Frames(2);
  EXPECT_TRUE(grip->isGrabbing());
  // Now 0.21 m away, just past the limit; a single frame must be enough to let go and bring the
  // hand model home.
  b.script->state.hand(Hand::Right).pose.position = {0.2f, 1.1f, 0.51f};
  b.Frames(1);
  EXPECT_FALSE(grip->isGrabbing());
  EXPECT_EQ(gfx->parent(), hand);
}

TEST(RigParts, ALaterRigGivesWayToTheFirstWhichTakesItsPlaceAndTheActivatorSwitchesOnceAfterItsDelay) {
  Bare b;
  Node* first = b.w.CreateNode("Rig1");
  first->AddComponent<XR_Rig>();
  first->SetPosition({3, 0, 4});  // where a sim took it
  Node* second = b.w.CreateNode("Rig2");
  second->SetPosition({0, 0, -1.4f});
  second->SetRotation(AngleAxis(90, {0, 1, 0}));
  second->AddComponent<XR_Rig>();
  b.Frames(1);
  EXPECT_EQ(b.w.Find("Rig2"), nullptr);
  // The second rig is the one removed: the instance is still the first, so whatever refers to it
  // stays valid across a scene change.
  EXPECT_EQ(XR_Rig::instance().raw(), first->GetComponent<XR_Rig>());
  // The kept rig stands where the scene put its copy.
  EXPECT_NEAR(glm::distance(first->position(), Vec3(0, 0, -1.4f)), 0, 1e-5);
  EXPECT_NEAR(glm::dot(first->rotation(), AngleAxis(90, {0, 1, 0})), 1, 1e-5);
  // A person standing off the middle of the play area (at a part, a step to the side) is the one
  // who stands at the place: not the empty middle, with the person behind the board or beyond a
  // wall.
  b.script->state.head.position = {1, 1.7f, 2};
  b.Frames(1);
  Node* third = b.w.CreateNode("Rig3");
  third->SetPosition({0, 0, -1.4f});
  third->SetRotation(AngleAxis(90, {0, 1, 0}));
  third->AddComponent<XR_Rig>();
  b.Frames(1);
  // The head's place on the floor, with height left out. A 90 degree turn takes (1, 0, 2) to (2,
  // 0, -1), so the rig itself has to stand at (-2, 0, -0.4) to bring the person to (0, 0, -1.4).
  const Vec3 head = first->position() + first->rotation() * Vec3(1, 0, 2);
  EXPECT_NEAR(glm::distance(head, Vec3(0, 0, -1.4f)), 0, 1e-5);
  Node* lamp = b.w.CreateNode("Lamp");
  auto* action = lamp->AddComponent<SwitchAction>();
  lamp->AddComponent<BooleanActionActivator>();
  int on = 0, off = 0;
  Lifetime ears;
  action->Activated.Add(&ears, [&] { ++on; });
  action->Deactivated.Add(&ears, [&] { ++off; });
  // The two waits put the switch between 1.9 and 2.1 s after the lamp is made. The further 3 s are
  // longer than that delay, so a repeating activator would be caught.
  b.Seconds(1.9);
  EXPECT_EQ(on, 0);
  b.Seconds(0.2);
  EXPECT_EQ(on, 1);
  b.Seconds(3);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(off, 0);
}

TEST(RigParts, ASimScenesSpawnerBringsTheKeptRigToItsPlaceAndInASessionTheRigTheOthersSeeFollowsIt) {
  for (const bool session : {false, true}) {
    SCOPED_TRACE(session ? "in a session" : "alone");
    Bare b;
    Node* platform = b.w.CreateNode("Session");
    platform->AddComponent<Platform>()->multiplayerEnabled = session;
    Node* rig = b.w.CreateNode("Rig");
    rig->AddComponent<XR_Rig>();
    // Lets the rig start before it is moved, so that the spawner meets a rig already in use, as
    // after a scene change.
    b.Frames(1);
    rig->SetPosition({-20, 0, 39.4f});  // where the last scene's steps took the person
    // The next scene's spawner, elsewhere and turned; in a session the room is not joined here,
    // so no rig of its own is made for the others.
    Node* spawner = b.w.CreateNode("Spawner");
    spawner->SetPosition({0, 0, -0.1f});
    spawner->SetRotation(AngleAxis(180, {0, 1, 0}));
    spawner->AddComponent<PlayerSpawner>();
    b.Frames(1);
    EXPECT_NEAR(glm::distance(rig->position(), Vec3(0, 0, -0.1f)), 0, 1e-5);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(rig->rotation(), AngleAxis(180, {0, 1, 0}))), 1, 1e-5);
    if (!session) continue;
    // The rig the others see (the room's copy of this device's) stands where the own rig goes,
    // by a teleport or a walk, from the frame it moves.
    Node* shown = b.w.CreateNode("Shown");
    // Set by hand, since no room is joined that would provide it. From here on the spawner has a
    // copy to keep in step with the rig.
    spawner->GetComponent<PlayerSpawner>()->localPlayer = Ref<Node>(shown);
    rig->SetPosition({4, 0, 2});
    rig->SetRotation(AngleAxis(30, {0, 1, 0}));
    b.Frames(1);
    EXPECT_NEAR(glm::distance(shown->position(), Vec3(4, 0, 2)), 0, 1e-5);
    EXPECT_NEAR(std::abs(glm::dot(shown->rotation(), AngleAxis(30, {0, 1, 0}))), 1, 1e-5);
  }
}

TEST(Props, TheGazeTestHitsWithinAboutFortyFiveDegrees) {
  for (auto [degrees, hit] : {std::pair{40.0f, true}, {50.0f, false}}) {
    Bare b;
    Node* head = b.w.CreateNode("Headset");
    Node* sign = b.w.CreateNode("Sign");
    // Two metres from the headset, turned away from straight ahead by the given angle; the headset
    // stays at the origin looking along +z.
    sign->SetPosition(AngleAxis(degrees, {0, 1, 0}) * Vec3(0, 0, 2));
    auto* gaze = sign->AddComponent<LookingAtTheCorretObj>();
    gaze->taget = Ref<Node>(sign);
    gaze->Headset = Ref<Node>(head);
    b.Frames(1);
    // Dot is the cosine of the angle off the line of sight: about 0.77 at 40 degrees, a hit, and
    // about 0.64 at 50, a miss. The limit lies between the two.
    EXPECT_NEAR(gaze->Dot, std::cos(glm::radians(degrees)), 1e-4f);
    EXPECT_EQ(b.w.log().Contains("Taget Hit"), hit);
  }
}

}  // namespace
}  // namespace mw::test
