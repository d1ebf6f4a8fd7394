// The energy-isolation sim's steps, each run alone by a step manager over a small stand-in of the
// switch room: the tool collection, the power-off with the fuse puller, the lock-out devices from
// the hand, the key steps, and the power-on that ends the sim; and, in the sim's own scene, where
// the power-on shows the puller its way.
#include "sims/cement/energy_isolation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/audio_manager.h"
#include "core/step_manager.h"
#include "engine/physics/body.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/toolkit/snap_zone.h"
#include "engine/toolkit/teleporter.h"
#include "interaction/base_interactable.h"
#include "sim_bench.h"
#include "sims/cement/ppe_kit.h"

namespace mw {
namespace {

// Builds a world holding a single step of the sim and checks that step by ticking simulated time
// and calling its handlers directly, where a trainee's hands would normally trigger them.
// SwitchRoom fills the sim's fields while its node is inactive, then activates it, so the
// components wake with their references in place. The tests mostly sample just before and just
// after a step's waits should end, and repeat calls or make them too early to show that these
// change nothing. Times add up from the room's creation, so changing one Run shifts the checks
// after it. The last test uses the sim's real content instead.
struct SwitchRoom {
  World w;
  World::Scope scope{w};
  SD_Energy_Isolation sounds;
  std::vector<std::shared_ptr<AudioClip>> clips;
  std::vector<std::shared_ptr<Material>> materials;
  Sim_Energy_Isolation* sim = nullptr;
  StepManager* steps = nullptr;
  Node* rig = nullptr;
  Node* hand = nullptr;
  int completed = 0;
  Lifetime listener;

  // The vector owns the clip and the Ref is made from its raw pointer. Growing the vector moves
  // the shared_ptrs but not the clips, so pointers handed out earlier stay valid.
  Ref<AudioClip> Clip(double seconds) {
    clips.push_back(std::make_shared<AudioClip>());
    clips.back()->SetLength(seconds);
    return Ref<AudioClip>(clips.back().get());
  }
  Material* NewMaterial() {
    materials.push_back(std::make_shared<Material>());
    return materials.back().get();
  }
  // Each node gets a material of its own, so two renderers share one only if the step copied it
  // across. The ghost checks in the lock-out and key tests depend on this.
  Node* Thing(const char* name, bool active = true, Node* parent = nullptr) {
    Node* n = w.CreateNode(name, parent);
    n->AddComponent<Renderer>()->SetMaterial(NewMaterial());
    n->SetActive(active);
    return n;
  }
  // The x position doubles as the warp point's identity: S2_1 is at 1, S2_2 at 2, S2_3 at 3 and S7
  // at 7, so RigX() alone tells where the rig was sent.
  Node* Spot(const char* name, float x) {
    Node* n = w.CreateNode(name);
    n->SetPosition({x, 0, 0});
    return n;
  }
  // Tools start hidden, so finding one active proves that the step showed it.
  Node* Tool(const char* name) {
    Node* n = Thing(name, false);
    n->AddComponent<Body>()->SetKinematic(false);
    n->AddComponent<CollisionBox>();
    n->AddComponent<Interactable>();
    n->AddComponent<BaseInteractable>();
    n->AddComponent<ObjectHighlighter>();
    return n;
  }
  Node* Touchable(const char* name, bool boxOn) {
    Node* n = Thing(name);
    n->AddComponent<CollisionBox>()->SetEnabled(boxOn);
    n->AddComponent<ObjectHighlighter>();
    n->AddComponent<ClipPlayer>();
    return n;
  }
  // A fuse puller: child 0 takes the fuse, child 1 is its mesh.
  Node* Puller(const char* name) {
    Node* p = w.CreateNode(name);
    p->AddComponent<Interactable>();
    // The jaw has to be created before the mesh, because the constructor and the tests reach these
    // two by child index and not by name.
    w.CreateNode("Jaw", p)->SetPosition({0, 0, 0.1f});
    Node* mesh = Thing("Mesh", true, p);
    mesh->AddComponent<CollisionBox>();
    mesh->AddComponent<ObjectHighlighter>();
    p->SetActive(false);
    return p;
  }
  // The trigger starts disabled, so a test that later finds it enabled knows that the step did it.
  Ref<Collider> Trigger(Node* n) {
    auto* box = n->AddComponent<CollisionBox>();
    box->SetTrigger(true);
    box->SetEnabled(false);
    return Ref<Collider>(box);
  }

