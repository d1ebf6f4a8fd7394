#pragma once
// Tweens: values that move to a target over time on the world's clock (positions, rotations,
// scales, material properties, or any value through a setter), alone or in chains.
//
//   Tweens& tw = world().Get<Tweens>();
//   tw.MoveAxis(*part, Axis::Y, 10.2227f, 1.5).BindTo(*this);
//   TweenHandle pulse = tw.Chain().Repeat(-1, LoopMode::BackAndForth).BindTo(*this);
//   pulse.With(tw.MaterialColor(*mat, "_EmissionColor", cyan, 1.0));
//
// The rules:
// - A tween made during a frame first advances in the next frame's animation phase, so its
//   settings can be chained after it is made. It takes its start values (the target's current
//   position, colour...) when it starts, at its first advance past its delay.
// - A tween of zero duration finishes at that first advance: end values, then its callbacks.
// - Easing: QuadOut unless set; a chain moves through its own time linearly unless set.
// - A tween ends silently (no callbacks) once its target or any owner it is bound to is gone,
//   so nothing acts on dead objects. A handle stays safe to hold; it then reports !active().
// - Tweens on one axis only write that axis: moving X and Y of one object at once both work.
// - Callbacks may make, stop or finish tweens and destroy objects. A callback that throws is
//   logged as a script failure and ends its tween.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/math.h"
#include "engine/scene/world.h"

namespace mw {

class Material;
class Tweens;
struct TweenRec;

enum class Curve { Linear, QuadIn, QuadOut, QuadInOut, CubicIn, CubicOut, CubicInOut, SineIn, SineOut, SineInOut };
// The eased value of t in [0, 1].
double Eased(Curve e, double t);

enum class LoopMode {
  Replay,        // each loop starts again from the start values
  BackAndForth,  // odd loops play backwards
  Cumulative,    // each loop goes on from where the last ended, by the same change
};
enum class Coords { World, Local };
enum class Axis { X, Y, Z };
enum class TurnMode {
  Shortest,  // to the target orientation the short way (a target of 360 is the orientation 0)
  Euler,     // through the Euler angles from the current ones to the given ones: 0 to 360 is a turn
};

// A checked handle to a tween or chain. Empty, ended and reused slots all read as not active,
// and every call on such a handle does nothing.
class TweenHandle {
 public:
  TweenHandle() = default;

  // Made and not yet ended (finished, stopped or dropped with its target or owner).
  bool active() const;
  // Active and not paused; a tween in its delay is playing.
  bool playing() const;
  // One loop, its delay excluded (a chain: from its start to its last item's end).
  double duration() const;
  // Seconds advanced so far, delay included.
  double elapsed() const;

  // Settings, normally chained right after making the tween.
  TweenHandle& Easing(Curve e);
  TweenHandle& After(double seconds);                                // delay before it starts
  TweenHandle& Repeat(int loops, LoopMode mode = LoopMode::Replay);  // -1: endless
  // Ends silently when `owner` ends, or its scope (a step's sim) does.
  TweenHandle& BindTo(const Lifetime& owner);
  TweenHandle& OnDone(std::function<void()> fn);   // at its end, also when finished early
  TweenHandle& OnLoop(std::function<void()> fn);   // at the end of every loop, the last included
  TweenHandle& OnFrame(std::function<void()> fn);  // after each advance has written its values

  // Chains. An added tween belongs to the chain from then on and plays on the chain's clock;
  // inside a chain an endless tween plays one loop.
  TweenHandle& Then(const TweenHandle& t);                // after everything added so far
  TweenHandle& With(const TweenHandle& t);                // at the start of the item added last
  TweenHandle& At(double seconds, const TweenHandle& t);  // at a time of the chain
  TweenHandle& ThenWait(double seconds);                  // a pause after everything added so far
  TweenHandle& ThenCall(std::function<void()> fn);        // a call after everything added so far
  TweenHandle& CallAt(double seconds, std::function<void()> fn);
  // Calls fire as the chain's time passes them forwards.

