#pragma once
// Keeps the in-sim menu with the trainee in a cement sim whose stations lie far apart (a PPE room
// out of sight of the plant, a walk along a gallery): each time the trainee's rig is teleported
// onto one of the listed spots, the menu moves to that spot's place, turned as the place is. A
// teleport to a spot not listed leaves the menu where it stands. The steps know nothing of it.
//
//   - type: MenuStops
//     menu: PersistentMenu
//     _sim: Sim
//     stops: [{spot: Stations/FanSpot, place: MenuPlaces/AtFan}]
#include <vector>

#include "core/sim_script.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"
#include "engine/toolkit/teleporter.h"

namespace mw {

struct MenuStop {
  Ref<Node> spot;   // where the trainee is brought
  Ref<Node> place;  // where the menu then stands
};

template <>
struct FieldCodec<MenuStop> {
  static std::string Name() { return "menu stop {spot, place}"; }
  static void Read(const YAML::Node& v, ReadContext& c, MenuStop& out);
};

class MenuStops : public Component {
  MW_TYPE(MenuStops, Component)
 public:
  Ref<Node> menu;  // default: this object
  MW_FIELD(menu)
  // Whose steps moving on let the rig be found again, when it arrived after the sim.
  Ref<SimScript> _sim;
  MW_FIELD(_sim)
  std::vector<MenuStop> stops;
  MW_FIELD(stops)
  float reach = 0.3f;  // metres, across the floor, between the spot and where the head landed
  MW_FIELD(reach)

  // The place of the listed spot nearest the floor point `at`, within `reach` across the floor
  // and half a metre up or down; null when none is.
  Node* PlaceFor(const Vec3& at) const;
  // Where the trainee now stands: the floor under the head.
  void Arrived();

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  void Attach();
  void StepEnded(int) { Attach(); }
  Ref<RigTeleporter> teleporter_;
};

}  // namespace mw
