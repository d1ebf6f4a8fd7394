/*
 * Walks the scene's nodes into a flat list of draw items, lights and particles, then turns that
 * list into draw groups. Gather fills the Scene; StaticBatches::Update then marks the items at
 * rest and merges them into world-space meshes; CollectGroups culls batches and remaining items
 * against one frustum and groups what is left for instancing. The order matters, because Update
 * compares the materials Gather has merged and CollectGroups skips items by the `batched` flag
 * Update sets. Changes are detected by hashing versions and addresses, not by comparing geometry.
 */
#include "engine/render/gpu/scene_gather.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/animation/blend_shapes.h"
#include "engine/render/light.h"
#include "engine/render/look.h"
#include "engine/render/shape.h"
#include "engine/scene/world.h"

namespace mw::gpu {
namespace {

// A null material counts as opaque, so items without one can be batched and cast shadows.
bool Transparent(const Material* m) { return m && LookOf(*m).transparent; }

// Depth first, parents before children. An inactive node ends the walk for its whole subtree. If a
// node has several enabled renderers or mesh sources, the last of each is used.
void Visit(Node* n, Scene& s, std::vector<std::pair<float, PointLightInfo>>& points, const Vec3& eye) {
  if (!n->activeInHierarchy()) return;
  Renderer* r = nullptr;
  MeshSource* src = nullptr;
  for (auto& c : n->components()) {
    // What a scene load is still building is drawn once it is whole: a shape read before its
    // measures would keep the mesh of its defaults.
    if (!c->enabled() || !c->created()) continue;
    Component* comp = c.get();
    if (auto* x = dynamic_cast<Renderer*>(comp)) r = x;
    if (auto* x = dynamic_cast<MeshSource*>(comp)) src = x;
    if (auto* l = dynamic_cast<Light*>(comp)) {
      const Vec3 col = Linear(l->color) * l->intensity;
      // The first directional light met becomes the sun and later ones are ignored, while ambient
      // lights add up.
      if (l->kind == LightKind::Directional && !s.hasSun) {
        s.hasSun = true;
        s.sunShadows = l->shadows;
        s.sunDir = glm::normalize(n->forward());
        s.sunColor = col;
      } else if (l->kind == LightKind::Ambient) {
        s.sky += col;
        s.ground += Linear(l->groundColor) * l->intensity;
      } else if (l->kind == LightKind::Point) {
        const Vec3 p = n->position();
        // Sorted by distance to the edge of the light's reach: one 10 away with range 8 scores 2
        // and comes before one 5 away with range 1, which scores 4. The stored range is kept above
        // zero.
        points.push_back({glm::length(p - eye) - l->range, {Vec4(p, std::max(l->range, 0.01f)), col}});
      }
    }
    if (auto* p = dynamic_cast<Particles*>(comp); p && p->isAlive()) s.particles.push_back(p);
    // Of several fades, the one with the highest alpha wins.
    if (auto* f = dynamic_cast<ViewFade*>(comp); f && (!s.fade || f->alpha > s.fade->alpha)) s.fade = f;
  }
  if (r && src) {
    if (auto mesh = src->mesh(); mesh && !mesh->indices.empty()) {
      DrawItem it;
      it.renderer = r;
      it.mesh = std::move(mesh);
      it.shape = dynamic_cast<Shape*>(src);
      it.shapes = BendingShapes(*n, it.shape);
      it.model = n->localToWorld();
      Bounds local = it.mesh->bounds;
      if (it.shapes) {
        // Room for the furthest any weighted shape can move a vertex.
        float reach = 0;
        for (int i = 0; i < it.shapes->count(); ++i) {
          // Weights are percentages: 50 on a shape whose longest delta is 0.2 adds 0.1 to the
          // reach. Reaches are summed because several shapes may push one vertex the same way.
          const float w = it.shapes->GetWeight(i) / 100;
          if (w == 0) continue;
          const std::vector<Vec3>* d = &it.shapes->deltas(i);
          // A set without deltas of its own for this shape may have them supplied by the node's
          // Shape under the same name.
          if (d->empty() && it.shape) d = it.shape->MorphDeltas(it.shapes->shapeName(i));
          float most = 0;
          if (d)
            for (const Vec3& v : *d) most = std::max(most, glm::length(v));
          reach += w * most;
        }
        // Widened in local space, before the transform, so the node's scale applies to the margin
        // as well.
        local.min -= Vec3(reach);
        local.max += Vec3(reach);
      }
      it.bounds = local.Transformed(it.model);
      it.materials = r->sharedMaterials();
      for (Material*& m : it.materials)
        if (m) m = const_cast<Material*>(m->drawnAs());           // an instance like its source draws with it
      if (it.materials.empty()) it.materials.push_back(nullptr);  // drawn plain grey
      it.layer = n->layer();
      s.items.push_back(std::move(it));
    }
  }
  for (Node* c : n->children()) Visit(c, s, points, eye);
}

// Tests, for each plane, the box corner furthest along its inward normal; if even that one is
// behind, the whole box is outside. A box near a frustum corner can pass while out of view, which
// costs a draw but never loses a visible item.
bool Sees(const Vec4* planes, const Bounds& b) {
  for (int i = 0; i < 6; ++i) {
    const Vec3 n(planes[i]);
    const Vec3 v(n.x >= 0 ? b.max.x : b.min.x, n.y >= 0 ? b.max.y : b.min.y, n.z >= 0 ? b.max.z : b.min.z);
    if (glm::dot(n, v) + planes[i].w < 0) return false;
  }
  return true;
}

// Measured to the nearest point of the box, so it is 0 when `p` is inside.
float Distance(const Bounds& b, const Vec3& p) { return glm::length(glm::clamp(p, b.min, b.max) - p); }

}  // namespace

// Depends on order: mixing the same values in another sequence gives another hash, so callers must
// feed them in a stable order.
uint64_t Mix(uint64_t h, uint64_t v) {
  return (h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2))) * 1099511628211ull;
}

