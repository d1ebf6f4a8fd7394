// A part is taken wherever it is seen: every point of what a grabbable object draws lies within
// a few centimetres of one of its own colliders, so that a hand put on it, in the headset or
// at the cursor, finds it. And the ghost a snap zone shows where its part will sit is only
// drawn: nothing under a zone is solid or takeable.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/content/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/render/look.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/snap_zone.h"

namespace mw::test {
namespace {

std::filesystem::path Content() { return std::filesystem::path(MW_SOURCE_DIR) / "content"; }

// How far from a grab collider a drawn point may lie: well inside a hand's reach, so that a hand
// put on any point of the part finds it.
constexpr float kTolerance = 0.03f;

std::string PathOf(const Node& n) { return n.parent() ? PathOf(*n.parent()) + "/" + n.name() : n.name(); }

void CollectNodes(const Node& n, std::vector<const Node*>& out) {
  out.push_back(&n);
  for (const Node* c : n.children()) CollectNodes(*c, out);
}

// What an object draws and holds of its own: itself and what is switched on below it, short of
// another grabbable object (a part on a part is measured by itself).
void OwnNodes(const Node& n, const Node& top, std::vector<const Node*>& out) {
  if (&n != &top && (!n.activeSelf() || n.GetComponent<Interactable>())) return;
  out.push_back(&n);
  for (const Node* c : n.children()) OwnNodes(*c, top, out);
}

float DistanceTo(const Collider& c, const Vec3& p) {
  const Mat4& m = c.node().localToWorld();
  if (auto* box = dynamic_cast<const CollisionBox*>(&c)) {
    const Vec3 q = Vec3(glm::inverse(m) * Vec4(p, 1));
    const Vec3 h = 0.5f * glm::abs(box->size);
    const Vec3 nearest = glm::clamp(q, c.center - h, c.center + h);
    return glm::length(p - Vec3(m * Vec4(nearest, 1)));
  }
  const Vec3 s = glm::abs(c.node().lossyScale());
  if (auto* sphere = dynamic_cast<const CollisionSphere*>(&c)) {
    const float r = std::abs(sphere->radius) * std::max({s.x, s.y, s.z});
    return std::max(0.0f, glm::length(p - Vec3(m * Vec4(c.center, 1))) - r);
  }
  if (auto* cap = dynamic_cast<const CollisionCapsule*>(&c)) {
    const int a = std::clamp(static_cast<int>(cap->direction), 0, 2);
    const float r = std::abs(cap->radius) * std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    Vec3 axis(0);
    axis[a] = std::max(0.0f, 0.5f * std::abs(cap->height) - std::abs(cap->radius));
    const Vec3 e0 = Vec3(m * Vec4(c.center - axis, 1)), e1 = Vec3(m * Vec4(c.center + axis, 1));
    const Vec3 d = e1 - e0;
    const float t = glm::dot(d, d) > 0 ? glm::clamp(glm::dot(p - e0, d) / glm::dot(d, d), 0.0f, 1.0f) : 0.0f;
    return std::max(0.0f, glm::length(p - (e0 + t * d)) - r);
  }
  if (auto* mesh = dynamic_cast<const CollisionMesh*>(&c)) {  // its bounds, as near as matters here
    if (mesh->vertices.empty()) return 1e9f;
    Vec3 lo(1e9f), hi(-1e9f);
    for (const Vec3& v : mesh->vertices) lo = glm::min(lo, v), hi = glm::max(hi, v);
    const Vec3 q = Vec3(glm::inverse(m) * Vec4(p, 1));
    return glm::length(p - Vec3(m * Vec4(glm::clamp(q, lo, hi), 1)));
  }
  return 1e9f;
}

struct GrabCover {
  std::string part;
  int samples = 0, uncovered = 0;
  float farthest = 0;  // metres from the nearest grab collider, of the worst point
  Vec3 worst{0};
  Vec3 low{1e9f}, high{-1e9f};  // the bounds of what it draws, in the part's own frame
  double share() const { return samples ? static_cast<double>(uncovered) / samples : 0; }
  std::string ToString() const {
    char line[400];
    std::snprintf(line, sizeof line,
                  "%.0f%% of what it draws (%d of %d points) lies more than %.0f cm from its grab volume; "
                  "the farthest, %.2f m off, at (%.2f, %.2f, %.2f); it draws from (%.3f, %.3f, %.3f) to "
                  "(%.3f, %.3f, %.3f) of its own frame",
                  share() * 100, uncovered, samples, kTolerance * 100, farthest, worst.x, worst.y, worst.z, low.x,
                  low.y, low.z, high.x, high.y, high.z);
    return line;
  }
};

// Points spread evenly over the part's drawn surface, each measured to the nearest of its own
// colliders (triggers too: a hand finds a part by either). A part waiting shrunk to
// nothing, to be grown in, is measured at its full size.
GrabCover MeasureGrabCover(Node& part) {
  GrabCover out;
  out.part = PathOf(part);
  const Vec3 scale = part.localScale();
  if (std::min({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)}) < 1e-4f) part.SetLocalScale(Vec3(1));
  std::vector<const Node*> own;
  OwnNodes(part, part, own);
  std::vector<const Collider*> grips;
  std::vector<Vec3> tris;  // world corners, three a triangle
  for (const Node* n : own) {
    // A collider that a step switches on when the part is offered counts as switched on.
    for (const Collider* c : n->GetComponents<Collider>()) grips.push_back(c);
    auto* shape = n->GetComponent<Shape>();
    auto* r = n->GetComponent<Renderer>();
    if (!shape || !r || !r->enabled()) continue;
    const std::shared_ptr<const Mesh> mesh = shape->mesh();
    const Mat4& m = n->localToWorld();
    const Mat4 toPart = glm::inverse(part.localToWorld()) * m;
    for (const Vec3& v : mesh->positions) {
      const Vec3 q = Vec3(toPart * Vec4(v, 1));
      out.low = glm::min(out.low, q), out.high = glm::max(out.high, q);
    }
    for (uint32_t i : mesh->indices) tris.push_back(Vec3(m * Vec4(mesh->positions[i], 1)));
  }
  std::vector<double> area(tris.size() / 3);
  double total = 0;
  for (size_t t = 0; t < area.size(); ++t)
    total += area[t] = 0.5 * glm::length(glm::cross(tris[3 * t + 1] - tris[3 * t], tris[3 * t + 2] - tris[3 * t]));
  if (total <= 0) return out;
  // About one point to every 2 by 2 cm, within bounds.
  const int count = static_cast<int>(std::clamp(total / 0.0004, 200.0, 20000.0));
  std::mt19937 random(7);
  std::discrete_distribution<size_t> pick(area.begin(), area.end());
  std::uniform_real_distribution<float> unit(0, 1);
  for (int k = 0; k < count; ++k) {
    const size_t t = pick(random);
    float u = unit(random), v = unit(random);
    if (u + v > 1) u = 1 - u, v = 1 - v;
    const Vec3 p = tris[3 * t] + u * (tris[3 * t + 1] - tris[3 * t]) + v * (tris[3 * t + 2] - tris[3 * t]);
    float d = 1e9f;
    for (const Collider* c : grips) d = std::min(d, DistanceTo(*c, p));
    ++out.samples;
    if (d <= kTolerance) continue;
    ++out.uncovered;
    if (d > out.farthest) out.farthest = d, out.worst = p;
  }
  part.SetLocalScale(scale);
  return out;
}

std::string KindOf(const Collider& c) {
  if (dynamic_cast<const CollisionBox*>(&c)) return CollisionBox::kTypeName;
  if (dynamic_cast<const CollisionSphere*>(&c)) return CollisionSphere::kTypeName;
  if (dynamic_cast<const CollisionCapsule*>(&c)) return CollisionCapsule::kTypeName;
  return CollisionMesh::kTypeName;
}

// What under a snap zone, beside the zone's own trigger, could be bumped or taken: a collider or
// a grabbable object in its ghost.
std::vector<std::string> SolidUnderZone(const Node& zone) {
  std::vector<std::string> out;
  std::vector<const Node*> below;
  for (const Node* c : zone.children()) CollectNodes(*c, below);
  for (const Node* n : below) {
    for (const Collider* c : n->GetComponents<Collider>()) out.push_back(PathOf(*n) + ": " + KindOf(*c));
    if (n->GetComponent<Interactable>()) out.push_back(PathOf(*n) + ": Interactable");
  }
  return out;
}

struct Sim {
  std::string scene, file, name;
};

// The menu's list of sims, and the example assembly, which only the scripted trainee starts.
std::vector<Sim> Sims() {
  std::vector<Sim> out;
  const YAML::Node menu = YAML::LoadFile((Content() / "scenes/menu.yaml").string());
  for (const YAML::Node& root : menu["roots"])
    for (const YAML::Node& c : root["components"])
      if (c["type"] && c["type"].Scalar() == "MainMenuManager") {
        const YAML::Node scenes = c["sceneNames"], prefabs = c["prefabs"];
        for (size_t i = 0; i < scenes.size() && i < prefabs.size(); ++i)
          if (prefabs[i].IsMap())
            out.push_back({scenes[i].Scalar(), prefabs[i]["file"].Scalar(), prefabs[i]["template"].Scalar()});
      }
  out.push_back({"example", "templates/example_sim.yaml", "ExampleAssembly"});
  return out;
}

// The geometry of the check on small cases: a box that covers a plate, one that covers half of
// it, a grip inside a nested part that is not the outer part's, and a ghost with a collider.
TEST(GrabVolumes, TheCoverIsMeasuredOverTheDrawnSurface) {
  World world;
  World::Scope scope(world);
  Material grey;
  auto part = [&](const char* name, Vec3 grip, Vec3 gripAt) {
    Node* n = world.CreateNode(name);
    n->AddComponent<Interactable>();
    auto* box = n->AddComponent<CollisionBox>();
    box->size = grip;
    box->center = gripAt;
    Node* look = world.CreateNode("Look", n);
    ShapeParams plate;
    plate.size = {1.0f, 0.02f, 0.4f};
    look->AddComponent<Shape>()->SetParams(plate);
    look->AddComponent<Renderer>()->SetMaterial(&grey);
    return n;
  };
  const GrabCover whole = MeasureGrabCover(*part("Whole", {1.0f, 0.02f, 0.4f}, {0, 0, 0}));
  EXPECT_EQ(whole.uncovered, 0) << whole.ToString();
  EXPECT_GT(whole.samples, 100);
  // Half the plate's length: about half of its surface (its top, bottom and one end) is out.
  const GrabCover half = MeasureGrabCover(*part("Half", {0.5f, 0.02f, 0.4f}, {-0.25f, 0, 0}));
  EXPECT_NEAR(half.share(), 0.45, 0.08) << half.ToString();
  EXPECT_NEAR(half.worst.x, 0.5f, 0.03f) << half.ToString();
  // A box that reaches within the tolerance of the plate's edges covers it.
  const GrabCover near = MeasureGrabCover(*part("Near", {0.96f, 0.02f, 0.36f}, {0, 0, 0}));
  EXPECT_EQ(near.uncovered, 0) << near.ToString();

  // What a nested part draws and holds is its own: the outer part's box does not cover the
  // nested look, and the nested part's box does not cover the outer one.
  Node* outer = part("Outer", {0.1f, 0.1f, 0.1f}, {0, 0, 0});
  outer->GetComponent<CollisionBox>()->size = {1.0f, 0.02f, 0.4f};
  Node* inner = part("Inner", {1.0f, 0.02f, 0.4f}, {0, 0, 0});
  inner->SetParent(outer);
  inner->SetLocalPosition({0, 0.5f, 0});
  EXPECT_EQ(MeasureGrabCover(*outer).uncovered, 0);
  EXPECT_EQ(MeasureGrabCover(*inner).uncovered, 0);
  inner->GetComponent<CollisionBox>()->size = {0.1f, 0.02f, 0.1f};
  EXPECT_GT(MeasureGrabCover(*inner).share(), 0.5);
  EXPECT_EQ(MeasureGrabCover(*outer).uncovered, 0) << "the nested part's look counted as the outer part's";

  // A zone's ghost with a collider is found; a zone with only its own trigger is not.
  Node* zone = world.CreateNode("Zone");
  zone->AddComponent<CollisionBox>()->isTrigger = true;
  zone->AddComponent<SnapZone>();
  Node* ghost = world.CreateNode("Ghost", zone);
  EXPECT_TRUE(SolidUnderZone(*zone).empty());
  ghost->AddComponent<CollisionBox>();
  EXPECT_EQ(SolidUnderZone(*zone), std::vector<std::string>{"Zone/Ghost: CollisionBox"});
}

// Parts still taken only by a patch of what they draw: each is to be given colliders over its
// whole look. The list holds no part that is covered, so that it only shrinks.
struct Uncovered {
  const char* sim;
  const char* part;
};
const Uncovered kNotYetCovered[] = {
    {"ReactorModule4", "ReactorModule4/Insert/LeftHalf/Part"},
    {"ReactorModule4", "ReactorModule4/Insert/RightHalf/Part"},
    {"ReactorModule5", "ReactorModule5/Ring/Segment1/Part"},
    {"ReactorModule5", "ReactorModule5/Ring/Segment2/Part"},
    {"ReactorModule5", "ReactorModule5/Ring/Segment3/Part"},
    {"ReactorModule5", "ReactorModule5/Ring/Segment4/Part"},
    {"ReactorModule5", "ReactorModule5/Ring/Whole/Part"},
    {"ReactorModule5", "ReactorModule5/Ring/UBolt1/Part"},
    {"ReactorModule5", "ReactorModule5/Ring/UBolt2/Part"},
    {"ReactorModule5", "ReactorModule5/Insert/Body/Part"},
    {"ReactorModule6", "ReactorModule6/Grid/OuterLeft/Part"},
    {"ReactorModule6", "ReactorModule6/Grid/OuterRight/Part"},
    {"ReactorModule6", "ReactorModule6/Grid/InnerLeft/Part"},
    {"ReactorModule6", "ReactorModule6/Grid/InnerRight/Part"},
    {"ReactorModule7", "ReactorModule7/VeskPanels/LeftCorner/Part"},
    {"ReactorModule7", "ReactorModule7/VeskPanels/RightCorner/Part"},
    {"ReactorModule8", "ReactorModule8/Tray/Manway1/Part"},
    {"ReactorModule8", "ReactorModule8/Tray/Manway2/Part"},
    {"ReactorModule9", "ReactorModule9/Quench/Line/Part"},
    {"ReactorModule9", "ReactorModule9/Quench/Tee/Part"},
    {"ReactorModule9", "ReactorModule9/Manway/HalfRight/Part"},
    {"ReactorModule9", "ReactorModule9/Manway/HalfLeft/Part"},
    {"ReactorModule9", "ReactorModule9/Manway/Box/Part"},
    {"ReactorModule9", "ReactorModule9/Manway/Swirl/Part"},
    {"ReactorModule11", "ReactorModule11/Grid/Outer1/Part"},
    {"ReactorModule11", "ReactorModule11/Grid/Outer2/Part"},
    {"ReactorModule11", "ReactorModule11/Grid/Inner1/Part"},
    {"ReactorModule11", "ReactorModule11/Grid/Inner2/Part"},
    {"ReactorModule12", "ReactorModule12/Tray/Outer0/Part"},
    {"ReactorModule12", "ReactorModule12/Tray/Outer1/Part"},
    {"ReactorModule13", "ReactorModule13/Tray/Left/Part"},
    {"ReactorModule13", "ReactorModule13/Tray/Right/Part"},
    {"ReactorModule13", "ReactorModule13/Tray/Centre/Part"},
};

// Ghost pieces still drawn in a material of the part's own: perforated floors whose material the
// ghost's look is not given.
const char* const kOpaqueInGhostYet[] = {
    "ReactorModule9/Manway/HalfRight/Zone/Ghost/Look/Drum/Floor",
    "ReactorModule9/Manway/HalfLeft/Zone/Ghost/Look/Drum/Floor",
    "ReactorModule14/Device/Zone/Ghost/Look/Basket/Holes",
};

// What a zone's ghost draws that is not see-through: a piece of the part left in its own
// material (a trim the ghost's look was not given) stands in the place as a solid.
std::vector<std::string> OpaqueUnderZone(Node& zone) {
  std::vector<std::string> out;
  std::vector<const Node*> nodes;
  CollectNodes(zone, nodes);
  for (const Node* c : nodes) {
    auto* r = const_cast<Node*>(c)->GetComponent<Renderer>();
    // A piece the ghost switches off (the grit a part's look carries) is not drawn.
    if (!r || !c->GetComponent<Shape>() || !c->activeSelf()) continue;
    const std::string path = PathOf(*c);
    if (std::find(std::begin(kOpaqueInGhostYet), std::end(kOpaqueInGhostYet), path) != std::end(kOpaqueInGhostYet))
      continue;
    for (Material* m : r->sharedMaterials())
      if (m && !LookOf(*m).seeThrough) out.push_back(path + ": " + m->assetName);
  }
  return out;
}

bool NotYetCovered(const std::string& sim, const std::string& part) {
  return std::any_of(std::begin(kNotYetCovered), std::end(kNotYetCovered),
                     [&](const Uncovered& u) { return sim == u.sim && part == u.part; });
}

TEST(GrabVolumes, EveryGrabbablePartOfEverySimIsCoveredByItsGrabVolume) {
  Log::SetDefaultEcho(false);
  const std::vector<Sim> sims = Sims();
  ASSERT_GE(sims.size(), 23u);
  std::set<std::string> seen;  // a scene's own parts, checked with the first sim that loads it
  int parts = 0;
  std::set<std::string> stillUncovered;
  for (const Sim& sim : sims) {
    SCOPED_TRACE(sim.name);
    World world;
    World::Scope scope(world);
    const SceneLoader loader(Content());
    LoadOptions options;
    options.awaken = false;
    const auto op = loader.Load(world, sim.scene, options);
    for (const std::string& e : op->errors()) ADD_FAILURE() << sim.scene << ": " << e;
    const Ref<Node> root = loader.MakeTemplate(world, sim.file, sim.name);
    ASSERT_TRUE(root.valid()) << sim.file;
    std::vector<const Node*> nodes;
    for (const Node* r : world.roots()) CollectNodes(*r, nodes);
    for (const Node* c : nodes) {
      Node* n = const_cast<Node*>(c);  // measured at its full size, then put back
      const std::string path = PathOf(*n);
      const bool ofTheSim = n == root.tryGet() || n->IsChildOf(root.tryGet());
      const std::string key = ofTheSim ? sim.name + ":" + path : sim.scene + ":" + path;
      if (!seen.insert(key).second) continue;
      if (n->GetComponent<SnapZone>()) {
        for (const std::string& s : SolidUnderZone(*n))
          ADD_FAILURE() << sim.name << ": " << s << " under a snap zone: its ghost can be bumped or taken";
        for (const std::string& s : OpaqueUnderZone(*n))
          ADD_FAILURE() << sim.name << ": " << s << " under a snap zone: its ghost is not a see-through copy";
      }
      auto* it = n->GetComponent<Interactable>();
      if (!it || !it->isGrabbable) continue;
      const GrabCover cover = MeasureGrabCover(*n);
      if (cover.samples == 0) continue;  // draws nothing of its own (a handle on a drawn part)
      ++parts;
      if (cover.uncovered == 0) continue;
      if (NotYetCovered(sim.name, path))
        stillUncovered.insert(sim.name + ": " + path);
      else
        ADD_FAILURE() << sim.name << ": " << path << ": " << cover.ToString();
    }
  }
  EXPECT_GT(parts, 100);
  for (const Uncovered& u : kNotYetCovered)
    EXPECT_TRUE(stillUncovered.count(std::string(u.sim) + ": " + u.part))
        << u.sim << ": " << u.part << " is covered now (or gone): take it off the list";
}

// A box collider as it stands in the world: centre, axes and half sizes.
struct WorldBox {
  Vec3 centre, axis[3], half;
};

WorldBox BoxOf(const CollisionBox& b) {
  const Mat4& m = b.node().localToWorld();
  WorldBox out;
  out.centre = Vec3(m * Vec4(b.center, 1));
  for (int a = 0; a < 3; ++a) {
    const Vec3 v = Vec3(m[a]);
    out.axis[a] = glm::normalize(v);
    out.half[a] = 0.5f * std::abs(b.size[a]) * glm::length(v);
  }
  return out;
}

// How far two boxes overlap along the axis that parts them least (separating axes); 0 or less
// when apart.
float Overlap(const WorldBox& a, const WorldBox& b) {
  std::vector<Vec3> axes;
  for (const Vec3& u : a.axis) axes.push_back(u);
  for (const Vec3& u : b.axis) axes.push_back(u);
  for (const Vec3& u : a.axis)
    for (const Vec3& v : b.axis)
      if (glm::length(glm::cross(u, v)) > 1e-4f) axes.push_back(glm::normalize(glm::cross(u, v)));
  float least = 1e9f;
  for (const Vec3& l : axes) {
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) ra += a.half[i] * std::abs(glm::dot(a.axis[i], l));
    for (int i = 0; i < 3; ++i) rb += b.half[i] * std::abs(glm::dot(b.axis[i], l));
    least = std::min(least, ra + rb - std::abs(glm::dot(b.centre - a.centre, l)));
  }
  return least;
}

