#pragma once
// The scripted trainee: it acts only through the input a person has (head and hand poses at
// human speed, trigger, grip, buttons, keys). Every pose it writes is steered a frame at a time
// towards where it wants to be, within what a body can do: hands within reach of the head, and
// head, hands and feet no faster than a person's (engine/xr/scripted_input.h checks the same).
#include <cmath>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/xr/scripted_input.h"

namespace mw {

class Collider;
class Node;

namespace walkthrough {

// Where the eyes are, in the play area, of a trainee standing in its middle.
inline constexpr Vec3 kStand{0, 1.7f, 0};
// Where the hands hang, standing there and facing +Z: the right a little higher, ready.
inline constexpr Vec3 kRightRest{0.18f, 1.25f, 0.3f}, kLeftRest{-0.18f, 1.0f, 0.25f};
// How far below that the eyes may be and the trainee still stand upright.
inline constexpr float kUpright = 0.05f;

// Where the trainee wants its head and hands, in the play area. The hands turn with their aim.
struct Posture {
  Vec3 head{0};
  Quat look{1, 0, 0, 0};
  Vec3 right{0}, left{0};
  Quat rightTurn{1, 0, 0, 0}, leftTurn{1, 0, 0, 0};
};

// `p` stood up where it is, bent or kneeling as it was: the head at standing height, the hands
// coming up with it as they are. Standing already, the same.
inline Posture StoodUp(Posture p) {
  if (p.head.y >= kStand.y - kUpright) return p;
  const Vec3 up(0, kStand.y - p.head.y, 0);
  p.head += up;
  p.right += up;
  p.left += up;
  return p;
}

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

  // Where head and hands are now.
  Posture posture() const;
  // Moves a frame at a time towards `goal`, asked again each frame (the rig may move meanwhile),
  // until there or `timeout` seconds pass; false on time-out. Hands that would leave the head's
  // reach are drawn along with it.
  bool MoveTo(const std::function<Posture()>& goal, double timeout = 30);
  // Turns the head, at a person's pace, to look at a point of the world.
  void LookAt(const Vec3& world);
  // Whether the trainee was put down elsewhere (a teleport) since it last noticed: then it looks
  // ahead at what stands before it first, as a person put somewhere new does. Put
  // down in the middle of a move, it makes no further move until `ChooseAfresh` (what it went for
  // stands round where it was), or a few seconds pass.
  bool NoticeArrival();
  void ChooseAfresh() { putDownAt_ = -1; }
  // Walks within reach of a world point, looking at it, and brings the right hand there.
  void ReachWith(const Vec3& world);
  // The same for the left hand, the right one kept where it is beside the head.
  void ReachLeftWith(const Vec3& world);

  // Turns the right hand's aim, at a person's speed, onto the middle of a panel element (a
  // node with a UiRect on a shown canvas), then pulls and lets go of the trigger. False when
  // the element is not shown.
  bool Press(Node& element);
  // Turns the right hand's aim onto the middle of a panel element without pulling the trigger
  // (to scroll a list with the thumb-stick). False when the element is not shown.
  bool PointAt(Node& element);
  // Turns the right hand's aim, at a person's speed, onto a world point.
  void AimAt(const Vec3& target);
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
  // Stands up where it is in the play area, facing ahead, the hands let down to rest with what
  // they hold: what a person does on coming back to the menu, which puts them before its board
  // wherever they stand (walking back to the middle would take them off it), or to look over
  // what is in the way.
  void StandUp();
  // Bent down or kneeling for something, stands up where it is with what the hands hold, the
  // hands coming up with the head and the eyes looking ahead the way they look, a little down:
  // what a person does once they have taken what lay low. Standing already, it stays.
  void Rise();
  // Bent down or kneeling over its work with nothing more to do there, straightens up where it
  // is, the eyes kept on what they last looked at or reached for (from no steeper than a person
  // standing looks down) and the empty hands let down to the sides: what a person does who has
  // done their part and waits for what comes. Standing already, only the hands come down.
  void Straighten();
  // Types on the keyboard, a key at a time.
  void Type(const std::string& text);
  void Tap(Key k);

  // A world point in the play area, and back.
  Vec3 ToPlayArea(const Vec3& world) const;
  Vec3 ToWorld(const Vec3& local) const;

