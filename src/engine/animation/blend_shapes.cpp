/*
 * Stores weighted blend shapes and adds their deltas to a mesh's vertices. BendingShapes picks the
 * set that applies to a node, and BentPositions then computes the positions, first from the set's
 * own deltas and then from the Shape's morphs. Changes made through the setters raise a version
 * counter, which lets a drawer skip rebuilding.
 */
#include "engine/animation/blend_shapes.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/animation/record_reader.h"
#include "engine/render/mesh.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"

namespace mw {

void FieldCodec<BlendShape>::Read(const YAML::Node& v, ReadContext& c, BlendShape& out) {
  YAML::Node weightAt;
  records::ReadMap(v, c, "a blend shape",
                   {{"name", records::Into(c, out.name), true},
                    {"weight",
                     [&](const YAML::Node& n) {
                       weightAt = n;
                       FieldCodec<float>::Read(n, c, out.weight);
                     }},
                    {"deltas", records::Into(c, out.deltas)}});
  // Content out of range is an error, whereas SetWeight clamps.
  if (out.weight < 0 || out.weight > 100) c.Error(weightAt, "a blend-shape weight lies between 0 and 100");
}

const BlendShape& BlendShapeSet::At(int index) const {
  if (index < 0 || index >= count())
    throw ScriptFailure(fmt::format("blend shape {} of '{}' out of range ({} shapes)", index, name(), count()));
  return shapes_[static_cast<size_t>(index)];
}

int BlendShapeSet::IndexOf(std::string_view n) const {
  for (int i = 0; i < count(); ++i)
    if (shapes_[static_cast<size_t>(i)].name == n) return i;
  return -1;
}

const std::string& BlendShapeSet::shapeName(int index) const { return At(index).name; }
float BlendShapeSet::GetWeight(int index) const { return At(index).weight; }
const std::vector<Vec3>& BlendShapeSet::deltas(int index) const { return At(index).deltas; }

void BlendShapeSet::SetWeight(int index, float weight) {
  auto& s = const_cast<BlendShape&>(At(index));
  weight = std::clamp(weight, 0.0f, 100.0f);
  // An unchanged weight leaves the version alone, so setting the same value each frame causes no
  // rebuild.
  if (s.weight == weight) return;
  s.weight = weight;
  ++version_;
}

int BlendShapeSet::AddShape(std::string n, std::vector<Vec3> d) {
  shapes_.push_back({std::move(n), 0, std::move(d)});
  ++version_;
  return count() - 1;
}

void BlendShapeSet::SetDeltas(int index, std::vector<Vec3> d) {
  const_cast<BlendShape&>(At(index)).deltas = std::move(d);
  // The new deltas are not compared with the old, so each call counts as a change.
  ++version_;
}

void BlendShapeSet::Deform(std::span<const Vec3> base, std::vector<Vec3>& out) const {
  // base must not view out's own storage, since assign would overwrite what it reads. Existing
  // capacity in out is reused.
  out.assign(base.begin(), base.end());
  for (const auto& s : shapes_) {
    if (s.weight == 0) continue;
    // A weight of 50 gives w = 0.5, so a delta of 0.02 moves its vertex by 0.01.
    const float w = s.weight / 100.0f;
    const size_t n = std::min(out.size(), s.deltas.size());
    for (size_t i = 0; i < n; ++i) out[i] += w * s.deltas[i];
  }
}

std::vector<Vec3> BlendShapeSet::Deform(std::span<const Vec3> base) const {
  std::vector<Vec3> out;
  Deform(base, out);
  return out;
}

const BlendShapeSet* BendingShapes(const Node& n, const Shape* shape) {
  if (const auto* own = n.GetComponent<BlendShapeSet>()) return own;
  if (!shape || shape->morphs.empty()) return nullptr;
  for (const Node* p = n.parent(); p; p = p->parent())
    if (const auto* set = p->GetComponent<BlendShapeSet>()) {
      // Only the nearest set above is considered: one shape with deltas of its own rules it out,
      // and the search does not go further up.
      for (int i = 0; i < set->count(); ++i)
        if (!set->deltas(i).empty()) return nullptr;
      return set;
    }
  return nullptr;
}

std::vector<Vec3> BentPositions(const Mesh& base, const BlendShapeSet& shapes, Shape* shape) {
  std::vector<Vec3> p = shapes.Deform(base.positions);
  for (int i = 0; shape && i < shapes.count(); ++i) {
    const float w = shapes.GetWeight(i) / 100;
    // Shapes with their own deltas were already added by Deform; adding a morph as well would
    // count them twice.
    if (w == 0 || !shapes.deltas(i).empty()) continue;
    if (const std::vector<Vec3>* d = shape->MorphDeltas(shapes.shapeName(i)))
      for (size_t k = 0; k < p.size() && k < d->size(); ++k) p[k] += w * (*d)[k];
  }
  return p;
}

}  // namespace mw

MW_REGISTER(mw::BlendShapeSet)
