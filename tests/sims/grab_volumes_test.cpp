// Every part a trainee can pick up can be taken wherever it is drawn: in every sim of the menu's
// list, each point of a grabbable part's drawn meshes lies within a hand's touch of one of the
// part's own solid colliders. A person reaches for a panel at the end nearest them, not for a
// patch in its middle that nothing shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/toolkit/interactable.h"
#include "interaction/base_interactable.h"
#include "interaction/grab_volume.h"
#include "session/platform.h"
#include "sim_bench.h"

namespace mw::test {
namespace {

constexpr float kTouch = 0.05f;  // metres: how far outside its colliders a drawn point may lie

struct MenuSim {
  int index;  // in the menu's list
  std::string scene, file, root;
};

void PrintTo(const MenuSim& s, std::ostream* os) { *os << s.root; }

// The menu's list of sims: each entry's scene and its template.
std::vector<MenuSim> MenuSims() {
  std::ifstream in(MW_SOURCE_DIR "/content/scenes/menu.yaml");
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  std::vector<std::string> scenes;
  const size_t from = all.find("sceneNames: [");
  const size_t to = all.find(']', from);
  std::stringstream names(all.substr(from + 13, to - from - 13));
  for (std::string name; std::getline(names, name, ',');) {
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return std::isspace(c); }), name.end());
    scenes.push_back(name);
  }
  std::vector<MenuSim> out;
  const std::regex entry(R"(- \{file: templates/([a-z0-9_]+)\.yaml, template: (\w+)\})");
  for (auto it = std::sregex_iterator(all.begin(), all.end(), entry); it != std::sregex_iterator(); ++it) {
    const int i = static_cast<int>(out.size());
    out.push_back({i, i < static_cast<int>(scenes.size()) ? scenes[i] : "", (*it)[1], (*it)[2]});
  }
  return out;
}

struct ChosenModule : MenuLink {
  int32_t index;
  explicit ChosenModule(int32_t i) : index(i) {}
  int32_t ChosenModuleIndex() const override { return index; }
  std::string RoomCodeOfSession() const override { return {}; }
  void BackToMainMenu() override {}
};

std::string Name(const Node& n) { return n.parent() ? Name(*n.parent()) + "/" + n.name() : n.name(); }

// How far a world point lies outside a collider (0 inside), measured in the world.
float Outside(const Collider& c, const Vec3& p) {
  const Mat4& m = c.node().localToWorld();
  const Vec3 local = Vec3(glm::inverse(m) * Vec4(p, 1)) - c.center;
  const auto world = [&](const Vec3& q) { return Vec3(m * Vec4(q + c.center, 1)); };
  if (const auto* box = dynamic_cast<const CollisionBox*>(&c)) {
    const Vec3 half = box->size * 0.5f;
    return glm::distance(p, world(glm::clamp(local, -half, half)));
  }
  const Vec3 scale = c.node().lossyScale();
  const float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
  if (const auto* sphere = dynamic_cast<const CollisionSphere*>(&c)) {
    return std::max(0.0f, glm::distance(p, world(Vec3(0))) - sphere->radius * s);
  }
  if (const auto* capsule = dynamic_cast<const CollisionCapsule*>(&c)) {
    Vec3 axis(0);
    axis[static_cast<int>(capsule->direction)] = 1;
    const float half = std::max(0.0f, capsule->height * 0.5f - capsule->radius);
    const Vec3 onAxis = axis * std::clamp(glm::dot(local, axis), -half, half);
    return std::max(0.0f, glm::distance(p, world(onAxis)) - capsule->radius * s);
  }
  if (const auto* mesh = dynamic_cast<const CollisionMesh*>(&c); mesh && !mesh->vertices.empty()) {
    Vec3 lo(1e9f), hi(-1e9f);  // its bounds stand in for its hull
    for (const Vec3& v : mesh->vertices) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    return glm::distance(p, world(glm::clamp(local + c.center, lo, hi) - c.center));
  }
  return 1e9f;
}

// Whether `n` is drawn with `part`: active up to the part (the part itself may wait inactive for
// its step) and not another interactable's (a bar riding the part is touched on its own).
bool DrawnWith(const Node& n, const Node& part) {
  for (const Node* at = &n; at != &part; at = at->parent()) {
    if (!at || !at->activeSelf()) return false;
    if (at->GetComponent<Interactable>()) return false;
  }
  return true;
}

struct Finding {
  std::string part;
  bool solid = false;  // it has a collider to be taken by
  int outside = 0, points = 0;
  float worst = 0;
  Vec3 at{0};
};

