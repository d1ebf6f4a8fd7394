// The trainee's hands with a part, on a small scene with a person's rig: a place rules out only
// where the part was held and did not go in; what is held out to it is taken, another
// participant's hands are not; what lay low is stood up with once taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/content/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/math.h"
#include "engine/scene/world.h"
#include "engine/toolkit/hand_pointers.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/teleporter.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/xr/desktop_input.h"
#include "engine/xr/input.h"
#include "engine/xr/scripted_input.h"
#include "walkthrough/seen.h"
#include "walkthrough/sight.h"
#include "walkthrough/skills.h"
#include "walkthrough/trainee.h"

namespace mw::test {
namespace {

// A person's rig at the middle of a bare floor, moved by the trainee's body.
class BenchBody : public walkthrough::Body {
 public:
  explicit BenchBody(World& w) : w_(w), sight_(w) {
    Log::SetDefaultEcho(false);
    script_ = w.Get<XrInput>().SetSource(std::make_unique<ScriptedInput>());
    script_->limits = BodyLimits{};
    w.Get<HandPointers>();
    rig_ = SceneLoader(MW_SOURCE_DIR "/content").MakeTemplate(w, "templates/player_rig.yaml", "PlayerRig");
    trainee_ = std::make_unique<walkthrough::Trainee>(w, *script_);
    trainee_->alongside = [this] {
      if (alongside) alongside();
    };
  }
  bool ok() const { return rig_.valid(); }
  std::vector<std::string> notes, shots;
  std::function<void()> alongside;
  const std::string& breach() const { return script_->breach; }

  World& world() override { return w_; }
  walkthrough::Trainee& trainee() override { return *trainee_; }
  walkthrough::Style style() const override { return walkthrough::Style::Careful; }
  walkthrough::Sight& sight() override { return sight_; }
  void MoveHandTo(const Vec3& p) override { trainee_->ReachWith(p); }
  void LookAt(const Vec3& p) override { trainee_->LookAt(p); }
  void Grip(float amount) override {
    grips += amount > 0.5f;
    script_->state.hand(Hand::Right).grip = amount;
  }
  int grips = 0;  // times the hand closed
  void Note(const std::string& act) override { notes.push_back(act); }
  void GiveUp(const std::string& why) override { notes.push_back("gave up: " + why); }
  void Step(int frames) override { trainee_->Frames(frames); }
  bool Speaking() override { return false; }
  Interactor* RightHand() override {
    for (Interactor* i : AllOf<Interactor>())
      if (i->hand == Hand::Right && i->isActiveAndEnabled()) return i;
    return nullptr;
  }
  void Shot(const std::string& what) override { shots.push_back(what); }
  uint64_t Chance(uint64_t) override { return 0; }