  // A sim running the one step `step`; every line lasts 2 s, the chime and buzzer less than one.
  // `more` sets further fields before the sim wakes.
  explicit SwitchRoom(const char* step, const std::function<void(SwitchRoom&)>& more = {}) {
    Log::SetDefaultEcho(false);
    // A common length of 2 s lets the tests work out times by adding: a 1 s pause and one line end
    // at 3 s, a pause and four lines at 9 s. The PPE lines are not in this list; the PPE test sets
    // them through `more`.
    for (Ref<AudioClip>* c :
         {&sounds.Step1_1, &sounds.Step1_3, &sounds.Step2_1, &sounds.Step2_2, &sounds.Step3_1, &sounds.Step3_2,
          &sounds.Step3_3, &sounds.Step3_4, &sounds.Step4_1, &sounds.Step4_2, &sounds.Step4_3, &sounds.Step4_4,
          &sounds.Step4_5, &sounds.Step5_1, &sounds.Step5_2, &sounds.Step5_3, &sounds.Step5_4, &sounds.Step5_5,
          &sounds.Step6_1, &sounds.Step6_2, &sounds.Step6_3, &sounds.Step6_4, &sounds.Step6_5, &sounds.Step6_6,
          &sounds.Step8_1, &sounds.Step8_2, &sounds.Step8_3, &sounds.Step8_4, &sounds.Step8_5, &sounds.Step8_6})
      *c = Clip(2);
    sounds.sfxChime = Clip(0.5);
    sounds.sfxBuzzer = Clip(0.5);
    Node* simNode = w.CreateNode("Sim");
    simNode->SetActive(false);  // its components wake once their fields are set
    auto* audio = simNode->AddComponent<AudioManager>();
    sim = simNode->AddComponent<Sim_Energy_Isolation>();
    sim->audioManager = Ref<AudioManager>(audio);
    sim->sounds = Ref<SD_Energy_Isolation>(&sounds);
    rig = w.CreateNode("Rig");
    sim->teleporter = Ref<RigTeleporter>(w.CreateNode("Teleporter", rig)->AddComponent<RigTeleporter>());
    hand = w.CreateNode("RightHand");
    sim->RightHand = Ref<Node>(hand);
    sim->Button = Ref<Material>(NewMaterial());

    sim->S2_1_WarpPoint = Ref<Node>(Spot("S2_1", 1));
    sim->S2_2_WarpPoint = Ref<Node>(Spot("S2_2", 2));
    sim->S2_3_WarpPoint = Ref<Node>(Spot("S2_3", 3));
    sim->S7_WarpPoint = Ref<Node>(Spot("S7", 7));
    sim->Hasp = Ref<Node>(Tool("Hasp"));
    sim->LotoLock = Ref<Node>(Tool("LotoLock"));
    sim->DangerTag = Ref<Node>(Tool("DangerTag"));

    Node* off = Touchable("SwitchOffInteractable", true);
    sim->SwitchOff = sim->SwitchOffInteractable = Ref<Node>(off);
    sim->S_SwitchOff = Ref<ClipPlayer>(off->GetComponent<ClipPlayer>());
    Node* on = Touchable("SwitchOnInteractable", false);
    on->SetActive(false);
    sim->SwitchOn = sim->SwitchOnInteractable = Ref<Node>(on);
    sim->S_SwitchOn = Ref<ClipPlayer>(on->GetComponent<ClipPlayer>());
    sim->S_Panel = Ref<ClipPlayer>(w.CreateNode("Panel")->AddComponent<ClipPlayer>());

    Node* puller = Puller("Puller");
    sim->PullerInteractable = Ref<Interactable>(puller->GetComponent<Interactable>());
    sim->PullerMesh = Ref<Node>(puller->children()[1]);
    sim->Fuse = Ref<Node>(Thing("Fuse", false));
    sim->Snapzone = Ref<Node>(Thing("Snapzone", false));
    sim->Puller_Interactable = Ref<Node>(Puller("Puller_Interactable"));
    sim->S8_Fuse = Ref<Node>(Thing("S8_Fuse", false));
    sim->PullerSnapzone = Ref<Node>(Thing("PullerSnapzone", false));
    sim->FuseSnapzone = Ref<Node>(Thing("FuseSnapzone", false));

    sim->Ghosthasp = Ref<Node>(Thing("S5_Hasp", false));
    sim->GhostLotoLock = Ref<Node>(Thing("S5_LOTOLocked", false));
    sim->GhostDangerTag = Ref<Node>(Thing("S5_DangerTag", false));
    sim->TagLockTrigger = Trigger(sim->Ghosthasp.raw());
    sim->Original_Key = Ref<Node>(Thing("Original_Key", false));
    sim->Ghost_Key = Ref<Node>(Thing("S_Key_Ghost", false));
    sim->Ghost_Key_Trigger = Trigger(sim->Ghost_Key.raw());
    sim->Key = Ref<Node>(Thing("Key", false));
    sim->S8_Ghost_Key = Ref<Node>(Thing("S8_Key_Ghost", false));
    sim->KeyTrigger = Trigger(sim->S8_Ghost_Key.raw());

    steps = simNode->AddComponent<StepManager>();
    steps->_sim = Ref<SimScript>(sim);
    // With a single step in the list there is nothing to follow it, so current() turns null when
    // it finishes, which is what Ended() looks for.
    steps->_steps = {step};
    sim->SimCompleted.Add(&listener, [this] { ++completed; });
    // This has to run before the activation below, since whatever `more` sets must be in place
    // when the sim wakes.
    if (more) more(*this);
    simNode->SetActive(true);
  }
  // A script failure counted in the world's log fails the test here even if its other checks
  // passed. EXPECT is needed because gtest's ASSERT macros return from the function and cannot be
  // used in a destructor.
  ~SwitchRoom() { EXPECT_EQ(w.log().scriptFailures(), 0); }

