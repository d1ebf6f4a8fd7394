// What the trainee's eyes take for floor: a deck, a pallet, a landing with its railing, the feet
// of a lamp on its stand as tall as a person; not a person who stands where there is none (another participant's boots,
// a co-worker kneeling), whose figure is told by what is drawn of it. And what they take for a
// glow: a pulse looked at, not one that stopped while they looked elsewhere.
#include <gtest/gtest.h>

#include "core/object_highlighter.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "kit/kit_fixture.h"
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

// A pulse seen, then stopped while the eyes looked at nothing that glows (the voice spoke on, the
// trainee was brought elsewhere): looked at again, the thing is dark, not glowing. Lit meanwhile, it
// glows.
TEST(TraineeEyes, APulseThatStoppedUnseenIsNoGlow) {
  World w;
  World::Scope scope(w);
  KitScene kit;
  ASSERT_TRUE(kit.Load(w, R"(
  - name: Guard
    position: [0, 1.2, 1.5]
    components:
      - {type: Shape, kind: box, size: [0.6, 0.4, 0.05]}
      - {type: Renderer, materials: [PaintedSteelGrey]}
      - {type: ObjectHighlighter, highlightedColor: [1, 0.85, 0.1, 1]}
)"));
  auto& glow = *walkthrough::Require(w, "Guard").GetComponent<ObjectHighlighter>();
  walkthrough::Sight eyes(w);
  const auto glowing = [&] {
    for (const walkthrough::Drawn& d : eyes.Glowing())
      if (d.node->name() == "Guard") return true;
    return false;
  };
  const auto seconds = [&](double s, bool looking) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) {
      w.Tick(1.0 / 60);
      if (looking) eyes.Glowing();
    }
  };
  seconds(0.5, true);
  EXPECT_FALSE(glowing()) << "a steady thing";
  glow.StartPulse(-1, 1);
  seconds(0.5, true);  // half way to its brightest
  EXPECT_TRUE(glowing()) << "a pulse looked at";
  glow.StopPulse();
  seconds(12, false);
  EXPECT_FALSE(glowing()) << "a pulse that stopped unseen";
  glow.StartStaticHighlight();
  seconds(12, false);
  EXPECT_TRUE(glowing()) << "a thing lit up unseen";
}

}  // namespace
}  // namespace mw::test