// True means hidden. Layers outside 0 to 31 have no bit in the mask and are hidden from every
// view; the range check also keeps the shift defined.
bool Masked(int mask, int layer) { return layer < 0 || layer >= 32 || !((static_cast<unsigned>(mask) >> layer) & 1u); }

// Appends to `s` and adds to its light sums, so it expects a Scene that has not been gathered into
// before.
void Gather(World& w, const Vec3& eye, Scene& s) {
  s.time = w.time();
  std::vector<std::pair<float, PointLightInfo>> points;
  for (Node* r : w.roots()) Visit(r, s, points, eye);
  // Instances that differ from their source but not from one another (the parts one highlight
  // lights up) are drawn as the first of them, so they are batched and instanced together.
  std::unordered_map<const Material*, Material*> drawnAs;
  std::unordered_map<const Material*, std::vector<Material*>> bySource;
  for (DrawItem& it : s.items)
    for (Material*& m : it.materials) {
      if (!m || !m->isInstance()) continue;
      auto [pos, fresh] = drawnAs.try_emplace(m, m);
      if (fresh) {
        // Only instances of the same source are compared, and only with the distinct ones kept so
        // far. The first of each set of equals stands for the rest.
        std::vector<Material*>& seen = bySource[m->source()];
        auto twin = std::find_if(seen.begin(), seen.end(), [&](const Material* o) { return o->SameValuesAs(*m); });
        if (twin != seen.end())
          pos->second = *twin;
        else
          seen.push_back(m);
      }
      m = pos->second;
    }
  // Runs after the merging above, so the hash sees the materials actually drawn. Items that cast
  // no shadow keep their default state.
  for (DrawItem& it : s.items) {
    if (!it.renderer->castShadows) continue;
    uint64_t h = 1469598103934665603ull;
    h = Mix(h, it.renderer->node().transformVersion());
    h = Mix(h, reinterpret_cast<uintptr_t>(it.mesh.get()));
    h = Mix(h, it.shapes ? it.shapes->version() : 0);
    // A pulsing highlight changes a material every frame but not its shadow; a cut-out does.
    for (const Material* m : it.materials) {
      h = Mix(h, reinterpret_cast<uintptr_t>(m));
      h = Mix(h, m ? std::bit_cast<uint32_t>(m->GetFloat("_Cutoff")) : 0);
    }
    it.casterState = h;
  }
  // Without any ambient contribution, surfaces facing away from the lights would be black, so a
  // dim sky and ground are filled in.
  if (s.sky == Vec3(0) && s.ground == Vec3(0)) {
    s.sky = {0.3f, 0.32f, 0.36f};
    s.ground = {0.16f, 0.15f, 0.14f};
  }
  // The point lights nearest the eye (by the edge of their reach) are the ones that count.
  std::sort(points.begin(), points.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < points.size() && i < 4; ++i) s.points.push_back(points[i].second);
}

void StaticBatches::Release() {
  for (Batch& b : batches_) b.gpu.Release();
  batches_.clear();
  signature_ = 0;
}

