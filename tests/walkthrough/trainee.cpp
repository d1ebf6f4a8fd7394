/*
 * Turns what a scripted person means to do into head, hand, trigger and key state in the shared
 * ScriptedInput, then ticks the world so the sim can read it. A press is therefore always a write,
 * some frames, a write back and more frames. Panel actions stack: Fill presses, Press points,
 * PointAt aims, and a refusal from PointAt comes back up before a trigger is pulled or a key
 * typed.
 */
#include "walkthrough/trainee.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "engine/scene/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/xr/desktop_input.h"

namespace mw::walkthrough {

Trainee::Trainee(World& world, ScriptedInput& input) : world_(world), input_(input) {
  input_.SetHead(kStand);
  input_.SetHand(Hand::Right, kRightRest);
  input_.SetHand(Hand::Left, kLeftRest);
}

void Trainee::StandBack() { WalkTo(kStand); }

void Trainee::StandUp() {
  // What a hand holds stays in it: a person stands up with the part they carry.
  HandSample& right = input_.state.hand(Hand::Right);
  HandSample& left = input_.state.hand(Hand::Left);
  const Vec3 at = input_.state.head.position;
  const Vec3 stand{at.x, kStand.y, at.z};
  right.trigger = left.trigger = 0;
  const Quat ahead(1, 0, 0, 0);
  // Rest places are offsets from the standing head: with the head at x 1, z 2 the right hand goes
  // to (1.18, 1.25, 2.3).
  MoveTo(
      [&] { return Posture{stand, ahead, stand + (kRightRest - kStand), stand + (kLeftRest - kStand), ahead, ahead}; });
}

Quat Trainee::Heading(const Quat& look) {
  Vec3 f = look * Vec3(0, 0, 1);
  f.y = 0;
  // Looking straight up or down leaves no level part to take a heading from, so it falls back to
  // 0, facing +Z. A look along +X gives 90 degrees.
  const float heading = glm::length(f) > 1e-3f ? glm::degrees(std::atan2(f.x, f.z)) : 0.0f;
  return AngleAxis(heading, Vec3(0, 1, 0));
}

Quat Trainee::LookAhead(const Quat& look) {
  return Heading(look) * AngleAxis(DesktopInput::kStartPitch, Vec3(1, 0, 0));
}

void Trainee::Rise() {
  const Posture from = posture();
  if (from.head.y >= kStand.y - kUpright) return;
  const Quat ahead = LookAhead(from.look);
  // The start posture is captured once, so the goal holds still while the body rises: eyes at 1.2
  // lift head and hands by 0.5.
  MoveTo([&] {
    Posture p = StoodUp(from);
    p.look = ahead;
    return p;
  });
}

void Trainee::Frames(int frames) {
  for (int i = 0; i < frames; ++i) {
    if (beforeFrame) beforeFrame();
    world_.Tick(dt);
    if (alongside) alongside();
    if (realDelayMs > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(realDelayMs));
  }
}

bool Trainee::Until(const std::function<bool()>& done, double timeout) {
  const int frames = static_cast<int>(timeout / dt);
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    Frames(1);
  }
  // The loop tests before each tick, so what the last frame brought about is tested here. A
  // timeout under one frame ticks nothing and still gets this one test.
  return done();
}

void Trainee::PullTrigger() {
  HandSample& h = input_.state.hand(Hand::Right);
  h.trigger = 1;
  Frames(3);
  h.trigger = 0;
  Frames(3);
}

bool Trainee::PointAt(Node& element) {
  auto* rect = element.GetComponent<UiRect>();
  Canvas* canvas = rect ? rect->canvas() : nullptr;
  if (!canvas || !element.activeInHierarchy()) return false;
  // What to press is chosen now, from where it stands: put down elsewhere since it last looked
  // (back at the menu, in a sim), it looks ahead there first, and then points at it.
  NoticeArrival();
  ChooseAfresh();
  canvas->Layout();
  AimAt(canvas->CanvasToWorld(rect->box().center()));
  return true;
}

bool Trainee::Press(Node& element) {
  if (!PointAt(element)) return false;
  PullTrigger();
  return true;
}

bool Trainee::Fill(Node& field, const std::string& text) {
  if (!Press(field)) return false;
  if (auto* f = field.GetComponent<UiInputField>())
    for (size_t n = f->text.size(); n > 0; --n) Tap(Key::Backspace);
  Type(text);
  return true;
}

void Trainee::Type(const std::string& text) {
  for (char c : text) {
    input_.Type(std::string(1, c));
    Frames(1);
    // Cleared after one frame, or the next seven would still carry the same character.
    input_.state.text.clear();
    Frames(7);
  }
}

void Trainee::Tap(Key k) {
  input_.SetKey(k, true);
  Frames(2);
  input_.SetKey(k, false);
  Frames(2);
}

Node* Find(World& w, std::string_view path) {
  const std::string_view first = path.substr(0, path.find('/'));
  for (Node* r : w.roots()) {
    if (r->name() != first) continue;
    Node* n = first.size() == path.size() ? r : r->Find(path.substr(first.size() + 1));
    // A root of the right name without the rest of the path does not end the search, since another
    // root may share its name.
    if (n) return n;
  }
  return nullptr;
}

Node& Require(World& w, std::string_view path) {
  Node* n = Find(w, path);
  if (!n) throw std::runtime_error("no object " + std::string(path));
  return *n;
}

}  // namespace mw::walkthrough
