// The combined reactor sim's props: the scaling and moving effects, the fade, the five-second
// wipe timers and the pre-installation board.
#include "sims/reactor/legacy/legacy_props.h"

#include <gtest/gtest.h>

#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/world.h"
#include "multiplayer/sent_calls.h"
#include "multiplayer/shared_object_view.h"
#include "session/platform.h"

namespace mw::test {
namespace {

constexpr double kFrame = 0.1;

struct Bench {
  World w;
  World::Scope scope{w};
  Lifetime ears;
  Bench() {
    Log::SetDefaultEcho(false);
    w.log().SetEcho(false);
  }
  ~Bench() { EXPECT_EQ(w.log().scriptFailures(), 0); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) w.Tick(kFrame);
  }
  Node* At(const char* name, Vec3 scale) {
    Node* n = w.CreateNode(name);
    n->SetLocalScale(scale);
    return n;
  }
  // Far from everything, so that only the test's own calls bring it into a trigger.
  Collider* Tagged(const char* tag) {
    Node* n = w.CreateNode(tag);
    n->SetPosition({100, 0, 0});
    n->SetTag(tag);
    return n->AddComponent<CollisionBox>();
  }
};

// ---- LerpScale ----

TEST(LerpScale, ObjectsMovingAlikeCompleteOnceInTheFrameTheyArrive) {
  Bench b;
  auto* s = b.w.CreateNode("Scaler")->AddComponent<LerpScale>();
  std::vector<Ref<Node>> list = {Ref<Node>(b.At("A", Vec3(0))), Ref<Node>(b.At("B", Vec3(0)))};
  int done = 0;
  s->LerpComplete.Add(&b.ears, [&] { ++done; });
  s->Run(Vec3(1), &list, true, Mode::MoveTowards, std::sqrt(3.0f) * 5);  // two frames to arrive
  b.Frames(1);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(s->enabled());
  b.Frames(1);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(s->enabled());
  EXPECT_FALSE(s->IsActive);
  EXPECT_EQ(s->count, 0);
  b.Frames(3);
  EXPECT_EQ(done, 1);
}

// The arrivals are summed over frames: one object there for two frames completes the pair.
TEST(LerpScale, AnEarlyArrivalCountsInEveryFrameAndCompletesTooSoon) {
  Bench b;
  auto* s = b.w.CreateNode("Scaler")->AddComponent<LerpScale>();
  Node* nearly = b.At("Near", Vec3(0.99f));
  Node* far = b.At("Far", Vec3(0));
  std::vector<Ref<Node>> list = {Ref<Node>(nearly), Ref<Node>(far)};
  int done = 0;
  s->LerpComplete.Add(&b.ears, [&] { ++done; });
  s->Run(Vec3(1), &list, true, Mode::MoveTowards, 1);
  b.Frames(1);
  EXPECT_EQ(s->count, 1);
  b.Frames(1);
  EXPECT_EQ(done, 1);
  EXPECT_LT(far->localScale().x, 0.5f) << "the second object has not arrived";
}

TEST(LerpScale, LerpModeClosesByTheFrameFractionAndASecondRunReusesTheCallersList) {
  Bench b;
  auto* s = b.w.CreateNode("Scaler")->AddComponent<LerpScale>();
  Node* a = b.At("A", Vec3(0));
  std::vector<Ref<Node>> list = {Ref<Node>(a)};
  s->Run(Vec3(2), &list, true, Mode::Lerp, 5);  // f = 0.5 a frame
  b.Frames(1);
  EXPECT_NEAR(a->localScale().x, 1.0f, 1e-5f);
  Node* other = b.At("Other", Vec3(1));
  s->Run(Vec3(1), other, true, Mode::Lerp, 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].tryGet(), other) << "the caller's list now holds only the second object";
  s->StopLerp();
  EXPECT_TRUE(s->enabled());
}

// ---- LerpPos and Fader ----

