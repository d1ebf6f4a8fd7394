#include "interaction/face_the_reader.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/teleporter.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "interaction/player_rig.h"

namespace mw {

namespace {
Vec3 InParent(const Node& n, const Vec3& world) {
  return n.parent() ? Vec3(n.parent()->worldToLocal() * Vec4(world, 1)) : world;
}

// Whether a triangle meets a box round the origin with half-sizes `h`: no axis of the box's faces,
// the triangle's face or the cross of their edges keeps them apart.
bool TriangleMeetsBox(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& h) {
  const Vec3 e[3] = {b - a, c - b, a - c};
  auto apart = [&](const Vec3& axis) {
    if (glm::dot(axis, axis) < 1e-14f) return false;
    const float pa = glm::dot(a, axis), pb = glm::dot(b, axis), pc = glm::dot(c, axis);
    const float r = h.x * std::abs(axis.x) + h.y * std::abs(axis.y) + h.z * std::abs(axis.z);
    return std::min({pa, pb, pc}) > r || std::max({pa, pb, pc}) < -r;
  };
  for (int i = 0; i < 3; ++i) {
    Vec3 axis(0);
    axis[i] = 1;
    if (apart(axis)) return false;
    for (const Vec3& edge : e)
      if (apart(glm::cross(axis, edge))) return false;
  }
  return !apart(glm::cross(e[0], e[1]));
}

// A drawn mesh that may stand where the board turns.
struct Drawn {
  const Mesh* mesh;
  Mat4 toWorld;
};

void GatherNear(Node& n, const Node& skip, const Vec3& at, float radius, std::vector<Drawn>& out) {
  if (!n.activeInHierarchy() || &n == &skip || n.GetComponent<Interactable>() || n.GetComponent<PlayerRig>() ||
      n.GetComponent<XR_Rig>())
    return;
  const Renderer* r = n.GetComponent<Renderer>();
  auto* shape = n.GetComponent<Shape>();
  if (r && r->enabled() && shape && shape->enabled())
    if (auto mesh = shape->mesh(); mesh && !mesh->indices.empty()) {
      const Bounds b = mesh->bounds.Transformed(n.localToWorld());
      const Vec3 nearest = glm::clamp(at, b.min, b.max);
      if (glm::length(nearest - at) <= radius) out.push_back({mesh.get(), n.localToWorld()});
    }
  for (Node* c : n.children()) GatherNear(*c, skip, at, radius, out);
}
}  // namespace

// The eyes are taken into the parent's frame, so that a menu turned or tilted as a whole keeps its
// tilt and the board turns only about the parent's upright.
Quat FaceTheReader::TurnFor(const Vec3& eyes) const { return TurnInParent(InParent(node(), eyes)); }

Quat FaceTheReader::TurnInParent(const Vec3& eyes) const {
  const Vec3 d = node().localPosition() - eyes;
  if (std::hypot(d.x, d.z) < 1e-3f) return node().localRotation();
  // A board is read from its -Z side: its forward runs from the eyes to it.
  const float yaw = std::clamp(glm::degrees(std::atan2(d.x, d.z)), -limit, limit);
  return EulerToQuat(Vec3(0, yaw, 0));
}

float FaceTheReader::GrowthFor(const Vec3& eyes) {
  return GrowthInParent(InParent(node(), eyes), node().parent() ? node().parent()->lossyScale() : Vec3(1));
}

float FaceTheReader::GrowthInParent(const Vec3& eyes, const Vec3& scale) {
  const Canvas* canvas = node().GetComponent<Canvas>();
  if (!canvas || canvas->pixelsPerMetre <= 0) return 1;
  // Each text against the height it needs where it stands from the eyes, the board turned to them
  // and as made; growing about the middle moves a text a little, so that is allowed for.
  const Mat4 turned = glm::translate(Mat4(1), node().localPosition()) * glm::mat4_cast(TurnInParent(eyes));
  const Mat4 toBoard = node().worldToLocal();
  float growth = 1;
  for (UiText* t : node().GetComponentsInChildren<UiText>(true)) {  // every page, shown or not
    if (t->text.empty() || !t->enabled()) continue;
    const float em = t->shownSize() > 0 ? t->shownSize() : t->fontSize;
    const float tall = em / canvas->pixelsPerMetre * scale.y * made_.y;
    const Vec3 onBoard = Vec3(toBoard * Vec4(t->node().position(), 1)) * made_;
    for (float g : {1.0f, most}) {
      const Vec3 at = Vec3(turned * Vec4(onBoard * g, 1)) * scale;
      const float needs = 2 * glm::length(at - eyes * scale) * std::tan(glm::radians(angle) / 2);
      growth = std::max(growth, needs / tall * 1.002f);
    }
  }
  return std::min(growth, std::max(1.0f, most));
}

FaceTheReader::Pose FaceTheReader::PoseFor(const Vec3& eyes) {
  const Quat facing = TurnFor(eyes);
  const float grown = GrowthFor(eyes);
  const Canvas* canvas = node().GetComponent<Canvas>();
  const Node* parent = node().parent();
  if (!canvas || !parent) return {facing, grown};
  // What is drawn within reach of the board, the menu it belongs to and the rig aside: they move.
  const Node& menu = parent->parent() ? *parent : node();
  std::vector<Drawn> near;
  const Vec3 scale = parent->lossyScale() * made_;
  const float reach = 0.5f * glm::length(canvas->size * Vec2(scale)) * std::max(1.0f, most) + clearance + 0.05f;
  for (Node* root : world().roots()) GatherNear(*root, menu, node().position(), reach, near);
  const Mat4 toParent = parent->localToWorld();
  auto clear = [&](const Quat& turn, float growth) {
    const Mat4 board = toParent * glm::translate(Mat4(1), node().localPosition()) * glm::mat4_cast(turn) *
                       glm::scale(Mat4(1), made_ * growth);
    // The board as a slab 1 cm thick, in its own frame.
    const Mat4 toBoard = glm::inverse(board);
    const Vec3 in = 1.0f / glm::max(scale * growth, Vec3(1e-6f));  // metres to the board's units
    const Vec3 half(canvas->size.x / 2 + clearance * in.x, canvas->size.y / 2 + clearance * in.y, 0.005f * in.z);
    for (const Drawn& d : near) {
      const Mat4 m = toBoard * d.toWorld;
      const auto& p = d.mesh->positions;
      const auto& i = d.mesh->indices;
      for (size_t k = 0; k + 2 < i.size(); k += 3)
        if (TriangleMeetsBox(Vec3(m * Vec4(p[i[k]], 1)), Vec3(m * Vec4(p[i[k + 1]], 1)), Vec3(m * Vec4(p[i[k + 2]], 1)),
                             half))
          return false;
    }
    return true;
  };
  // From facing the reader back to the board as made, in twentieths; at each turn the most growth
  // that is clear.
  const Quat made = madeTurn_;
  for (int t = 20; t >= 0; --t) {
    const Quat turn = glm::slerp(made, facing, t / 20.0f);
    for (int g = 4; g >= 0; --g) {
      const float growth = 1 + (grown - 1) * (g / 4.0f);
      if (clear(turn, growth)) return {turn, growth};
      if (grown <= 1) break;
    }
  }
  return {made, 1};
}

void FaceTheReader::AimFor(const Vec3& eyes) {
  const Pose p = PoseFor(eyes);
  target_ = p.turn;
  growth_ = p.growth;
  turnedFor_ = eyes;
  parentWas_ = node().parent() ? node().parent()->localToWorld() : Mat4(1);
}

void FaceTheReader::TurnTo(const Vec3& eyes) {
  AimFor(eyes);
  node().SetLocalRotation(target_);
  node().SetLocalScale(made_ * growth_);
  aimed_ = true;
}

bool FaceTheReader::Eyes(Vec3& out) const {
  const RigTeleporter* t = LocalTeleporter(const_cast<World&>(world()));
  const Node* head = t && t->head.valid() ? t->head.tryGet() : nullptr;
  if (!head) return false;
  out = head->position();
  return true;
}

void FaceTheReader::OnCreate() {
  made_ = node().localScale();
  madeTurn_ = node().localRotation();
}

void FaceTheReader::OnEnable() {
  aimed_ = false;
  if (Vec3 eyes; Eyes(eyes)) TurnTo(eyes);
}

void FaceTheReader::OnDisable() {
  node().SetLocalRotation(madeTurn_);
  node().SetLocalScale(made_);
  aimed_ = false;
}

void FaceTheReader::OnUpdate() {
  Vec3 eyes;
  if (!Eyes(eyes)) return;
  if (!aimed_) return TurnTo(eyes);
  // The menu moved under it (placed again for a step or a stop): what stands round it is new, and
  // it turns at once, so that it never swings through the scene of its new place.
  if (const Node* parent = node().parent()) {
    const Mat4 now = parent->localToWorld();
    if (glm::length(Vec3(now[3]) - Vec3(parentWas_[3])) > 0.02f ||
        glm::dot(Vec3(now[2]), Vec3(parentWas_[2])) <
            glm::length(Vec3(now[2])) * glm::length(Vec3(parentWas_[2])) * 0.999f)
      return TurnTo(eyes);
  }
  if (std::hypot(eyes.x - turnedFor_.x, eyes.z - turnedFor_.z) > step) AimFor(eyes);
  // Growing follows the turn: both are done by the time it faces the reader.
  const float scale = node().localScale().y / std::max(made_.y, 1e-6f);
  if (std::abs(scale - growth_) > 1e-4f) {
    const float by = 0.5f * static_cast<float>(world().deltaTime());
    node().SetLocalScale(made_ * (scale + std::clamp(growth_ - scale, -by, by)));
  }
  const Quat now = node().localRotation();
  const float left = glm::degrees(glm::angle(glm::normalize(glm::inverse(now) * target_)));
  if (left < 1e-3f) return;
  const float most = rate * static_cast<float>(world().deltaTime());
  node().SetLocalRotation(left <= most ? target_ : glm::slerp(now, target_, most / left));
}

}  // namespace mw

MW_REGISTER(mw::FaceTheReader)