 private:
  World& w_;
  walkthrough::Sight sight_;
  ScriptedInput* script_ = nullptr;
  Ref<Node> rig_;
  std::unique_ptr<walkthrough::Trainee> trainee_;
};

bool Noted(const BenchBody& body, const std::string& act) {
  return std::find(body.notes.begin(), body.notes.end(), act) != body.notes.end();
}

// A block drawn in `look` where it stands.
Node* Block(World& w, const char* name, const Vec3& at, const Vec3& size, Material& look) {
  Node* n = w.CreateNode(name);
  n->SetPosition(at);
  ShapeParams box;
  box.size = size;
  n->AddComponent<Shape>()->SetParams(box);
  n->AddComponent<Renderer>()->SetMaterial(&look);
  return n;
}

// `look` lit up and dark by turns, a third of a second each, on the frame counted by `frame`.
void Pulse(Material& look, int& frame) {
  look.SetColor("_EmissionColor", Color{(++frame / 20) % 2 ? 0.6f : 0.0f, 0.4f, 0, 1});
}

// The eyes on `at` a second, long enough to see a pulse there.
void WatchPulse(BenchBody& body, const Vec3& at) {
  body.LookAt(at);
  for (int look = 0; look < 6; ++look) {
    body.Step(10);
    body.sight().Glowing();
  }
}

// A block a hand can take, beside the trainee at a table's height, drawn in `look`.
constexpr Vec3 kBlockSize{0.08f, 0.08f, 0.08f};
Node* BlockToTake(World& w, Material& look) {
  Node* part = Block(w, "Block", {0.25f, 1.1f, 0.45f}, kBlockSize, look);
  part->AddComponent<CollisionBox>()->size = kBlockSize;
  part->AddComponent<Interactable>();
  return part;
}

// A glowing block held in the hand and two see-through copies of it, neither of which takes it:
// one high over the trainee's head, nearer the eyes than the other but out of any reach, and one
// on a table's height before it. What the hand could not bring over the high one says nothing of
// that place; the low one, held over and let go of, is ruled out.
TEST(TraineeHands, APlaceIsRuledOutOnlyWhereThePartWasHeldOverIt) {
  World w;
  World::Scope scope(w);
  BenchBody body(w);
  ASSERT_TRUE(body.ok());
  Material solid, clear;
  clear.SetColor("_Color", Color{0.5f, 0.8f, 1.0f, 0.3f});
  Node* part = BlockToTake(w, solid);
  const Vec3 high{0.0f, 3.0f, 0.3f}, low{0.6f, 1.0f, 1.7f};
  Block(w, "HighGhost", high, kBlockSize, clear);
  Block(w, "LowGhost", low, kBlockSize, clear);
  int frame = 0;
  body.alongside = [&] { Pulse(solid, frame); };
  body.Step(2);

  body.MoveHandTo(part->position());
  body.Grip(1);
  body.Step(6);
  ASSERT_TRUE(body.RightHand()->grabbedObject()) << "the block did not come into the hand";
  ASSERT_GT(glm::length(body.world().Get<XrInput>().headWorld().position - high), 1.0f);

  ASSERT_TRUE(walkthrough::PlaceHeldPart(body));
  EXPECT_TRUE(Noted(body, "not over Block"));
  EXPECT_FALSE(Noted(body, "not-here Block")) << "ruled out a place the block never came over";
  ASSERT_TRUE(body.RightHand()->grabbedObject()) << "the block was not taken back";

  // Meanwhile the other place is tried, and it is ruled out once the block was over it.
  ASSERT_TRUE(walkthrough::PlaceHeldPart(body));
  EXPECT_TRUE(Noted(body, "not-here Block"));
  EXPECT_LT(glm::length(part->position() - low), 0.08f);
  EXPECT_EQ(body.breach(), "");
}

// A glowing block is held over its ghost and let go of: it goes in, stops glowing and its ghost
// goes. The glow the eyes still remember a moment is not the block asking to be taken again.
TEST(TraineeHands, APartJustPutInPlaceIsNotReachedForAgainForTheGlowItHad) {
  World w;
  World::Scope scope(w);
  BenchBody body(w);
  ASSERT_TRUE(body.ok());
  Material solid, clear;
  clear.SetColor("_Color", Color{0.5f, 0.8f, 1.0f, 0.3f});
  Node* part = BlockToTake(w, solid);
  const Vec3 place{0.0f, 1.0f, 0.7f};
  Node* ghost = Block(w, "Ghost", place, kBlockSize, clear);
  // Another place of its shape, still to be filled: the block, in its own, is at none shown.
  Block(w, "NextGhost", {-0.6f, 1.0f, 0.7f}, kBlockSize, clear);
  int frame = 0;
  bool in = false;
  body.alongside = [&] {
    if (!in && !body.RightHand()->grabbedObject() && glm::length(part->position() - place) < 0.08f) {
      in = true;
      ghost->SetActive(false);
      solid.SetColor("_EmissionColor", Color{0, 0, 0, 1});
    }
    if (!in) Pulse(solid, frame);
  };
  body.Step(2);
  WatchPulse(body, part->position());
  body.MoveHandTo(part->position());
  body.Grip(1);
  body.Step(6);
  ASSERT_TRUE(body.RightHand()->grabbedObject()) << "the block did not come into the hand";
  ASSERT_TRUE(walkthrough::PlaceHeldPart(body));
  ASSERT_TRUE(in) << "the block was not let go of in its place";
  const int grips = body.grips;
  EXPECT_FALSE(walkthrough::TakeGlowingTool(body)) << "the block just put in place was reached for again";
  EXPECT_FALSE(walkthrough::TakePart(body)) << "the block just put in place was taken for one to place";
  EXPECT_EQ(body.grips, grips);
  EXPECT_EQ(body.breach(), "");
}

// A key of a ghost's shape that does not glow and will not come (a co-worker fitted it; it is
// part of what stands): the hand closes on it once and on none of its pieces after, until it
// has moved.
TEST(TraineeHands, AFixedPartOfAGhostsShapeIsReachedForOnceUntilItMoves) {
  World w;
  World::Scope scope(w);
  BenchBody body(w);
  ASSERT_TRUE(body.ok());
  Material solid, clear;
  clear.SetColor("_Color", Color{0.5f, 0.8f, 1.0f, 0.3f});
  Node* key = w.CreateNode("Key");
  key->SetPosition({0.25f, 1.1f, 0.45f});
  Block(w, "Head", {0, 0, 0}, kBlockSize, solid)->SetParent(key, false);
  Block(w, "Tine", {0, -0.08f, 0}, {0.02f, 0.08f, 0.02f}, solid)->SetParent(key, false);
  Block(w, "GhostHead", {-0.6f, 1.0f, 0.7f}, kBlockSize, clear);
  Block(w, "GhostTine", {-0.6f, 0.92f, 0.7f}, {0.02f, 0.08f, 0.02f}, clear);
  body.Step(2);

  EXPECT_FALSE(walkthrough::TakePart(body));
  ASSERT_EQ(body.grips, 1) << "the hand did not close once on the fixed key (its head and tine are one thing)";
  for (int second = 0; second < 8; ++second) {
    EXPECT_FALSE(walkthrough::TakePart(body));
    body.Step(60);
  }
  EXPECT_EQ(body.grips, 1) << "the key found fixed, or its other piece, was reached for again";
  key->SetPosition(key->position() + Vec3(0.1f, 0, 0));
  body.Step(2);
  EXPECT_FALSE(walkthrough::TakePart(body));
  EXPECT_EQ(body.grips, 2) << "the key was not tried again where it was moved to";
}

// A lockout key a hand can take, not shown yet: what a co-worker is to hold out.
Ref<Node> KeyToHoldOut(World& w) {
  Ref<Node> key = SceneLoader(MW_SOURCE_DIR "/content").MakeTemplate(w, "kit/lockout.yaml", "Key");
  if (!key.valid()) return key;
  key->AddComponent<Interactable>();
  key->SetActive(false);
  return key;
}

// `key` shown, held out half a metre before the eyes.
void HoldOut(World& w, Node& key) {
  const Pose eyes = w.Get<XrInput>().headWorld();
  key.SetPosition(eyes.position + eyes.forward() * 0.5f);
  key.SetActive(true);
}

// Another participant comes up before the trainee, its worker not drawn yet (its choice has not
// come), only its two hands; a moment later a key is held out half a metre before the eyes. The
// hands are someone's, and are not reached for; the key is taken, however long it waited.
TEST(TraineeHands, AHandHeldOutIsNotTakenForWhatItHandsOver) {
  World w;
  World::Scope scope(w);
  BenchBody body(w);
  ASSERT_TRUE(body.ok());
  const SceneLoader loader(MW_SOURCE_DIR "/content");
  Node* peer = w.CreateNode("Peer");
  peer->SetActive(false);
  for (const float side : {-1.0f, 1.0f}) {
    Ref<Node> hand = loader.MakeTemplate(w, "templates/player_rig.yaml", "HandModel");
    ASSERT_TRUE(hand.valid());
    hand->SetParent(peer);
    hand->SetPosition({0.12f * side, 1.2f, 0.5f});
    hand->SetRotation(EulerToQuat(Vec3(0, 180, 90 * side)));
  }
  Ref<Node> key = KeyToHoldOut(w);
  ASSERT_TRUE(key.valid());
  body.Step(2);
  // What comes into the hand, and what the hand goes for.
  std::set<const Node*> taken;
  body.alongside = [&] {
    if (Interactable* held = body.RightHand()->grabbedObject()) taken.insert(&held->node());
  };
  const auto handOver = [&] {
    for (int tries = 0; tries < 12 && taken.empty(); ++tries)
      if (!walkthrough::TakeHandedOver(body)) body.Step(10);
  };
  handOver();  // what stands there from the start is scenery
  ASSERT_TRUE(taken.empty());
  peer->SetActive(true);
  body.Step(30);
  // Still taken when the trainee comes to it only after a while busy with something else (as
  // in a crew, each in turn).
  HoldOut(w, *key);
  body.Step(2);
  walkthrough::TakeHandedOver(body);  // seen as it comes up
  body.Step(25 * 60);
  handOver();
  for (const std::string& shot : body.shots)
    if (shot.rfind("handed-", 0) == 0)
      EXPECT_TRUE(key->FindDeep(shot.substr(7))) << "reached for " << shot.substr(7) << ", not the key";
  EXPECT_EQ(taken, std::set<const Node*>{key.tryGet()});
  EXPECT_EQ(body.breach(), "");
}

// A key of several pieces is held out that will not come into the hand (it is not this
// participant's to take): the hand closes on it once, not once on each of its pieces.
TEST(TraineeHands, WhatIsHeldOutAndWillNotComeIsReachedForOnce) {
  World w;
  World::Scope scope(w);
  BenchBody body(w);
  ASSERT_TRUE(body.ok());
  Ref<Node> key = KeyToHoldOut(w);
  ASSERT_TRUE(key.valid());
  key->GetComponent<Interactable>()->SetGrabbable(false);
  body.Step(2);
  walkthrough::TakeHandedOver(body);  // the first look round: what stands there is scenery
  body.Step(90);
  HoldOut(w, *key);
  body.Step(2);
  walkthrough::TakeHandedOver(body);  // seen as it comes up
  body.Step(70);
  ASSERT_GT(body.sight().PiecesOf(*key).size(), 1u) << "the key is drawn in one piece: nothing to show";
  for (int tries = 0; tries < 6; ++tries) {
    walkthrough::TakeHandedOver(body);
    body.Step(10);
  }
  EXPECT_EQ(body.grips, 1) << "the hand closed on each piece of what would not come";
  EXPECT_EQ(body.breach(), "");
}

// A key comes up before the eyes set in the lock that stood there from the start: it is put where
// it belongs, not held out, and is not reached for (held out in the air, it is: the tests above).
TEST(TraineeHands, WhatComesUpSetInSomethingIsNotTakenForHandedOver) {
  World w;
  World::Scope scope(w);
  BenchBody body(w);
  ASSERT_TRUE(body.ok());
  Material steel;
  Ref<Node> key = KeyToHoldOut(w);
  ASSERT_TRUE(key.valid());
  body.Step(2);
  // Where the key will be, measured where it is held out; then put away again.
  HoldOut(w, *key);
  Bounds box;
  for (const walkthrough::Drawn& d : body.sight().PiecesOf(*key)) box.Add(d.box);
  key->SetActive(false);
  ASSERT_GT(box.size().y, 0.0f);
  // The lock's face against the far side of the key, the key's bit in it.
  const Vec3 ahead = w.Get<XrInput>().headWorld().forward();
  Block(w, "Lock", box.center() + ahead * (glm::length(box.size()) * 0.5f + 0.03f), {0.1f, 0.1f, 0.1f}, steel);
  body.Step(2);
  walkthrough::NoteWhatIsHeldOut(body);  // the lock is there from the start
  body.Step(60);
  key->SetActive(true);
  body.Step(2);
  walkthrough::NoteWhatIsHeldOut(body);  // seen as it comes up
  body.Step(70);
  for (int tries = 0; tries < 6; ++tries)
    if (!walkthrough::TakeHandedOver(body)) body.Step(10);
  for (const std::string& shot : body.shots)
    EXPECT_NE(shot.rfind("handed-", 0), 0u) << "reached for " << shot.substr(7) << ", set in the lock";
  EXPECT_EQ(body.breach(), "");
}

// The trainee stands listening to the voice as the sim begins, its eyes open, and a key is held
// out before it meanwhile. When it next looks for something to do, it takes the key: the key
// came up after its first look.
TEST(TraineeHands, WhatIsHeldOutWhileTheTraineeListensIsTaken) {
  World w;
  World::Scope scope(w);
  BenchBody body(w);
  ASSERT_TRUE(body.ok());
  Ref<Node> key = KeyToHoldOut(w);
  ASSERT_TRUE(key.valid());
  const auto listen = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      body.Step(1);
      walkthrough::NoteWhatIsHeldOut(body);
    }
  };
  listen(90);
  HoldOut(w, *key);
  listen(120);
  Interactable* taken = nullptr;
  body.alongside = [&] {
    if (Interactable* held = body.RightHand()->grabbedObject()) taken = held;
  };
  ASSERT_TRUE(walkthrough::TakeHandedOver(body)) << "the key held out as the trainee listened is taken for scenery";
  EXPECT_EQ(taken, key->GetComponent<Interactable>());
  EXPECT_EQ(body.breach(), "");
}