TEST(LerpPos, MovesAtItsSpeedAndReportsEveryFrameAtTheTarget) {
  Bench b;
  auto* m = b.w.CreateNode("Mover")->AddComponent<LerpPos>();
  Node* basket = b.w.CreateNode("Basket");
  Node* target = b.w.CreateNode("Target");
  target->SetPosition({0.25f, 0, 0});
  m->BB_Basket = Ref<Node>(basket);
  m->target = Ref<Node>(target);
  m->Ttime = 1;
  int arrived = 0;
  m->PosLerp.Add(&b.ears, [&] { ++arrived; });
  b.Frames(2);
  EXPECT_EQ(basket->position().x, 0) << "still until checklerp is set";
  m->checklerp = true;
  b.Frames(2);
  EXPECT_NEAR(basket->position().x, 0.2f, 1e-5f);
  EXPECT_EQ(arrived, 0);
  b.Frames(3);
  EXPECT_EQ(arrived, 3);
  m->checklerp = false;
  b.Frames(2);
  EXPECT_EQ(arrived, 3);
}

TEST(Fader, FadesAlphaAndRaisesOncePerFrameWaited) {
  Bench b;
  Node* n = b.w.CreateNode("Screen");
  auto mat = std::make_shared<Material>();
  auto* r = n->AddComponent<Renderer>();
  r->SetMaterial(mat.get());
  auto* f = n->AddComponent<Fader>();
  f->fadeDuration = 0.3f;
  f->fadeColor = {0.2f, 0.4f, 0.6f, 1};
  b.Frames(1);
  int frames = 0;
  f->FadeingEffect.Add(&b.ears, [&] { ++frames; });
  f->FadeIn();
  EXPECT_FLOAT_EQ(r->material()->GetColor("_Color").a, 1);
  b.Frames(8);
  // Timer 0, 0.1, 0.2, 0.3 pass the test (float sums may drop the last): three or four waits.
  EXPECT_GE(frames, 3);
  EXPECT_LE(frames, 4);
  const Color c = r->material()->GetColor("_Color");
  EXPECT_FLOAT_EQ(c.a, 0);
  EXPECT_FLOAT_EQ(c.g, 0.4f);
  f->FadeOut();
  b.Frames(8);
  EXPECT_FLOAT_EQ(r->material()->GetColor("_Color").a, 1);
}

// ---- wipe timers ----

struct Wipe : Bench {
  std::shared_ptr<Material> dirt = std::make_shared<Material>();
  UiSlider* slider = w.CreateNode("Slider")->AddComponent<UiSlider>();
  Collider* cloth = Tagged("Cloth");
  template <class T>
  T* Make() {
    Node* n = w.CreateNode("Dirt");
    n->AddComponent<CollisionBox>()->isTrigger = true;
    auto* t = n->AddComponent<T>();
    t->fillAmount = Ref<UiSlider>(slider);
    return t;
  }
  void Enter(Component* c, Collider* who) { c->OnTriggerEnter(*who); }
  void Leave(Component* c, Collider* who) { c->OnTriggerLeave(*who); }
  // A session's platform, and the calls this device sends to the others.
  SentCalls* InASession() {
    auto t = std::make_unique<SentCalls>();
    SentCalls* raw = t.get();
    w.Attach<RemoteTransport>(std::move(t));
    w.CreateNode("Session")->AddComponent<Platform>();
    return raw;
  }
};

TEST(WipeTimer, FiveSecondsOfClothInTotalEndTheWipeAndAReturnEndsItAgain) {
  Wipe b;
  auto* t = b.Make<CleaningVeskMainBeams>();
  t->matMainBeam_dirt = Ref<Material>(b.dirt.get());
  int ended = 0;
  t->CleaningBeam.Add(&b.ears, [&] { ++ended; });
  b.Enter(t, b.Tagged("Tray"));
  b.Frames(5);
  EXPECT_FLOAT_EQ(t->timeleft, 5) << "only the cloth wipes";
  b.Enter(t, b.cloth);
  b.Frames(30);
  b.Leave(t, b.cloth);
  b.Frames(10);
  EXPECT_NEAR(b.slider->value, 0.6f, 1e-4f);
  EXPECT_NEAR(b.dirt->GetFloat("_Transition"), 0.6f, 1e-4f);
  b.Enter(t, b.cloth);
  b.Frames(19);
  EXPECT_EQ(ended, 0);
  b.Frames(2);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(t->active);
  b.Frames(5);
  EXPECT_EQ(ended, 1);
  b.Enter(t, b.cloth);  // back after the end: the next frame ends it again
  b.Frames(1);
  EXPECT_EQ(ended, 2);
}

