#pragma once
// Keeps the in-sim menu with the trainee in a cement sim whose stations lie far apart (a PPE room
// out of sight of the plant, a walk along a gallery). Each time the trainee's rig is teleported,
// the menu is placed by the rule for panels: beside the work, not over it (`angle` degrees to
// `side` of where the eyes now look, which is where the work lies), `distance` metres from the eyes
// and `drop` below them, turned to face them. The side is the one the sim's questions do not come
// up on, so that a question never covers the steps. `stops` lists the spots the trainee is brought
// to; one given a place of its own (where the rule's would stand in a wall or over the work) puts
// the menu there instead, turned as the place is, also for a participant of a session who stands
// beside the spot (CrewSpot); one marked `keep` leaves the menu where it stands. A freestanding
// station (a board read on a stand in the open hall) lists what `turns` with it: what of it stands
// within a few metres of the spot turns about the spot with the eyes that land there, so that it
// stands before them as it stands before eyes turned as the spot is; the menu's place among it
// turns too. The steps know nothing of it.
//
// A cement sim has no start step for a trainer to press: in a session it runs on every device
// from the moment it is loaded. The menu opens on its waiting screen in a session, as a reactor
// module's does until the trainer starts it; with `startsAtOnce` it goes on to the steps at once.
//
//   - type: MenuStops
//     menu: PersistentMenu
//     _sim: Sim
//     side: -1          # left; 1 right
//     stops: [{spot: Stations/FanSpot}, {spot: Stations/CordSpot, place: MenuPlaces/AtCord},
//             {spot: Stations/SlidesSpot, place: MenuPlaces/AtSlides, turns: [Slides, MenuPlaces/AtSlides]}]
#include <vector>

#include "core/sim_script.h"
#include "engine/content/types.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"
#include "engine/toolkit/teleporter.h"
#include "engine/xr/input.h"

namespace mw {

class Canvas;

struct MenuStop {
  Ref<Node> spot;                // where the trainee is brought
  Ref<Node> place;               // where the menu then stands; none: by the rule
  std::vector<Ref<Node>> turns;  // what stands before the eyes however they land
  bool keep = false;             // the menu stays where it stands (a lobby whose panels stand apart from it)
};

template <>
struct FieldCodec<MenuStop> {
  static std::string Name() { return "menu stop {spot, place, turns, keep}"; }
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
  float reach =
      0.3f;  // metres, across the floor, between the participant's place at the spot and where the head landed
  MW_FIELD(reach)
  int side = -1;  // -1 left of the work, 1 right of it
  MW_FIELD(side)
  float angle = 32;  // degrees off the line of sight
  MW_FIELD(angle)
  float distance = 1.4f;  // metres from the eyes to the panel's middle: its smallest text at 1 degree
  MW_FIELD(distance)
  float drop = 0.15f;  // metres below the eyes
  MW_FIELD(drop)
  bool startsAtOnce = false;  // the sim runs as soon as it is loaded: no waiting screen
  MW_FIELD(startsAtOnce)

  // Where a panel stands by the rule, for eyes at `eyes` looking along the heading `heading`
  // (degrees about the vertical): its middle, and a turn whose forward runs from the eyes to it,
  // so that its front faces them.
  static Pose Beside(const Vec3& eyes, float heading, int side, float angle, float distance, float drop);
  // The first of the rule's places, from the eyes along `heading`, where nothing drawn stands in
  // the menu's boards or between the eyes and them: on its own side, further round, nearer or
  // farther, and last on the other side. With none clear, the first. Parts the trainee takes and
  // the rig itself do not count: they move.
  Pose ClearPlace(const Vec3& eyes, float heading) const;

  // Where the trainee now stands: the floor under the head.
  void Arrived();
  static constexpr float kAround = 3;  // metres across the floor from the spot of what turns with it
  // Whether a shown board of the menu takes a ray from `eyes` to some point of `panel` before it,
  // or close behind it, where a hand's ray (from lower down) would meet the board first.
  bool InTheWayOf(const Canvas& panel, const Vec3& eyes) const;
  // A question panel was stood before `eyes`: where the menu covers it, the menu goes by the rule
  // from where the eyes now are (the trainee may have walked up to it since arriving).
  void PanelPlaced(Ref<Node> panel, Pose eyes);

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void Attach();
  void StepEnded(int) { Attach(); }
  // The listed stop whose spot (or a participant's place beside it) is nearest the floor point
  // `at`, within `reach` across the floor and half a metre up or down; null when none is.
  const MenuStop* StopAt(const Vec3& at) const;
  // The menu's root: `menu`, else this node.
  Node* MenuNode() const { return menu.valid() ? menu.tryGet() : const_cast<Node*>(&node()); }
  void TurnRound(const MenuStop& s, float heading);
  Ref<RigTeleporter> teleporter_;
  std::vector<float> turned_;  // degrees each stop's `turns` stand turned round its spot now
};

}  // namespace mw
