#include "sims/cement/menu_stops.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <optional>
#include <vector>

#include "core/in_sim_menu.h"
#include "engine/animation/record_reader.h"
#include "engine/render/renderer.h"
#include "engine/render/shape.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "engine/toolkit/interactable.h"
#include "engine/ui/canvas.h"
#include "interaction/face_the_reader.h"
#include "interaction/player_rig.h"
#include "interaction/player_spawner.h"
#include "sims/cement/question_panel.h"

namespace mw {

void FieldCodec<MenuStop>::Read(const YAML::Node& v, ReadContext& c, MenuStop& out) {
  out = {};
  records::ReadMap(v, c, "a menu stop",
                   {{"spot", records::Into(c, out.spot), true},
                    {"place", records::Into(c, out.place)},
                    {"turns", records::Into(c, out.turns)},
                    {"keep", records::Into(c, out.keep)}});
}

void MenuStops::OnStart() {
  Attach();
  if (SimScript* s = _sim.tryGet()) s->OnSimStepComplete.Add(this, &MenuStops::StepEnded);
  QuestionPanel::OnPlacedBeforeEyes.In(world()).Add(this, &MenuStops::PanelPlaced);
}

// The menu's own first frame may come after this one's: it is looked at every frame.
void MenuStops::OnUpdate() {
  if (!startsAtOnce) return Component::OnUpdate();
  Node* m = MenuNode();
  auto* handler = m ? m->GetComponent<PersistentMenuHandler>() : nullptr;
  if (handler && handler->waitingScreenActive()) handler->BackToSteps();
}

void MenuStops::OnDestroy() {
  if (RigTeleporter* t = teleporter_.tryGet()) t->Teleported.RemoveAll(this);
  QuestionPanel::OnPlacedBeforeEyes.In(world()).Remove(this, &MenuStops::PanelPlaced);
}

// The local rig may be made after the sim (a device that joins a session): it is looked for
// again whenever a step ends, until found.
void MenuStops::Attach() {
  if (teleporter_.tryGet()) return;
  RigTeleporter* t = LocalTeleporter(world());
  if (!t) return;
  teleporter_ = Ref<RigTeleporter>(t);
  t->Teleported.Add(this, &MenuStops::Arrived);
}

const MenuStop* MenuStops::StopAt(const Vec3& at) const {
  const MenuStop* best = nullptr;
  float nearest = reach;
  const RigTeleporter* t = teleporter_.tryGet();
  for (const MenuStop& s : stops) {
    const Node* spot = s.spot.tryGet();
    if (!spot) continue;
    // In a session the participant may stand on a place of their own at the spot: the menu
    // stands where it does for the one on the spot, beside the work, not where the rule would
    // put it for eyes turned across to the work from the side, over it.
    const Vec3 own = CrewSpot(const_cast<World&>(world()), *spot, t ? t->rigNode() : nullptr).position;
    for (const Vec3& d : {spot->position() - at, own - at}) {
      const float across = std::hypot(d.x, d.z);
      if (across <= nearest && std::abs(d.y) <= 0.5f) {
        nearest = across;
        best = &s;
      }
    }
  }
  return best;
}

// Turned from how it stands now to `heading` less the spot's own: about the spot's vertical axis,
// each thing with its place round the spot and its own facing.
void MenuStops::TurnRound(const MenuStop& s, float heading) {
  const Node* spot = s.spot.tryGet();
  if (!spot || s.turns.empty()) return;
  const size_t i = static_cast<size_t>(&s - stops.data());
  if (turned_.size() < stops.size()) turned_.resize(stops.size(), 0);
  const float to = std::remainder(heading - HeadingOf(spot->rotation()), 360.0f);
  const Quat by = AngleAxis(to - turned_[i], Vec3(0, 1, 0));
  const Vec3 about = spot->position();
  for (const Ref<Node>& r : s.turns) {
    Node* n = r.tryGet();
    if (!n || std::hypot(n->position().x - about.x, n->position().z - about.z) > kAround) continue;
    n->SetPositionAndRotation(about + by * (n->position() - about), by * n->rotation());
  }
  turned_[i] = to;
}

Pose MenuStops::Beside(const Vec3& eyes, float heading, int side, float angle, float distance, float drop) {
  const float yaw = glm::radians(heading + (side < 0 ? -1.0f : 1.0f) * angle);
  const Vec3 at = eyes + Vec3(std::sin(yaw) * distance, -drop, std::cos(yaw) * distance);
  const Vec3 d = at - eyes;
  const float pitch = glm::degrees(std::atan2(-d.y, std::hypot(d.x, d.z)));
  return {at, EulerToQuat(Vec3(pitch, glm::degrees(yaw), 0))};
}

namespace {
// A drawn thing the menu must not stand in or behind: its mesh's box in its own space.
struct Obstacle {
  Mat4 toLocal;
  Bounds local, world;
};
bool Inside(const Obstacle& o, const Vec3& p) {
  if (glm::any(glm::lessThan(p, o.world.min)) || glm::any(glm::greaterThan(p, o.world.max))) return false;
  const Vec3 q(o.toLocal * Vec4(p, 1));
  return glm::all(glm::greaterThanEqual(q, o.local.min)) && glm::all(glm::lessThanEqual(q, o.local.max));
}
// The eight corners of a box given in a frame, in the world.
std::array<Vec3, 8> Corners(const Mat4& toWorld, const Bounds& b) {
  std::array<Vec3, 8> c;
  for (int i = 0; i < 8; ++i)
    c[i] = Vec3(toWorld * Vec4(i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z, 1));
  return c;
}
// Whether two boxes, each given by its corners, overlap: no axis of theirs (a face's normal or
// the cross of two edges) keeps them apart.
bool Overlap(const std::array<Vec3, 8>& a, const std::array<Vec3, 8>& b) {
  const auto edges = [](const std::array<Vec3, 8>& c) {
    return std::array<Vec3, 3>{c[1] - c[0], c[2] - c[0], c[4] - c[0]};
  };
  const std::array<Vec3, 3> ea = edges(a), eb = edges(b);
  std::vector<Vec3> axes;
  for (int i = 0; i < 3; ++i) {
    axes.push_back(glm::cross(ea[(i + 1) % 3], ea[(i + 2) % 3]));
    axes.push_back(glm::cross(eb[(i + 1) % 3], eb[(i + 2) % 3]));
    for (const Vec3& e : eb) axes.push_back(glm::cross(ea[i], e));
  }
  for (const Vec3& axis : axes) {
    if (glm::dot(axis, axis) < 1e-12f) continue;
    float minA = FLT_MAX, maxA = -FLT_MAX, minB = FLT_MAX, maxB = -FLT_MAX;
    for (const Vec3& p : a) minA = std::min(minA, glm::dot(p, axis)), maxA = std::max(maxA, glm::dot(p, axis));
    for (const Vec3& p : b) minB = std::min(minB, glm::dot(p, axis)), maxB = std::max(maxB, glm::dot(p, axis));
    if (maxA < minB || maxB < minA) return false;
  }
  return true;
}
void Gather(Node& n, const Node* menu, const Node* rig, std::vector<Obstacle>& out) {
  if (!n.activeInHierarchy() || &n == menu || &n == rig || n.GetComponent<Interactable>()) return;
  const Renderer* r = n.GetComponent<Renderer>();
  auto* shape = n.GetComponent<Shape>();
  if (r && r->enabled() && shape && shape->enabled())
    if (auto mesh = shape->mesh(); mesh && !mesh->indices.empty()) {
      Bounds local = mesh->bounds;
      local.min -= Vec3(0.01f);
      local.max += Vec3(0.01f);
      out.push_back({n.worldToLocal(), local, local.Transformed(n.localToWorld())});
    }
  for (Node* c : n.children()) Gather(*c, menu, rig, out);
}
}  // namespace

Pose MenuStops::ClearPlace(const Vec3& eyes, float heading) const {
  Node* m = MenuNode();
  const RigTeleporter* t = teleporter_.tryGet();
  const Node* rig = t ? t->rigNode() : nullptr;  // the trainee's own hands and body do not count
  std::vector<Obstacle> obstacles;
  for (Node* root : const_cast<World&>(world()).roots()) Gather(*root, m, rig, obstacles);
  // The menu's boards (its panel, the icons beside it, the checklist that opens by it), each
  // where it stands against the menu.
  struct Board {
    Mat4 inMenu;
    Vec2 size;
  };
  std::vector<Board> boards;
  if (m) {
    const Mat4 toMenu = m->worldToLocal();
    for (Canvas* c : m->GetComponentsInChildren<Canvas>(true)) {
      // A board that turns to its reader, as it was made: it turns only as far as it keeps clear.
      const Node& n = c->node();
      const FaceTheReader* turns = n.parent() == m ? n.GetComponent<FaceTheReader>() : nullptr;
      boards.push_back({turns ? glm::translate(Mat4(1), n.localPosition()) * glm::mat4_cast(turns->madeTurn()) *
                                    glm::scale(Mat4(1), turns->madeScale())
                              : toMenu * n.localToWorld(),
                        c->size});
    }
  }
  const Vec3 scale = m ? m->lossyScale() : Vec3(1);
  auto clear = [&](const Pose& p) {
    const Mat4 at = glm::translate(Mat4(1), p.position) * glm::mat4_cast(p.rotation) * glm::scale(Mat4(1), scale);
    for (const Board& b : boards) {
      const Mat4 w = at * b.inMenu;
      // The board as a thin slab (a bench's edge or a helmet's brim through it counts however
      // small), and points along the line from the eyes to its middle.
      const Bounds slab{Vec3(-b.size.x / 2, -b.size.y / 2, -0.005f), Vec3(b.size.x / 2, b.size.y / 2, 0.005f)};
      const std::array<Vec3, 8> board = Corners(w, slab);
      const Bounds around = slab.Transformed(w);
      for (const Obstacle& o : obstacles)
        if (glm::all(glm::lessThanEqual(around.min, o.world.max)) &&
            glm::all(glm::lessThanEqual(o.world.min, around.max)) &&
            Overlap(board, Corners(glm::inverse(o.toLocal), o.local)))
          return false;
      const Vec3 middle(w * Vec4(0, 0, 0, 1));
      for (int k = 2; k < 10; ++k)
        for (const Obstacle& o : obstacles)
          if (Inside(o, eyes + (middle - eyes) * (k / 10.0f))) return false;
    }
    return true;
  };
  std::optional<Pose> first;
  for (int s : {side, -side})
    for (float d : {distance, distance * 0.82f, distance * 1.15f})
      for (float a : {angle, angle + 12, angle - 12}) {
        const Pose p = Beside(eyes, heading, s, a, d, drop);
        if (!first) first = p;
        if (clear(p)) return p;
      }
  return *first;
}

void MenuStops::Arrived() {
  RigTeleporter* t = teleporter_.tryGet();
  Node* m = MenuNode();
  if (!t || !m) return;
  const Node* rig = t->rigNode();
  const Node* head = t->head.valid() ? t->head.tryGet() : nullptr;
  const Vec3 eyes = head ? head->position() : rig->position() + Vec3(0, 1.6f, 0);
  const float heading = HeadingOf(head ? head->rotation() : rig->rotation());
  const Vec3 floor(eyes.x, rig->position().y, eyes.z);
  const MenuStop* stop = StopAt(floor);
  if (stop) TurnRound(*stop, heading);
  if (stop && stop->keep) return;
  if (Node* place = stop ? stop->place.tryGet() : nullptr) {
    m->SetPositionAndRotation(place->position(), place->rotation());
    return;
  }
  const Pose p = ClearPlace(eyes, heading);
  m->SetPositionAndRotation(p.position, p.rotation);
}

namespace {
// How far behind a point of the panel a board of the menu still covers it: the hand points from
// below the eyes, and a board that close behind meets its ray first at the panel's edges.
constexpr float kCoversBehind = 0.3f;
}  // namespace

bool MenuStops::InTheWayOf(const Canvas& panel, const Vec3& eyes) const {
  const Node* m = MenuNode();
  if (!m || !m->activeInHierarchy()) return false;
  const UiBox area = panel.box();
  for (Canvas* board : m->GetComponentsInChildren<Canvas>()) {
    if (!board->isActiveAndEnabled() || board == &panel) continue;
    for (float fx : {0.1f, 0.5f, 0.9f})
      for (float fy : {0.1f, 0.5f, 0.9f}) {
        const Vec3 to = panel.CanvasToWorld(area.min + area.size() * Vec2(fx, fy)) - eyes;
        const float far = glm::length(to);
        Vec2 at;
        float d;
        if (far < 1e-3f || !board->RayToCanvas(eyes, to / far, at, d)) continue;
        if (board->box().Contains(at) && d < far + kCoversBehind) return true;
      }
  }
  return false;
}

void MenuStops::PanelPlaced(Ref<Node> panel, Pose head) {
  Node* p = panel.tryGet();
  const Canvas* c = p ? p->GetComponent<Canvas>() : nullptr;
  Node* m = MenuNode();
  if (!c || !m || p->IsChildOf(m)) return;
  if (!InTheWayOf(*c, head.position)) return;
  world().log().Info("the menu makes way for " + p->name());
  const float heading = HeadingOf(head.rotation);
  Pose place = ClearPlace(head.position, heading);
  m->SetPositionAndRotation(place.position, place.rotation);
  // The rule's places keep off the line of sight; should the first clear one still cover the panel,
  // the other side does not.
  if (InTheWayOf(*c, head.position)) {
    place = Beside(head.position, heading, -side, angle, distance, drop);
    m->SetPositionAndRotation(place.position, place.rotation);
  }
}

}  // namespace mw

MW_REGISTER(mw::MenuStops)
