/*
 * Casts a pointer's ray each frame and turns changes in what it hits into events. OnUpdate runs
 * Track, which takes the hit and the path from Cast, hands the path to the PointerRenderer and
 * compares the new hit with hit_ to pick the events; the trigger then selects with that same hit_.
 * ActiveRayPointers keeps raw pointers, so OnEnable and OnDisable must stay a pair.
 */
#include "engine/toolkit/ray_pointer.h"

#include <algorithm>

#include "engine/physics/physics.h"
#include "engine/scene/node.h"

namespace mw {

namespace {
constexpr float kGravity = 9.81f;
constexpr int kCurveSegments = 24;

PointerHitData FromRay(const RayHit& h) {
  PointerHitData d;
  d.collider = Ref<Collider>(h.collider);
  d.target = Ref<Node>(&h.collider->node());
  d.point = h.point;
  d.normal = h.normal;
  d.distance = h.distance;
  return d;
}
}  // namespace

void FieldCodec<PointerHitData>::Read(const YAML::Node& v, ReadContext& c, PointerHitData& out) {
  // Cleared first, so a null value reads as an empty record and a key left out keeps its default.
  // The collider is not a key: a record read here has none, even with a target.
  out = {};
  if (v.IsNull()) return;
  if (!v.IsMap()) return c.Error(v, "expected a pointer record {target, point, normal, distance}");
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it->first.Scalar();
    if (k == "target")
      FieldCodec<Ref<Node>>::Read(it->second, c, out.target);
    else if (k == "point")
      FieldCodec<Vec3>::Read(it->second, c, out.point);
    else if (k == "normal")
      FieldCodec<Vec3>::Read(it->second, c, out.normal);
    else if (k == "distance")
      FieldCodec<float>::Read(it->second, c, out.distance);
    else
      c.Error(it->first, "'" + k + "' is not a key of a pointer record");
  }
}

void ActiveRayPointers::Add(RayPointer* p) {
  // Adding a pointer twice keeps one entry.
  if (std::find(list_.begin(), list_.end(), p) == list_.end()) list_.push_back(p);
}

void ActiveRayPointers::Remove(RayPointer* p) { list_.erase(std::remove(list_.begin(), list_.end(), p), list_.end()); }

void RayPointer::OnCreate() {
  if (!pointerRenderer.valid()) pointerRenderer = Ref<PointerRenderer>(GetComponent<PointerRenderer>());
}

// Neither changes hit_ nor raises events, so it can be called at any time. Without a physics world
// nothing is hit, but the path is still filled in.
PointerHitData RayPointer::Cast(std::vector<Vec3>* path) const {
  PointerHitData out;
  auto* physics = world().Find<PhysicsWorld>();
  const Vec3 origin = node().position();
  const Vec3 dir = glm::normalize(node().forward());
  if (path) path->assign(1, origin);
  if (!curved) {
    std::optional<RayHit> h = physics ? physics->CastRay(origin, dir, maxLength) : std::nullopt;
    if (h) out = FromRay(*h);
    if (path) path->push_back(h ? h->point : origin + dir * maxLength);
    return out;
  }
  // A curve: a thrown point's path, cut into segments, until it hits or has run maxLength.
  const float flight = 2 * launchSpeed / kGravity + maxLength / launchSpeed;
  // The flight time is a vertical throw's way up and back, plus maxLength at launch speed. With 7
  // m/s and 10 m: 1.43 + 1.43 = 2.86 s, so a step is about 0.12 s.
  const float dt = flight / kCurveSegments;
  Vec3 p = origin;
  float travelled = 0;
  for (int i = 1; i <= kCurveSegments && travelled < maxLength; ++i) {
    float t = dt * static_cast<float>(i);
    Vec3 q = origin + dir * (launchSpeed * t) + Vec3(0, -0.5f * kGravity * t * t, 0);
    Vec3 seg = q - p;
    float len = glm::length(seg);
    // A segment without length has no direction to divide out below.
    if (len <= 0) continue;
    // The last segment is cut so that the path ends at maxLength: with 9.8 of 10 m run, 0.2 m is
    // left.
    len = std::min(len, maxLength - travelled);
    if (physics) {
      if (auto h = physics->CastRay(p, seg / glm::length(seg), len)) {
        out = FromRay(*h);
        // The cast measured from the segment's start, so the segments before it are added: 1.6 m
        // run and a hit 0.3 m on make 1.9 m.
        out.distance += travelled;
        if (path) path->push_back(h->point);
        return out;
      }
    }
    p += seg / glm::length(seg) * len;
    travelled += len;
    if (path) path->push_back(p);
  }
  return out;
}

void RayPointer::Track() {
  std::vector<Vec3> path;
  PointerHitData now = Cast(&path);
  if (PointerRenderer* r = pointerRenderer.tryGet()) {
    r->points = std::move(path);
    r->hitting = now.hit();
    r->visible = true;
  }
  PointerHitData was = hit_;
  // Stored before the events, so a listener that reads hitData() sees the new hit.
  hit_ = now;
  // A listener of Exited may destroy this pointer; self tells before Entered is touched.
  Ref<RayPointer> self(this);
  if (!now.SameTarget(was)) {
    if (was.hit()) Exited.Raise(was);
    if (!self.valid()) return;
    if (now.hit()) Entered.Raise(now);
  } else if (now.hit()) {
    HoverChanged.Raise(now);
  }
}

void RayPointer::OnEnable() {
  // What it points at now is entered with the next frame's ray.
  hit_ = {};
  world().Get<ActiveRayPointers>().Add(this);
  if (PointerRenderer* r = pointerRenderer.tryGet()) r->visible = true;
  // This hit goes to the listeners but not into hit_; otherwise the next Track would find the same
  // target and raise no Entered.
  Activated.Raise(Cast());
}

void RayPointer::OnDisable() {
  if (auto* list = world().Find<ActiveRayPointers>()) list->Remove(this);
  if (PointerRenderer* r = pointerRenderer.tryGet()) r->visible = false;
  // Kept aside because hit_ is emptied before the event. No Exited is raised here: Deactivated
  // carries the last hit instead.
  PointerHitData last = hit_;
  hit_ = {};
  Deactivated.Raise(last);
}

void RayPointer::Select() { Selected.Raise(hit_); }

void RayPointer::OnUpdate() {
  Track();
  // A listener called from Track may have switched the pointer off, which empties hit_; the
  // trigger must not select then.
  if (!isActiveAndEnabled()) return;
  if (world().Get<XrInput>().hand(hand).trigger.pressed) Select();
}

}  // namespace mw

MW_REGISTER(mw::PointerRenderer)
MW_REGISTER(mw::RayPointer)