// In a session a co-worker walks up before the trainee, their name shown over their head and
// their hands drawn as the trainee's own: they are not something the sim has just shown, and are
// not touched. A supervisor of the scene who then comes up beside them, holding out a permit, is,
// though the co-worker's hand and name are at their side.
TEST(TraineeHands, ACoWorkerWhoComesUpIsNotTouchedAsJustShown) {
  World w;
  World::Scope scope(w);
  BenchBody body(w);
  ASSERT_TRUE(body.ok());
  const SceneLoader loader(MW_SOURCE_DIR "/content");
  body.Step(2);
  const Pose eyes = w.Get<XrInput>().headWorld();
  const Vec3 ahead = glm::normalize(Vec3(eyes.forward().x, 0, eyes.forward().z));
  const Vec3 side = glm::cross(ahead, Vec3(0, 1, 0));
  const Vec3 feet(eyes.position.x, 0, eyes.position.z);
  const float facing = glm::degrees(std::atan2(-ahead.x, -ahead.z));
  const auto figure = [&](const char* name, const Vec3& at) {
    Ref<Node> f = loader.MakeTemplate(w, "kit/person.yaml", "Person");
    f->SetName(name);
    f->SetPosition(at);
    f->SetRotation(EulerToQuat(Vec3(0, facing, 0)));
    f->SetActive(false);
    return f;
  };
  Ref<Node> coWorker = figure("CoWorker", feet + ahead * 1.6f - side * 0.15f);
  Ref<Node> tag = loader.MakeTemplate(w, "templates/avatars.yaml", "NameTag");
  ASSERT_TRUE(tag.valid());
  tag->SetParent(coWorker.tryGet());
  tag->SetLocalPosition({0, 2.12f, 0});
  tag->FindDeep("Name")->GetComponent<UiText>()->text = "Ravi";
  // Their hands, as the session shows a participant's: drawn as the trainee's own are.
  for (const float out : {-1.0f, 1.0f}) {
    Ref<Node> hand = loader.MakeTemplate(w, "templates/player_rig.yaml", "HandModel");
    ASSERT_TRUE(hand.valid());
    hand->SetParent(coWorker.tryGet());
    hand->SetLocalPosition({0.3f * out, 0.95f, 0.15f});
  }
  Ref<Node> supervisor = figure("Supervisor", feet + ahead * 1.6f + side * 0.15f);
  Material paper;
  paper.SetColor("_Color", Color{0.95f, 0.95f, 0.9f, 1});
  Node* permit = Block(w, "Permit", {0, 1.1f, 0.35f}, {0.21f, 0.3f, 0.01f}, paper);
  permit->SetParent(supervisor.tryGet());
  permit->SetLocalPosition({0, 1.1f, 0.35f});
  walkthrough::TouchNewlyShown(body);  // the first look: what stands there is scenery
  body.Step(90);
  coWorker->SetActive(true);
  body.Step(30);
  for (int tries = 0; tries < 3; ++tries) walkthrough::TouchNewlyShown(body);
  for (const std::string& n : body.notes) EXPECT_NE(n.rfind("touch", 0), 0u) << "the co-worker taken for new: " << n;
  body.notes.clear();
  supervisor->SetActive(true);
  body.Step(30);
  ASSERT_TRUE(walkthrough::TouchNewlyShown(body)) << "the supervisor and the permit held out are not touched";
  const std::string touched = body.notes.back();
  EXPECT_TRUE(touched.rfind("touch", 0) == 0 && supervisor->FindDeep(touched.substr(6, touched.find(',') - 6)))
      << touched;
  EXPECT_EQ(body.breach(), "");
}