  // Time advances in fixed ticks of 0.01 s, so 0.05 s is five ticks, the margin most checks leave
  // around a deadline. Rounding matters because a product such as s * 100 can land just under a
  // whole number, and truncating it would lose a tick.
  void Run(double s) {
    for (int i = 0; i < std::lround(s * 100); ++i) w.Tick(0.01);
  }
  // Gives access to the handlers of the running step. It returns a reference and so has no null to
  // give back; if another step is running, or none, it throws, and gtest reports that as a failure
  // of the test.
  template <class S>
  S& Step() {
    auto* s = dynamic_cast<S*>(steps->current());
    if (!s) throw std::runtime_error("the step is not running");
    return *s;
  }
  // Returns -9 when no step is running, so a step that ended too soon shows up as a failed
  // comparison and not as a null dereference.
  int InternalStep() { return steps->current() ? steps->current()->internalStepHandler()->currentStep() : -9; }
  bool Ended() { return steps->current() == nullptr; }
  float RigX() { return rig->position().x; }
  bool Pulsing(Node* n) { return n->GetComponent<ObjectHighlighter>()->pulsing(); }
  float Glow() { return sim->Button->GetFloat("_LightGlow1"); }
};

// Follows the kit from locked to worn. The items become takeable at 7 s and the reminder starts at
// 8 s; the items are let go at 8.1 s, while the reminder still has almost 2 s to run, which is
// what makes the check that it is not cut off meaningful.
TEST(EnergyIsolationPPE, TheKitIsHeardOnlyOnceItCanBeTakenAndAPlayingReminderRunsOn) {
  std::vector<PPEKitWearer*> items;
  SwitchRoom h("M4_PPE_Step", [&](SwitchRoom& r) {
    for (Ref<AudioClip>* c : {&r.sounds.PPE_Intro, &r.sounds.PPE_Explanation, &r.sounds.PPE_Explanation2,
                              &r.sounds.PPE_Reminder, &r.sounds.PPE_Outro})
      *c = r.Clip(2);
    Node* kit = r.w.CreateNode("Kit");
    // The kit stays inactive while it is built, so its manager wakes only after _objectsContainer
    // is set and the items are in place.
    kit->SetActive(false);
    Node* container = r.w.CreateNode("Items", kit);
    for (const char* name : {"Helmet", "Gloves"}) {
      Node* stand = r.w.CreateNode("Stand", r.w.CreateNode(name, container));
      Node* item = r.Thing("Item", true, stand);
      item->AddComponent<CollisionBox>();
      auto* wearer = item->AddComponent<PPEKitWearer>();
      wearer->Highlighter = Ref<ObjectHighlighter>(item->AddComponent<ObjectHighlighter>());
      items.push_back(wearer);
    }
    auto* manager = kit->AddComponent<PPEKitManager>();
    manager->_objectsContainer = Ref<Node>(container);
    kit->SetActive(true);
    r.sim->KitManager = Ref<PPEKitManager>(manager);
    r.sim->PulseHelper = Ref<M4_HighlightHelper>(r.sim->node().AddComponent<M4_HighlightHelper>());
  });
  // Whether an item can be taken is read from its collider, and the first item speaks for both.
  auto takeable = [&] { return items[0]->node().GetComponent<CollisionBox>()->enabled(); };
  h.Run(6.95);  // 1 s, then three 2 s lines
  EXPECT_FALSE(takeable());
  h.Run(0.1);
  EXPECT_TRUE(takeable());
  h.Run(1.05);  // the reminder after 1 s
  AudioSource& voice = *h.sim->audioManager->audioSource;
  ASSERT_EQ(voice.clip.raw(), h.sounds.PPE_Reminder.raw());
  for (PPEKitWearer* item : items) item->OnPPEUngrabbed();
  EXPECT_EQ(h.InternalStep(), M4_PPE_Step::Outro);
  EXPECT_TRUE(voice.isPlaying()) << "the reminder is not cut off";
  EXPECT_FALSE(items[1]->Highlighter->pulsing());
  // The items were let go at about 8.1 s, so the closing clip is due at about 11.1 s: this run
  // stops at 11.05 s and the next one at 11.15 s.
  h.Run(2.95);
  EXPECT_NE(voice.clip.raw(), h.sounds.PPE_Outro.raw()) << "the closing clip waits 3 s";
  h.Run(0.1);
  EXPECT_EQ(voice.clip.raw(), h.sounds.PPE_Outro.raw());
  h.Run(2.9);
  EXPECT_FALSE(h.Ended()) << "the closing clip and a second";
  h.Run(0.1);
  EXPECT_TRUE(h.Ended());
}

// Each release starts a wait of 1 s, and the waits may overlap. The test spaces the releases so
// that each wait ends inside a different Run, which shows what each one does on its own.
TEST(EnergyIsolationTools, EachToolCountsOnceAndOnlyTheThirdReleaseEndsTheCollecting) {
  SwitchRoom h("S2_LoToLock");
  h.Run(3.05);  // 1 s, then the 2 s line
  S2_LoToLock& s = h.Step<S2_LoToLock>();
  ASSERT_TRUE(h.sim->Hasp->activeSelf());
  EXPECT_TRUE(h.Pulsing(h.sim->DangerTag.raw()));
  EXPECT_EQ(h.RigX(), 1);
  s.OnObjectUngrabbed(h.sim->Hasp);
  // If the repeat were counted, released() would be 2 below, and the third tool would no longer be
  // the one that ends the collecting.
  s.OnObjectUngrabbed(h.sim->Hasp);  // the same tool let go of again
  h.Run(1.05);
  EXPECT_EQ(s.released(), 1);
  EXPECT_EQ(h.RigX(), 2) << "on to the second warp point a second after the first release";
  // The last two in quick succession: the collecting ends once, and the Outro still plays.
  s.OnObjectUngrabbed(h.sim->LotoLock);
  h.Run(0.3);
  s.OnObjectUngrabbed(h.sim->DangerTag);
  // The second release is now 1.05 s old, so its wait is over, while the third is only 0.75 s old.
  // The step must still be in Intro here, and the rig must not have gone on to x = 3.
  h.Run(0.75);
  EXPECT_EQ(h.InternalStep(), S2_LoToLock::Intro) << "the second release's routine ends nothing";
  EXPECT_EQ(h.RigX(), 2) << "and, with all three counted, moves no one";
  h.Run(0.3);
  EXPECT_EQ(h.InternalStep(), S2_LoToLock::Outro);
  EXPECT_FALSE(h.Pulsing(h.sim->Hasp.raw()));
  // Only about 0.35 s of the Outro has passed, well short of its 2 s line, so an end here would
  // mean that it had been cut off.
  h.Run(0.3);
  EXPECT_FALSE(h.Ended()) << "the second completion did not cut the Outro short";
  h.Run(1.8);
  EXPECT_TRUE(h.Ended());
}

// Walks through the power-off in order: switch, puller onto the fuse, puller out. Before each
// stage it makes a call that is too early, and at each stage it makes the call twice.
TEST(EnergyIsolationPowerOff, TheSwitchTakesOneTouchAndThePullerEndsTheStepEvenWhenLetGoEarly) {
  SwitchRoom h("S4_PowerOff");
  h.Run(0.05);
  S4_PowerOff& s = h.Step<S4_PowerOff>();
  EXPECT_EQ(h.Glow(), 20);
  s.OnSwitchTouch();  // before it pulses: nothing
  h.Run(3.0);
  Node* sw = h.sim->SwitchOff.raw();
  ASSERT_TRUE(h.Pulsing(sw));
  EXPECT_TRUE(h.sim->Fuse->activeSelf());
  s.OnSwitchTouch();
  s.OnSwitchTouch();
  EXPECT_FALSE(h.Pulsing(sw));
  h.Run(0.95);
  EXPECT_EQ(h.Glow(), 20) << "lit until the switch's animation wait has passed";
  h.Run(0.1);
  EXPECT_EQ(h.Glow(), 0);
  EXPECT_FALSE(sw->GetComponent<CollisionBox>()->enabled());
  // Together with the 1.05 s already run since the touch this makes 5.05 s, just past the 5 s the
  // waits add up to: 1 s for the switch, then 1 s, 1 s and 2 s.
  h.Run(4.0);  // 1 s, the door's 1 s, the 2 s line
  Node* puller = &h.sim->PullerInteractable->node();
  ASSERT_TRUE(puller->activeSelf());
  EXPECT_TRUE(h.Pulsing(h.sim->PullerMesh.raw()));

  // Pulling out before the puller has snapped on must not count, or the step would skip the fuse.
  // The checks below still find the fuse in the jaw and the mesh pulsing again.
  s.OnUnSnapped();  // not on the fuse yet
  s.OnSnapped();
  s.OnSnapped();
  h.Run(2.05);
  EXPECT_EQ(h.sim->Fuse->parent(), puller->children()[0]) << "the fuse goes with the puller's jaw";
  h.Run(2.0);
  EXPECT_TRUE(h.Pulsing(h.sim->PullerMesh.raw())) << "pulsing again: pull it out";
  // Pulled out, and let go before the 2 s wait ends: the step goes on all the same, once.
  s.OnUnSnapped();
  s.OnUnSnapped();
  EXPECT_FALSE(h.sim->Snapzone->activeSelf());
  h.Run(2.05);
  EXPECT_FALSE(puller->activeSelf());
  // The fuse was made a child of the jaw, so hiding the puller hides it too. The check therefore
  // asks about the hierarchy and not about the fuse's own flag.
  EXPECT_FALSE(h.sim->Fuse->activeInHierarchy());
  h.Run(3.0);  // 1 s, the 2 s line
  EXPECT_EQ(h.InternalStep(), S4_PowerOff::Outro);
  h.Run(4.1);
  EXPECT_TRUE(h.Ended());
}

// The step hands over hasp, lock and tag in turn. For each, the test reports the ghost snapped and
// then enables the next trigger, as two separate calls, and repeats some of them to show that a
// surplus report neither counts twice nor skips a tool.
TEST(EnergyIsolationLockOut, ToolsComeIntoTheHandOneByOneAndSurplusReportsAreIgnored) {
  // The tools stand where the collection left them, apart from the hand, held there as the
  // scene's tools are.
  const Vec3 left[] = {{1, 1, 1}, {1.2f, 1, 1}, {1.4f, 1, 1}};
  SwitchRoom h("S5_CloseDoor", [&](SwitchRoom& r) {
    int i = 0;
    for (Node* tool : {r.sim->Hasp.raw(), r.sim->LotoLock.raw(), r.sim->DangerTag.raw()}) {
      tool->SetPosition(left[i++]);
      // Tool() makes the bodies non-kinematic, so without this the physics could move them and the
      // position checks would no longer be about the step.
      tool->GetComponent<Body>()->SetKinematic(true);
    }
  });
  h.Run(0.05);
  const Node* tools[] = {h.sim->Hasp.raw(), h.sim->LotoLock.raw(), h.sim->DangerTag.raw()};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(tools[i]->activeSelf()) << tools[i]->name();
    EXPECT_LT(glm::length(tools[i]->position() - left[i]), 1e-5f) << tools[i]->name() << " is shown where it was";
  }
  h.Run(4.0);  // 1 s, the 2 s line, the door's 1 s
  S5_CloseDoor& s = h.Step<S5_CloseDoor>();
  Node* hasp = h.sim->Hasp.raw();
  ASSERT_EQ(hasp->parent(), h.hand);
  EXPECT_LT(glm::length(hasp->position() - left[0]), 1e-5f) << "it hangs on the hand where it was until named";
  EXPECT_FALSE(hasp->GetComponent<Interactable>()->isGrabbable) << "a carried tool cannot be grabbed";
  EXPECT_TRUE(h.sim->Ghosthasp->activeSelf());
  EXPECT_TRUE(h.sim->TagLockTrigger->enabled());
  // With nothing placed yet this must not finish the step; the placing that follows would fail if
  // it did.
  s.AllSnapped();  // too early
  // Placed while its clip still names it: the pose chosen for it is not given to the next tool.
  s.OnObjectSnapped(h.sim->Ghosthasp);
  s.OnObjectSnapped(h.sim->Ghosthasp);
  EXPECT_EQ(s.placed(), 1);
  EXPECT_FALSE(hasp->activeSelf());
  EXPECT_EQ(hasp->parent(), nullptr) << "placed, it leaves the hand and stays with the scene";
  EXPECT_EQ(h.sim->Ghosthasp->GetComponent<Renderer>()->sharedMaterial(),
            hasp->GetComponent<Renderer>()->sharedMaterial());
  // The collider is added in the argument itself, and the repeat below passes that same one. If
  // the repeat were accepted, the sequence would run on to the tag's ghost.
  s.EnableNextTrigger(Ref<Collider>(h.sim->GhostLotoLock->AddComponent<CollisionBox>()));
  s.EnableNextTrigger(Ref<Collider>(h.sim->GhostLotoLock->GetComponent<CollisionBox>()));
  h.Run(2.05);
  Node* lock = h.sim->LotoLock.raw();
  ASSERT_EQ(lock->parent(), h.hand);
  // Taking the tool into the hand must keep its world position. The pose relative to the hand
  // comes only after its 2 s clip, which is why localPosition is checked once before and once
  // after the next Run.
  EXPECT_LT(glm::length(lock->position() - left[1]), 1e-5f);
  EXPECT_TRUE(h.sim->GhostLotoLock->activeSelf());
  EXPECT_FALSE(h.sim->GhostDangerTag->activeSelf()) << "the surplus call showed nothing";
  EXPECT_NE(lock->localPosition(), Vec3(-0.0095f, -0.0145f, 0.0086f)) << "posed once its own clip has ended";
  h.Run(2.05);
  EXPECT_NEAR(lock->localPosition().x, -0.0095f, 1e-6);