// Marks resting items on every call, but rebuilds only when the set of them, or the state of one,
// has changed. Items with blend shapes or a transparent material stay out: the first change shape,
// and the second must be drawn one by one.
void StaticBatches::Update(Scene& scene, Resources& res) {
  uint64_t sig = 1469598103934665603ull;
  std::vector<DrawItem*> resting;
  ++pass_;
  for (DrawItem& it : scene.items) {
    if (it.shapes) continue;
    if (std::any_of(it.materials.begin(), it.materials.end(), [](Material* m) { return Transparent(m); })) continue;
    uint64_t state = Mix(it.renderer->node().transformVersion(), reinterpret_cast<uintptr_t>(it.mesh.get()));
    // Packs the layer and both flags into one number without overlap: layer 3, casting but not
    // receiving, gives 3 * 4 + 2 + 0 = 14.
    state = Mix(state, static_cast<uint64_t>(it.layer) * 4 + static_cast<uint64_t>(it.renderer->castShadows) * 2 +
                           it.renderer->receiveShadows);
    for (Material* m : it.materials) state = Mix(state, reinterpret_cast<uintptr_t>(m));
    const bool declared = it.renderer->staticGeometry;
    // Geometry declared static starts with its count already full and is batched on first sight.
    // Anything else, and declared geometry once it changes, has to wait.
    auto pos = seen_.try_emplace(it.renderer, Seen{state, declared ? kRestingUpdates : 0, scene.time, pass_}).first;
    Seen& seen = pos->second;
    seen.pass = pass_;
    if (seen.version != state) seen.version = state, seen.resting = 0, seen.since = scene.time;
    // Either enough updates or enough time without a change ends the wait.
    if (seen.resting < kRestingUpdates && scene.time - seen.since < kRestingSeconds) {
      ++seen.resting;
      continue;  // changed lately: drawn on its own
    }
    // Set before the early return below, because the items are gathered anew and CollectGroups
    // would otherwise draw them a second time beside their batch.
    it.batched = true;
    resting.push_back(&it);
    sig = Mix(sig, reinterpret_cast<uintptr_t>(it.renderer));
    sig = Mix(sig, state);
  }
  // Renderers not met in this pass are forgotten, so a new one at the same address does not
  // inherit their rest.
  std::erase_if(seen_, [this](const auto& e) { return e.second.pass != pass_; });
  // A destroyed material forces a rebuild even if the signature matches, since its address may now
  // belong to another.
  const bool gone =
      std::any_of(batches_.begin(), batches_.end(), [](const Batch& b) { return b.alive && !b.alive->alive; });
  if (sig == signature_ && !gone) return;
  signature_ = sig;

  // What each batch holds now, in the order the scene first names it.
  struct Members {
    Key key;
    uint64_t sig = 1469598103934665603ull;
    std::vector<const DrawItem*> items;
  };
  std::vector<Members> wanted;
  std::map<Key, size_t> index;
  for (const DrawItem* it : resting) {
    // Cells are centred on the origin, round which rooms are laid out: a grid line through it
    // would cut a room, and the floor under it, into eight batches of each material.
    const Vec3 c = it->bounds.center() / 16.0f + 0.5f;
    const glm::ivec3 cell(std::floor(c.x), std::floor(c.y), std::floor(c.z));
    // An item with several materials joins one batch for each, with its whole mesh in every one,
    // just as CollectGroups draws unbatched items once per material.
    for (Material* m : it->materials) {
      const Key k{m, it->layer, it->renderer->castShadows, it->renderer->receiveShadows, cell.x, cell.y, cell.z};
      auto [pos, fresh] = index.try_emplace(k, wanted.size());
      if (fresh) wanted.push_back({k, 1469598103934665603ull, {}});
      Members& w = wanted[pos->second];
      w.items.push_back(it);
      w.sig = Mix(Mix(w.sig, reinterpret_cast<uintptr_t>(it->renderer)), seen_[it->renderer].version);
    }
  }
  // A batch whose members are the same is kept as it is; the others are built again.
  std::map<Key, Batch*> had;
  for (Batch& b : batches_)
    if (!b.alive || b.alive->alive) had[b.key] = &b;
  std::vector<Batch> next;
  next.reserve(wanted.size());
  for (const Members& w : wanted) {
    auto old = had.find(w.key);
    if (old != had.end() && old->second->members == w.sig) {
      next.push_back(std::move(*old->second));
      // Moving a GpuMesh only copies its GL names, so the old batch must forget them or the
      // release loop below would delete the buffers just kept.
      old->second->gpu = {};  // moved on: nothing left to release
      had.erase(old);
      continue;
    }
    Batch b;
    b.key = w.key;
    b.members = w.sig;
    b.material = std::get<0>(w.key);
    b.layer = std::get<1>(w.key);
    b.cast = std::get<2>(w.key);
    b.receive = std::get<3>(w.key);
    b.cell = {std::get<4>(w.key), std::get<5>(w.key), std::get<6>(w.key)};
    if (b.material) b.alive = b.material->token();
    b.mesh = std::make_shared<Mesh>();
    Mesh& dst = *b.mesh;
    for (const DrawItem* it : w.items) {
      // The inverse transpose keeps normals perpendicular to their surface under uneven scaling,
      // where the model matrix itself would tilt them.
      const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it->model)));
      const Mesh& src = *it->mesh;
      const uint32_t base = static_cast<uint32_t>(dst.positions.size());
      for (size_t i = 0; i < src.vertexCount(); ++i) {
        dst.positions.push_back(Vec3(it->model * Vec4(src.positions[i], 1)));
        dst.normals.push_back(glm::normalize(nm * src.normals[i]));
        dst.uvs.push_back(src.uvs[i]);
      }
      // Indices are shifted past the vertices already merged: after a first mesh of 24 vertices,
      // index 0 of the second becomes 24.
      for (uint32_t i : src.indices) dst.indices.push_back(base + i);
    }
    dst.ComputeBounds();
    b.gpu.Upload(dst);
    next.push_back(std::move(b));
  }
  for (Batch& b : batches_) b.gpu.Release();  // what was not kept
  batches_ = std::move(next);
  (void)res;
}

