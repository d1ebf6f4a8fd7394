/*
 * Checks how a SnapZone takes its part when a hand lets go of it, keeps it in place and gives it
 * back. Each test builds its own Bench: a Play world with two crates, a turned trigger box, and
 * listeners that write the zone's events down as strings. Carry leaves the crate held and Drop
 * opens the hand, so a placement by hand needs both, in that order. Results are read from the
 * event list, from the part's pose against the zone node's, and from the zone's state.
 */
#include "engine/toolkit/snap_zone.h"
#include "toolkit_fixture.h"

namespace mw::test {
namespace {

struct Bench {
  Play p;
  Node* pipe;
  Node* bolt;
  Node* zoneNode;
  SnapZone* zone;
  std::vector<std::string> events;
  Lifetime ears;  // ends the listeners before `events`

  Bench() {
    pipe = Crate(p.w, "Pipe", {0.3f, 1.0f, 0.5f});
    bolt = Crate(p.w, "Bolt", {-0.3f, 1.0f, 0.5f});
    zoneNode = p.w.CreateNode("Zone");
    zoneNode->SetPosition({0, 1.0f, 0.8f});
    // The turn makes InPlace test rotation too: a crate moved to the centre but not turned would
    // be 30 degrees off, against a limit of 0.5.
    zoneNode->SetRotation(AngleAxis(30, {0, 1, 0}));
    zoneNode->AddComponent<CollisionBox>()->size = Vec3(0.2f);
    zoneNode->GetComponent<CollisionBox>()->isTrigger = true;
    zone = zoneNode->AddComponent<SnapZone>();
    // The pipe alone is named as the zone's part; the bolt is there to be refused.
    zone->part = Ref<Interactable>(pipe->GetComponent<Interactable>());
    for (auto [ev, name] : {std::pair{&zone->Snapped, "snapped"},
                            {&zone->Unsnapped, "unsnapped"},
                            {&zone->Entered, "entered"},
                            {&zone->Exited, "exited"}})
      ev->Add(&ears, [this, name](Ref<Node> n) { events.push_back(std::string(name) + " " + n->name()); });
    p.Frames(1);
  }
  // Grabs wherever the crate is now, so the same call also pulls a snapped part back out of the
  // zone. The grip stays closed on return.
  void Carry(Node* what, Vec3 to) {
    p.GrabAt(Hand::Right, what->position());
    p.MoveHand(Hand::Right, to);
    p.Frames(5);
  }
  // The half second gives a taken part time to finish its glide, and a refused one time to fall.
  void Drop() {
    p.Grip(Hand::Right, false);
    p.Seconds(0.5);
  }
  bool InPlace(Node* n) {
    return Near(n->position(), zoneNode->position()) < 0.002f && Angle(n->rotation(), zoneNode->rotation()) < 0.5f;
  }
};

TEST(ToolkitSnap, ThePartLetGoInItsZoneGlidesIntoPlaceAndStays) {
  Bench b;
  // About 4 cm from the zone's centre, so the 2 mm limit of InPlace is met only if the zone moves
  // the part.
  b.Carry(b.pipe, {0.03f, 1.02f, 0.78f});
  EXPECT_EQ(b.events, (std::vector<std::string>{"entered Pipe"}));
  b.Drop();
  EXPECT_EQ(b.events, (std::vector<std::string>{"entered Pipe", "snapped Pipe"}));
  EXPECT_TRUE(b.InPlace(b.pipe));
  EXPECT_EQ(b.zone->snappedObject(), b.pipe);
  EXPECT_TRUE(b.pipe->GetComponent<Body>()->isKinematic);
  b.p.Seconds(1);
  EXPECT_TRUE(b.InPlace(b.pipe));
}

TEST(ToolkitSnap, APartLetGoJustOutsideItsZoneIsStillTaken) {
  Bench b;
  // The part is let go 0.17 m above the zone's centre, within this 0.2, although the boxes never
  // touch.
  b.zone->snapDistance = 0.2f;
  b.Carry(b.pipe, {0.0f, 1.17f, 0.8f});  // its box stops 2 cm above the zone's
  EXPECT_FALSE(b.zone->partInside());
  b.Drop();
  EXPECT_TRUE(b.InPlace(b.pipe));
}

TEST(ToolkitSnap, AnotherPartLetGoInTheZoneFallsThrough) {
  Bench b;
  b.Carry(b.bolt, {0.0f, 1.0f, 0.8f});
  b.Drop();
  EXPECT_TRUE(b.events.empty());
  EXPECT_FALSE(b.zone->isSnapped());
  EXPECT_LT(b.bolt->position().y, 0.9f);
}

TEST(ToolkitSnap, TakingThePartOutUnsnapsAndUnsnappingAnEmptyZoneDoesNothing) {
  Bench b;
  b.zone->Unsnap();
  EXPECT_TRUE(b.events.empty());
  b.Carry(b.pipe, {0.0f, 1.0f, 0.8f});
  b.Drop();
  // Forgets the placement's own events, so the list below holds just what the removal raises, in
  // order.
  b.events.clear();
  b.Carry(b.pipe, {0.0f, 1.2f, 0.3f});
  EXPECT_EQ(b.events, (std::vector<std::string>{"unsnapped Pipe", "exited Pipe"}));
  EXPECT_FALSE(b.zone->isSnapped());
}

// What a step does after a placement: colliders off, the zone unsnapped or hidden. The part
// stays where it sits, visible.
TEST(ToolkitSnap, APlacedPartStaysPutWhateverHappensToItsCollidersOrItsZone) {
  struct Case {
    const char* what;
    std::function<void(Bench&)> act;
    bool stillSnapped;
  };
  std::vector<Case> cases = {
      {"both colliders off",
       [](Bench& b) {
         b.pipe->GetComponent<Collider>()->SetEnabled(false);
         b.zoneNode->GetComponent<Collider>()->SetEnabled(false);
       },
       true},
      {"zone hidden", [](Bench& b) { b.zoneNode->SetActive(false); }, true},
      {"zone unsnapped", [](Bench& b) { b.zone->Unsnap(); }, false},
      {"zone destroyed", [](Bench& b) { b.p.w.Destroy(b.zoneNode); }, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    b.Carry(b.pipe, {0.0f, 1.0f, 0.8f});
    b.Drop();
    // The pose is kept for comparison because InPlace would read the zone's node, which one case
    // destroys.
    Vec3 at = b.pipe->position();
    c.act(b);
    b.p.Seconds(1);
    EXPECT_TRUE(b.pipe->activeInHierarchy());
    EXPECT_LT(Near(b.pipe->position(), at), 0.001f);
    EXPECT_EQ(b.pipe->GetComponent<Interactable>()->snapZone() != nullptr, c.stillSnapped);
    EXPECT_EQ(b.p.w.log().scriptFailures(), 0);
  }
}

// A step that ends on the snap unsnaps its zones at once, from the snap itself: the part is
// left laid in its place, not where its glide had begun.
TEST(ToolkitSnap, UnsnappedAsItSnapsThePartIsLeftInItsPlace) {
  Bench b;
  b.zone->Snapped.Add(&b.ears, [&b](Ref<Node>) { b.zone->Unsnap(); });
  // Let go about 7 cm off centre, so a part left where its glide began would clearly fail InPlace.
  b.Carry(b.pipe, {0.03f, 1.02f, 0.74f});
  b.Drop();
  EXPECT_FALSE(b.zone->isSnapped());
  EXPECT_TRUE(b.InPlace(b.pipe)) << Near(b.pipe->position(), b.zoneNode->position()) << " m off, turned "
                                 << Angle(b.pipe->rotation(), b.zoneNode->rotation()) << " degrees";
}

TEST(ToolkitSnap, SnapPutsThePartInPlaceAtOnceEvenFromAHand) {
  Bench b;
  b.p.GrabAt(Hand::Right, b.pipe->position());
  b.zone->Snap();
  EXPECT_FALSE(b.p.hand(Hand::Right).isGrabbing());
  // No frame has run since Snap, so the placement must be complete when the call returns.
  EXPECT_TRUE(b.InPlace(b.pipe));
  // Snapping a part already in place must not raise the event a second time.
  b.zone->Snap();
  EXPECT_EQ(std::count(b.events.begin(), b.events.end(), "snapped Pipe"), 1);
}

}  // namespace
}  // namespace mw::test
