/*
 * Builds small worlds by hand, ticks them, and checks when component hooks run, when destroyed
 * objects go, what lookups, timed calls and listeners do, and what the log keeps. The lifecycle
 * tests hang Probe components on nodes; each hook appends a line to a string vector owned by the
 * test, and the test compares that trace with the expected order. Teardown of a world still runs
 * hooks, so the vector must be declared before the world that writes to it. World::Destroy only
 * queues an object, so its effects are read after the next Tick.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/world.h"

namespace mw {
namespace {

// Records its hooks in a shared trace.
struct Probe : Component {
  // With no trace set the hooks stay silent, which lets the lookup and timer tests use a bare
  // Probe.
  std::vector<std::string>* trace = nullptr;
  std::string id;
  void Say(const char* hook) {
    if (trace) trace->push_back(id + " " + hook);
  }
  void OnCreate() override { Say("create"); }
  void OnEnable() override { Say("enable"); }
  void OnStart() override { Say("start"); }
  void OnUpdate() override { Say("update"); }
  void OnDisable() override { Say("disable"); }
  void OnDestroy() override { Say("destroy"); }
};

// Switches the node off before adding the probe, so that trace and id are set before the create
// hook can report. The node is left inactive: the caller must activate it or the probe never
// wakes.
Probe* AddProbe(Node* n, std::vector<std::string>& trace, std::string id) {
  n->SetActive(false);
  auto* p = n->AddComponent<Probe>();
  p->trace = &trace;
  p->id = std::move(id);
  return p;
}

TEST(World, LifecycleHooksFollowActivity) {
  Log::SetDefaultEcho(false);
  std::vector<std::string> trace;  // outlives the world, whose teardown still reports
  World w;
  World::Scope s(w);
  Node* a = w.CreateNode("a");
  AddProbe(a, trace, "a");
  a->SetActive(true);
  w.Tick(0.01);
  // Off and on again between ticks: both hooks run at once, and neither create nor start is
  // repeated.
  a->SetActive(false);
  a->SetActive(true);
  w.Tick(0.01);
  w.Destroy(a);
  EXPECT_EQ(trace.back(), "a update");  // destruction waits for the end of the frame
  w.Tick(0.01);
  // By cause: activation gives create and enable, the first tick start and update, the toggle
  // disable and enable, the second tick one update. The last tick still updates the queued object
  // before it is disabled and destroyed.
  std::vector<std::string> want = {"a create", "a enable", "a start",  "a update",  "a disable",
                                   "a enable", "a update", "a update", "a disable", "a destroy"};
  EXPECT_EQ(trace, want);
}

// An object destroyed in the frame it arrives in (made before the frame's first-frame hooks, as
// a scene's objects are) goes without starting.
TEST(World, AnObjectDestroyedBeforeItsFirstFrameNeverStarts) {
  Log::SetDefaultEcho(false);
  std::vector<std::string> trace;
  World w;
  World::Scope s(w);
  Node* a = w.CreateNode("a");
  AddProbe(a, trace, "a");
  Node* b = w.CreateNode("b", a);
  AddProbe(b, trace, "b");
  // Nothing wakes here, because the parent is still inactive. Activating it on the next line wakes
  // both, parent first.
  b->SetActive(true);
  a->SetActive(true);
  w.Destroy(a);
  w.Tick(0.01);
  // Disabling runs from the parent down and destruction from the child up. Neither a start nor an
  // update appears, although a tick ran.
  EXPECT_EQ(trace, (std::vector<std::string>{"a create", "a enable", "b create", "b enable", "a disable", "b disable",
                                             "b destroy", "a destroy"}));
}

TEST(World, InactiveParentHoldsBackItsChildrenUntilActivated) {
  Log::SetDefaultEcho(false);
  std::vector<std::string> trace;  // outlives the world, whose teardown still reports
  World w;
  World::Scope s(w);
  Node* parent = w.CreateNode("parent");
  parent->SetActive(false);
  Node* child = w.CreateNode("child", parent);
  // Setting the trace after adding is early enough here, since the inactive parent keeps the probe
  // from waking. The id stays empty, so the expected lines begin with a space.
  child->AddComponent<Probe>()->trace = &trace;
  w.Tick(0.01);
  EXPECT_TRUE(trace.empty());
  parent->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{" create", " enable"}));
}

TEST(World, ADestroyedSubtreeIsDisabledFromTheTopSoAChildCanBeTakenOut) {
  Log::SetDefaultEcho(false);
  std::vector<std::string> trace;
  World w;
  World::Scope s(w);
  Node* keeper = w.CreateNode("keeper");
  Node* part = w.CreateNode("part");
  Node* grip = w.CreateNode("grip", part);
  Node* hand = w.CreateNode("hand", grip);
  // The part's disable hook takes the hand model home, as a hand does when its part goes.
  struct Rescuer : Probe {
    Node* hand = nullptr;
    Node* home = nullptr;
    void OnDisable() override {
      Probe::OnDisable();
      // Changes the hierarchy in the middle of the disable pass. The hand leaves the subtree
      // before the pass reaches it, so it gets neither a disable nor a destroy.
      hand->SetParent(home);
    }
  };
  auto* r = part->AddComponent<Rescuer>();
  r->trace = &trace;
  r->id = "part";
  r->hand = hand;
  r->home = keeper;
  auto* g = grip->AddComponent<Probe>();
  g->trace = &trace;
  g->id = "grip";
  auto* h = hand->AddComponent<Probe>();
  h->trace = &trace;
  h->id = "hand";
  w.Tick(0.01);
  // Drops the lines from waking and the first update, so the trace holds just the frame of the
  // destruction.
  trace.clear();
  w.Destroy(part);
  w.Tick(0.01);
  EXPECT_EQ(trace, (std::vector<std::string>{"part update", "grip update", "hand update", "part disable",
                                             "grip disable", "grip destroy", "part destroy"}));
  EXPECT_EQ(hand->parent(), keeper);
  EXPECT_TRUE(hand->activeInHierarchy());
}

TEST(World, AComponentDestroyedWhileItsObjectGoesGoesWithTheObjectOnce) {
  Log::SetDefaultEcho(false);
  std::vector<std::string> trace;
  World w;
  World::Scope s(w);
  Node* part = w.CreateNode("part");
  // The first component's destruction hook also asks for its sibling to go.
  struct Tidier : Probe {
    Component* sibling = nullptr;
    void OnDestroy() override {
      Probe::OnDestroy();
      // Asks for the destruction of a component whose object is already being torn down.
      world().Destroy(sibling);
    }
  };
  auto* sibling = part->AddComponent<Probe>();
  sibling->trace = &trace;
  sibling->id = "sibling";
  auto* t = part->AddComponent<Tidier>();
  t->trace = &trace;
  t->id = "tidier";
  t->sibling = sibling;
  w.Tick(0.01);
  trace.clear();
  w.Destroy(part);
  w.Tick(0.01);
  // A second tick flushes whatever the hook queued during the first, so a repeated destruction
  // would show in the counts.
  w.Tick(0.01);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "sibling destroy"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "tidier destroy"), 1);
}

TEST(World, WhatIsQueuedToGoAndFreedEarlierWithItsParentIsNeverReadAgain) {
  Log::SetDefaultEcho(false);
  std::vector<std::string> trace;
  World w;
  World::Scope s(w);
  Node* rig = w.CreateNode("rig");
  Node* hand = w.CreateNode("hand", rig);
  AddProbe(hand, trace, "hand")->node().SetActive(true);
  Node* tray = w.CreateNode("tray");
  auto* glow = AddProbe(tray, trace, "glow");
  tray->SetActive(true);
  w.Tick(0.01);
  trace.clear();
  // The parent goes first and frees its child, which is queued after it.
  w.Destroy(rig);
  // The hand is now due to go twice, through its parent and by its own entry in the queue.
  w.Destroy(hand);
  // A component queued to go whose object is freed at once, before the queue is flushed.
  w.Destroy(glow);
  // Frees the probe together with its node while the probe's own queue entry is still waiting.
  w.DestroyImmediate(tray);
  // Objects made after the frees may take the freed places and must survive the flush.
  Node* later = w.CreateNode("later");
  AddProbe(later, trace, "later")->node().SetActive(true);
  w.Tick(0.01);
  w.Tick(0.01);
  // Counted while the world is alive, because its teardown will add a destroy line for the later
  // node as well.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "hand destroy"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "glow destroy"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "later destroy"), 0);
  EXPECT_EQ(w.Find("later"), later);
  EXPECT_FALSE(later->destroyed());
}

TEST(World, LookupsByNameAndTypeDepthFirst) {
  World w;
  World::Scope s(w);
  Node* plant = w.CreateNode("Plant");
  Node* belt = w.CreateNode("Belt", plant);
  Node* roller = w.CreateNode("Roller", belt);
  // Shallower than the other Roller but after it in depth-first order; a breadth-first search that
  // included inactive nodes would meet this one first.
  Node* hidden = w.CreateNode("Roller", plant);
  hidden->SetActive(false);
  roller->AddComponent<Probe>();
  hidden->AddComponent<Probe>();
  EXPECT_EQ(w.Find("Roller"), roller);
  EXPECT_EQ(plant->Find("Belt/Roller"), roller);
  EXPECT_EQ(plant->Find("Belt/Nothing"), nullptr);
  // The probe on the inactive node is left out unless true is passed.
  EXPECT_EQ(w.FindObjectsOfType<Probe>().size(), 1u);
  EXPECT_EQ(w.FindObjectsOfType<Probe>(true).size(), 2u);
  EXPECT_EQ(plant->FindDeep("Roller", false), roller);
}

TEST(World, TimedCallsByName) {
  World w;
  World::Scope s(w);
  auto* p = w.CreateNode("p")->AddComponent<Probe>();
  int once = 0, repeats = 0;
  p->Invoke("once", [&] { ++once; }, 0.5);
  p->InvokeRepeating("tick", [&] { ++repeats; }, 0.0, 0.25);
  p->InvokeRepeating("tick", [&] { ++repeats; }, 0.0, 0.25);  // a second schedule
  // A hundred ticks of 0.01 make one second, long enough for the single call at 0.5.
  for (int i = 0; i < 100; ++i) w.Tick(0.01);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeats, 2 * 5);  // at 0, 0.25, 0.5, 0.75 and 1, each schedule
  EXPECT_TRUE(p->IsInvoking("tick"));
  // One cancel ends both schedules of that name.
  p->CancelInvoke("tick");
  EXPECT_FALSE(p->IsInvoking("tick"));
  for (int i = 0; i < 100; ++i) w.Tick(0.01);
  EXPECT_EQ(repeats, 10);
  p->InvokeRepeating("tick", [&] { ++repeats; }, 0.1, 0.1);
  // The first call is due at 0.1, but the component goes at the end of the first tick, at 0.01, so
  // the count stays at 10. The probe must not be used after that tick.
  w.Destroy(&p->node());
  for (int i = 0; i < 100; ++i) w.Tick(0.01);
  EXPECT_EQ(repeats, 10);  // calls end with their component
}

TEST(World, ListenersEndWithTheirOwnerAndTheirScope) {
  struct Sim : Lifetime {
    void End() { expire(); }
  };
  struct Step : Lifetime {
    Token sim;
    // Ties the listener to a second lifetime besides its owner's: once the sim expires, the step
    // no longer hears the event, though it still exists itself.
    const Token* scopeToken() const override { return &sim; }
    int heard = 0;
    void Hear() { ++heard; }
  };
  Event<> e;
  Sim sim;
  Step step;
  step.sim = sim.token();
  e.Add(&step, &Step::Hear);
  e.Raise();
  sim.End();
  e.Raise();
  EXPECT_EQ(step.heard, 1);
  EXPECT_FALSE(e.HasListeners());
}

TEST(World, TwoWorldsShareNothing) {
  // One shared object that holds a separate value for each world, starting at 0.
  static const WorldLocal<int> counter;
  World a, b;
  counter.In(a) = 5;
  EXPECT_EQ(counter.In(b), 0);
  {
    World::Scope s(b);
    b.CreateNode("only in b");
    // Without a named world the access goes to the one in scope, b, so the 5 stored for a is
    // untouched.
    counter() = 7;
  }
  EXPECT_EQ(a.Find("only in b"), nullptr);
  EXPECT_EQ(counter.In(a), 5);
  a.log().Info("a line");
  EXPECT_FALSE(b.log().Contains("a line"));
}

TEST(Log, IdenticalLinesOfConsecutiveFramesAreFoldedInOutputButKeptForReaders) {
  Log log;
  log.SetEcho(false);
  for (int f = 1; f <= 5; ++f) {
    log.SetClock(f * 0.01, f);
    log.Warning("belt slipping");
  }
  EXPECT_EQ(log.Count("belt slipping"), 5);
  EXPECT_EQ(log.lines()[4].level, LogLevel::Warning);
}

TEST(Log, ALongRunKeepsItsRecentLinesAndCountsAllItWrote) {
  Log log;
  log.SetEcho(false);
  // More than twice the limit, so old lines have to be dropped along the way.
  const size_t total = Log::kMaxLines * 2 + 7;
  for (size_t i = 0; i < total; ++i) log.Info("line " + std::to_string(i));
  EXPECT_EQ(log.written(), total);
  // These are assertions because front and back below need a list that is not empty.
  ASSERT_LE(log.lines().size(), Log::kMaxLines);
  ASSERT_GE(log.lines().size(), Log::kMaxLines / 2);
  // A reader that follows by the count finds each kept line where the count says.
  const size_t first = log.written() - log.lines().size();
  EXPECT_EQ(log.lines().front().text, "line " + std::to_string(first));
  EXPECT_EQ(log.lines().back().text, "line " + std::to_string(total - 1));
}

}  // namespace
}  // namespace mw

namespace mw {
namespace {
// Looks for a probe below it when it wakes.
struct Seeker : Component {
  bool found = false;
  void OnCreate() override { found = node().GetComponentInChildren<Probe>() != nullptr; }
};

TEST(World, AWakingParentFindsItsChildrenAwake) {
  World w;
  World::Scope s(w);
  Node* parent = w.CreateNode("parent");
  parent->SetActive(false);
  // Added while the parent is inactive, so the search waits until the child exists. The result can
  // be read straight after activation, without a tick.
  auto* seeker = parent->AddComponent<Seeker>();
  w.CreateNode("child", parent)->AddComponent<Probe>();
  parent->SetActive(true);
  EXPECT_TRUE(seeker->found);
}
}  // namespace
}  // namespace mw