  double dt = 1.0 / 60;
  double realDelayMs = 0;  // slept per frame, for replies from other threads
  double takeIn = 0;       // seconds it stands looking ahead where it was put down
  // Runs before each of this trainee's frames: what the frame must not race (answers from other
  // threads still on their way) is waited for.
  std::function<void()> beforeFrame;
  // Runs after each of this trainee's frames: the other devices of a session go on meanwhile.
  std::function<void()> alongside;
  // Told when walking opens a hand that was closed (what it held let go of), for the trace.
  std::function<void(Hand)> openedHand;
  // Told when it notices it was put down elsewhere, before it looks ahead, for the trace.
  std::function<void()> arrived;
  // Whether the trainee sees floor to stand on at a world point of the play area's floor level;
  // unset, everywhere.
  std::function<bool(const Vec3&)> floorAt;
  // Whether the trainee sees the way across the floor clear for its body, between two world
  // points of the play area's floor level, its eyes so high above them; and whether it sees room
  // to stand at one. Unset, everywhere. What it walks into stops it all the same: these choose
  // the way round.
  std::function<bool(const Vec3&, const Vec3&, float)> wayClear;
  std::function<bool(const Vec3&, float)> roomAt;

 private:
  // `p` with the hands that hold nothing let down to the sides of its head, facing `facing`.
  Posture HandsDown(Posture p, const Quat& facing) const;
  static constexpr double kPutDownPause = 3;  // seconds
  std::optional<Vec3> lookedAt_;              // world: what the eyes were last turned to
  double putDownAt_ = -1;                     // when a move was cut short by a teleport
  int teleportsSeen_ = 0;                     // teleports noticed
  Vec3 PlayArea() const;
  // Turns the right hand until `dir` (play area) runs along its aim.
  void TurnHand(const Vec3& dir);
  // Walks to `stand` (the eyes' place in the play area), upright and facing ahead, the hands
  // coming down to rest beside it.
  void WalkTo(const Vec3& stand);
  void PullTrigger();
  // What the body bumps into with its eyes at `head` (play area).
  std::vector<Collider*> ObstaclesAt(const Vec3& head) const;
  // The head's next place from `from` towards `to` (play area), a step away: across the floor it
  // stops at what it would walk into and slides along it; up and down it goes as it will.
  Vec3 StepHead(const Vec3& from, const Vec3& to) const;
  // Whether the body is seen to walk straight from `from` to `to` (play area) with nothing in
  // its way.
  bool WalksStraight(const Vec3& from, const Vec3& to) const;
  // A place to walk by, on the way from `from` to `to` round what stands between; none if none.
  std::optional<Vec3> WayRound(const Vec3& from, const Vec3& to) const;
  // Where to stand, eyes at the height `eyes`, to reach `hand` (play area) from `from`: on a
  // floor, with room for the body, the hand within reach, walked to straight or round one thing;
  // the nearest such place, none if none.
  std::optional<Vec3> StandToReach(const Vec3& from, const Vec3& hand, float eyes) const;
  // The places round `hand` (play area) to reach it from, eyes at the height `eyes`, on a floor
  // and with room for the body; nearest `from` first.
  std::vector<Vec3> PlacesToReach(const Vec3& from, const Vec3& hand, float eyes) const;
  // Shut in where no place to reach `hand` is walked to, straight or round one thing (behind a
  // table, a wall at its back): the way back out along where it came, newest first, to the
  // first place on it from which one of those is walked to straight; and that place. Empty if
  // none.
  std::vector<Vec3> WayBack(const Vec3& hand, float eyes, Vec3& place) const;
  // Notes where the head has come to (play area), a quarter of a metre at a time.
  void Tread(const Vec3& head);
  // The turn about the upright to the heading of `look`, level.
  static Quat Heading(const Quat& look);
  // The look in the heading of `look`, a little down as the window opens.
  static Quat LookAhead(const Quat& look);

  // Where the feet have been since the trainee was last put down, in the world, newest last.
  std::deque<Vec3> trail_;

  World& world_;
  ScriptedInput& input_;
};

// The element at `path` under a root of the world ("MainMenu/LoginPanel/SignIn"); null if none.
Node* Find(World& w, std::string_view path);
// The same, for a fixture that needs it there: throws "no object PATH" if none.
Node& Require(World& w, std::string_view path);

}  // namespace walkthrough
}  // namespace mw