  // Ends now where it stands, without callbacks.
  void Stop();
  // Plays to the end at once: end values, the callbacks passed on the way, OnDone. An endless
  // tween ends at the end of its current loop.
  void Finish();
  // Holds it where it is; a tween inside a chain pauses with its chain.
  void Pause();
  void Resume();

  friend bool operator==(const TweenHandle& a, const TweenHandle& b) {
    return a.sys_ == b.sys_ && a.slot_ == b.slot_ && a.gen_ == b.gen_;
  }

 private:
  friend class Tweens;
  TweenRec* rec() const;
  Tweens* sys_ = nullptr;
  Token sysAlive_;
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;
};

// The world's tweens, advanced in the animation phase of each frame: world.Get<Tweens>().
class Tweens : public WorldSystem {
 public:
  explicit Tweens(World& w);
  ~Tweens() override;

  TweenHandle Move(Node& n, const Vec3& to, double seconds, Coords c = Coords::World);
  TweenHandle MoveAxis(Node& n, Axis a, float to, double seconds, Coords c = Coords::World);
  // Scale is local.
  TweenHandle Scale(Node& n, const Vec3& to, double seconds);
  TweenHandle ScaleAxis(Node& n, Axis a, float to, double seconds);
  // To Euler angles in degrees.
  TweenHandle Turn(Node& n, const Vec3& euler, double seconds, Coords c = Coords::World,
                   TurnMode m = TurnMode::Shortest);
  TweenHandle MaterialFloat(Material& m, std::string property, float to, double seconds);
  TweenHandle MaterialColor(Material& m, std::string property, const Color& to, double seconds);
  // A value from `from` to `to`, handed to `set` at each advance.
  TweenHandle Value(float from, float to, double seconds, std::function<void(float)> set);
  TweenHandle Value(const Vec3& from, const Vec3& to, double seconds, std::function<void(const Vec3&)> set);
  TweenHandle Value(const Color& from, const Color& to, double seconds, std::function<void(const Color&)> set);
  // An empty chain; see TweenHandle::Then.
  TweenHandle Chain();

  // The tweens made directly on a target (a node or a material; tweens inside chains belong
  // to their chain and are not counted).
  void StopAll(const Lifetime& target);
  void FinishAll(const Lifetime& target);
  int CountOn(const Lifetime& target) const;
  // Tweens and chains not yet ended, chains' contents excluded.
  int activeCount() const;

  void Animate(double dt) override;
  void Shutdown() override;

 private:
  friend class TweenHandle;
  TweenRec& Make(int kind, const Lifetime* target, double seconds);
  TweenHandle HandleOf(const TweenRec& r);
  TweenRec* Rec(uint32_t slot) const;
  TweenRec* Find(uint32_t slot, uint32_t gen) const;
  bool Alive(const TweenRec& r) const;
  bool Fire(TweenRec& r, const std::function<void()>& fn);
  void Start(TweenRec& r);
  void Seek(TweenRec& r, double p);
  void Render(TweenRec& r, int cycle, double frac);
  void RenderChain(TweenRec& r, double t);
  void NextLoop(TweenRec& r);
  void Apply(TweenRec& r, float e, int cycles);
  void LayOut(TweenRec& r);
  double Total(TweenRec& r);
  void End(TweenRec& r);
  void FinishRec(TweenRec& r);
  void Add(TweenRec& chain, const TweenHandle& t, int place, double at);
  void Invalidate(TweenRec& r);
  void Free(uint32_t slot);

  World& world_;
  Token alive_;
  std::vector<std::unique_ptr<TweenRec>> recs_;
  std::vector<uint32_t> free_;
  std::vector<uint32_t> top_;  // tweens advanced by the world; chains advance their own
};

}  // namespace mw
