#pragma once
// What a state stream carries: a few values an owner writes each stream tick, and the pose
// history a receiving device interpolates through, a little behind, so that heads, hands and
// carried parts move smoothly over a link that delivers in bursts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <span>

#include "engine/net/wire.h"
#include "engine/scene/math.h"

namespace mw::net {

class StateWriter {
 public:
  explicit StateWriter(Bytes& out) : out_(out) {}
  void Float(float v) { Raw(&v, 4); }
  void Flag(bool v) { out_.push_back(v ? 1 : 0); }
  void Vector(const Vec3& v) { Float(v.x), Float(v.y), Float(v.z); }
  void Rotation(const Quat& q) { Float(q.w), Float(q.x), Float(q.y), Float(q.z); }

 private:
  void Raw(const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  Bytes& out_;
};

// Reads what a StateWriter wrote; once anything is short or not finite, ok() stays false and
// every further read gives 0, so a reader checks once at the end.
class StateReader {
 public:
  explicit StateReader(std::span<const uint8_t> in) : in_(in) {}
  float Float() {
    float v = 0;
    if (!Take(4)) return 0;
    std::memcpy(&v, in_.data() + at_ - 4, 4);
    if (!std::isfinite(v)) return ok_ = false, 0.0f;
    return v;
  }
  bool Flag() {
    if (!Take(1)) return false;
    if (in_[at_ - 1] > 1) ok_ = false;
    return in_[at_ - 1] == 1;
  }
  Vec3 Vector() {
    const float x = Float(), y = Float(), z = Float();
    return {x, y, z};
  }
  Quat Rotation() {
    const float w = Float(), x = Float(), y = Float(), z = Float();
    const Quat q(w, x, y, z);
    const float len = glm::length(q);
    if (!(len > 1e-3f)) return ok_ = false, Quat(1, 0, 0, 0);
    return q / len;
  }
  bool ok() const { return ok_; }
  bool done() const { return at_ == in_.size(); }

 private:
  bool Take(size_t n) {
    if (!ok_ || in_.size() - at_ < n) return ok_ = false;
    at_ += n;
    return true;
  }
  std::span<const uint8_t> in_;
  size_t at_ = 0;
  bool ok_ = true;
};

// A component's part of a state stream at one tick: written on the owner's device, read on the
// others, by the same calls, so that what is streamed is listed once. Reading fills the values
// only when they arrived whole; a reader checks ok() before it applies them.
class StateStream {
 public:
  explicit StateStream(StateWriter& w) : writer_(&w) {}
  explicit StateStream(StateReader& r) : reader_(&r) {}
  bool IsWriting() const { return writer_ != nullptr; }
  bool ok() const { return writer_ || reader_->ok(); }
  void Serialize(bool& v) { writer_ ? writer_->Flag(v) : Take(v, reader_->Flag()); }
  void Serialize(float& v) { writer_ ? writer_->Float(v) : Take(v, reader_->Float()); }
  void Serialize(Vec3& v) { writer_ ? writer_->Vector(v) : Take(v, reader_->Vector()); }
  void Serialize(Quat& v) { writer_ ? writer_->Rotation(v) : Take(v, reader_->Rotation()); }

 private:
  template <class T>
  void Take(T& v, const T& read) {
    if (reader_->ok()) v = read;
  }
  StateWriter* writer_ = nullptr;
  StateReader* reader_ = nullptr;
};

// Who a stream tick comes from and when it was written, on the sender's clock (seconds).
struct StreamInfo {
  PeerNo sender = 0;
  double sentAt = 0;
};

// Poses stamped with the sender's clock, played back `delay` seconds behind the newest the link
// could have brought. The offset between the clocks is the smallest seen, so jitter only adds
// to the delay and never makes the pose jump back.
class PoseBuffer {
 public:
  static constexpr double kDelay = 0.1;  // two stream ticks at 20 Hz
  static constexpr double kCoast = 0.1;
  static constexpr size_t kKeep = 32;

  void Add(double sentAt, double arrivedAt, const Vec3& p, const Quat& q) {
    const double offset = arrivedAt - sentAt;
    if (!offset_ || offset < *offset_) offset_ = offset;
    if (!poses_.empty() && sentAt <= poses_.back().t) return;  // late or repeated
    poses_.push_back({sentAt, p, q});
    if (poses_.size() > kKeep) poses_.pop_front();
  }
  bool empty() const { return poses_.empty(); }
  void Clear() { poses_.clear(), offset_.reset(); }
  // The newest pose heard, ahead of the playback; identity when none was.
  std::pair<Vec3, Quat> Newest() const {
    if (poses_.empty()) return {Vec3(0), Quat(1, 0, 0, 0)};
    return {poses_.back().p, poses_.back().q};
  }

  // The pose at local time `now`. Past the newest pose it goes on at the last speed for up to
  // kCoast (a lost or late packet), then holds.
  std::pair<Vec3, Quat> Sample(double now) const {
    if (poses_.empty()) return {Vec3(0), Quat(1, 0, 0, 0)};
    const double t = now - offset_.value_or(0) - kDelay;
    if (t <= poses_.front().t) return {poses_.front().p, poses_.front().q};
    for (size_t i = 1; i < poses_.size(); ++i) {
      const Entry& a = poses_[i - 1];
      const Entry& b = poses_[i];
      if (t > b.t) continue;
      const float u = static_cast<float>((t - a.t) / (b.t - a.t));
      return {glm::mix(a.p, b.p, u), glm::slerp(a.q, b.q, u)};
    }
    const Entry& b = poses_.back();
    if (poses_.size() < 2) return {b.p, b.q};
    const Entry& a = poses_[poses_.size() - 2];
    const float u = static_cast<float>(std::min(t - b.t, kCoast) / (b.t - a.t));
    return {b.p + (b.p - a.p) * u, b.q};
  }

 private:
  struct Entry {
    double t;
    Vec3 p;
    Quat q;
  };
  std::deque<Entry> poses_;
  std::optional<double> offset_;
};

}  // namespace mw::net
