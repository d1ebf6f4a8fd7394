// What the trainee's eyes take for floor: a deck, a pallet, a landing with its railing, the feet
// of a lamp on its stand as tall as a person; not a person who stands where there is none (another participant's boots,
// a co-worker kneeling), whose figure is told by what is drawn of it. And its own hands, on the
// rig a session shows the others as on its own, hide nothing from it.
#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "engine/xr/input.h"
#include "engine/xr/scripted_input.h"
#include "kit/kit_fixture.h"
#include "multiplayer/interaction_sync.h"
#include "walkthrough/seen.h"
#include "walkthrough/sight.h"
#include "walkthrough/trainee.h"

namespace mw::test {
namespace {

TEST(TraineeEyes, APersonStandingOverNoFloorIsNotTakenForFloor) {
  World w;
  World::Scope scope(w);
  KitScene kit;
  // A deck to the west, a landing with its railing in the middle and a pallet to the south, and
  // two workers standing over nothing: one upright, one sunk to the knees as a kneeling
  // participant's worker is drawn; the air under them is no floor.
  ASSERT_TRUE(kit.Load(w, R"(
  - {template: DeckPlate, name: Deck, position: [-3, 0, 0], params: {width: 2, depth: 2}}
  - name: Landing
    position: [0, 0, 0]
    children:
      - {template: DeckPlate, name: Plate, params: {width: 1.2, depth: 1.2}}
      - {template: RailingSection, name: Rail, position: [-0.6, 0.03, 0.6], params: {length: 1.2}}
  - {template: Pallet, name: Pallet, position: [0, 0, -3]}
  - {template: WorkLamp, name: Lamp, position: [0, 0, 3]}
  - {template: Person, name: Worker, position: [3, 0, 0]}
  - {template: Person, name: Kneeling, position: [6, -0.8, 0]}
)"));
  w.Tick(1.0 / 60);
  walkthrough::Sight eyes(w);
  const auto floorAt = [&](float x, float z, float y = 0) { return walkthrough::FloorSeenAt(eyes, Vec3(x, y, z)); };
  EXPECT_TRUE(floorAt(-3, 0)) << "the deck";
  EXPECT_TRUE(floorAt(0, 0)) << "the landing, by its railing";
  EXPECT_TRUE(floorAt(0, -3)) << "the pallet";
  EXPECT_FALSE(floorAt(2, 2)) << "bare air";
  // Where the upright worker's boots are, and where the kneeling one's hips and hands are.
  int seen = 0;
  for (const walkthrough::Drawn& d : eyes.drawn()) {
    const Vec3 top(d.box.center().x, d.box.max.y, d.box.center().z);
    const bool worker = d.node->IsChildOf(&walkthrough::Require(w, "Worker")) ||
                        d.node->IsChildOf(&walkthrough::Require(w, "Kneeling"));
    if (!worker || top.y > 0.15f || top.y < -0.15f) continue;
    ++seen;
    EXPECT_TRUE(eyes.OfAPerson(d)) << d.node->name();
    EXPECT_FALSE(floorAt(top.x, top.z)) << d.node->name() << " taken for floor";
  }
  EXPECT_GE(seen, 2) << "no piece of the workers lies at the feet";
  for (const char* thing : {"Deck", "Landing", "Pallet", "Lamp"})
    for (const walkthrough::Drawn& d : eyes.PiecesOf(walkthrough::Require(w, thing)))
      EXPECT_FALSE(eyes.OfAPerson(d)) << thing << "/" << d.node->name() << " taken for a person";
}

TEST(TraineeEyes, ItsOwnHandOnTheRigTheOthersSeeHidesNothing) {
  World w;
  World::Scope scope(w);
  KitScene kit;
  // A tag ahead, and the session's copy of the trainee's rig with its hand held just before the
  // eyes, where the trainee's own hand is.
  ASSERT_TRUE(kit.Load(w, R"(
  - name: Tag
    position: [0, 1.4, 2.5]
    components:
      - {type: Shape, kind: box, size: [0.3, 0.2, 0.02]}
      - {type: Renderer, materials: [SafetyGreen]}
  - name: Copy
    children:
      - name: Hand
        position: [0, 1.56, 0.12]
        components:
          - {type: Shape, kind: box, size: [0.12, 0.1, 0.03]}
          - {type: Renderer, materials: [SafetyGreen]}
)"));
  w.Get<XrInput>().SetSource(std::make_unique<ScriptedInput>())->SetHead(Vec3(0, 1.6f, 0));
  w.Tick(1.0 / 60);
  Node& tag = walkthrough::Require(w, "Tag");
  EXPECT_FALSE(walkthrough::Sight(w).Unhidden(tag)) << "a hand before the eyes of no one's rig hides nothing";
  w.Get<SharedRig>().copy = Ref<Node>(&walkthrough::Require(w, "Copy"));
  w.Tick(1.0 / 60);
  EXPECT_TRUE(walkthrough::Sight(w).Unhidden(tag)) << "the trainee's own hand on its rig in the room hides the tag";
}

}  // namespace
}  // namespace mw::test