// Bent over the floor and on its way to something across the room, the trainee is put down
// elsewhere and turned. It stands up and looks ahead there, a little down as the window opens,
// keeping the heading it was put down with; the rest of what it was doing (a move towards where things stood
// round its old place) is not done, until it chooses afresh.
TEST(TraineeBody, PutDownElsewhereItLooksAheadAndGoesNoFurther) {
  World w;
  World::Scope scope(w);
  BenchBody body(w);
  ASSERT_TRUE(body.ok());
  XrInput& xr = w.Get<XrInput>();
  auto* teleporter = xr.origin()->AddComponent<RigTeleporter>();
  int arrivals = 0;
  body.trainee().arrived = [&] { ++arrivals; };
  body.Step(2);
  body.trainee().ReachWith({0.3f, 0.1f, 0.6f});
  ASSERT_LT(body.trainee().posture().head.y, 1.3f) << "the trainee did not bend down to the floor";

  const Vec3 there{10, 0, -5};
  int frame = 0;
  float heading = 0;
  double putDownAt = 0;
  body.trainee().takeIn = 2;  // longer than it takes to turn the head ahead
  body.alongside = [&] {
    if (++frame != 20) return;
    teleporter->TeleportTo(there, 90);
    heading = HeadingOf(xr.headWorld().rotation);
    putDownAt = w.time();
  };
  body.trainee().ReachWith({3, 1.0f, 3});
  body.alongside = nullptr;
  ASSERT_GE(frame, 20) << "the move ended before the teleport";
  EXPECT_EQ(arrivals, 1);
  EXPECT_GE(w.time() - putDownAt, body.trainee().takeIn) << "it did not stand a moment taking in where it is";
  const Pose head = xr.headWorld();
  EXPECT_NEAR(HeadingOf(head.rotation), heading, 1.0f) << "it turned away from the heading it was put down with";
  EXPECT_NEAR(glm::degrees(std::asin(-head.forward().y)), DesktopInput::kStartPitch, 1.0f) << "it does not look ahead";
  EXPECT_LT(glm::length(Vec2(head.position.x - there.x, head.position.z - there.z)), 1.0f);
  EXPECT_GT(head.position.y - there.y, 1.6f) << "it stays bent down where it was put down";

  // The rest of that skill: no step towards where things stood round its old place.
  body.trainee().ReachWith(xr.headWorld().position + Vec3(2, -1, 2));
  EXPECT_LT(glm::length(xr.headWorld().position - head.position), 0.02f) << "it went on with what it was doing";
  // Its next choice, made where it stands now, is carried out.
  body.trainee().ChooseAfresh();
  body.trainee().ReachWith(xr.headWorld().position + Vec3(1, -0.5f, 1));
  EXPECT_GT(glm::length(xr.headWorld().position - head.position), 0.5f);
  EXPECT_EQ(arrivals, 1);
  EXPECT_EQ(body.breach(), "");
}

