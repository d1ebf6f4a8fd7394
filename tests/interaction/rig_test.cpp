// The player's rig: a faded teleport, and the wipe told to the other devices of a session.
#include "engine/render/camera.h"
#include "interaction/player_rig.h"
#include "interaction/surface_cleaner.h"
#include "multiplayer/shared_object_view.h"
#include "session/platform.h"
#include "workshop_fixture.h"

namespace mw::test {
namespace {

// With no active fade the view counts as clear, and a fade that is still partly transparent does
// not count as covering it.
bool Covered(Workshop& s) {
  const ViewFade* f = ActiveFade(s.w);
  return f && f->alpha >= 1;
}

TEST(Rig, ATeleportCoversTheViewJumpsAfterASecondAndClearsItEvenWithItsTeleporterHidden) {
  Workshop s;
  auto& rig = s.Get<PlayerRig>("PlayerRig");
  auto& fade = *rig.fadeController;
  Node* target = s.w.CreateNode("PumpSpot");
  target->SetPosition({2.2f, 0, 0.1f});
  target->SetRotation(AngleAxis(-90, {0, 1, 0}));
  EXPECT_FALSE(Covered(s));

  rig.TeleportPlayer(Ref<Node>(target));
  rig.GetTeleporter()->node().SetActive(false);  // a step hides it in the same call
  s.Frames(2);
  EXPECT_TRUE(fade.hasFaded);
  EXPECT_TRUE(Covered(s));
  // The refusal must leave the first request as it was: the jump below still comes a second after
  // that one.
  rig.TeleportPlayer(Ref<Node>(target));  // asked again meanwhile: refused
  EXPECT_TRUE(s.w.log().Contains("Player is already teleporting, suspending new teleport ask"));
  // Together with the two frames above this stays short of one second, and the 0.2 s that follow
  // go past it, so the jump is pinned to about a second after the request.
  s.Seconds(0.9);
  EXPECT_LT(glm::length(s.At("PlayerRig/Head").position() - Vec3(0, 1.7f, 0)), 1e-4f);  // not yet
  s.Seconds(0.2);
  // The head is compared with the target, not the rig's own origin: it is the person who has to
  // end up on the spot.
  const Vec3 head = s.At("PlayerRig/Head").position();
  EXPECT_NEAR(head.x, 2.2f, 1e-4f);
  EXPECT_NEAR(head.z, 0.1f, 1e-4f);
  EXPECT_NEAR(HeadingOf(s.At("PlayerRig/Head").rotation()), -90, 1e-3f);
  s.Frames(2);
  EXPECT_FALSE(rig.isTeleporting);
  EXPECT_FALSE(fade.hasFaded);
  EXPECT_FALSE(Covered(s));
  // And the hands came along.
  EXPECT_LT(glm::length(s.At("PlayerRig/RightHand").position() - head), 1.5f);
}

TEST(Rig, SetFadeTrueCoversAndFalseClears) {
  Workshop s;
  auto& rig = s.Get<PlayerRig>("PlayerRig");
  rig.SetFade(true);
  s.Frames(2);
  EXPECT_TRUE(Covered(s));
  rig.SetFade(false);
  s.Frames(2);
  EXPECT_FALSE(Covered(s));
  // HandType::None has no interactor and gives null, so callers passing a hand type through have
  // to check the result.
  EXPECT_EQ(rig.GetInteractor(HandType::None), nullptr);
  EXPECT_EQ(rig.GetInteractor(HandType::LeftHand), &s.hand(Hand::Left));
}

TEST(Rig, InASessionTheRigSpeaksThroughTheDevicesVoiceServiceAndSoloItHasNoVoice) {
  for (bool session : {true, false}) {
    SCOPED_TRACE(session ? "session" : "solo");
    World w;
    World::Scope scope(w);
    w.CreateNode("Session")->AddComponent<Platform>()->multiplayerEnabled = session;
    Node* n = w.CreateNode("PlayerRig");
    auto* voice = n->AddComponent<VoiceView>();
    // Added last, after the session flag and the voice view, because the rig picks its voice while
    // it is being added: no frame runs before the expectations.
    auto* rig = n->AddComponent<PlayerRig>();
    EXPECT_EQ(rig->voiceView.tryGet(), session ? voice : nullptr);
    EXPECT_EQ(voice->RecorderInUse(), session ? w.Find<VoiceChat>() : nullptr);
    EXPECT_TRUE(w.log().Contains("Done!"));
  }
}

// A room that records what this device sends.
struct Room : RemoteTransport {
  explicit Room(World&) {}
  std::vector<std::string> calls;
  // Keeps just the name of the call and whether it was buffered; object, target and arguments are
  // dropped.
  void SendCall(SharedObjectView&, const Node&, const std::string& call, RemoteTarget, bool buffered,
                const YAML::Node&) override {
    calls.push_back(call + (buffered ? " kept" : ""));
  }
};

TEST(Rig, ACleanPlateIsToldToTheOthersInASessionAndSoloNothingIsSent) {
  for (bool session : {false, true}) {
    SCOPED_TRACE(session ? "session" : "solo");
    Workshop s;
    // The world takes ownership on the next line; this pointer stays good for as long as the
    // workshop does.
    auto* room = new Room(s.w);
    s.w.Attach(std::unique_ptr<RemoteTransport>(room));
    Node& plate = s.At("Bench/DirtyPlate/Dirt");
    plate.AddComponent<SharedObjectView>()->viewId = 7;
    if (session) s.w.CreateNode("Session")->AddComponent<Platform>()->multiplayerEnabled = true;
    s.StandAt(0.1f, 0.25f);
    s.GrabAt(Hand::Right, s.At("Bench/Cloth").position());
    const Vec3 on = s.At("Bench/DirtyPlate").position() + Vec3(0, 0.025f, 0);
    s.MoveHand(Hand::Right, on, 0.5f);
    // The first move goes to one side and each later one crosses 0.2 m to the other, so the cloth
    // keeps rubbing on the plate while cleaning time adds up.
    for (int i = 0; i < 24; ++i) s.MoveHand(Hand::Right, on + Vec3(i % 2 ? -0.1f : 0.1f, 0, 0), 1.0f);
    // Makes sure the plate really was wiped; otherwise the solo case would pass simply because
    // nothing had happened.
    ASSERT_GE(s.Get<SurfaceCleaner>("Bench/DirtyPlate/Dirt").timeCleaned(), 1.25f);
    if (session) {
      ASSERT_FALSE(room->calls.empty());
      EXPECT_EQ(room->calls.front(), "CleaningDoneRPC");  // not kept for late joiners
    } else {
      EXPECT_TRUE(room->calls.empty());
    }
  }
}

TEST(Rig, AnotherDevicesCleanPlateLooksCleanHereWithoutACloth) {
  Workshop s;
  int done = 0;
  Lifetime ears;
  // The event belongs to the class and not to one plate, so it outlives this workshop. The
  // lifetime has to end the listener, or a later test's plate would write to a counter that is
  // gone.
  SurfaceCleaner::CleaningDone().Add(&ears, [&] { ++done; });
  Node& dirt = s.At("Bench/DirtyPlate/Dirt");
  dirt.AddComponent<SharedObjectView>()->viewId = 7;
  // Hands the message straight to the object's view, as if it had come from another device; true
  // means that something on the object took the call.
  EXPECT_TRUE(dirt.GetComponent<SharedObjectView>()->Receive("CleaningDoneRPC"));
  // Leaves the progress circle time to ease up to full, which takes at most a second from empty.
  s.Seconds(1.5);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(s.Get<ProgressCircle>("Bench/DirtyPlate/PlateProgress").text(), "100%");
  EXPECT_FLOAT_EQ(SurfaceCleaner::dirtMat().front()->GetFloat("_Transtion1"), 1);
}

}  // namespace
}  // namespace mw::test
