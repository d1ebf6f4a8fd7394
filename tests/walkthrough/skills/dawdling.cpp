// A clumsy trainee's dawdling: once something glows to be done, it stands about instead, until the
// sim reminds it (a voice after the silence, or the glow starting again), twice in a run.
#include "engine/toolkit/interactor.h"
#include "walkthrough/seen.h"
#include "walkthrough/sight.h"
#include "walkthrough/skills.h"

namespace mw::walkthrough {

namespace {
struct Memory {
  int dawdled = 0;
  double next = -1;  // when the next spell may begin, drawn once something first glows
};
Memory& Remembered(World& w) {
  static WorldLocal<Memory> memory;
  return memory.In(w);
}
constexpr int kTimes = 2;        // in a run
constexpr double kApart = 60;    // seconds, at least, between two
constexpr int kLater = 60;       // seconds, at most, that a spell comes later than it could
constexpr double kLongest = 45;  // seconds a reminder is waited for
}  // namespace

bool Dawdle(Body& body) {
  if (body.style() != Style::Clumsy || body.Speaking()) return false;
  World& w = body.world();
  Memory& m = Remembered(w);
  Interactor* hand = body.RightHand();
  if (m.dawdled >= kTimes || (m.next >= 0 && w.time() < m.next) || !hand || hand->grabbedObject()) return false;
  std::vector<Drawn> glowing;
  for (const Drawn& d : body.sight().Glowing())
    if (!d.translucent && !OwnBody(body, *d.node)) glowing.push_back(d);
  if (glowing.empty()) return false;
  // The trainee's chance says at which glow it stands about: the first, or one a while later.
  if (m.next < 0) {
    m.next = w.time() + static_cast<double>(body.Chance(kLater));
    if (w.time() < m.next) return false;
  }
  ++m.dawdled;
  m.next = w.time() + kApart + static_cast<double>(body.Chance(kLater));
  body.Note("dawdle");
  // The reminder: the voice again, or a glow seen to start after a spell without one.
  const double from = w.time();
  bool reminded = false, dark = false;
  while (!reminded && w.time() - from < kLongest) {
    body.Step(6);
    if (body.Speaking()) reminded = true;
    const bool glows = !body.sight().Glowing().empty();
    if (!glows) dark = true;
    if (glows && dark) reminded = true;
  }
  body.Note(reminded ? "reminded" : "no reminder");
  return true;
}

}  // namespace mw::walkthrough