TEST(WipeTimer, TheBasketWipeFadesBothHalvesOwnMaterials) {
  Wipe b;
  auto* t = b.Make<CleaningBB>();
  auto shared = std::make_shared<Material>();
  Renderer* halves[2];
  for (int i = 0; i < 2; ++i) {
    halves[i] = b.w.CreateNode("Half")->AddComponent<Renderer>();
    halves[i]->SetMaterial(shared.get());
  }
  t->bbDirtLeft = Ref<Renderer>(halves[0]);
  t->bbDirtRight = Ref<Renderer>(halves[1]);
  b.Enter(t, b.cloth);
  b.Frames(10);
  EXPECT_NEAR(halves[0]->material()->GetFloat("_Transition"), 0.2f, 1e-4f);
  EXPECT_NEAR(halves[1]->material()->GetFloat("_Transition"), 0.2f, 1e-4f);
  EXPECT_NE(halves[0]->material(), shared.get());
}

// In a session each device's copy of the cloth reaches its trigger later than the wiper's: the
// wiper's end ends the wipe where the time has not run out yet, and nowhere a second time.
TEST(WipeTimer, TheBasketWipeEndsOnEveryDeviceOfASessionOnce) {
  Wipe b;
  SentCalls* sent = b.InASession();
  auto halves = [&](CleaningBB* t) {
    for (Ref<Renderer>* r : {&t->bbDirtLeft, &t->bbDirtRight}) {
      *r = Ref<Renderer>(b.w.CreateNode("Half")->AddComponent<Renderer>());
      (*r)->SetMaterial(b.dirt.get());
    }
  };
  auto* mine = b.Make<CleaningBB>();
  mine->node().AddComponent<SharedObjectView>()->viewId = 2523;
  halves(mine);
  int ended = 0;
  mine->cleaningBB.Add(&b.ears, [&] { ++ended; });
  b.Frames(1);
  b.Enter(mine, b.cloth);
  b.Frames(51);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(sent->calls, (std::vector<std::string>{"OnBasketCleanedRPC"}));
  mine->OnBasketCleanedRPC({});  // a peer's end after this device's own
  EXPECT_EQ(ended, 1);

  // A peer's end, this device's own wipe a second short: ended, shown full, and not again.
  auto* behind = b.Make<CleaningBB>();
  behind->node().AddComponent<SharedObjectView>()->viewId = 2524;
  halves(behind);
  behind->cleaningBB.Add(&b.ears, [&] { ++ended; });
  b.Enter(behind, b.cloth);
  b.Frames(40);
  behind->OnBasketCleanedRPC({});
  EXPECT_EQ(ended, 2);
  EXPECT_FLOAT_EQ(behind->bb_dirtMat, 1);
  b.Frames(20);
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(sent->calls.size(), 1u);  // a peer's end is not told on
}

