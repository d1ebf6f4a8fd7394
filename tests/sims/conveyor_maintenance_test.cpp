// The conveyor maintenance sim's own steps, each run alone by a step manager over a small stand-in
// of the hall: the tool collection and its counter, the tools going onto the isolator, the
// switch-off with the pull switch, and the padlock with the tail-end fades.
#include "sims/cement/conveyor_maintenance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/audio_manager.h"
#include "core/step_manager.h"
#include "engine/animation/tween.h"
#include "engine/physics/body.h"
#include "engine/render/material.h"
#include "engine/scene/node.h"
#include "interaction/base_interactable.h"

namespace mw {
namespace {

// Builds a world with one inactive sim node, fills the sim's fields with plain nodes, clips and
// materials, then activates the node so that a StepManager holding a single step starts on
// complete data. The tests move time on only through Run, call the step's handlers directly where
// a scene would bind them, and read the outcome from InternalStep and from the nodes, colliders
// and materials the step changed. Hall owns the assets, while the sim gets Refs built from raw
// pointers to them. The run times in the tests add up the clip lengths set in the constructor, so
// a changed length there shifts their checks.
struct Hall {
  World w;
  World::Scope scope{w};
  SD_ConveyorBeltMaintenanceVCS sounds;
  std::vector<std::shared_ptr<AudioClip>> clips;
  std::vector<std::shared_ptr<Material>> materials;
  Sim_ConveyorBeltMaintenanceVCS* sim = nullptr;
  StepManager* steps = nullptr;
  Node* hand = nullptr;

  // Makes a separate clip on each call and keeps it alive in `clips`. When the vector grows it
  // moves the shared_ptrs, not the clips, so pointers handed out earlier stay valid.
  Ref<AudioClip> Clip(double seconds) {
    clips.push_back(std::make_shared<AudioClip>());
    clips.back()->SetLength(seconds);
    return Ref<AudioClip>(clips.back().get());
  }
  // Each call gives a new object, so tests can tell by comparing pointers whose look a renderer
  // carries. `materials` owns it; callers hold a plain pointer.
  Material* NewMaterial(float opacity = 1) {
    materials.push_back(std::make_shared<Material>());
    materials.back()->SetFloat("_Opacity", opacity);
    return materials.back().get();
  }
  Node* Thing(const char* name, bool active = true) {
    Node* n = w.CreateNode(name);
    n->AddComponent<Renderer>()->SetMaterial(NewMaterial());
    n->SetActive(active);
    return n;
  }
  // Starts hidden, so a test that finds the tool active knows that the step showed it.
  Node* Tool(const char* name) {
    Node* n = Thing(name, false);
    n->AddComponent<Body>()->SetKinematic(false);
    n->AddComponent<CollisionBox>();
    n->AddComponent<Interactable>();
    n->AddComponent<BaseInteractable>();
    n->AddComponent<ObjectHighlighter>();
    return n;
  }

