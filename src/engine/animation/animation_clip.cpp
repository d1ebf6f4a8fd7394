/*
 * Reads curves and events from YAML and evaluates curves at a given time. Whatever the property, a
 * key ends up as one Vec4: reading settles the layout once (Euler angles become quaternions, a
 * uniform scale three equal factors), so that evaluation need only tell flags and rotations from
 * the rest. Problems go to the read context, and reading goes on with what is usable. Evaluation
 * relies on the keys being in time order.
 */
#include "engine/animation/animation_clip.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/animation/record_reader.h"

namespace mw {

namespace {

Vec4 FromQuat(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
// The quaternion constructor takes w first, while keys store it last.
Quat ToQuat(const Vec4& v) { return Quat(v.w, v.x, v.y, v.z); }

struct PropertyName {
  const char* name;
  CurveProperty property;
  size_t minValues, maxValues;
};
// Two names lead to Rotation; ReadKey tells them apart by the number of values alone.
constexpr PropertyName kProperties[] = {
    {"position", CurveProperty::Position, 3, 3},     {"rotation", CurveProperty::Rotation, 3, 3},
    {"quaternion", CurveProperty::Rotation, 4, 4},   {"scale", CurveProperty::Scale, 1, 3},
    {"blendShape", CurveProperty::BlendShape, 1, 1}, {"active", CurveProperty::Active, 1, 1},
};

// One key: [time, values...] in the layout of its property.
bool ReadKey(const YAML::Node& k, ReadContext& c, const PropertyName& p, CurveKey& out) {
  if (!k.IsSequence() || k.size() < 1 + p.minValues || k.size() > 1 + p.maxValues) {
    c.Error(k, p.minValues == p.maxValues
                   ? fmt::format("a {} key is [time, {} values]", p.name, p.minValues)
                   : fmt::format("a {} key is [time, {} or {} values]", p.name, p.minValues, p.maxValues));
    return false;
  }
  float f[5] = {0, 0, 0, 0, 0};
  for (size_t i = 0; i < k.size(); ++i) {
    const YAML::Node& n = k[i];
    // The words do not convert to a float, so they are caught here; a number such as 1 falls
    // through to the conversion below.
    if (p.property == CurveProperty::Active && i == 1 && n.IsScalar() &&
        (n.Scalar() == "true" || n.Scalar() == "false")) {
      f[1] = n.Scalar() == "true" ? 1.0f : 0.0f;
      continue;
    }
    try {
      f[i] = n.as<float>();
    } catch (const YAML::Exception&) {
      c.Error(n, fmt::format("expected a number in a {} key", p.name));
      return false;
    }
  }
  out.time = f[0];
  // The size counts the time too: 4 entries are Euler angles, 5 a quaternion, which is normalized
  // so that rounded numbers still give a unit rotation.
  if (p.property == CurveProperty::Rotation)
    out.value = k.size() == 4 ? FromQuat(EulerToQuat({f[1], f[2], f[3]}))
                              : FromQuat(glm::normalize(Quat(f[4], f[1], f[2], f[3])));
  else if (p.property == CurveProperty::Scale && k.size() == 2)
    out.value = Vec4(f[1], f[1], f[1], 0);
  else
    out.value = Vec4(f[1], f[2], f[3], 0);
  return true;
}

}  // namespace

Vec4 ClipCurve::Evaluate(float t) const {
  if (keys.empty()) return Vec4(0);
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Finds the first key later than t, so of two keys at the same time the second counts from that
  // time on. The returns above leave t between the first and last key, so both `hi` and `hi - 1`
  // exist.
  auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const CurveKey& k) { return x < k.time; });
  const CurveKey& b = *hi;
  const CurveKey& a = *(hi - 1);
  // The last test keeps the division below from a zero or negative span.
  if (property == CurveProperty::Active || interpolation == Interpolation::Step || b.time <= a.time) return a.value;
  float u = (t - a.time) / (b.time - a.time);
  // Eases in and out, with no speed at either key: a quarter of the time gives 0.15625 of the
  // change.
  if (interpolation == Interpolation::Smooth) u = u * u * (3 - 2 * u);
  if (property == CurveProperty::Rotation) return FromQuat(glm::slerp(ToQuat(a.value), ToQuat(b.value), u));
  return a.value + (b.value - a.value) * u;
}

void FieldCodec<ClipCurve>::Read(const YAML::Node& v, ReadContext& c, ClipCurve& out) {
  const PropertyName* prop = nullptr;
  // Set aside while the map is read, since keys can be decoded only once the property is known and
  // the map may give them in any order.
  YAML::Node keys, propNode, interpNode;
  bool hasKeys = false, hasProp = false;
  std::string interp;
  records::ReadMap(v, c, "a curve",
                   {{"path", records::Into(c, out.path)},
                    {"property",
                     [&](const YAML::Node& n) {
                       propNode = n;
                       hasProp = true;
                     },
                     true},
                    {"shape", records::Into(c, out.shape)},
                    {"interpolation",
                     [&](const YAML::Node& n) {
                       interpNode = n;
                       FieldCodec<std::string>::Read(n, c, interp);
                     }},
                    {"keys",
                     [&](const YAML::Node& n) {
                       keys = n;
                       hasKeys = true;
                     },
                     true}});
  if (hasProp) {
    for (const auto& p : kProperties)
      if (propNode.IsScalar() && propNode.Scalar() == p.name) prop = &p;
    if (!prop)
      c.Error(propNode, "a curve's property is one of: position, rotation, quaternion, scale, blendShape, active");
  }
  if (interp == "step")
    out.interpolation = Interpolation::Step;
  else if (interp == "smooth")
    out.interpolation = Interpolation::Smooth;
  else if (interp.empty() || interp == "linear")
    out.interpolation = Interpolation::Linear;
  else
    c.Error(interpNode, "interpolation is one of: linear, step, smooth");
  if (!prop || !hasKeys) return;
  out.property = prop->property;
  if (out.property == CurveProperty::BlendShape && out.shape.empty()) c.Error(v, "a blendShape curve needs 'shape'");
  if (!keys.IsSequence() || keys.size() == 0) return c.Error(keys, "expected a list of keys");
  out.keys.clear();
  for (const auto& k : keys) {
    CurveKey key;
    // A malformed key is reported and dropped, and the remaining ones are still read.
    if (!ReadKey(k, c, *prop, key)) continue;
    if (!out.keys.empty() && key.time < out.keys.back().time) c.Error(k, "keys must be in time order");
    out.keys.push_back(key);
  }
}

void FieldCodec<ClipEvent>::Read(const YAML::Node& v, ReadContext& c, ClipEvent& out) {
  records::ReadMap(v, c, "a clip event",
                   {{"time", records::Into(c, out.time), true}, {"name", records::Into(c, out.name), true}});
}

// A declared length wins even when keys or events lie beyond it. Otherwise keys up to 1.5 and an
// event at 2 give 2. Only a curve's last key is looked at, as keys are in time order, while events
// are all scanned.
double AnimationClip::length() const {
  if (length_ > 0) return length_;
  float end = 0;
  for (const auto& cv : curves)
    if (!cv.keys.empty()) end = std::max(end, cv.keys.back().time);
  for (const auto& e : events) end = std::max(end, e.time);
  return end;
}

}  // namespace mw

MW_REGISTER(mw::AnimationClip)
