#pragma once
// What a device's hands hold leaves them only as a person would see it go: let go of, taken by
// the zone it was brought to, or taken or put away by the sim. A part that leaves a gripping hand
// for another device (which took it over a slow link) fails the run with when and where.
#include <string>
#include <vector>

#include "engine/scene/lifetime.h"
#include "engine/toolkit/interactable.h"
#include "engine/toolkit/interactor.h"
#include "engine/toolkit/snap_zone.h"
#include "engine/xr/input.h"

namespace mw::walkthrough {

class HandWatch {
 public:
  // After one of the world's frames: the device's own hands (its working interactors), what the
  // input said of its grips in that frame, and every snap zone. Looks once a frame.
  void Look(double now, const std::vector<Interactor*>& hands, const XrInput& input,
            const std::vector<SnapZone*>& zones);
  // The first part lost, said as when, where and what; empty while none was.
  const std::string& lost() const { return lost_; }

 private:
  struct Held {
    Hand hand;
    Ref<Interactable> part;
    std::string path;
  };
  std::vector<Held> held_;
  double last_ = -1;
  std::string lost_;
};

}  // namespace mw::walkthrough