TEST(WipeTimer, TheReactorWipeTellsASessionOnceWhenItStartsAndWhenItEnds) {
  Wipe b;
  SentCalls* sent = b.InASession();
  auto* t = b.Make<CleaningFunctionality>();
  t->node().AddComponent<SharedObjectView>()->viewId = 2001;
  t->reactormaterial = Ref<Material>(b.dirt.get());
  std::vector<std::string> heard;
  t->started.Add(&b.ears, [&] { heard.push_back("started"); });
  t->cleaning.Add(&b.ears, [&] { heard.push_back("cleaning"); });
  b.Frames(1);
  b.Enter(t, b.cloth);
  b.Leave(t, b.cloth);
  b.Enter(t, b.cloth);
  b.Frames(51);
  EXPECT_EQ(heard, (std::vector<std::string>{"started", "cleaning"}));
  EXPECT_EQ(sent->calls, (std::vector<std::string>{"OnCleaningStartedRPC", "OnCleaningFinishRPC"}));
  EXPECT_NEAR(b.dirt->GetFloat("_Opacity"), 1.0f, 0.05f);
  // Another device's end: the event, with the timer untouched.
  heard.clear();
  CleaningFunctionality* fresh = b.Make<CleaningFunctionality>();
  fresh->cleaning.Add(&b.ears, [&] { heard.push_back("cleaning"); });
  fresh->started.Add(&b.ears, [&] { heard.push_back("started"); });
  fresh->OnCleaningStartedRPC();
  fresh->OnCleaningFinishRPC({});
  EXPECT_EQ(heard, (std::vector<std::string>{"started", "cleaning"}));
  EXPECT_FLOAT_EQ(fresh->timeleft, 5);
}

// A device behind the others in a session meets another's cloth in the reactor's wipe before its
// step has handed the wipe the reactor's material: the time runs and the bar fills all the same,
// and the material handed over later shows the progress from then on.
TEST(WipeTimer, TheReactorWipeRunsBeforeItHasTheReactorsMaterial) {
  Wipe b;
  auto* t = b.Make<CleaningFunctionality>();
  int ended = 0;
  t->cleaning.Add(&b.ears, [&] { ++ended; });
  b.Enter(t, b.cloth);
  b.Frames(10);
  EXPECT_EQ(b.w.log().scriptFailures(), 0);
  EXPECT_NEAR(b.slider->value, 0.2f, 1e-4f);
  t->reactormaterial = Ref<Material>(b.dirt.get());
  b.Frames(10);
  EXPECT_NEAR(b.dirt->GetFloat("_Opacity"), 0.4f, 1e-4f);
  b.Frames(31);
  EXPECT_EQ(ended, 1);
}

// ---- the board ----

TEST(PreInstallationBoard, NextSelectionsShowTheFourChecksThenOnlyCount) {
  Bench b;
  auto* pointer = b.w.CreateNode("Pointer")->AddComponent<RayPointer>();
  Node* n = b.w.CreateNode("Board");
  n->SetActive(false);
  auto* text = b.w.CreateNode("Text")->AddComponent<UiText>();
  auto* board = n->AddComponent<UI_Handler>();
  board->instruct = Ref<UiText>(text);
  board->straightPointer = Ref<RayPointer>(pointer);
  n->SetActive(true);
  EXPECT_EQ(text->text, "Orientation should be marked on the wall");
  std::vector<int> heard;
  UI_Handler::UI_Next().Add(&b.ears, [&](int c) { heard.push_back(c); });
  PointerHitData tray;
  tray.collider = Ref<Collider>(b.Tagged("MainBeam"));
  tray.target = Ref<Node>(&tray.collider->node());
  pointer->Selected.Raise(tray);
  pointer->Selected.Raise(PointerHitData{});
  EXPECT_TRUE(heard.empty());
  // The "Next" object is judged by its body's object: a child collider of a tagged body counts.
  Node* next = b.w.CreateNode("Next");
  next->SetTag("Next");
  next->AddComponent<Body>()->isKinematic = true;
  Node* face = b.w.CreateNode("Face");
  face->SetParent(next);
  PointerHitData hit;
  hit.collider = Ref<Collider>(face->AddComponent<CollisionBox>());
  hit.target = Ref<Node>(face);
  for (int i = 0; i < 5; ++i) pointer->Selected.Raise(hit);
  EXPECT_EQ(heard, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(text->text, "Ladder/Cables should not be tangled. Scaffold should be closed for free movement");
}

}  // namespace
}  // namespace mw::test