// Having looked round from a ring fitted over its head, finding nothing, the trainee rests its
// eyes ahead where it stands, as a person waiting for what comes next; not up at the ceiling.
TEST(TraineeBody, LookingRoundFromOverheadItRestsItsEyesAhead) {
  World w;
  World::Scope scope(w);
  BenchBody body(w);
  ASSERT_TRUE(body.ok());
  XrInput& xr = w.Get<XrInput>();
  body.Step(2);
  body.LookAt(xr.headWorld().position + Vec3(0, 1.5f, 0.5f));
  ASSERT_GT(xr.headWorld().forward().y, 0.5f) << "it does not look up";
  body.sight().LookRound(body.trainee());
  EXPECT_NEAR(glm::degrees(std::asin(-xr.headWorld().forward().y)), DesktopInput::kStartPitch, 2.0f)
      << "its eyes rest elsewhere than ahead";
  EXPECT_EQ(body.breach(), "");
}

// A careful trainee with nothing to do turns to a panel beside it whose words have changed and
// reads them, once. A panel across the hall is not read from where it stands, nor one seen
// edge-on, from behind or straight overhead, nor a label of a word or two; words that change
// again at once (a count) are read only after a while.
TEST(TraineeBody, ItReadsAPanelBesideItWhoseWordsChangedOnce) {
  World w;
  World::Scope scope(w);
  BenchBody body(w);
  ASSERT_TRUE(body.ok());
  XrInput& xr = w.Get<XrInput>();
  body.Step(2);
  const Vec3 eyes = xr.headWorld().position;
  // A panel at `at` whose face (its -Z) is turned by `turn` (degrees about X, Y and Z).
  auto panel = [&](const char* name, const Vec3& at, const Vec3& turn) {
    Node* n = w.CreateNode(name);
    n->SetPosition(at);
    n->SetRotation(EulerToQuat(turn));
    n->AddComponent<Canvas>()->size = {1, 0.6f};
    UiText* t = w.CreateNode("Text", n)->AddComponent<UiText>();
    t->text = "Step 1: take the gasket from its box";
    return t;
  };
  UiText* beside = panel("Beside", eyes + Vec3(-2, 0, 0), Vec3(0, -90, 0));
  ASSERT_GT(glm::dot(beside->node().parent()->rotation() * Vec3(0, 0, -1), Vec3(1, 0, 0)), 0.99f)
      << "the panel beside does not face the trainee";
  UiText* far = panel("Far", eyes + Vec3(0, 0, -12), Vec3(0, 180, 0));
  UiText* edgeOn = panel("EdgeOn", eyes + Vec3(2, 0, 0), Vec3(0));
  UiText* behind = panel("Behind", eyes + Vec3(0, 0, 2), Vec3(0, 180, 0));
  UiText* overhead = panel("Overhead", eyes + Vec3(0, 3, 0.3f), Vec3(-90, 0, 0));
  UiText* label = panel("Label", eyes + Vec3(0, 0, 2), Vec3(0));
  label->text = "90\u00b0 MANWAY";
  ASSERT_GT(glm::dot(overhead->node().parent()->rotation() * Vec3(0, 0, -1), Vec3(0, -1, 0)), 0.99f)
      << "the panel overhead does not face down";
  body.Step(1);
  ASSERT_TRUE(walkthrough::ReadChangedPanel(body)) << "the new panel beside it is not read";
  EXPECT_GT(glm::dot(xr.headWorld().forward(), Vec3(-1, 0, 0)), 0.95f) << "it did not turn to the panel";
  EXPECT_FALSE(walkthrough::ReadChangedPanel(body))
      << "unchanged, far off, edge-on, from behind or overhead, or a label, and read";
  beside->text = "Step 2: lay the gasket on the ring";
  for (UiText* t : {far, edgeOn, behind, overhead}) t->text = "Step 2: lay the gasket on the ring";
  label->text = "0\u00b0";
  EXPECT_FALSE(walkthrough::ReadChangedPanel(body)) << "read again at once";
  body.trainee().Seconds(20);
  EXPECT_TRUE(walkthrough::ReadChangedPanel(body)) << "changed a while after, and not read";
  EXPECT_FALSE(walkthrough::ReadChangedPanel(body))
      << "a far, edge-on, turned-away or overhead panel, or a label, read";
  EXPECT_EQ(body.breach(), "");
}

