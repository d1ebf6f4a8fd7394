#pragma once
// The scripted trainee: it acts only through the input a person has (head and hand poses at
// human speed, trigger, grip, buttons, keys) and reads the world to see where things are.
#include <cmath>
#include <functional>
#include <string>

#include "engine/scene/world.h"
#include "engine/xr/scripted_input.h"

namespace mw {

class Node;

namespace walkthrough {

// Where the eyes are, in the play area, of a trainee standing in its middle.
inline constexpr Vec3 kStand{0, 1.7f, 0};

class Trainee {
 public:
  Trainee(World& world, ScriptedInput& input);

  World& world() { return world_; }
  ScriptedInput& input() { return input_; }

  // Advances the world by `frames` frames of `dt`; `realDelay` lets answers from other threads
  // (the platform, the room) arrive meanwhile.
  void Frames(int frames);
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s / dt))); }
  // Ticks until `done` holds or `timeout` simulated seconds pass; false on time-out.
  bool Until(const std::function<bool()>& done, double timeout = 10);

  // Turns the right hand's aim, at a person's speed, onto the middle of a panel element (a
  // node with a UiRect on a shown canvas), then pulls and lets go of the trigger. False when
  // the element is not shown.
  bool Press(Node& element);
  // Turns the right hand's aim onto the middle of a panel element without pulling the trigger
  // (to scroll a list with the thumb-stick). False when the element is not shown.
  bool PointAt(Node& element);
  // Selects a text field, takes back what it holds a key at a time and types `text`. False when
  // the field is not shown.
  bool Fill(Node& field, const std::string& text);
  // Turns the right hand, at a person's speed, until the ray of `pointer` (a pointer the hand
  // carries) runs through `target`, then pulls and lets go of the trigger.
  void PointAndSelect(Node& pointer, const Vec3& target);
  // Stands up and walks back to where it stood at the start of its play area, the hands let down
  // to rest, at a person's pace: what a person does on coming back to the menu's board from
  // wherever a sim took them (kneeling at a part, a step from a wall).
  void StandBack();
  // Stands up where it is in the play area, facing ahead, the hands let down to rest: what a
  // person does on coming back to the menu, which puts them before its board wherever they
  // stand; walking back to the middle would take them off it.
  void StandUp();
  // Types on the keyboard, a key at a time.
  void Type(const std::string& text);
  void Tap(Key k);

  double dt = 1.0 / 60;
  double realDelayMs = 0;  // slept per frame, for replies from other threads
  // Runs after each of this trainee's frames: the other devices of a session go on meanwhile.
  std::function<void()> alongside;

 private:
  void AimAt(const Vec3& target);
  // Walks to `stand` (the eyes' place in the play area), upright and facing ahead, the hands
  // coming down to rest beside it.
  void WalkTo(const Vec3& stand);

  World& world_;
  ScriptedInput& input_;
};

// The element at `path` under a root of the world ("MainMenu/LoginPanel/SignIn"); null if none.
Node* Find(World& w, std::string_view path);
// The same, for a fixture that needs it there: throws "no object PATH" if none.
Node& Require(World& w, std::string_view path);

}  // namespace walkthrough
}  // namespace mw