// The drawn points of a grabbable part that lie out of its colliders' reach.
Finding Check(Node& part) {
  std::vector<const Collider*> colliders;
  std::vector<Node*> drawn;
  std::vector<Node*> open{&part};
  while (!open.empty()) {
    Node* n = open.back();
    open.pop_back();
    if (!DrawnWith(*n, part)) continue;
    for (auto& c : n->components()) {
      // Disabled ones count: a step enables a part's collider when the part is to be taken.
      if (auto* col = dynamic_cast<Collider*>(c.get()); col && !col->isTrigger) colliders.push_back(col);
      if (dynamic_cast<Renderer*>(c.get())) drawn.push_back(n);
    }
    for (Node* child : n->children()) open.push_back(child);
  }
  Finding f{Name(part)};
  f.solid = !colliders.empty();
  for (Node* n : drawn) {
    std::shared_ptr<const Mesh> mesh;
    for (auto& c : n->components())
      if (auto* source = dynamic_cast<MeshSource*>(c.get()); source && !mesh) mesh = source->mesh();
    if (!mesh) continue;
    const Mat4& m = n->localToWorld();
    for (const Vec3& v : mesh->positions) {
      const Vec3 p = Vec3(m * Vec4(v, 1));
      float nearest = 1e9f;
      for (const Collider* c : colliders) nearest = std::min(nearest, Outside(*c, p));
      ++f.points;
      if (nearest <= kTouch) continue;
      ++f.outside;
      if (nearest > f.worst) {
        f.worst = nearest;
        f.at = p;
      }
    }
  }
  return f;
}

class GrabVolumes : public testing::TestWithParam<MenuSim> {};

TEST_P(GrabVolumes, EveryGrabbablePartIsTakenWhereverItIsDrawn) {
  const MenuSim& sim = GetParam();
  ChosenModule chosen(sim.index);
  SimBench b(sim.scene, sim.file, sim.root, -1, [&](World& w) {
    auto* session = w.CreateNode("Session")->AddComponent<Platform>();
    session->multiplayerEnabled = false;
    session->SetMenu(&chosen);
  });
  int parts = 0;
  std::vector<Node*> open(b.w.roots().begin(), b.w.roots().end());  // the scene's and the sim's
  while (!open.empty()) {
    Node* n = open.back();
    open.pop_back();
    for (Node* child : n->children()) open.push_back(child);
    auto* i = n->GetComponent<Interactable>();
    if (!i || !i->isGrabbable) continue;
    // A part waiting inactive for its step gets its grab volume when it is first shown; it is
    // checked as it will be then.
    if (n->GetComponent<OwnGrabVolume>()) {
      RecordProperty("kept", Name(*n));  // a part that keeps its own volume, as its content says why
      continue;
    }
    auto* base = n->GetComponentInParent<BaseInteractable>();
    auto* fits = n->GetComponent<FitsGrabVolume>();
    if ((base && !base->created()) || (fits && !fits->created())) GrabVolume::Fit(*n);
    // A part that waits at scale 0 grows in to its own size.
    const Vec3 scale = n->localScale();
    if (scale.x * scale.y * scale.z == 0) n->SetLocalScale(Vec3(1));
    const Finding f = Check(*n);
    n->SetLocalScale(scale);
    if (!f.solid) continue;  // taken by nothing yet: a step gives it its collider
    ++parts;
    EXPECT_EQ(f.outside, 0) << f.part << ": " << f.outside << " of its " << f.points
                            << " drawn points lie beyond its grab volume, the farthest " << f.worst << " m out, at ("
                            << f.at.x << ", " << f.at.y << ", " << f.at.z << ")";
  }
  RecordProperty("parts", parts);
}

INSTANTIATE_TEST_SUITE_P(MenuList, GrabVolumes, testing::ValuesIn(MenuSims()),
                         [](const testing::TestParamInfo<MenuSim>& i) { return i.param.root; });

// The check itself, on a part of its own: a long bar grabbed by a patch in its middle is found,
// and the same bar with a collider along its length passes.
TEST(GrabVolumeCheck, APatchInTheMiddleOfALongPartIsFound) {
  World w;
  World::Scope scope(w);
  Node* part = w.CreateNode("Bar");
  part->SetPosition({1, 1, 0});
  part->AddComponent<Interactable>();
  Node* look = w.CreateNode("Look", part);
  auto* shape = look->AddComponent<Shape>();
  shape->kind = ShapeKind::Box;
  shape->size = {2, 0.1f, 0.1f};
  look->AddComponent<Renderer>();
  auto* grip = part->AddComponent<CollisionBox>();
  grip->size = {0.6f, 0.1f, 0.1f};
  const Finding patch = Check(*part);
  EXPECT_GT(patch.outside, 0);
  EXPECT_NEAR(patch.worst, 0.7f, 0.01f);
  grip->size = {2, 0.1f, 0.1f};
  EXPECT_EQ(Check(*part).outside, 0);
  // A collider of another grabbable below it covers nothing of this one.
  grip->size = {0.6f, 0.1f, 0.1f};
  Node* other = w.CreateNode("Other", part);
  other->AddComponent<Interactable>();
  other->AddComponent<CollisionBox>()->size = {2, 0.1f, 0.1f};
  EXPECT_GT(Check(*part).outside, 0);
}

}  // namespace
}  // namespace mw::test
