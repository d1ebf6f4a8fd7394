// The finder of what passes through a panel, on a board of the in-sim menu's size.
#include "surfaces/panel_overlaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"

namespace mw {
namespace {

// A board 1.1 × 0.68 m turned a quarter round, 1.4 m up; a part through its lower edge is found
// with the extent of it inside the board. A ring whose bounds take the board in, a part a hand's
// breadth behind it, and parts not drawn (switched off, on a layer the eye does not see, left
// out as the trainee's) are not.
TEST(PanelOverlaps, APartThroughTheBoardIsFoundAndOnlyThat) {
  World world;
  World::Scope scope(world);
  Material grey;
  Node* root = world.CreateNode("Root");
  Node* board = world.CreateNode("Board");
  board->SetPosition({2, 1.4f, 0});
  board->SetRotation(EulerToQuat(Vec3(0, 90, 0)));
  auto part = [&](const char* name, Vec3 local, const ShapeParams& p) {
    Node* n = world.CreateNode(name);
    n->SetParent(root);
    n->SetPosition(board->TransformPoint(local));
    n->SetRotation(board->rotation());
    n->AddComponent<Shape>()->SetParams(p);
    n->AddComponent<Renderer>()->SetMaterial(&grey);
    return n;
  };
  ShapeParams block;
  block.size = {0.1f, 0.1f, 0.3f};
  part("Through", {0.2f, -0.32f, 0}, block);
  part("Behind", {0.2f, 0, 0.25f}, block);  // its face 0.1 m behind the board's
  part("Off", {-0.2f, 0, 0}, block)->GetComponent<Renderer>()->SetEnabled(false);
  part("Hidden", {-0.3f, 0, 0}, block)->SetActive(false);
  part("Unseen", {-0.4f, 0, 0}, block)->SetLayer(5);
  part("Held", {0, 0.1f, 0}, block);
  ShapeParams ring;
  ring.kind = ShapeKind::Tube;
  ring.radius = 1.0f, ring.innerRadius = 0.95f, ring.height = 2;
  part("Ring", {0, 0, 0}, ring);

  const std::vector<surfaces::Panel> panels = {{"Board", board->localToWorld(), {1.1f, 0.68f}}};
  const auto held = [](const Node& n) { return n.name() == "Held"; };
  const std::vector<surfaces::PanelOverlap> found = surfaces::FindThroughPanels(world, panels, ~(1 << 5), held);
  std::vector<std::string> lines;
  for (const surfaces::PanelOverlap& o : found) lines.push_back(o.ToString());
  ASSERT_EQ(found.size(), 1u) << testing::PrintToString(lines);
  const surfaces::PanelOverlap& o = found[0];
  EXPECT_EQ(o.object, "Root/Through");
  EXPECT_EQ(o.panel, "Board");
  // The block's width across, from its bottom up to the board's lower edge, the slab's depth.
  EXPECT_NEAR(o.min.x, 0.15f, 1e-3f);
  EXPECT_NEAR(o.max.x, 0.25f, 1e-3f);
  EXPECT_NEAR(o.min.y, -0.34f, 1e-3f);
  EXPECT_NEAR(o.max.y, -0.27f, 1e-3f);
  EXPECT_NEAR(o.max.z - o.min.z, 0.01f, 1e-3f);
  const Vec3 middle = board->TransformPoint({0.2f, -0.305f, 0});
  EXPECT_LT(glm::length(o.at - middle), 1e-3f) << o.ToString();
}

}  // namespace
}  // namespace mw
