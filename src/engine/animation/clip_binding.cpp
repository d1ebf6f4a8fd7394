/*
 * Tracks a clip's position in whole microseconds and carries its curve values to scene objects. A
 * cursor is entered, moved, and then asked for the events it passed. A binding gathers a frame's
 * values in a pose through Sample and Rest, and Apply writes that pose to the objects. Channels,
 * pose values and written flags are parallel arrays that share one index.
 */
#include "engine/animation/clip_binding.h"

#include <algorithm>
#include <cmath>

namespace mw {

namespace {
constexpr int64_t kMaxPassesPerFrame = 16;

// Quat's constructor takes w first, while the Vec4 form keeps it last.
Quat ToQuat(const Vec4& v) { return Quat(v.w, v.x, v.y, v.z); }
Vec4 FromQuat(const Quat& q) { return {q.x, q.y, q.z, q.w}; }

// Rounds toward negative infinity, where plain division rounds toward zero: -1 over 1000000 gives
// -1, not 0. Positions before zero thus fall in the right pass.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

Vec4 Blend(CurveProperty p, const Vec4& from, const Vec4& to, float w) {
  switch (p) {
    case CurveProperty::Rotation:
      return FromQuat(glm::slerp(ToQuat(from), ToQuat(to), w));
    case CurveProperty::Active:
      // An on/off state has no halfway value, so it switches at half weight.
      return w >= 0.5f ? to : from;
    default:
      return from + (to - from) * w;
  }
}
}  // namespace

// Rounding matters because 0.7f is slightly below 0.7: it gives 700000, where truncation would
// give 699999.
int64_t ClipUs(double seconds) { return std::llround(seconds * 1e6); }

// ---- cursor ----

void ClipCursor::Enter(int64_t atUs) {
  pos_ = from_ = atUs;
  inclusive_ = true;
}

void ClipCursor::TakeEvents(const AnimationClip& clip, bool loop, std::vector<std::string>& out) {
  const int64_t a = from_, b = pos_;
  const bool incl = inclusive_;
  if (a == b && !incl) return;
  // The window is closed before the check for an empty event list, so a stretch already passed is
  // not reported later.
  from_ = b;
  inclusive_ = false;
  if (clip.events.empty()) return;
  const int64_t len = ClipUs(clip.length());
  const bool forward = b >= a;
  // Forward the window is (a, b], backward [b, a); the first window after Enter includes a.
  auto inWindow = [&](int64_t t) {
    return forward ? (incl ? a <= t : a < t) && t <= b : (incl ? t <= a : t < a) && b <= t;
  };
  struct Hit {
    int64_t at, pass;
    size_t index;
  };
  std::vector<Hit> hit;
  auto consider = [&](int64_t base) {
    for (size_t i = 0; i < clip.events.size(); ++i) {
      const int64_t t = ClipUs(clip.events[i].time);
      if (t >= 0 && t <= len && inWindow(base + t)) hit.push_back({base + t, base, i});
    }
  };
  if (!loop || len <= 0) {
    consider(0);
  } else {
    const int64_t hi = FloorDiv(std::max(a, b), len);
    // Covers pass hi and at most the 16 below it. With a one-second clip and a window from 0 to
    // 100 s, hi is 100 and lo is 84.
    const int64_t lo = std::max(FloorDiv(std::min(a, b), len), hi - kMaxPassesPerFrame);
    for (int64_t k = lo; k <= hi; ++k) consider(k * len);
  }
  // At a pass boundary the end of one pass comes before the start of the next; events that
  // share a time keep their content order.
  std::sort(hit.begin(), hit.end(), [forward](const Hit& x, const Hit& y) {
    if (x.at != y.at) return forward ? x.at < y.at : x.at > y.at;
    if (x.pass != y.pass) return forward ? x.pass < y.pass : x.pass > y.pass;
    return x.index < y.index;
  });
  for (const Hit& h : hit) out.push_back(clip.events[h.index].name);
}

double ClipCursor::SampleTime(int64_t pos, const AnimationClip& clip, bool loop) {
  const int64_t len = ClipUs(clip.length());
  if (len <= 0) return 0;
  if (loop) {
    int64_t m = pos % len;
    // The remainder of a negative position is negative: -200000 in a one-second clip becomes
    // 800000, sampled at 0.8 s.
    if (m < 0) m += len;
    return static_cast<double>(m) * 1e-6;
  }
  return static_cast<double>(std::clamp(pos, int64_t{0}, len)) * 1e-6;
}

// ---- binding ----

void ClipBinding::Reset(Node* root) {
  root_ = root;
  channels_.clear();
  maps_.clear();
  pose_.clear();
  written_.clear();
  order_.clear();
}

int ClipBinding::Bind(const ClipCurve& curve) {
  // Clips that move the same property share a channel, so they blend with each other and keep the
  // rest value of the first binding.
  for (size_t i = 0; i < channels_.size(); ++i) {
    const Channel& c = channels_[i];
    if (c.property == curve.property && c.path == curve.path && c.shape == curve.shape) return static_cast<int>(i);
  }
  Node* root = root_.tryGet();
  Node* n = !root ? nullptr : curve.path.empty() ? root : root->Find(curve.path);
  // The -1 is stored in the clip's channel list, so for that clip a target added later is not
  // looked up again until Reset.
  if (!n) return -1;
  Channel c{curve.path, curve.shape, curve.property, n, nullptr, -1, Vec4(0)};
  switch (curve.property) {
    case CurveProperty::Position:
      c.rest = Vec4(n->localPosition(), 0);
      break;
    case CurveProperty::Rotation:
      c.rest = FromQuat(n->localRotation());
      break;
    case CurveProperty::Scale:
      c.rest = Vec4(n->localScale(), 0);
      break;
    case CurveProperty::Active:
      c.rest = Vec4(n->activeSelf() ? 1.0f : 0.0f);
      break;
    case CurveProperty::BlendShape: {
      auto* s = n->GetComponent<BlendShapeSet>();
      c.shapeIndex = s ? s->IndexOf(curve.shape) : -1;
      if (c.shapeIndex < 0) return -1;
      c.shapes = s;
      c.rest = Vec4(s->GetWeight(c.shapeIndex));
      break;
    }
  }
  channels_.push_back(std::move(c));
  pose_.emplace_back(0);
  written_.push_back(0);
  return static_cast<int>(channels_.size() - 1);
}

const std::vector<int>& ClipBinding::ChannelsOf(const AnimationClip& clip) {
  // The address alone is not enough, since a new clip may be allocated where a destroyed one was.
  // The returned reference lasts only until another clip is added to maps_.
  for (auto& m : maps_)
    if (m.clip.raw() == &clip && m.clip.valid()) return m.channels;
  ClipMap m{const_cast<AnimationClip*>(&clip), {}};
  for (const auto& curve : clip.curves) m.channels.push_back(Bind(curve));
  std::erase_if(maps_, [](const ClipMap& x) { return !x.clip.valid(); });
  maps_.push_back(std::move(m));
  return maps_.back().channels;
}

void ClipBinding::Write(int ch, const Vec4& v) {
  if (!written_[ch]) {
    written_[ch] = 1;
    order_.push_back(ch);
  }
  pose_[ch] = v;
}

void ClipBinding::Sample(const AnimationClip& clip, double time, float weight) {
  if (weight <= 0) return;
  const auto& map = ChannelsOf(clip);
  const float t = static_cast<float>(time);
  for (size_t i = 0; i < map.size(); ++i) {
    const int ch = map[i];
    if (ch < 0) continue;
    Vec4 v = clip.curves[i].Evaluate(t);
    // Each sample layers over earlier ones: with 2 in the pose, a curve value of 4 and weight
    // 0.25, the result is 2.5. Call order therefore matters.
    if (weight < 1) v = Blend(channels_[ch].property, written_[ch] ? pose_[ch] : channels_[ch].rest, v, weight);
    Write(ch, v);
  }
}

void ClipBinding::Rest(const AnimationClip& clip) {
  for (int ch : ChannelsOf(clip))
    if (ch >= 0 && !written_[ch]) Write(ch, channels_[ch].rest);
}

void ClipBinding::Apply(Token owner) {
  // The list is moved out because hooks run by SetActive may write to the next pose while this
  // loop runs.
  std::vector<int> order;
  order.swap(order_);
  for (int ch : order) {
    // Checked before any member is touched, as a hook in the previous round may have destroyed
    // this binding along with its owner.
    if (!owner->alive) return;
    written_[ch] = 0;
    const Channel& c = channels_[ch];
    const Vec4 v = pose_[ch];
    if (c.property == CurveProperty::BlendShape) {
      if (auto* s = c.shapes.tryGet(); s && c.shapeIndex < s->count() && s->GetWeight(c.shapeIndex) != v.x)
        s->SetWeight(c.shapeIndex, v.x);
      continue;
    }
    Node* n = c.node.tryGet();
    if (!n) continue;
    switch (c.property) {
      case CurveProperty::Position:
        if (n->localPosition() != Vec3(v)) n->SetLocalPosition(Vec3(v));
        break;
      case CurveProperty::Rotation:
        // Curve, rest or blended values need not have unit length, so they are normalized before
        // comparing and setting.
        if (const Quat q = glm::normalize(ToQuat(v)); n->localRotation() != q) n->SetLocalRotation(q);
        break;
      case CurveProperty::Scale:
        if (n->localScale() != Vec3(v)) n->SetLocalScale(Vec3(v));
        break;
      case CurveProperty::Active:
        if (const bool on = v.x >= 0.5f; n->activeSelf() != on) n->SetActive(on);
        break;
      case CurveProperty::BlendShape:
        break;
    }
  }
  if (!owner->alive) return;
  order.clear();
  // If a hook already queued channels, order_ is kept, since swapping would lose them.
  if (order_.empty()) order_.swap(order);  // keeps the buffer for the next frame
}

}  // namespace mw