// Two alike strips of gasket glow where they were laid, side by side before the trainee. Having
// taken hold of one to turn it, and found it does not come, it does not try the other as a
// handle: one of a row of alike things tells of the rest.
TEST(TraineeHands, OneOfAlikeThingsThatWouldNotTurnTellsOfTheOthers) {
  World w;
  World::Scope scope(w);
  BenchBody body(w);
  ASSERT_TRUE(body.ok());
  Material rubber;
  for (float x : {-0.15f, 0.15f}) Block(w, x < 0 ? "Strip0" : "Strip1", {x, 1.0f, 0.5f}, {0.4f, 0.02f, 0.05f}, rubber);
  int frame = 0;
  body.alongside = [&] { Pulse(rubber, frame); };
  WatchPulse(body, {0, 1.0f, 0.5f});
  ASSERT_EQ(body.sight().GlowingSeen().size(), 2u) << "the strips are not seen to glow";
  walkthrough::TurnGlowingHandle(body);
  walkthrough::TurnGlowingHandle(body);
  EXPECT_EQ(body.grips, 1) << "the hand closed on each alike strip in turn";
  EXPECT_EQ(body.breach(), "");
}

// A bench stands before a wall with a gap a body fits into, shut at one end by a column; the
// trainee has gone in at the other end (to read a sign on the wall, say). Asked to reach what lies
// at the bench's front edge, out of reach from behind it, it goes back out the way it came and
// round, and reaches it from the front, as a person would; it does not stand there stretching.
TEST(TraineeBody, ShutInBehindABenchItGoesBackOutTheWayItCame) {
  World w;
  World::Scope scope(w);
  BenchBody body(w);
  ASSERT_TRUE(body.ok());
  walkthrough::Sight& eyes = body.sight();
  body.trainee().floorAt = [&](const Vec3& feet) { return walkthrough::FloorSeenAt(eyes, feet); };
  body.trainee().wayClear = [&](const Vec3& from, const Vec3& to, float height) {
    return walkthrough::WaySeenClear(eyes, from, to, height);
  };
  body.trainee().roomAt = [&](const Vec3& feet, float height) { return walkthrough::RoomSeenAt(eyes, feet, height); };
  Material grey;
  const auto box = [&](const char* name, Vec3 at, Vec3 size) {
    Block(w, name, at, size, grey)->AddComponent<CollisionBox>()->size = size;
  };
  box("Floor", {0, -0.05f, 0.5f}, {4, 0.1f, 3});
  box("Wall", {0, 1.5f, 1.9f}, {4, 3, 0.2f});
  box("Column", {0.4f, 1.5f, 1.6f}, {0.2f, 3, 0.4f});
  Ref<Node> bench = SceneLoader(MW_SOURCE_DIR "/content").MakeTemplate(w, "kit/tools.yaml", "WorkBench");
  ASSERT_TRUE(bench.valid());
  bench->SetPosition({0, 0, 1.0f});  // 1.6 long, 0.7 deep: its back edge 0.45 from the wall
  body.Step(2);

  // In at the open end, along the wall, to stand behind the bench.
  XrInput& xr = w.Get<XrInput>();
  for (const Vec3 to : {Vec3(-1.2f, 1.7f, 0.2f), Vec3(-1.2f, 1.7f, 1.57f), Vec3(-0.1f, 1.7f, 1.57f)})
    body.trainee().MoveTo([&] {
      walkthrough::Posture p = body.trainee().posture();
      p.head = to;
      p.right = to + Vec3(0.18f, -0.45f, 0.3f);
      p.left = to + Vec3(-0.18f, -0.7f, 0.25f);
      return p;
    });
  ASSERT_GT(xr.headWorld().position.z, 1.4f) << "the trainee did not get behind the bench";

  const Vec3 front{0.1f, 0.92f, 0.72f};
  body.MoveHandTo(front);
  EXPECT_LT(glm::length(xr.handWorld(Hand::Right).position - front), 0.03f) << "the hand did not get there";
  EXPECT_LT(xr.headWorld().position.z, 0.65f) << "it reached from behind the bench";
  EXPECT_EQ(body.breach(), "");
}

