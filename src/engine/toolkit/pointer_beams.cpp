/*
 * Draws a beam for each hand from a fixed set of cylinder nodes, with a dot where it hits. The
 * constructor builds the nodes once, switched off, and EndFrame then lays them along the path of
 * the current frame. That path comes from the hand's panel pointer when it hits something,
 * otherwise from the first visible RayPointer of that hand. Nodes not needed in a frame are
 * switched off rather than destroyed.
 */
#include "engine/toolkit/pointer_beams.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/toolkit/hand_pointers.h"
#include "engine/toolkit/ray_pointer.h"

namespace mw {

namespace {

// The rotation that turns +Y (along which a cylinder stands) onto `dir`.
Quat AlongY(const Vec3& dir) {
  const Vec3 y(0, 1, 0);
  const float d = glm::dot(y, dir);
  // Near +Y or -Y the cross product is close to zero and cannot be normalized, so both cases are
  // answered directly; for -Y, half a turn about X serves.
  if (d > 0.9999f) return Quat(1, 0, 0, 0);
  if (d < -0.9999f) return AngleAxis(180, Vec3(1, 0, 0));
  const Vec3 axis = glm::normalize(glm::cross(y, dir));
  return glm::normalize(glm::angleAxis(std::acos(std::clamp(d, -1.0f, 1.0f)), axis));
}

}  // namespace

PointerBeams::PointerBeams(World& w) : world_(w) {
  w.Get<HandPointers>();
  // The renderers get plain pointers to these materials, which this object owns, so the materials
  // must outlive the nodes' use of them.
  beam_ = std::make_unique<Material>();
  // Opaque, so the panels drawn after the scene stay behind the part of it in front of them.
  beam_->SetColor("_Color", {0.95f, 0.96f, 1.0f, 1});
  beam_->SetColor("_EmissionColor", {0.8f, 0.84f, 0.9f, 1});
  beam_->SetFloat("_EmissionIntensity", 1);
  spot_ = std::make_unique<Material>();
  spot_->SetColor("_Color", {0.95f, 0.66f, 0.0f, 1});  // the panels' accent
  spot_->SetColor("_EmissionColor", {0.95f, 0.66f, 0.0f, 1});
  spot_->SetFloat("_EmissionIntensity", 1);

  Node* root = w.CreateNode("PointerBeams");
  // The nodes are made only here, so a scene load must not take them away.
  w.KeepAcrossLoads(root);
  root_ = Ref<Node>(root);
  ShapeParams beam;
  beam.kind = ShapeKind::Cylinder;
  beam.radius = kBeamRadius;
  // One metre high, so the Y scale set in Show is the length in metres.
  beam.height = 1;
  beam.segments = 8;
  ShapeParams dot;
  dot.kind = ShapeKind::Sphere;
  dot.radius = kDotRadius;
  dot.segments = 12;
  dot.rings = 6;
  for (Hand h : {Hand::Left, Hand::Right}) {
    auto& list = segments_[HandIndex(h)];
    for (int i = 0; i < kSegments; ++i) {
      Node* n = w.CreateNode("Beam", root);
      n->AddComponent<Shape>()->SetParams(beam);
      auto* r = n->AddComponent<Renderer>();
      r->SetMaterial(beam_.get());
      r->castShadows = false;
      n->SetActive(false);
      list.push_back(Ref<Node>(n));
    }
    Node* d = w.CreateNode("Dot", root);
    d->AddComponent<Shape>()->SetParams(dot);
    auto* r = d->AddComponent<Renderer>();
    r->SetMaterial(spot_.get());
    r->castShadows = false;
    d->SetActive(false);
    dots_[HandIndex(h)] = Ref<Node>(d);
  }
}

void PointerBeams::EndFrame() {
  if (!root_.valid()) return;
  for (Hand h : {Hand::Left, Hand::Right}) Show(h);
}

void PointerBeams::Show(Hand h) {
  const int i = HandIndex(h);
  std::vector<Vec3>& path = path_[i];
  path.clear();
  dot_[i] = false;
  XrInput& in = world_.Get<XrInput>();
  // A panel under the hand's aim comes first: that is what its trigger works.
  if (const auto& hit = world_.Get<HandPointers>().pointer(h).hit(); hit && in.hand(h).aim.tracked) {
    path = {in.aimWorld(h).position, hit->world};
    dot_[i] = true;
  } else {
    for (RayPointer* p : world_.Get<ActiveRayPointers>().list()) {
      PointerRenderer* r = p->pointerRenderer.tryGet();
      // A path needs two points to make a segment.
      if (p->hand != h || !r || !r->visible || r->points.size() < 2) continue;
      path = r->points;
      dot_[i] = r->hitting;
      break;
    }
  }
  auto& list = segments_[i];
  size_t used = 0;
  // Pieces beyond the available cylinders are not drawn, though the dot still goes to the path's
  // last point.
  for (size_t k = 1; k < path.size() && used < list.size(); ++k) {
    const Vec3 d = path[k] - path[k - 1];
    const float len = glm::length(d);
    // Too short to give a direction; it is skipped without using up a cylinder.
    if (len < 1e-4f) continue;
    Node* n = list[used++].tryGet();
    if (!n) continue;
    // A cylinder is centred on its node, so it sits at the midpoint. From (0, 1, 0) to (0, 1, 2)
    // it lies at (0, 1, 1), turned onto +Z and scaled to 2.
    n->SetPositionAndRotation((path[k] + path[k - 1]) * 0.5f, AlongY(d / len));
    n->SetLocalScale({1, len, 1});
    if (!n->activeSelf()) n->SetActive(true);
  }
  for (size_t k = used; k < list.size(); ++k)
    if (Node* n = list[k].tryGet(); n && n->activeSelf()) n->SetActive(false);
  if (Node* d = dots_[i].tryGet()) {
    // dot_ is set only together with a path of at least two points, so back() has something to
    // return. The dot is placed before it is switched on.
    if (dot_[i]) d->SetPosition(path.back());
    if (d->activeSelf() != dot_[i]) d->SetActive(dot_[i]);
  }
}

void PointerBeams::Shutdown() {
  // Destroying the root takes the beams and dots below it along, and the cleared reference makes a
  // later EndFrame do nothing.
  if (Node* r = root_.tryGet()) world_.Destroy(r);
  root_.reset();
}

}  // namespace mw