  // A sim running the one step `step`.
  explicit Hall(const char* step) {
    Log::SetDefaultEcho(false);
    // Every line lasts 2 s, the chime and buzzer less than one.
    for (Ref<AudioClip>* c : {&sounds.S4_Intro,
                              &sounds.S4_PermitExplanation,
                              &sounds.S4_Explanation,
                              &sounds.S4_Outro,
                              &sounds.S6_Intro,
                              &sounds.S6_Isolator1,
                              &sounds.S6_Isolator2,
                              &sounds.S6_Outro,
                              &sounds.S8_TurnOffVCS,
                              &sounds.S8_Intro,
                              &sounds.S8_Task,
                              &sounds.S8_TaskReminder,
                              &sounds.S8_Outro,
                              &sounds.S9_Intro,
                              &sounds.S9_Task,
                              &sounds.S9_TaskReminder,
                              &sounds.S9_TakeBackLock,
                              &sounds.S9_LockOutro,
                              &sounds.S9_TailEndExplanation,
                              &sounds.S9_Outro})
      *c = Clip(2);
    // A clip object of its own, not shared with the buzzer, because the tool test recognises the
    // chime by its address.
    sounds.sfxChime = Clip(0.5);
    sounds.sfxBuzzer = Clip(0.5);
    Node* simNode = w.CreateNode("Sim");
    simNode->SetActive(false);  // its components wake once their fields are set
    auto* audio = simNode->AddComponent<AudioManager>();
    sim = simNode->AddComponent<Sim_ConveyorBeltMaintenanceVCS>();
    sim->audioManager = Ref<AudioManager>(audio);
    sim->sounds = Ref<SD_ConveyorBeltMaintenanceVCS>(&sounds);
    sim->PulseHelper = Ref<ObjectHighlightHelper>(simNode->AddComponent<ObjectHighlightHelper>());
    hand = w.CreateNode("LeftHand");
    sim->LeftHand = Ref<Node>(hand);

    sim->LocksTable = Ref<Node>(Thing("LocksTable", false));
    sim->Hasp = Ref<Node>(Tool("Hasp"));
    sim->LotoLock = Ref<Node>(Tool("LotoLock"));
    sim->DangerTag = Ref<Node>(Tool("DangerTag"));
    sim->HaspHighlighter = Ref<ObjectHighlighter>(sim->Hasp->GetComponent<ObjectHighlighter>());
    sim->LOTOLockHighlighter = Ref<ObjectHighlighter>(sim->LotoLock->GetComponent<ObjectHighlighter>());
    sim->TagHighlighter = Ref<ObjectHighlighter>(sim->DangerTag->GetComponent<ObjectHighlighter>());
    // The node names matter: the step gives a ghost its tool's look by the name of the object
    // reported, and an object of another name keeps its own material.
    sim->GhostHasp = Ref<Node>(Thing("S_TagLockTool", false));
    sim->GhostLotoLock = Ref<Node>(Thing("S_LOTOLocked", false));
    sim->GhostDangerTag = Ref<Node>(Thing("S_DangerTag", false));
    // The trigger boxes start disabled, so one found enabled later was armed by the step.
    for (Node* g : {sim->GhostHasp.raw(), sim->GhostLotoLock.raw(), sim->GhostDangerTag.raw()}) {
      auto* box = g->AddComponent<CollisionBox>();
      box->SetTrigger(true);
      box->SetEnabled(false);
    }
    sim->TagLockTrigger = Ref<Collider>(sim->GhostHasp->GetComponent<CollisionBox>());

    Node* button = Thing("OffButton");
    // Visible but not yet touchable: the box starts disabled, as the lever's does below, and the
    // switch test waits for the step to enable each.
    button->AddComponent<CollisionBox>()->SetEnabled(false);
    button->AddComponent<ObjectHighlighter>();
    sim->OffButtonHighlighter = Ref<Node>(button);
    Node* lamp = Thing("Lamp");
    sim->ButtonsRenderer = Ref<Renderer>(lamp->GetComponent<Renderer>());
    sim->RedButtonOnMat = Ref<Material>(NewMaterial());
    sim->GreenButtonOffMat = Ref<Material>(NewMaterial(0.1f));
    Node* lever = Thing("Lever");
    lever->AddComponent<CollisionBox>()->SetEnabled(false);
    sim->VCSSwitchHighlighter = Ref<ObjectHighlighter>(lever->AddComponent<ObjectHighlighter>());
    Node* box = Thing("VCSBox");
    // Three materials, because the switch test reads the one at index 2 after the lever is turned.
    box->GetComponent<Renderer>()->SetMaterials({NewMaterial(), NewMaterial(), NewMaterial()});
    sim->VCSRenderer = Ref<Renderer>(box->GetComponent<Renderer>());
    textures.push_back(std::make_shared<Texture>());
    sim->VCSGreenTexture = Ref<Texture>(textures.back().get());

    sim->Table = Ref<Node>(Thing("Table", false));
    Node* padlock = Tool("Padlock");
    sim->lockInteractable = Ref<Interactable>(padlock->GetComponent<Interactable>());
    sim->LockHighlighter = Ref<ObjectHighlighter>(padlock->GetComponent<ObjectHighlighter>());
    sim->GhostLock = Ref<Node>(Thing("GhostLock", false));
    sim->DangerSign = Ref<Node>(Thing("DangerSign", false));
    // These three are on no renderer here. The padlock test reads the fades straight from their
    // _Opacity, which starts at 1.
    sim->TailendMaterial = Ref<Material>(NewMaterial());
    sim->DangerSignMaterial = Ref<Material>(NewMaterial());
    sim->SmallBoxesMaterial = Ref<Material>(NewMaterial());

    steps = simNode->AddComponent<StepManager>();
    steps->_sim = Ref<SimScript>(sim);
    // With one step in the list the manager has no current step once it finishes, which is what
    // Ended looks for.
    steps->_steps = {step};
    simNode->SetActive(true);
  }
  // Runs at the end of each test while the world still exists, since members are destroyed after
  // this body. A failure logged by a script therefore fails a test whose own checks passed.
  ~Hall() { EXPECT_EQ(w.log().scriptFailures(), 0); }