  s.OnObjectSnapped(h.sim->GhostLotoLock);
  s.EnableNextTrigger(Ref<Collider>(h.sim->GhostDangerTag->AddComponent<CollisionBox>()));
  // Long enough for the tag to come into the hand and for its own 2 s clip to end, so this last
  // placing happens after the posing, unlike the hasp's.
  h.Run(4.1);
  s.OnObjectSnapped(h.sim->GhostDangerTag);
  EXPECT_EQ(s.placed(), 3);
  h.Run(2.1);
  EXPECT_FALSE(h.sim->DangerTag->activeSelf()) << "nothing more comes into the hand";
  s.AllSnapped();
  // The second call must not disturb the Outro, which is still expected to start after 1 s and
  // last its 2 s.
  s.AllSnapped();
  h.Run(1.05);
  EXPECT_EQ(h.InternalStep(), S5_CloseDoor::Outro);
  h.Run(2.05);
  EXPECT_TRUE(h.Ended());
}

TEST(EnergyIsolationKeys, TheKeyGoesIntoTheBoxOnlyAtItsOwnGhostAndThePauseLastsSixSeconds) {
  {
    // The inner block destroys this room, its world and its scope before the second room is built.
    SwitchRoom h("S6_LockIsolatorBox");
    h.Run(9.05);  // 1 s, four 2 s lines
    S6_LockIsolatorBox& s = h.Step<S6_LockIsolatorBox>();
    Node* key = h.sim->Original_Key.raw();
    ASSERT_EQ(key->parent(), h.hand);
    EXPECT_NEAR(key->localPosition().x, 0.0212f, 1e-6);
    EXPECT_TRUE(h.sim->Ghost_Key_Trigger->enabled());
    // A new node that merely carries the other ghost's name. The key must stay in the hand, so the
    // step has to look at which ghost reports and not accept every snap.
    s.OnKeySnapped(Ref<Node>(h.Thing("S8_Key_Ghost")));  // another ghost
    EXPECT_TRUE(key->activeSelf());
    s.OnKeySnapped(h.sim->Ghost_Key);
    s.OnKeySnapped(h.sim->Ghost_Key);
    EXPECT_FALSE(key->activeSelf());
    EXPECT_EQ(key->parent(), nullptr);
    EXPECT_EQ(h.sim->Ghost_Key->GetComponent<Renderer>()->sharedMaterial(),
              key->GetComponent<Renderer>()->sharedMaterial());
    h.Run(1.05);
    EXPECT_EQ(h.InternalStep(), S6_LockIsolatorBox::Outro);
    h.Run(5.05);
    EXPECT_TRUE(h.Ended());
  }
  SwitchRoom h("S7_RemoveLock");
  h.Run(0.05);
  EXPECT_EQ(h.RigX(), 7);
  // 0.05 s and 5.9 s make 5.95 s, just short of the six; the next 0.1 s passes it.
  h.Run(5.9);
  EXPECT_FALSE(h.Ended());
  h.Run(0.1);
  EXPECT_TRUE(h.Ended());
}

// A node kept across loads survives the unloading, and its children would survive with it. The key
// hangs on the hand at that moment, so the step has to take it off for the hand to arrive empty.
TEST(EnergyIsolationKeys, AKeyStillInTheHandOfAKeptRigGoesWithTheScene) {
  SwitchRoom h("S6_LockIsolatorBox");
  h.w.KeepAcrossLoads(h.hand);
  h.Run(9.05);
  ASSERT_EQ(h.sim->Original_Key->parent(), h.hand);
  h.w.UnloadScene();
  EXPECT_TRUE(h.hand->children().empty()) << "nothing of the sim is carried on into the next scene";
}

// Takes the last step through all its stages: the handed-over key, the lock, the fuse and the
// switch. `completed` counts how often SimCompleted fires, so the final check also shows that two
// touches end the sim only once.
TEST(EnergyIsolationPowerOn, TheSimEndsOnlyOnceTheSwitchIsTouchedAndThePowerIsBack) {
  SwitchRoom h("S8_PowerOn");
  Node* other = h.Thing("Permit");
  other->AddComponent<M4_UnGrab>();
  Node* handed = h.Thing("KeyInteractable", false);
  handed->AddComponent<M4_UnGrab>();
  h.sim->KeyInteractable = Ref<Node>(handed);
  h.Run(0.05);
  S8_PowerOn& s = h.Step<S8_PowerOn>();
  EXPECT_EQ(h.Glow(), 0);
  other->GetComponent<M4_UnGrab>()->OnUngrabbed();  // nobody listens yet: it only hides
  EXPECT_FALSE(other->activeSelf());
  // The run stops at 4.95 s, and the key is due at 5 s: 1 s, the 2 s line and the hand-over's 2 s.
  // The chime is 0.5 s long but adds nothing to the sum.
  h.Run(4.9);  // 1 s, the chime, the 2 s line, the hand-over's 2 s
  EXPECT_FALSE(handed->activeSelf()) << "shown only once the hand-over has run";
  h.Run(0.1);
  ASSERT_TRUE(handed->activeSelf());
  h.Run(1.05);
  EXPECT_NEAR(handed->localScale().x, 12, 1e-3) << "grown to its held-out size over a second";
  handed->GetComponent<M4_UnGrab>()->OnUngrabbed();
  h.Run(3.05);  // 1 s, the 2 s line
  EXPECT_FALSE(handed->activeSelf());
  ASSERT_EQ(h.InternalStep(), S8_PowerOn::Unlock);
  ASSERT_EQ(h.sim->Key->parent(), h.hand);
  // As in the S6 test, this is a fresh node with the name of the other step's ghost.
  s.OnKeySnapped(Ref<Node>(h.Thing("S_Key_Ghost")));
  EXPECT_TRUE(h.sim->Key->activeSelf()) << "another ghost leaves the key in the hand";
  s.OnKeySnapped(h.sim->S8_Ghost_Key);
  h.Run(4.05);  // 1 s, 2 s, the door's 1 s
  ASSERT_EQ(h.InternalStep(), S8_PowerOn::Fuse);
  EXPECT_FALSE(h.sim->SwitchOffInteractable->activeSelf());
  EXPECT_TRUE(h.sim->SwitchOnInteractable->activeSelf());
  h.Run(1.05);
  ASSERT_TRUE(h.sim->Puller_Interactable->activeSelf());

  // Order matters here: the fuse can go into the panel only after OnSnapped has put it in the
  // puller's jaw.
  s.OnFuseSnapped();  // the puller has not taken the fuse yet
  EXPECT_EQ(h.InternalStep(), S8_PowerOn::Fuse);
  s.OnSnapped();
  EXPECT_EQ(h.sim->S8_Fuse->parent(), h.sim->Puller_Interactable->children()[0]);
  s.OnFuseSnapped();
  s.OnFuseSnapped();
  // The fuse must leave the puller before the puller is hidden, or it would vanish from the panel
  // along with its parent.
  EXPECT_EQ(h.sim->S8_Fuse->parent(), nullptr);
  EXPECT_FALSE(h.sim->Puller_Interactable->activeSelf());
  // If this early touch were remembered, the sim could complete during the 10 s wait below, where
  // `completed` must still be 0.
  s.OnSwitchTouch();  // not pulsing yet
  h.Run(5.05);        // the 2 s line, 2 s, the door's 1 s
  ASSERT_EQ(h.InternalStep(), S8_PowerOn::Outro);
  Node* sw = h.sim->SwitchOn.raw();
  EXPECT_TRUE(h.Pulsing(sw));
  EXPECT_TRUE(sw->GetComponent<CollisionBox>()->enabled());
  h.Run(10);
  EXPECT_EQ(h.completed, 0) << "the sim waits for the power to be switched on";
  s.OnSwitchTouch();
  s.OnSwitchTouch();
  EXPECT_FALSE(h.Pulsing(sw));
  h.Run(1.05);
  EXPECT_EQ(h.Glow(), 20);
  // This is 2.95 s after the touch. The end is due at 3 s: 1 s until the power is back, then the 2
  // s closing line.
  h.Run(1.9);
  EXPECT_EQ(h.completed, 0) << "not before the closing line has been spoken";
  h.Run(0.1);
  EXPECT_EQ(h.completed, 1);
}

// Putting the fuse back, one ghost of the puller shows at a time: on the fuse at the trolley until
// the puller holds it, then in the panel's fuse way. An empty puller has nothing to go into the
// panel with, and a ghost there from the start draws it in first.
TEST(EnergyIsolationPowerOn, ThePanelShowsWhereThePullerGoesOnlyOnceItHoldsTheFuse) {
  test::SimBench b("energy-isolation", "energy_isolation", "EnergyIsolation", 8);
  // The zones are switched on by hand because a ghost counts as active in the hierarchy only if
  // its ancestors are too. If the panel's zone stayed hidden, the check that its ghost is not
  // showing would pass for the wrong reason.
  for (const char* shown :
       {"Puller_Interactable", "Trolley/FuseWay/PullerSnapzone", "FeederPanel/FuseWay/FuseSnapzone"})
    b.At(shown).SetActive(true);
  b.Frames(2);
  Node& atTrolley = b.At("Trolley/FuseWay/PullerSnapzone/Ghost");
  Node& inPanel = b.At("FeederPanel/FuseWay/FuseSnapzone/Ghost");
  EXPECT_TRUE(atTrolley.activeInHierarchy());
  EXPECT_FALSE(inPanel.activeInHierarchy()) << "the panel's ghost shows before the puller has the fuse";
  // Snapping the trolley's zone directly stands for the puller taking the fuse, without a hand
  // having to carry it there.
  b.At("Trolley/FuseWay/PullerSnapzone").GetComponent<SnapZone>()->Snap();
  b.Frames(2);
  EXPECT_FALSE(atTrolley.activeInHierarchy());
  EXPECT_TRUE(inPanel.activeInHierarchy()) << "the puller holds the fuse and the panel shows nowhere to put it";
}

}  // namespace
}  // namespace mw
