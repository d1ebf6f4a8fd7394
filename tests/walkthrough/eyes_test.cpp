// What the trainee's eyes take for floor: a deck, a pallet, a landing with its railing, the feet
// of a lamp on its stand as tall as a person; not a person who stands where there is none (another participant's boots,
// a co-worker kneeling), whose figure is told by what is drawn of it. Which pieces look alike.
// What they take for a glow: a pulse looked at, not one that stopped while they looked elsewhere.
// And its own hands, on the rig a session shows the others as on its own, hide nothing from it.
#include <gtest/gtest.h>

#include "core/object_highlighter.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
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

// Two pieces look alike by what is drawn: the same shape as big, the same colour, and the same
// image laid on them, wherever the material and the texture that carry it are kept.
TEST(TraineeEyes, PiecesLookAlikeByWhatIsDrawnNotWhereItIsKept) {
  World w;
  World::Scope scope(w);
  const auto texture = [](std::string file, std::string pattern, float stains) {
    auto t = std::make_unique<Texture>();
    t->file = std::move(file);
    t->pattern = std::move(pattern);
    if (stains > 0) t->params.Set("stains", stains);
    return t;
  };
  // Two textures of one picture, another picture, two patterns made alike and one made otherwise.
  std::vector<std::unique_ptr<Texture>> textures;
  textures.push_back(texture("pictures/plate.png", "", 0));
  textures.push_back(texture("pictures/plate.png", "", 0));
  textures.push_back(texture("pictures/other.png", "", 0));
  textures.push_back(texture("", "concrete", 0.2f));
  textures.push_back(texture("", "concrete", 0.2f));
  textures.push_back(texture("", "concrete", 0.4f));
  std::vector<std::unique_ptr<Material>> materials;
  for (auto& t : textures) {
    materials.push_back(std::make_unique<Material>());
    materials.back()->SetTexture("_MainTex", t.get());
  }
  const auto piece = [&](const std::string& name, Vec3 size, Material& m) {
    Node* n = w.CreateNode(name);
    ShapeParams box;
    box.size = size;
    n->AddComponent<Shape>()->SetParams(box);
    n->AddComponent<Renderer>()->SetMaterial(&m);
    return n;
  };
  const Vec3 plate{0.2f, 0.02f, 0.1f}, longer{0.3f, 0.02f, 0.1f};
  piece("Plate", plate, *materials[0]);
  // A renderer's own copy of the same material: its texture property is kept elsewhere.
  piece("OwnCopy", plate, *materials[0])->GetComponent<Renderer>()->material();
  piece("SamePicture", plate, *materials[1]);
  piece("OtherPicture", plate, *materials[2]);
  piece("Longer", longer, *materials[0]);
  piece("Pattern", plate, *materials[3]);
  piece("SamePattern", plate, *materials[4]);
  piece("OtherPattern", plate, *materials[5]);
  w.Tick(1.0 / 60);
  walkthrough::Sight eyes(w);
  const auto drawnOf = [&](const char* name) {
    const std::span<const walkthrough::Drawn> pieces = eyes.PiecesOf(walkthrough::Require(w, name));
    EXPECT_EQ(pieces.size(), 1u) << name;
    return pieces.empty() ? walkthrough::Drawn{} : pieces.front();
  };
  const struct {
    const char *a, *b;
    bool alike;
  } cases[] = {
      {"Plate", "OwnCopy", true},  {"Plate", "SamePicture", true},   {"Plate", "OtherPicture", false},
      {"Plate", "Longer", false},  {"Pattern", "SamePattern", true}, {"Pattern", "OtherPattern", false},
      {"Plate", "Pattern", false},
  };
  for (const auto& c : cases) {
    const walkthrough::Drawn a = drawnOf(c.a), b = drawnOf(c.b);
    if (!a.node || !b.node) continue;
    EXPECT_EQ(walkthrough::LookAlike(a, b), c.alike) << c.a << " and " << c.b;
    EXPECT_EQ(walkthrough::LookAlike(b, a), c.alike) << c.b << " and " << c.a;
  }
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
