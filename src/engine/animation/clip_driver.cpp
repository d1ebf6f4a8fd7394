#include "engine/animation/clip_driver.h"

#include <algorithm>

namespace mw {

void ClipDriver::OnEnable() {
  lastUs_ = nowUs();
  world().Get<ClipSystem>().Add(this);
}

void ClipDriver::OnDisable() {
  if (auto* s = world().Find<ClipSystem>()) s->Remove(this);
}

void ClipDriver::OnDestroy() { OnDisable(); }

int64_t ClipDriver::nowUs() const { return world().timeUs(); }

int64_t ClipDriver::TakeElapsed() {
  const int64_t now = nowUs();
  const int64_t d = now - lastUs_;
  lastUs_ = now;
  return d;
}

void ClipSystem::Add(ClipDriver* d) {
  if (std::find(drivers_.begin(), drivers_.end(), d) == drivers_.end()) drivers_.push_back(d);
}

void ClipSystem::Remove(ClipDriver* d) {
  auto it = std::find(drivers_.begin(), drivers_.end(), d);
  if (it == drivers_.end()) return;
  // A driver may disable or destroy others (through events and active curves) mid-pass.
  if (running_)
    *it = nullptr;
  else
    drivers_.erase(it);
}

size_t ClipSystem::driverCount() const {
  return static_cast<size_t>(std::count_if(drivers_.begin(), drivers_.end(), [](auto* d) { return d != nullptr; }));
}

void ClipSystem::Animate(double) {
  running_ = true;
  // Drivers added during the pass run too; they start from their own present time.
  for (size_t i = 0; i < drivers_.size(); ++i)
    if (ClipDriver* d = drivers_[i]) world_.Guard("animation", [d] { d->Advance(); });
  running_ = false;
  std::erase(drivers_, nullptr);
}

}  // namespace mw

MW_REGISTER(mw::ClipDriver)