// A glowing pair of boots on a low stand to the trainee's side, to be taken. The trainee bends
// down to them and, once they are in its hand, stands up again where it is, holding them, as a
// person does: what it does next it does from a standing height.
TEST(TraineeBody, HavingTakenWhatLayLowItStandsUpWithIt) {
  World w;
  World::Scope scope(w);
  BenchBody body(w);
  ASSERT_TRUE(body.ok());
  Material leather;
  const Vec3 size{0.25f, 0.2f, 0.3f};
  Node* boots = Block(w, "Boots", {-0.5f, 0.45f, 1.0f}, size, leather);
  boots->AddComponent<CollisionBox>()->size = size;
  boots->AddComponent<Interactable>();
  int frame = 0;
  float lowest = 10;
  body.alongside = [&] {
    Pulse(leather, frame);
    lowest = std::min(lowest, body.trainee().posture().head.y);
  };
  WatchPulse(body, boots->position());

  ASSERT_TRUE(walkthrough::TakeGlowingTool(body)) << "the glowing boots were not reached for";
  ASSERT_TRUE(body.RightHand()->grabbedObject()) << "the boots did not come into the hand";
  EXPECT_EQ(&body.RightHand()->grabbedObject()->node(), boots);
  EXPECT_LT(lowest, 1.3f) << "it took them without bending down";
  const walkthrough::Posture now = body.trainee().posture();
  EXPECT_GT(now.head.y, walkthrough::kStand.y - 0.1f) << "it stays bent down with them in its hand";
  EXPECT_GT(now.right.y, lowest - 0.4f) << "the hand with the boots stayed down at the stand";
  EXPECT_TRUE(Noted(body, "stand up with Boots"));

  // With nowhere shown for them to go, they are looked at in the hand a moment, and the eyes go
  // back where they were.
  XrInput& xr = w.Get<XrInput>();
  const Vec3 before = xr.headWorld().forward();
  float nearest = 180;
  body.alongside = [&] {
    const Pose head = xr.headWorld();
    const Vec3 to = glm::normalize(boots->position() - head.position);
    nearest = std::min(nearest, glm::degrees(std::acos(std::clamp(glm::dot(to, head.forward()), -1.0f, 1.0f))));
  };
  ASSERT_TRUE(walkthrough::LetGoOfTool(body));
  body.alongside = nullptr;
  EXPECT_LT(nearest, 10) << "the boots in the hand were not looked at";
  EXPECT_GT(glm::dot(before, xr.headWorld().forward()), 0.99f) << "the eyes did not go back where they were";
  EXPECT_TRUE(body.RightHand()->grabbedObject()) << "let go of before it was looked at";
  EXPECT_EQ(body.breach(), "");
}