  // Declared below the constructor that fills it, yet ready in time, because all members are
  // constructed before the constructor's body runs.
  std::vector<std::shared_ptr<Texture>> textures;

  // Ticks in steps of 10 ms. Rounding matters: 2.05 * 100 comes out just under 205 in a double,
  // and cutting it off would run 204 ticks, one short.
  void Run(double s) {
    for (int i = 0; i < std::lround(s * 100); ++i) w.Tick(0.01);
  }
  // Throws when no step runs or the running one is of another type, so a test stops there instead
  // of using a null pointer.
  template <class S>
  S& Step() {
    auto* s = dynamic_cast<S*>(steps->current());
    if (!s) throw std::runtime_error("the step is not running");
    return *s;
  }
  // Gives -9 instead of following a null pointer when no step is running.
  int InternalStep() { return steps->current() ? steps->current()->internalStepHandler()->currentStep() : -9; }
  bool Ended() { return steps->current() == nullptr; }
  bool Pulsing(const Ref<ObjectHighlighter>& h) { return h->pulsing(); }
};

TEST(ConveyorMaintenanceTools, TheThirdToolLetGoOfEndsTheCollectionAndAFourthRaisesNothing) {
  Hall h("S4_CollectLocks");
  LocksHelper::count() = 7;  // left over from an earlier run
  int raised = 0;
  // Declared after `raised`, so it is destroyed first, and the handler registered under it refers
  // to a counter that still exists.
  Lifetime listener;
  LocksHelper::OnAllLocksGrabbed().Add(&listener, [&] { ++raised; });
  h.Run(0.05);
  EXPECT_EQ(LocksHelper::count(), 0) << "each run counts afresh";
  EXPECT_FALSE(h.sim->Hasp->activeSelf()) << "the tools wait hidden through the explanation";
  h.Run(7.1);  // 1 s, then three 2 s lines
  ASSERT_TRUE(h.sim->Hasp->activeSelf());
  EXPECT_TRUE(h.Pulsing(h.sim->HaspHighlighter) && h.Pulsing(h.sim->TagHighlighter));
  int chimes = 0;
  h.w.Get<AudioSystem>().Started.Add(
      &listener, [&](const AudioSource&, const AudioClip& c) { chimes += &c == h.sounds.sfxChime.tryGet(); });
  // Each release as the scene binds it: counted and hidden, then the step's chime.
  LocksHelper helper;
  // The helper must go first: on the third release its count raises the event that moves the step
  // to Outro, and the chime call then reaches a step whose task is already over. That is the case
  // the count of three chimes covers.
  auto release = [&](const Ref<Node>& tool) {
    helper.OnObjectUnGrabbed(tool);
    h.Step<S4_CollectLocks>().OnObjectUngrabbed();
  };
  release(h.sim->Hasp);
  release(h.sim->LotoLock);
  EXPECT_EQ(h.InternalStep(), S4_CollectLocks::Intro);
  EXPECT_FALSE(h.sim->Hasp->activeSelf());
  release(h.sim->DangerTag);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(h.InternalStep(), S4_CollectLocks::Outro);
  EXPECT_EQ(chimes, 3) << "the third release chimes too";
  EXPECT_FALSE(h.Pulsing(h.sim->HaspHighlighter));
  helper.OnObjectUnGrabbed(h.sim->DangerTag);
  EXPECT_EQ(raised, 1) << "a fourth release only hides";
  // The outro line lasts 2 s; the extra 0.1 s lets the step finish.
  h.Run(2.1);
  EXPECT_TRUE(h.Ended());
}

TEST(ConveyorMaintenanceIsolator, ToolsGoOnOneAfterTheOtherFromTheLeftHand) {
  Hall h("S6_LockPanel");
  h.Run(0.05);
  for (const Ref<Node>* t : {&h.sim->Hasp, &h.sim->LotoLock, &h.sim->DangerTag}) {
    EXPECT_TRUE((*t)->activeSelf());
    EXPECT_FALSE((*t)->GetComponent<Interactable>()->isGrabbable) << "a carried tool cannot be grabbed and let go of";
    EXPECT_FALSE((*t)->GetComponent<BaseInteractable>()->DoReset());
  }
  EXPECT_EQ(h.sim->LotoLock->position(), Vec3(-999, 0, 0));
  // With the 0.05 s already run this makes 2.1 s, just past the 2 s intro line.
  h.Run(2.05);
  S6_LockPanel& s = h.Step<S6_LockPanel>();
  ASSERT_EQ(h.InternalStep(), S6_LockPanel::PutOnLocks);
  EXPECT_EQ(h.sim->Hasp->parent(), h.hand);
  EXPECT_NEAR(h.sim->Hasp->localPosition().z, 0.0533f, 1e-5);
  EXPECT_TRUE(h.sim->GhostHasp->activeSelf());
  EXPECT_TRUE(h.sim->TagLockTrigger->enabled());

  // Nothing is placed yet, so the call must be ignored. The same call is accepted further down,
  // once placed() is 3.
  s.FinishStep();
  EXPECT_EQ(h.InternalStep(), S6_LockPanel::PutOnLocks) << "not before the third tool";
  // Taken before the placement, to show afterwards that the ghost wears this very material and not
  // a copy.
  Material* haspLook = h.sim->Hasp->GetComponent<Renderer>()->sharedMaterial();
  s.OnObjectSnapped(h.sim->GhostHasp);
  s.OnObjectSnapped(h.sim->GhostHasp);  // a second report of the same placement
  s.DisableTrigger(h.sim->TagLockTrigger);
  // Called twice for one placement: the first call readies the lock, and the second must not bring
  // on the danger tag as well.
  s.EnableNextTrigger(Ref<Collider>(h.sim->GhostLotoLock->GetComponent<CollisionBox>()));
  s.EnableNextTrigger(Ref<Collider>(h.sim->GhostLotoLock->GetComponent<CollisionBox>()));
  EXPECT_EQ(s.placed(), 1);
  EXPECT_FALSE(h.sim->Hasp->activeSelf());
  EXPECT_EQ(h.sim->GhostHasp->GetComponent<Renderer>()->sharedMaterial(), haspLook);
  EXPECT_FALSE(h.sim->TagLockTrigger->enabled());
  h.Run(2.05);
  EXPECT_EQ(h.sim->LotoLock->parent(), h.hand) << "the next tool comes into the hand 2 s later";
  EXPECT_TRUE(h.sim->GhostLotoLock->activeSelf());
  EXPECT_FALSE(h.sim->GhostDangerTag->activeSelf()) << "the surplus call showed nothing";

  // A placement reported by an object of another name still counts, and keeps its own look.
  Node* other = h.Thing("Elsewhere");
  Material* own = other->GetComponent<Renderer>()->sharedMaterial();
  // This is the second placement counted, after the hasp, so the next trigger to enable is the
  // danger tag's.
  s.OnObjectSnapped(Ref<Node>(other));
  EXPECT_EQ(other->GetComponent<Renderer>()->sharedMaterial(), own);
  s.EnableNextTrigger(Ref<Collider>(h.sim->GhostDangerTag->GetComponent<CollisionBox>()));
  h.Run(2.05);
  EXPECT_EQ(h.sim->DangerTag->parent(), h.hand);
  EXPECT_TRUE(h.sim->GhostDangerTag->GetComponent<CollisionBox>()->enabled());

  s.OnObjectSnapped(h.sim->GhostDangerTag);
  EXPECT_EQ(s.placed(), 3);
  s.EnableNextTrigger(Ref<Collider>(h.sim->GhostDangerTag->GetComponent<CollisionBox>()));  // surplus
  s.FinishStep();
  s.FinishStep();
  EXPECT_EQ(h.InternalStep(), S6_LockPanel::Outro);
  h.Run(8.1);
  EXPECT_TRUE(h.Ended());
}

TEST(ConveyorMaintenanceSwitch, OffButtonThenLeverEachWorkOnceAndOnlyWhenArmed) {
  Hall h("S8_PullVCSLever");
  h.Run(0.05);
  S8_PullVCSLever& s = h.Step<S8_PullVCSLever>();
  // An accepted press moves the step on after 1 s, well within the 2.05 s run that follows.
  // Finding the step still in Intro afterwards shows that this press was dropped.
  s.TurnOffVCS();  // before the instruction has ended
  h.Run(2.05);
  EXPECT_EQ(h.InternalStep(), S8_PullVCSLever::Intro);
  Node& button = *h.sim->OffButtonHighlighter;
  ASSERT_TRUE(button.GetComponent<CollisionBox>()->enabled());
  EXPECT_TRUE(button.GetComponent<ObjectHighlighter>()->pulsing());
  s.TurnOffVCS();
  s.TurnOffVCS();
  EXPECT_FALSE(button.GetComponent<CollisionBox>()->enabled());
  // Compares the whole list, so the order counts too: the red lit material first, the green unlit
  // one second.
  EXPECT_EQ(h.sim->ButtonsRenderer->sharedMaterials(),
            (std::vector<Material*>{h.sim->RedButtonOnMat.raw(), h.sim->GreenButtonOffMat.raw()}));
  // Two runs bracket the delay: at 0.95 s the step must still wait, and at 1.05 s it must have
  // gone on.
  h.Run(0.95);
  EXPECT_EQ(h.InternalStep(), S8_PullVCSLever::Intro) << "the step goes on 1000 ms after the press";
  h.Run(0.1);
  EXPECT_EQ(h.InternalStep(), S8_PullVCSLever::PullLever);

  Node* lever = &h.sim->VCSSwitchHighlighter->node();
  // A direct call does not pass through the lever's collider, so the disabled box cannot stop it;
  // the step itself has to refuse.
  s.TurnVCSSwitch(Ref<Node>(lever));  // the lever is not armed until the task is spoken
  EXPECT_EQ(h.InternalStep(), S8_PullVCSLever::PullLever);
  h.Run(4.05);
  ASSERT_TRUE(lever->GetComponent<CollisionBox>()->enabled());
  s.TurnVCSSwitch(Ref<Node>(lever));
  s.TurnVCSSwitch(Ref<Node>(lever));
  // The lever was turned by two calls in a row. Had both counted, the angle would be 180 degrees
  // instead of 90.
  EXPECT_NEAR(QuatToEuler(lever->localRotation()).z, 90, 1e-3) << "turned once, by 90 degrees";
  EXPECT_FALSE(lever->GetComponent<CollisionBox>()->enabled());
  Material* paint = h.sim->VCSRenderer->sharedMaterials()[2];
  EXPECT_TRUE(paint->IsKeywordEnabled("_Albedo"));
  EXPECT_EQ(h.InternalStep(), S8_PullVCSLever::Outro);
  EXPECT_FALSE(h.sim->VCSSwitchHighlighter->pulsing());
}

TEST(ConveyorMaintenancePadlock, OnlyTheSnapEndsTheTaskAndTheTailEndFadesOutAndBack) {
  Hall h("S9_LockVCS");
  h.Run(0.05);
  S9_LockVCS& s = h.Step<S9_LockVCS>();
  EXPECT_TRUE(h.sim->Table->activeSelf());
  // Ignored during the intro: the step still goes on to LockVCS, and the padlock is still hidden
  // when it gets there.
  s.OnLockSnapped();  // too early
  h.Run(3.05);        // the intro line and its extra second
  EXPECT_EQ(h.InternalStep(), S9_LockVCS::LockVCS);
  Node& lock = h.sim->LockHighlighter->node();
  EXPECT_FALSE(lock.activeSelf()) << "the padlock shows once the task is spoken";
  h.Run(2.05);
  ASSERT_TRUE(lock.activeSelf());
  EXPECT_TRUE(lock.GetComponent<CollisionBox>()->enabled());
  EXPECT_TRUE(h.sim->GhostLock->activeSelf());
  // The first snap ends the task and disables the padlock's box; the second must leave the step in
  // Outro.
  s.OnLockSnapped();
  s.OnLockSnapped();
  EXPECT_FALSE(lock.GetComponent<CollisionBox>()->enabled());
  ASSERT_EQ(h.InternalStep(), S9_LockVCS::Outro);
  EXPECT_FALSE(h.sim->Table->activeSelf());
  // Counted from the snap, the lines end at 4 s and the fades at 6 s, so 6.05 s reads them just
  // after they finish. The tail end and the sign stop at 0.1, the small boxes go down to 0.
  h.Run(4.05 + 2.0);  // two lines, then the fades have run 2 s
  EXPECT_TRUE(h.sim->DangerSign->activeSelf());
  EXPECT_NEAR(h.sim->TailendMaterial->GetFloat("_Opacity"), 0.1f, 1e-3);
  EXPECT_NEAR(h.sim->DangerSignMaterial->GetFloat("_Opacity"), 0.1f, 1e-3);
  EXPECT_NEAR(h.sim->SmallBoxesMaterial->GetFloat("_Opacity"), 0, 1e-3);
  // Now 7.95 s after the snap, just before the 2 s explanation that began at 6 s ends, so a fade
  // back that started early would show here.
  h.Run(1.9);  // into the explanation: still faded
  EXPECT_NEAR(h.sim->TailendMaterial->GetFloat("_Opacity"), 0.1f, 1e-3);
  // Reaches 10.05 s: the explanation ends at 8 s and the fades back at 10 s. By then the sign is
  // hidden and the boxes are at full opacity again.
  h.Run(2.1);  // the explanation ends, the fades back run 2 s
  EXPECT_FALSE(h.sim->DangerSign->activeSelf());
  EXPECT_NEAR(h.sim->SmallBoxesMaterial->GetFloat("_Opacity"), 1, 1e-3);
  // A last 2 s remain after the fades, with 0.1 s to spare, before the step ends.
  h.Run(2.1);
  EXPECT_TRUE(h.Ended());
}

}  // namespace
}  // namespace mw