// Module 3's four tray panels laid in their places: the boxes a hand takes each by keep clear of
// its twin across the seams and of its ring-mate across the band's edge, so that one carried in
// beside the others does not catch on them, and inside the vessel's wall.
TEST(GrabVolumes, TheBathtubPanelsGripsKeepClearOfEachOtherAndOfTheWall) {
  Log::SetDefaultEcho(false);
  World world;
  World::Scope scope(world);
  const SceneLoader loader(Content());
  LoadOptions options;
  options.awaken = false;
  const auto op = loader.Load(world, "reactor", options);
  for (const std::string& e : op->errors()) ADD_FAILURE() << e;
  const Ref<Node> sim = loader.MakeTemplate(world, "templates/reactor_module03.yaml", "ReactorModule3");
  ASSERT_TRUE(sim.valid());
  const char* panels[] = {"OuterRight", "OuterLeft", "InnerRight", "InnerLeft"};
  std::vector<std::vector<WorldBox>> boxes;
  for (const char* name : panels) {
    Node* part = sim->Find(std::string("Tray/") + name + "/Part");
    ASSERT_NE(part, nullptr) << name;
    part->SetLocalPosition(Vec3(0));  // in its seat, where its zone stands
    std::vector<const Node*> own;
    OwnNodes(*part, *part, own);
    boxes.emplace_back();
    for (const Node* n : own)
      for (const CollisionBox* b : n->GetComponents<CollisionBox>()) boxes.back().push_back(BoxOf(*b));
    EXPECT_GT(boxes.back().size(), 20u) << name << ": taken by a patch only";
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (const WorldBox& a : boxes[i])
      for (int corner = 0; corner < 8; ++corner) {
        Vec3 p = a.centre;
        for (int k = 0; k < 3; ++k) p += a.axis[k] * (corner >> k & 1 ? a.half[k] : -a.half[k]);
        EXPECT_LT(std::hypot(p.x, p.z), 1.99f) << panels[i] << ": a grip box reaches the vessel's wall";
      }
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      float worst = -1e9f;
      for (const WorldBox& a : boxes[i])
        for (const WorldBox& b : boxes[j]) worst = std::max(worst, Overlap(a, b));
      EXPECT_LT(worst, -0.005f) << panels[i] << " and " << panels[j] << ": their grips "
                                << (worst >= 0 ? "overlap by " : "are parted by only ") << std::abs(worst) * 1000
                                << " mm";
    }
  }
}

}  // namespace
}  // namespace mw::test
