#include "interaction/grab_volume.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactable.h"

namespace mw {

namespace {

// The objects of `part` that are its own: not those of another interactable below it (a bar
// that rides the part and is touched on its own), nor its fitted boxes; drawn ones only when active below the part
// (which may itself wait inactive).
void Own(Node& part, std::vector<Node*>& all, std::vector<Node*>& drawn) {
  std::vector<std::pair<Node*, bool>> open{{&part, true}};
  while (!open.empty()) {
    auto [n, shown] = open.back();
    open.pop_back();
    if (n != &part && (n->GetComponent<Interactable>() || n->GetComponent<GrabVolume>())) continue;
    shown = shown && (n == &part || n->activeSelf());
    all.push_back(n);
    if (shown) drawn.push_back(n);
    for (Node* c : n->children()) open.push_back({c, shown});
  }
}

// How far a point of the part's space lies outside a collider, in the part's units.
float Outside(const Collider& c, const Mat4& toCollider, const Vec3& p) {
  const Vec3 local = Vec3(toCollider * Vec4(p, 1)) - c.center;
  if (const auto* box = dynamic_cast<const CollisionBox*>(&c)) {
    const Vec3 half = box->size * 0.5f;
    return glm::length(local - glm::clamp(local, -half, half));
  }
  if (const auto* sphere = dynamic_cast<const CollisionSphere*>(&c))
    return std::max(0.0f, glm::length(local) - sphere->radius);
  if (const auto* capsule = dynamic_cast<const CollisionCapsule*>(&c)) {
    Vec3 axis(0);
    axis[static_cast<int>(capsule->direction)] = 1;
    const float half = std::max(0.0f, capsule->height * 0.5f - capsule->radius);
    return std::max(0.0f, glm::length(local - axis * std::clamp(glm::dot(local, axis), -half, half)) - capsule->radius);
  }
  if (const auto* mesh = dynamic_cast<const CollisionMesh*>(&c); mesh && !mesh->vertices.empty()) {
    Vec3 lo(1e9f), hi(-1e9f);
    for (const Vec3& v : mesh->vertices) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    const Vec3 q = local + c.center;
    return glm::length(q - glm::clamp(q, lo, hi));
  }
  return 1e9f;
}

// From `n`'s space to the part's, by the local transforms between them: a part that waits at
// scale 0 to grow in has a world transform that cannot be inverted.
Mat4 ToPart(const Node& n, const Node& part) {
  Mat4 m(1);
  for (const Node* at = &n; at && at != &part; at = at->parent())
    m = glm::translate(Mat4(1), at->localPosition()) * glm::mat4_cast(at->localRotation()) *
        glm::scale(Mat4(1), at->localScale()) * m;
  return m;
}

}  // namespace

int GrabVolume::Fit(Node& part) {
  if (part.GetComponent<OwnGrabVolume>()) return 0;
  for (Node* c : part.children())
    if (c->GetComponent<GrabVolume>()) return 0;  // fitted already
  std::vector<Node*> all, drawn;
  Own(part, all, drawn);
  std::vector<std::pair<const Collider*, Mat4>> solid;
  for (Node* n : all)
    for (auto& c : n->components())
      if (auto* col = dynamic_cast<Collider*>(c.get()); col && !col->isTrigger)
        solid.push_back({col, glm::inverse(ToPart(*n, part))});
  if (solid.empty()) return 0;

  // The look's surfaces sampled in the part's space, every half cell; each point out of reach of
  // the part's colliders widens the bounds of its cell.
  // Sizes in metres at the scale the part is shown at (1 while it waits at 0 to grow in).
  Vec3 scale = glm::abs(part.lossyScale());
  if (std::min({scale.x, scale.y, scale.z}) < 1e-4f) scale = Vec3(1);
  using Cell = std::tuple<int, int, int>;
  std::map<Cell, std::pair<Vec3, Vec3>> cells;
  auto take = [&](const Vec3& p) {
    for (const auto& [c, m] : solid)
      if (Outside(*c, m, p) * std::min({scale.x, scale.y, scale.z}) <= kTouch) return;
    const Vec3 w = p * scale;  // cells are laid in metres
    const Cell key{static_cast<int>(std::floor(w.x / kCell)), static_cast<int>(std::floor(w.y / kCell)),
                   static_cast<int>(std::floor(w.z / kCell))};
    auto [it, fresh] = cells.try_emplace(key, p, p);
    if (!fresh) {
      it->second.first = glm::min(it->second.first, p);
      it->second.second = glm::max(it->second.second, p);
    }
  };
  for (Node* n : drawn) {
    if (!n->GetComponent<Renderer>()) continue;
    std::shared_ptr<const Mesh> mesh;
    for (auto& c : n->components())
      if (auto* source = dynamic_cast<MeshSource*>(c.get()); source && !mesh) mesh = source->mesh();
    if (!mesh) continue;
    const Mat4 m = ToPart(*n, part);
    std::vector<Vec3> p(mesh->positions.size());
    for (size_t i = 0; i < p.size(); ++i) p[i] = Vec3(m * Vec4(mesh->positions[i], 1));
    for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
      const Vec3 &a = p[mesh->indices[t]], &b = p[mesh->indices[t + 1]], &c = p[mesh->indices[t + 2]];
      const float edge =
          std::max({glm::length((b - a) * scale), glm::length((c - b) * scale), glm::length((a - c) * scale)});
      const int steps = std::clamp(static_cast<int>(std::ceil(edge / (kCell * 0.5f))), 1, 64);
      for (int i = 0; i <= steps; ++i)
        for (int j = 0; i + j <= steps; ++j) {
          const float u = static_cast<float>(i) / steps, v = static_cast<float>(j) / steps;
          take(a + (b - a) * u + (c - a) * v);
        }
    }
  }
  if (cells.empty()) return 0;

  Node* boxes = part.world().CreateNode("GrabVolume", &part);
  auto* volume = boxes->AddComponent<GrabVolume>();
  volume->follows = Ref<Collider>(const_cast<Collider*>(solid.front().first));
  volume->part = Ref<Interactable>(part.GetComponent<Interactable>());
  const Vec3 pad = Vec3(0.01f) / scale;
  const Vec3 least = Vec3(0.02f) / scale;
  for (const auto& [key, bounds] : cells) {
    auto* box = boxes->AddComponent<CollisionBox>();
    box->SetCenter((bounds.first + bounds.second) * 0.5f);
    box->SetSize(glm::max(bounds.second - bounds.first + 2.0f * pad, least));
  }
  return static_cast<int>(cells.size());
}

void GrabVolume::OnLateUpdate() {
  // Every frame: a step that switches the colliders of a whole object (these boxes with them)
  // does not leave them out of step with the part.
  const Collider* grip = follows.tryGet();
  const Interactable* it = part.tryGet();
  const bool on = grip && grip->enabled() && it && it->enabled() && it->isGrabbable;
  const bool trigger = grip && grip->isTrigger;
  for (auto& c : node().components())
    if (auto* box = dynamic_cast<CollisionBox*>(c.get())) {
      if (box->enabled() != on) box->SetEnabled(on);
      if (box->isTrigger != trigger) box->SetTrigger(trigger);
    }
}

}  // namespace mw

MW_REGISTER(mw::GrabVolume)
MW_REGISTER(mw::FitsGrabVolume)
MW_REGISTER(mw::OwnGrabVolume)