// Knelt at a part set down at its feet with nothing more to do, the trainee straightens up
// before it looks round: standing, its empty hand let down, the part still before its eyes (not
// the ceiling or the level look ahead); and it ends the look round with its eyes back there.
TEST(TraineeBody, DoneAtItsFeetItStraightensUpWithTheWorkInView) {
  World w;
  World::Scope scope(w);
  BenchBody body(w);
  ASSERT_TRUE(body.ok());
  Material steel;
  Node* part = Block(w, "Part", {0.3f, 0.05f, 0.9f}, {0.3f, 0.1f, 0.3f}, steel);
  XrInput& xr = w.Get<XrInput>();
  body.Step(2);
  body.MoveHandTo(part->position());
  ASSERT_LT(body.trainee().posture().head.y, 1.0f) << "it did not kneel to the part";
  ASSERT_TRUE(walkthrough::LookRound(body));
  const auto at = [&](const char* act) {
    return std::find(body.notes.begin(), body.notes.end(), act) - body.notes.begin();
  };
  ASSERT_TRUE(Noted(body, "stand up")) << "it looked round kneeling";
  EXPECT_LT(at("stand up"), at("look round")) << "it looked round before it stood up";
  const walkthrough::Posture now = body.trainee().posture();
  EXPECT_GT(now.head.y, walkthrough::kStand.y - 0.05f) << "it stays knelt";
  // Hanging at its side as it hangs standing: as far below the eyes and as far from them across.
  const Vec3 rest = walkthrough::kRightRest - walkthrough::kStand, hand = now.right - now.head;
  EXPECT_NEAR(hand.y, rest.y, 0.05f) << "the empty hand stays where it worked";
  EXPECT_NEAR(std::hypot(hand.x, hand.z), std::hypot(rest.x, rest.z), 0.05f) << "the empty hand stays where it worked";
  EXPECT_TRUE(body.sight().InView(*part)) << "the part it set down is out of its eyes";
  EXPECT_LT(glm::degrees(std::asin(-xr.headWorld().forward().y)), 52) << "it looks down steeper than a person standing";
  EXPECT_EQ(body.breach(), "");
}

}  // namespace
}  // namespace mw::test