// Appends to `opaque` one group per visible batch, then instanced groups of the remaining items.
// `transparent`, `visible` and `culled` may be null; both counts are left alone in a shadow pass.
void CollectGroups(const Scene& scene, StaticBatches& batches, Resources& res, const Vec4* planes, bool shadowPass,
                   int layers, const Vec3& eye, std::vector<DrawGroup>& opaque, std::vector<DrawGroup>* transparent,
                   int* visible, int* culled, Casters casters) {
  if (!shadowPass) casters = Casters::All;
  for (const StaticBatches::Batch& b : batches.batches()) {
    // Batched geometry counts as still, so it has no part in a pass over the moving casters.
    if (casters == Casters::Moving) break;
    if (Masked(layers, b.layer) || (shadowPass && !b.cast) || !Sees(planes, b.mesh->bounds)) continue;
    DrawGroup g;
    g.mesh = const_cast<GpuMesh*>(&b.gpu);
    g.material = b.material;
    g.receiveShadows = b.receive;
    // The batch's vertices are already in world space, hence a single identity matrix.
    g.models.push_back(Mat4(1));
    g.distance = Distance(b.mesh->bounds, eye);
    g.bounds = b.mesh->bounds;
    opaque.push_back(std::move(g));
  }
  std::map<std::tuple<GpuMesh*, const Material*, bool>, size_t> index;
  for (const DrawItem& it : scene.items) {
    if (Masked(layers, it.layer)) continue;
    if (shadowPass && !it.renderer->castShadows) continue;
    if (casters != Casters::All && it.moving != (casters == Casters::Moving)) continue;
    if (!Sees(planes, it.bounds)) {
      if (culled && !shadowPass) ++*culled;
      continue;
    }
    // Counted before batched items are skipped, so the figure covers items drawn through a batch
    // too.
    if (visible && !shadowPass) ++*visible;
    if (it.batched) continue;
    GpuMesh* mesh;
    if (it.shapes) {
      const BlendShapeSet* shapes = it.shapes;
      Shape* shape = it.shape;
      const Mesh& base = *it.mesh;
      // The buffers belong to the renderer rather than the mesh, since two renderers may bend the
      // same mesh differently. The vertices are bent again only when the shapes' version changes.
      mesh = &res.DeformedFor(it.renderer, it.renderer->token(), it.mesh, shapes->version(),
                              [&] { return BentPositions(base, *shapes, shape); });
    } else {
      mesh = &res.MeshFor(it.mesh);
    }
    for (const Material* m : it.materials) {
      const bool see = Transparent(m);
      if (see) {
        if (shadowPass || !transparent) continue;
        if (LookOf(*m).baseColor.a <= 0) continue;  // nothing to see (a ghost that is not glowing)
        // Each transparent item gets a group of its own with its own centre, because merged
        // instances could not be ordered by depth.
        DrawGroup g;
        g.mesh = mesh;
        g.material = m;
        g.receiveShadows = it.renderer->receiveShadows;
        g.transparent = true;
        g.models.push_back(it.model);
        g.centre = it.bounds.center();
        g.bounds = it.bounds;
        transparent->push_back(std::move(g));
        continue;
      }
      // The index stored is where the group is about to be pushed: with 5 batches already in
      // `opaque`, the first new group is number 5. Looking up by position stays valid when the
      // vector grows.
      auto [pos, fresh] = index.try_emplace({mesh, m, it.renderer->receiveShadows}, opaque.size());
      if (fresh) {
        DrawGroup g;
        g.mesh = mesh;
        g.material = m;
        g.receiveShadows = it.renderer->receiveShadows;
        g.distance = Distance(it.bounds, eye);
        opaque.push_back(std::move(g));
      }
      DrawGroup& g = opaque[pos->second];
      g.models.push_back(it.model);
      // The group takes the distance of its nearest instance, and its bounds grow to cover them
      // all.
      g.distance = std::min(g.distance, Distance(it.bounds, eye));
      g.bounds.Add(it.bounds);
    }
  }
}

}  // namespace mw::gpu
