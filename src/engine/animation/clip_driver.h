#pragma once
// What plays clips onto objects (animators, clip players) and the world service that
// advances them in the animation phase of each frame.
#include <vector>

#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace mw {

class ClipDriver : public Component {
  MW_TYPE(ClipDriver, Component)
 public:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Brings the clips up to the world's clock and puts their values on the objects.
  virtual void Advance() = 0;

 protected:
  // World microseconds since the last call (or since the driver was enabled).
  int64_t TakeElapsed();
  int64_t nowUs() const;

 private:
  int64_t lastUs_ = 0;
};

class ClipSystem : public WorldSystem {
 public:
  explicit ClipSystem(World& w) : world_(w) {}
  void Animate(double dt) override;
  void Shutdown() override { drivers_.clear(); }
  size_t driverCount() const;

 private:
  friend class ClipDriver;
  void Add(ClipDriver* d);
  void Remove(ClipDriver* d);
  World& world_;
  std::vector<ClipDriver*> drivers_;  // null slots while a pass runs
  bool running_ = false;
};

}  // namespace mw
