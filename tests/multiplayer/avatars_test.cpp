// Avatars as the room shows them: who each participant is, on every device and to those who join
// later, the speaker icon, the slow-connection warning and the profile screen's picker.
#include "multiplayer/avatars.h"

#include <array>
#include <cmath>
#include <functional>

#include "engine/net/voice.h"
#include "engine/physics/collider.h"
#include "engine/toolkit/locomotion.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/xr/scripted_input.h"
#include "interaction/hands.h"
#include "interaction/player_rig.h"
#include "interaction/player_spawner.h"
#include "mirror_fixture.h"

namespace mw::test {
namespace {

constexpr const char* kRig = "templates/avatars.yaml#AvatarRig";

Node* MakeRig(Device& d) {
  World::Scope scope(d.w);
  return d.net.Instantiate(kRig, Vec3(d.index, 0, 2));
}

// Every device's copy of the rig that `owner` made.
template <class T = AvatarRenderPolicy>
T* CopyOf(Device& on, Device& owner) {
  for (auto* p : on.w.FindObjectsOfType<T>(true))
    if (on.net.OwnerOf(p->template GetComponent<SharedObjectView>()->netId()) == owner.net.localNo()) return p;
  return nullptr;
}

// Two participants' player rigs, each device's head held by scripted input at 1.7 m; `scene`
// adds to each device's world first.
std::array<ScriptedInput*, 2> PlayerRigsOfTwo(Session& s, const std::function<void(Device&)>& scene = {}) {
  std::array<ScriptedInput*, 2> input{};
  for (int i = 0; i < 2; ++i) {
    World::Scope scope(s[i].w);
    input[i] = s[i].w.Get<XrInput>().SetSource(std::make_unique<ScriptedInput>());
    input[i]->state.head.position = {0, 1.7f, 0};
    if (scene) scene(s[i]);
    s[i].net.Instantiate("templates/player_rig.yaml#PlayerRig", Vec3(s[i].index, 0, 0));
  }
  s.Seconds(0.3);
  return input;
}

bool LogHasOn(const World& w, std::string_view part) {
  for (auto& l : w.log().lines())
    if (l.text.find(part) != std::string::npos) return true;
  return false;
}

std::string Tag(AvatarRenderPolicy& p) { return p.userNameText->text; }
bool Star(AvatarRenderPolicy& p) { return p.StarIcon->node().activeInHierarchy(); }

TEST(Avatars, EveryDeviceAndALateJoinerSeeEachParticipantsNameRoleAndAvatar) {
  Session s(2);
  Device &trainer = s[0], &a = s[1];
  trainer.platform->userName = "Meera Nair";
  trainer.platform->myAvatar = e_Avatars::female2;
  a.platform->userName = "<b>Arjun</b>";    // a name is shown as written, never as markup
  a.platform->myAvatar = e_Avatars::male4;  // not offered by the picker: the first model
  MakeRig(trainer);
  MakeRig(a);
  s.Seconds(0.3);
  Device& late = s.Join(3);
  s.Seconds(0.3);

  for (Device* d : {&trainer, &a, &late}) {
    SCOPED_TRACE(d->platform->userName);
    AvatarRenderPolicy* t = CopyOf(*d, trainer);
    AvatarRenderPolicy* p = CopyOf(*d, a);
    ASSERT_TRUE(t && p);
    EXPECT_EQ(Tag(*t), "Meera Nair");
    EXPECT_TRUE(Star(*t));
    EXPECT_EQ(Tag(*p), "<b>Arjun</b>");
    EXPECT_FALSE(p->userNameText->richText);
    EXPECT_FALSE(Star(*p));
    // Another device's copy shows the chosen model; the own copy shows no body at all.
    EXPECT_EQ(t->shownOption(), d == &trainer ? -1 : 4);
    EXPECT_EQ(p->shownOption(), d == &a ? -1 : 0);
    EXPECT_EQ(t->renderer->activeInHierarchy(), d != &trainer);
  }
  EXPECT_TRUE(CopyOf(late, trainer)->options[4]->activeInHierarchy());
  EXPECT_FALSE(CopyOf(late, trainer)->options[0]->activeInHierarchy());
}

TEST(Avatars, OnlyTheRigsOwnerIsHeardAndOnlyWellFormedNames) {
  Session s(2);
  Device &trainer = s[0], &a = s[1];
  MakeRig(trainer);
  s.Seconds(0.3);
  AvatarRenderPolicy* onTrainer = CopyOf(trainer, trainer);
  AvatarRenderPolicy* onA = CopyOf(a, trainer);
  ASSERT_TRUE(onTrainer && onA);
  const std::string before = Tag(*onTrainer);
  {
    World::Scope scope(a.w);  // a impersonates the trainer
    onA->GetComponent<SharedObjectView>()->Send("UpdateUserNameRPC", RemoteTarget::Others, true,
                                                net::Values{std::string("Impostor"), true, int32_t{1}});
  }
  s.Seconds(0.3);
  EXPECT_EQ(Tag(*onTrainer), before);
  EXPECT_TRUE(LogHasOn(trainer.w, "only the owner may send it"));

  // From the owner, arguments that do not fit are refused as well.
  for (const net::Values& bad :
       {net::Values{std::string("Meera"), true, int32_t{6}}, net::Values{std::string("Meera"), true},
        net::Values{std::string("Meera"), int32_t{1}, int32_t{1}}}) {
    World::Scope scope(trainer.w);
    onTrainer->GetComponent<SharedObjectView>()->Send("UpdateUserNameRPC", RemoteTarget::Others, false, bad);
  }
  s.Seconds(0.3);
  EXPECT_EQ(Tag(*onA), before);
  EXPECT_EQ(onA->shownOption(), 0);
}

TEST(Avatars, TalkingAndStoppingShowsAndHidesTheSpeakerOnceEverywhere) {
  Session s(2);
  Device &trainer = s[0], &a = s[1];
  MakeRig(a);
  s.Seconds(0.3);
  VoiceActivatedIcon* icon = CopyOf(trainer, a)->GetComponent<VoiceActivatedIcon>();
  VoiceActivatedIcon* own = CopyOf(a, a)->GetComponent<VoiceActivatedIcon>();
  // Each copy speaks through its device's voice service, as the player's rig hands it; only the
  // owner's copy records.
  VoiceView* peersVoice = CopyOf(trainer, a)->GetComponent<VoiceView>();
  peersVoice->UseRecorder(&trainer.w.Get<VoiceChat>());
  CopyOf(a, a)->GetComponent<VoiceView>()->UseRecorder(&a.w.Get<VoiceChat>());
  int changes = 0;
  bool was = icon->shown();
  std::vector<float> speech(kVoiceFrame);
  for (size_t i = 0; i < speech.size(); ++i) speech[i] = 0.3f * std::sin(0.06f * static_cast<float>(i));
  const std::vector<float> quiet(kVoiceFrame, 0.0f);
  auto run = [&](const std::vector<float>& samples, double seconds) {
    for (double end = s.t + seconds; s.t < end - 1e-9;) {
      a.w.Get<VoiceChat>().PushSamples(samples.data(), samples.size());
      s.Step();
      if (icon->shown() != was) ++changes, was = icon->shown();
    }
  };
  run(speech, 0.6);
  EXPECT_TRUE(icon->shown());
  EXPECT_TRUE(own->shown());
  trainer.w.Get<VoiceChat>().PushSamples(speech.data(), speech.size());
  s.Step();
  EXPECT_FALSE(peersVoice->isRecording()) << "the trainer's speech is not this rig's";
  run(quiet, 1.0);
  EXPECT_FALSE(icon->shown());
  EXPECT_EQ(changes, 2);
  // A late joiner hears the kept changes in order and ends with the icon hidden.
  Device& late = s.Join(3);
  s.Seconds(0.3);
  EXPECT_FALSE(CopyOf(late, a)->GetComponent<VoiceActivatedIcon>()->shown());
}

TEST(Avatars, TheSlowConnectionWarningShowsFromTheLimitAndOnlyToTheRigsOwnUser) {
  Session s(2, net::LinkShape{.latencyMs = 30});
  Device &trainer = s[0], &a = s[1];
  MakeRig(a);
  MakeRig(trainer);
  s.Seconds(2.5);
  AvatarRenderPolicy* own = CopyOf(a, a);
  AvatarRenderPolicy* peers = CopyOf(a, trainer);
  const double rtt = a.net.rttMs();
  ASSERT_GT(rtt, 30);
  own->maxPingAcceptable = peers->maxPingAcceptable = static_cast<int32_t>(std::floor(rtt));  // ping at the limit
  s.Step();
  EXPECT_TRUE(own->highPingShown());
  EXPECT_TRUE(own->highPingPanel->activeInHierarchy());
  EXPECT_EQ(own->highPingText->text, std::to_string(static_cast<int64_t>(a.net.rttMs())));
  EXPECT_FALSE(peers->highPingShown());
  own->maxPingAcceptable = static_cast<int32_t>(rtt) + 200;
  s.Step();
  EXPECT_FALSE(own->highPingShown());
  EXPECT_FALSE(own->highPingPanel->activeInHierarchy());
}

// The player's rig as each device makes it in the room: its own copy follows its hands, another
// participant's copy only what that device streams. A squeeze and a pinch on one device bend no
// finger of anyone else's copy, on that device or on the others.
TEST(Avatars, AnotherParticipantsRigCopyDoesNotFollowThisDevicesGrip) {
  Session s(2);
  ScriptedInput* input[2];
  for (int i = 0; i < 2; ++i) {
    World::Scope scope(s[i].w);
    input[i] = s[i].w.Get<XrInput>().SetSource(std::make_unique<ScriptedInput>());
    s[i].net.Instantiate("templates/player_rig.yaml#PlayerRig", Vec3(s[i].index, 0, 0));
  }
  s.Seconds(0.3);
  // The hand models' animators of each device's copy of the rig that `owner` made.
  auto hands = [](Device& on, Device& owner) {
    std::vector<Animator*> found;
    for (auto* r : on.w.FindObjectsOfType<PlayerRig>(true))
      if (on.net.OwnerOf(r->GetComponent<SharedObjectView>()->netId()) == owner.net.localNo())
        for (HandController* h : r->node().GetComponentsInChildren<HandController>(true))
          found.push_back(h->node().GetComponentInChildren<Animator>(true));
    return found;
  };
  for (Device* on : {&s[0], &s[1]})
    for (Device* owner : {&s[0], &s[1]}) ASSERT_EQ(hands(*on, *owner).size(), 2u);
  // Every device's own copy is live, its head and hands tracked (the room names the owner of a
  // copy only once it is made, on a trainee's device as well); the others' copies are inert.
  for (int i = 0; i < 2; ++i)
    for (auto* r : s[i].w.FindObjectsOfType<PlayerRig>(true)) {
      const bool own = r->GetComponent<SharedObjectView>()->isMine();
      EXPECT_EQ(r->GetComponent<MyPlayerActivator>()->remote(), !own) << s[i].platform->userName;
      for (TrackedPose* t : r->node().GetComponentsInChildren<TrackedPose>(true))
        EXPECT_EQ(t->enabled(), own) << s[i].platform->userName << ": " << t->node().name();
    }
  // The trainee squeezes and pinches, then the trainer as well.
  for (int squeezer : {1, 0}) {
    SCOPED_TRACE(s[squeezer].platform->userName + " squeezes");
    for (Hand side : {Hand::Left, Hand::Right}) {
      input[squeezer]->state.hand(side).grip = 1;
      input[squeezer]->state.hand(side).trigger = 0.8f;
    }
    s.Seconds(0.2);
    for (Animator* a : hands(s[squeezer], s[squeezer])) {
      ASSERT_TRUE(a);
      EXPECT_FLOAT_EQ(a->GetFloat("Flex"), 1) << "the device's own hand closes";
    }
    for (auto [on, owner] : {std::pair{0, 1}, std::pair{1, 0}})
      for (Animator* a : hands(s[on], s[owner])) {
        const std::string who = s[on].platform->userName + "'s copy of " + s[owner].platform->userName + "'s hand";
        ASSERT_TRUE(a);
        EXPECT_EQ(a->GetFloat("Flex"), 0) << who << " clenched with the device's own grip";
        EXPECT_EQ(a->GetFloat("Pinch"), 0) << who << " pinched with the device's own trigger";
      }
  }
}

// Another participant's copy stands where that participant stands. The trainee is put down on
// the far side of a wall: on the trainer's device the copy's head comes there and stays, with
// the worker under it, and the copy is not carried off by a body of its own (which took the
// streamed head's way through the wall for a head walking into it, stepped the copy back and,
// the head put back each frame, went on stepping it back at metres a second).
TEST(Avatars, AnotherParticipantsCopyStaysWhereItsHeadIsStreamed) {
  Session s(2);
  PlayerRigsOfTwo(s, [](Device& d) {
    Node* wall = d.w.CreateNode("Wall");
    wall->SetPosition({1, 1.5f, 0.5f});
    wall->AddComponent<CollisionBox>()->SetSize({2, 3, 0.1f});
  });
  PlayerRig* ownRig = CopyOf<PlayerRig>(s[1], s[1]);
  PlayerRig* copyRig = CopyOf<PlayerRig>(s[0], s[1]);
  ASSERT_TRUE(ownRig && copyRig);
  Node *own = &ownRig->node(), *copy = &copyRig->node();
  own->SetPosition(own->position() + Vec3(0, 0, 1));
  s.Seconds(1);
  const Vec3 head = own->Find("Head")->position();
  ASSERT_NEAR(head.z, 1, 0.01f);
  const Vec3 at = copy->position();
  s.Seconds(1);
  EXPECT_LT(glm::distance(copy->position(), at), 0.01f) << "the copy walked off by itself";
  EXPECT_LT(glm::distance(copy->Find("Head")->position(), head), 0.02f);
  const Vec3 worker = copy->Find("Avatar")->position();
  EXPECT_LT(glm::length(Vec2(worker.x - head.x, worker.z - head.z)), 0.3f) << "the worker stands away from its head";
}

// Two participants in one place: the trainee kneels before the trainer with a hand on the floor
// and the worker drawn under its head, and the trainer walks across. The trainer's body
// keeps its feet on the floor: nothing of the other's copy, its hands, its worker, is stood on.
TEST(Avatars, NoParticipantStandsOnAnothersBody) {
  Session s(2);
  ScriptedInput* input[2];
  for (int i = 0; i < 2; ++i) {
    World::Scope scope(s[i].w);
    input[i] = s[i].w.Get<XrInput>().SetSource(std::make_unique<ScriptedInput>());
    input[i]->state.head.position = {0, 1.7f, 0};
    Node* floor = s[i].w.CreateNode("Floor");
    floor->SetPosition({0, -0.05f, 0});
    floor->AddComponent<CollisionBox>()->SetSize({10, 0.1f, 10});
    s[i].net.Instantiate("templates/player_rig.yaml#PlayerRig", Vec3(0, 0, 2 * i));
  }
  // The trainee kneels at (0, 0, 2) facing the trainer, its right hand on the floor before it.
  input[1]->state.head.position = {0, 0.8f, 0};
  input[1]->state.head.rotation = AngleAxis(180.0f, Vec3(0, 1, 0));
  input[1]->state.hand(Hand::Right).pose.position = {0, 0.1f, -0.55f};
  input[1]->state.hand(Hand::Left).pose.position = {-0.2f, 0.3f, 0.1f};
  s.Seconds(1);
  PlayerRig* own = CopyOf<PlayerRig>(s[0], s[0]);
  PlayerRig* copy = CopyOf<PlayerRig>(s[0], s[1]);
  ASSERT_TRUE(own && copy);
  copy->GetComponent<AvatarRenderPolicy>()->Present({"trainee1", false, 2}, true);
  PlayerBody* body = own->playerBody.tryGet();
  ASSERT_TRUE(body && body->isActiveAndEnabled());
  // Step by step from (0, 0, 0) over the kneeling one to (0, 0, 4).
  float highest = own->node().position().y;
  for (int i = 0; i < 80; ++i) {
    World::Scope scope(s[0].w);
    body->Move(Vec3(0, 0, 0.05f));
    s.Step();
    highest = std::max(highest, own->node().position().y);
  }
  EXPECT_GT(own->node().position().z, 3.5f) << "the trainer was held back by the other";
  EXPECT_LT(highest, 0.01f) << "the trainer stood on the other's copy";
}

// Two participants put on the same spot: the worker whose head is where this device's eyes are
// is not drawn until one of them steps away, on each device; the own copy stays hidden.
TEST(Avatars, AWorkerStandingInTheViewersHeadIsNotDrawn) {
  Session s(2);
  auto input = PlayerRigsOfTwo(s);
  auto drawn = [](Device& on, Device& owner) {
    AvatarRenderPolicy* p = CopyOf(on, owner);
    if (!p) ADD_FAILURE() << "no copy";
    return p && p->renderer->activeInHierarchy();
  };
  EXPECT_TRUE(drawn(s[1], s[0]));
  EXPECT_TRUE(drawn(s[0], s[1]));
  input[1]->state.head.position = {-0.95f, 1.7f, 0.05f};  // into the other's head
  s.Seconds(0.3);
  EXPECT_FALSE(drawn(s[1], s[0]));
  EXPECT_FALSE(drawn(s[0], s[1]));
  EXPECT_FALSE(drawn(s[1], s[1]));
  input[1]->state.head.position = {-0.5f, 1.7f, 0};  // half a metre aside
  s.Seconds(0.3);
  EXPECT_TRUE(drawn(s[1], s[0]));
  EXPECT_TRUE(drawn(s[0], s[1]));
  EXPECT_FALSE(drawn(s[1], s[1]));
}

struct HeadAndBody {
  Node* head = nullptr;
  Node* body = nullptr;
  explicit HeadAndBody(Device& d) {
    World::Scope scope(d.w);
    Node* rig = d.w.CreateNode("Rig");
    Share(d.w, rig, 70);
    head = d.w.CreateNode("Head", rig);
    head->SetPosition({0, 1.7f, 0});
    Share(d.w, head, 71)->syncPose = true;
    body = d.w.CreateNode("Avatar", rig);
    body->AddComponent<BodyUnderHead>()->head = head;
  }
  float Yaw() const {
    const Vec3 f = body->rotation() * Vec3(0, 0, 1);
    return std::atan2(f.x, f.z);
  }
  // Feet under the eyes, which stand a little in front of the middle.
  Vec3 Feet() const { return body->position() + body->rotation() * Vec3(0, 0, 0.09f); }
};

TEST(Avatars, TheWorkerStandsUnderTheHeadTurnedWithItOnTheOwnAndTheOthersCopies) {
  Session s(2);
  HeadAndBody own(s[0]), copy(s[1]);
  s.Seconds(0.5);
  // The trainer steps aside, turns a quarter to the right and looks down at the bench.
  own.head->SetPositionAndRotation(
      {0.8f, 1.6f, 0.5f}, glm::angleAxis(glm::half_pi<float>(), Vec3(0, 1, 0)) * glm::angleAxis(0.6f, Vec3(1, 0, 0)));
  s.Step();
  // Eased, not jumped: a frame later it is on its way.
  const float moved = glm::length(own.Feet() - Vec3(0, 0.05f, 0));
  EXPECT_GT(moved, 0.01f);
  EXPECT_LT(moved, 0.5f);
  s.Seconds(1.5);
  for (HeadAndBody* h : {&own, &copy}) {
    SCOPED_TRACE(h == &own ? "own" : "copy");
    EXPECT_NEAR(glm::distance(h->Feet(), Vec3(0.8f, 1.6f - 1.65f, 0.5f)), 0, 0.02f);
    EXPECT_NEAR(h->Yaw(), glm::half_pi<float>(), 0.02f);
    // Upright, whatever the head's pitch.
    EXPECT_NEAR((h->body->rotation() * Vec3(0, 1, 0)).y, 1, 1e-4f);
  }
  // A smaller worker stands lower, so that its eyes still meet the head.
  {
    World::Scope scope(s[1].w);
    Node* figure = s[1].w.CreateNode("Avatar0", copy.body);
    figure->SetLocalScale(Vec3(0.9f));
    auto* policy = copy.body->parent()->AddComponent<AvatarRenderPolicy>();
    policy->options = {Ref<Node>(figure)};
    policy->Present({"Ravi", false, 0}, true);
  }
  s.Seconds(1.5);
  EXPECT_NEAR(copy.body->position().y, 1.6f - 1.65f * 0.9f, 0.01f);
  // A teleport is followed at once.
  own.head->SetPosition({6, 1.6f, 0.5f});
  s.Step();
  EXPECT_NEAR(own.Feet().x, 6, 0.01f);
}

TEST(DeveloperAids, KeysSwitchTheVoiceAndAnObjectTakesItsOwnersNumber) {
  Session s(2);
  Device& a = s[1];
  Node* tagged = nullptr;
  ScriptedInput* keys = nullptr;
  {
    World::Scope scope(a.w);
    keys = a.w.Get<XrInput>().SetSource(std::make_unique<ScriptedInput>());
    tagged = MakeRig(a);
    tagged->AddComponent<ChangeName>();
    a.w.CreateNode("Voice")->AddComponent<VoiceManager>();
  }
  s.Step();
  EXPECT_EQ(tagged->name(), "ActorNumber 2");
  VoiceChat& chat = a.w.Get<VoiceChat>();
  for (auto [key, on, said] : {std::tuple{Key::S, false, "Deactive"}, std::tuple{Key::A, true, "Active"}}) {
    keys->SetKey(key, true);
    s.Step();
    keys->SetKey(key, false);
    s.Step();
    EXPECT_EQ(chat.transmit, on);
    EXPECT_TRUE(LogHasOn(a.w, said));
  }
}

TEST(AvatarPicker, ButtonsChooseTheAvatarOrTheRegionAndShowWhichIsChosen) {
  World w;
  World::Scope scope(w);
  Platform* platform = w.CreateNode("Session")->AddComponent<Platform>();
  std::vector<std::string> regions;
  AvatarOptionsScript::RegionChosen().Add(nullptr, [&regions](const std::string& r) { regions.push_back(r); });
  auto group = [&](bool region, int buttons) {
    Node* g = w.CreateNode(region ? "Regions" : "Avatars");
    g->AddComponent<Canvas>();
    for (int i = 0; i < buttons; ++i) {
      Node* b = w.CreateNode("Option" + std::to_string(i), g);
      b->AddComponent<UiRect>();
      b->AddComponent<UiImage>();
      b->AddComponent<UiButton>();
      b->AddComponent<SelectAvatar>();
    }
    auto* script = g->AddComponent<AvatarOptionsScript>();
    script->isRegionSelection = region;
    return script;
  };
  AvatarOptionsScript* avatars = group(false, 7);
  AvatarOptionsScript* region = group(true, 3);
  platform->myAvatar = e_Avatars::female1;
  w.Tick(0.02);
  const Color chosen{0.3f, 1, 0.1f, 1}, plain{1, 1, 1, 1};
  auto colour = [](AvatarOptionsScript* g, int i) { return g->buttons()[i]->GetComponent<UiImage>()->color; };
  EXPECT_EQ(colour(avatars, 0), chosen);
  EXPECT_EQ(platform->myAvatar, e_Avatars::female1) << "showing the first as chosen applies nothing";

  const e_Avatars expected[] = {e_Avatars::male1,   e_Avatars::male2,   e_Avatars::male3, e_Avatars::female1,
                                e_Avatars::female2, e_Avatars::female3, e_Avatars::male1};
  for (int i : {4, 6, 1, 5, 0, 3, 2}) {
    avatars->buttons()[i]->OnSelectThis();  // what its button's click does
    EXPECT_EQ(platform->myAvatar, expected[i]) << "button " << i;
    for (int j = 0; j < 7; ++j) EXPECT_EQ(colour(avatars, j), j == i ? chosen : plain);
  }
  for (int i : {2, 0, 1}) region->buttons()[i]->OnSelectThis();
  EXPECT_EQ(regions, (std::vector<std::string>{"asia", "in", "eu"}));
  EXPECT_EQ(platform->myAvatar, e_Avatars::male3) << "the region group leaves the avatar alone";
  EXPECT_TRUE(LogHasOn(w, "Chosing: 2"));
}

}  // namespace
}  // namespace mw::test
